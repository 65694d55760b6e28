// The statement runner against bare SQLite stepping of the same statement, in one run:
//   (a) SELECT of 6000 rows x 5 columns (the first row list is cut to 5006 rows),
//   (b) SELECT of 1,000,000 rows x 5 columns (only the cut rows are kept; the rest is counted).
// The runner's figure includes destroying its result, which its caller pays too. The baseline
// opens a connection the way the runner does, prepares, steps and reads every column, and
// closes, which is the least any runner must do. After the timings the peak memory of (b) is
// measured in fresh child processes (this program started again) for several row counts.
// Figures go out as BENCH lines (bench_zeile.h); `make bench` runs this with the others.
#include "bench/bench_zeile.h"
#include "sql/sql_ausfuehren.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const zeilen_sql =
    "SELECT n, 'Kunde ' || n, 'kunde' || n || '@beispiel.de', n * 0.25, n % 1000 FROM r";

std::string erzeugen_sql(long n) {
  return "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(n) + ") " +
         zeilen_sql;
}

void pruefen(int rc, sqlite3* db) {
  if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

void datenbank_bauen(const std::string& pfad) {
  sqlite3* db = nullptr;
  pruefen(sqlite3_open(pfad.c_str(), &db), db);
  const std::string sql =
      "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT, email TEXT, betrag REAL, punkte INTEGER);"
      "CREATE TABLE gross (id INTEGER PRIMARY KEY, name TEXT, email TEXT, betrag REAL, punkte INTEGER);"
      "BEGIN;"
      "INSERT INTO kunde " + erzeugen_sql(6000) + ";"
      "INSERT INTO gross " + erzeugen_sql(1'000'000) + ";"
      "COMMIT;";
  pruefen(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

// The bare work: step the statement and read every value, nothing kept.
long roh_schritte(const std::string& db_name, const std::string& sql) {
  sqlite3* db = nullptr;
  // Opened the way the runner opens its own, so the two differ only in what the runner adds.
  pruefen(sqlite3_open_v2(db_name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr),
          db);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* s = nullptr;
  pruefen(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db);
  int n = sqlite3_column_count(s);
  long zeilen = 0;
  std::int64_t summe = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    ++zeilen;
    // One lookup per value, as the runner reads them: the cheapest way the API offers.
    for (int i = 0; i < n; ++i) {
      sqlite3_value* v = sqlite3_column_value(s, i);
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: summe += sqlite3_value_int64(v); break;
        case SQLITE_FLOAT: summe += static_cast<std::int64_t>(sqlite3_value_double(v)); break;
        case SQLITE_TEXT: summe += *sqlite3_value_text(v) + sqlite3_value_bytes(v); break;
        case SQLITE_BLOB: summe += sqlite3_value_bytes(v); break;
        default: break;
      }
    }
  }
  benchmark::DoNotOptimize(summe);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return zeilen;
}

std::string db_pfad;
konsole stumm;

void roh(benchmark::State& state, const char* sql) {
  long zeilen = 0;
  for (auto _ : state) zeilen = roh_schritte(db_pfad, sql);
  state.counters["zeilen"] = static_cast<double>(zeilen);
}

// The call and the teardown of its result, which the caller pays too; the teardown is also
// shown on its own.
void runner(benchmark::State& state, const char* sql) {
  using uhr = std::chrono::steady_clock;
  std::size_t behalten = 0;
  double abbau = 0;
  for (auto _ : state) {
    auto t0 = uhr::now();
    auto e = std::make_unique<anweisungs_ergebnis>(sql_ausfuehren(stumm, sql, db_pfad, false));
    auto t1 = uhr::now();
    if (e->fehlermeldung) {
      state.SkipWithError(e->fehlermeldung->c_str());
      return;
    }
    behalten = e->tupel.at(0).size();
    e.reset();
    auto t2 = uhr::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    abbau += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["behalten"] = static_cast<double>(behalten);
  state.counters["abbau_ms"] = benchmark::Counter(abbau * 1e3 / static_cast<double>(state.iterations()));
}

// Captures the median time per iteration of every benchmark by name, to print ratios afterwards.
struct merkender_bericht : benchmark::ConsoleReporter {
  std::map<std::string, double> zeiten;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;  // "runner/a_6000x5"
      zeiten[name] = r.GetAdjustedRealTime();  // in the benchmark's unit, ms
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

long maxrss_kb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;
}

// Child: one run, then its own peak resident size on stdout.
int kind(const std::string& art, const std::string& db_name, const std::string& sql) {
  long vorher = maxrss_kb();
  std::size_t zeilen = 0;
  if (art == "runner") {
    anweisungs_ergebnis e = sql_ausfuehren(stumm, sql, db_name, false);
    if (e.fehlermeldung) {
      std::fprintf(stderr, "%s\n", e.fehlermeldung->c_str());
      return 1;
    }
    zeilen = e.tupel.at(0).size();
  } else {
    zeilen = static_cast<std::size_t>(roh_schritte(db_name, sql));
  }
  std::printf("%ld %ld %zu\n", vorher, maxrss_kb(), zeilen);
  return 0;
}

struct messung {
  long vorher_kb = 0, spitze_kb = 0;
  std::size_t zeilen = 0;
};

messung im_kind(const std::string& art, const std::string& db_name, const std::string& sql) {
  std::string selbst = fs::read_symlink("/proc/self/exe").string();
  int rohr[2];
  if (pipe(rohr) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(rohr[1], 1);
    close(rohr[0]);
    close(rohr[1]);
    execl(selbst.c_str(), selbst.c_str(), "--speicher-kind", art.c_str(), db_name.c_str(), sql.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(rohr[1]);
  std::string aus;
  char puffer[256];
  ssize_t n;
  while ((n = read(rohr[0], puffer, sizeof puffer)) > 0) aus.append(puffer, static_cast<std::size_t>(n));
  close(rohr[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  messung m;
  if (std::sscanf(aus.c_str(), "%ld %ld %zu", &m.vorher_kb, &m.spitze_kb, &m.zeilen) != 3)
    throw std::runtime_error("Kindprozess ohne Messung");
  return m;
}

double zeit(const merkender_bericht& b, const std::string& name) {
  auto i = b.zeiten.find(name);
  return i == b.zeiten.end() ? NAN : i->second;
}

}  // namespace

BENCHMARK_CAPTURE(roh, a_6000x5, "SELECT * FROM kunde")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(runner, a_6000x5, "SELECT * FROM kunde")->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(roh, b_1000000x5, "SELECT * FROM gross")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(runner, b_1000000x5, "SELECT * FROM gross")->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--speicher-kind") return kind(argv[2], argv[3], argv[4]);

  fs::path ordner = fs::temp_directory_path() / ("sql_ausfuehren_bench-" + std::to_string(getpid()));
  fs::create_directories(ordner);
  db_pfad = (ordner / "bench.db").string();
  datenbank_bauen(db_pfad);

  benchmark::Initialize(&argc, argv);
  merkender_bericht bericht;
  benchmark::RunSpecifiedBenchmarks(&bericht);

  std::printf("\n");
  bench_zeile("sql_runner.a_6000_rows", zeit(bericht, "runner/a_6000x5"), "ms", zeit(bericht, "roh/a_6000x5"), "<=1.3");
  bench_zeile("sql_runner.b_1000000_rows", zeit(bericht, "runner/b_1000000x5"), "ms", zeit(bericht, "roh/b_1000000x5"),
              "<=1.3");

  // Peak resident memory, each in a fresh process, so one cannot inherit another's high-water
  // mark. The generated results against the smallest show whether memory grows with the rows.
  auto spitze_mb = [](const std::string& art, const std::string& db, const std::string& sql) {
    messung m = im_kind(art, db, sql);
    return static_cast<double>(m.spitze_kb) / 1024.0;
  };
  bench_zeile("sql_runner.b_peak_memory", spitze_mb("runner", db_pfad, "SELECT * FROM gross"), "MB",
              spitze_mb("roh", db_pfad, "SELECT * FROM gross"), "-");
  double klein = spitze_mb("runner", "", erzeugen_sql(10'000));
  for (long n : {100'000L, 1'000'000L, 4'000'000L})
    bench_zeile("sql_runner.peak_memory_" + std::to_string(n) + "_vs_10000_rows",
                spitze_mb("runner", "", erzeugen_sql(n)), "MB", klein, "<=1.1");

  std::error_code ec;
  fs::remove_all(ordner, ec);
  return 0;
}
