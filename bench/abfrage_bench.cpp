// End-to-end figures of the course runner's two hot routes, each against a baseline measured
// in the same run:
//
//   POST /query over loopback (real routes, real server, JSON answer, read as a browser reads
//   it)  vs  the same SELECT done in-process with the SQLite C API (no HTTP, no JSON); also vs
//   all the SQLite work one request does (the SELECT, the schema listing and the progress-store
//   update with its commit). A small SELECT and a 6000-row SELECT; requests/s with 1 and 8
//   clients. The baseline lists the schema on every call, as the route did before it kept its
//   listing until the catalogue changes; the route still opens the database to read that
//   count. The round trip of a route that does nothing shows the transport's share.
//
//   GET of a 500 MB video over loopback  vs  `cat file > /dev/null`.
//
// Course folder and video are made in a temp folder at start and removed at the end. Build
// in Release and run from anywhere: build-rel/bench/abfrage_bench. Goals: the 6000-row query
// within 1.5x of its in-process SELECT, the small query within 1.3x and the 6000-row one within
// 1.2x of all their SQLite work; video at least 0.8x the throughput of plain reading.
#include "bench/bench_zeile.h"
#include "frame/datei_ersetzen.h"
#include "frame/http_server.h"
#include "runner/routen.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const klein_sql = "SELECT id, name, ort FROM kunde WHERE id <= 5";
const char* const gross_sql = "SELECT * FROM kunde WHERE id <= 6000";
constexpr uint64_t video_bytes = 500ull << 20;

struct umgebung {
  fs::path basis;
  fs::path kurs;
  fs::path video;
  konsole stumm;
  runner_kontext k;
  http_server srv;
  std::thread t;
  int port = 0;

  umgebung() {
    std::string muster = (fs::temp_directory_path() / "query-bench-XXXXXX").string();
    if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
    basis = muster;
    kurs = basis / "bench";
    fs::create_directories(kurs / "vid");
    kurs_anlegen();
    video = kurs / "vid" / "gross.mp4";
    video_anlegen();

    stumm.ziel = [](std::string_view) {};
    // The runner's installation folder lies beside the bench folder of the build.
    plattform p = plattform_ermitteln();
    p.programm_ordner = p.programm_ordner.parent_path() / "pelmora";
    runner_kontext_einrichten(k, p, stumm);
    runner_routen_einrichten(srv, k);
    port = srv.an_freien_port_binden("127.0.0.1");
    t = std::thread([this] { srv.bedienen(); });

    fs::current_path(basis);
    auto res = client().Get("/kurs?ordner=bench");
    if (!res || res->status != 200) throw std::runtime_error("the bench course does not open");
  }

  ~umgebung() {
    srv.anhalten();
    t.join();
    fs::current_path(fs::temp_directory_path());
    std::error_code ec;
    fs::remove_all(basis, ec);
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(300, 0);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);  // as browsers do; without it Nagle meets delayed ACKs (40 ms)
    return c;
  }

  void kurs_anlegen() {
    json daten = {{"kurs-name", "Bench"},   {"db-name", "bench.db"}, {"sql-skript", "bench.sql"},
                 {"custom-css", ""},       {"sql-hilfe", nullptr},  {"erd-hilfe", nullptr},
                 {"levels", json::array({{{"aufgaben", json::array({{{"sql-typ", "SELECT"},
                                                                      {"level-nr", 1},
                                                                      {"sql-nutzereingabe", ""}}})}}})}};
    datei_ersetzen(kurs / "bench.json", daten.dump());
    std::string skript =
        "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT, email TEXT, ort TEXT, jahrgang INTEGER, umsatz REAL);\n"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000)\n"
        "INSERT INTO kunde SELECT i, 'Kunde ' || i, 'kunde' || i || '@example.org', 'Ort ' || (i % 97),\n"
        "  1950 + i % 60, i * 1.25 FROM n;\n"
        "CREATE TABLE bestellung (id INTEGER PRIMARY KEY, kunde_id INTEGER REFERENCES kunde(id), betrag REAL);\n";
    datei_ersetzen(kurs / "bench.sql", skript);
  }

  void video_anlegen() {
    std::ofstream out(video, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
    for (uint64_t n = 0; n < video_bytes; n += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
};

umgebung* u = nullptr;

void sqlite_pruefen(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The learner's SELECT as SQLite alone does it: its own connection, every value read.
size_t select_in_process(const char* sql) {
  sqlite3* db = nullptr;
  sqlite_pruefen(sqlite3_open_v2((u->kurs / "bench.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db);
  sqlite3_stmt* st = nullptr;
  sqlite_pruefen(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
  size_t n = 0;
  int spalten = sqlite3_column_count(st);
  int64_t summe = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < spalten; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: summe += sqlite3_column_int64(st, i); break;
        case SQLITE_FLOAT: summe += static_cast<int64_t>(sqlite3_column_double(st, i)); break;
        case SQLITE_TEXT: summe += sqlite3_column_bytes(st, i); break;
        default: break;
      }
    }
    ++n;
  }
  benchmark::DoNotOptimize(summe);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// What else one request does in SQLite: the schema listing and the store update.
void rest_in_process(const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2((u->kurs / "bench.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_stmt* tab = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &tab, nullptr);
  sqlite3_stmt* sp = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT * FROM pragma_table_info(?1) LEFT OUTER JOIN pragma_foreign_key_list(?2) AS fk "
                     "ON name = fk.\"from\"",
                     -1, &sp, nullptr);
  while (sqlite3_step(tab) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(tab, 0));
    sqlite3_reset(sp);
    sqlite3_bind_text(sp, 1, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(sp, 2, name, -1, SQLITE_TRANSIENT);
    while (sqlite3_step(sp) == SQLITE_ROW) {
    }
  }
  sqlite3_finalize(sp);
  sqlite3_finalize(tab);
  sqlite3_close(db);

  sqlite3* p = nullptr;
  sqlite3_open_v2((u->kurs / "progress.db").c_str(), &p, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* upd = nullptr;
  sqlite3_prepare_v2(p, "UPDATE aufgaben SET sql_code = ? WHERE aufgaben_nr = ?", -1, &upd, nullptr);
  sqlite3_bind_text(upd, 1, sql, -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(upd, 2, 1);
  sqlite_pruefen(sqlite3_step(upd), p);
  sqlite3_finalize(upd);
  sqlite3_close(p);
}

// One connection kept open as the course page's browser keeps it, and read as the browser
// reads: Chromium (seen with strace, on answers of this size from a local server) sends a
// POST's head and small body in one write, reads the answer's head in 4 KiB and its body in
// 64 KiB pieces (seven reads for 424 KB). The client library instead reads every answer in
// 4 KiB pieces with a poll before each (88 reads and 88 polls for the 354 KB of 6000 rows, more
// time than everything else beyond SQLite's work) and sends head and body in two writes, which
// wakes the server twice; a learner's browser does neither.
class browser_verbindung {
 public:
  ~browser_verbindung() { trennen(); }

  // The answer's status (0 when the connection failed) and its body in `antwort`.
  int post(const std::string& pfad, const std::string& json, std::string& antwort) {
    if (fd_ < 0 && !verbinden()) return 0;
    std::string anfrage = "POST " + pfad + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(u->port) +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(json.size()) +
                          "\r\nConnection: keep-alive\r\n\r\n" + json;
    for (size_t pos = 0; pos < anfrage.size();) {
      ssize_t w = send(fd_, anfrage.data() + pos, anfrage.size() - pos, MSG_NOSIGNAL);
      if (w <= 0) return fehler();
      pos += static_cast<size_t>(w);
    }
    kopf_.clear();
    size_t ende;
    char stueck[4096];
    for (;;) {
      ssize_t r = recv(fd_, stueck, sizeof stueck, 0);
      if (r <= 0) return fehler();
      kopf_.append(stueck, static_cast<size_t>(r));
      if ((ende = kopf_.find("\r\n\r\n")) != std::string::npos) break;
    }
    ende += 4;
    if (kopf_.compare(0, 9, "HTTP/1.1 ") != 0) return fehler();
    int status = std::atoi(kopf_.c_str() + 9);
    size_t l = kopf_.find("Content-Length: ");
    if (l == std::string::npos || l > ende) return fehler();
    size_t laenge = std::strtoull(kopf_.c_str() + l + 16, nullptr, 10);
    size_t da = std::min(kopf_.size() - ende, laenge);
    if (antwort.size() != laenge) antwort.resize(laenge);
    std::memcpy(antwort.data(), kopf_.data() + ende, da);
    while (da < laenge) {
      ssize_t r = recv(fd_, antwort.data() + da, std::min<size_t>(64 * 1024, laenge - da), 0);
      if (r <= 0) return fehler();
      da += static_cast<size_t>(r);
    }
    if (kopf_.find("Connection: close") < ende) trennen();
    return status;
  }

 private:
  bool verbinden() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adr{};
    adr.sin_family = AF_INET;
    adr.sin_port = htons(static_cast<uint16_t>(u->port));
    adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int an = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &an, sizeof an);  // as browsers do
    if (connect(fd_, reinterpret_cast<sockaddr*>(&adr), sizeof adr) == 0) return true;
    trennen();
    return false;
  }
  void trennen() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fehler() {
    trennen();
    return 0;
  }

  int fd_ = -1;
  std::string kopf_;
};

void query_http(benchmark::State& state, const char* sql, size_t zeilen) {
  thread_local browser_verbindung c;
  std::string body = json_text({{"sql", sql}, {"aufgaben_nr", 1}});
  std::string antwort;
  for (auto _ : state) {
    int status = c.post("/query", body, antwort);
    if (status != 200) {
      state.SkipWithError(("POST /query failed: " + std::to_string(status)).c_str());
      return;
    }
    benchmark::DoNotOptimize(antwort.data());
  }
  state.counters["zeilen"] = static_cast<double>(zeilen);
  state.counters["anfragen/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_query_http_klein(benchmark::State& s) { query_http(s, klein_sql, 5); }
// The transport alone: a JSON route that does nothing, on the same kind of connection.
void BM_leer_http(benchmark::State& state) {
  thread_local browser_verbindung c;
  std::string antwort;
  for (auto _ : state) {
    if (c.post("/abfrage-stoppen", "{}", antwort) != 200) {
      state.SkipWithError("POST /abfrage-stoppen failed");
      return;
    }
  }
}
void BM_query_http_6000(benchmark::State& s) { query_http(s, gross_sql, 6000); }

void BM_select_in_process_klein(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(select_in_process(klein_sql));
}
void BM_select_in_process_6000(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(select_in_process(gross_sql));
}
void BM_sqlite_gesamt_in_process_klein(benchmark::State& s) {
  for (auto _ : s) {
    benchmark::DoNotOptimize(select_in_process(klein_sql));
    rest_in_process(klein_sql);
  }
}
void BM_sqlite_gesamt_in_process_6000(benchmark::State& s) {
  for (auto _ : s) {
    benchmark::DoNotOptimize(select_in_process(gross_sql));
    rest_in_process(gross_sql);
  }
}

// The bytes of one GET as a lean client reads them: one socket, 1 MiB reads, nothing kept,
// so that the figure is the route's and not the client library's (whose 4 KiB reads cost more
// than the server's whole work).
uint64_t roh_holen(const std::string& pfad) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_port = htons(static_cast<uint16_t>(u->port));
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&adr), sizeof adr) != 0) {
    close(fd);
    return 0;
  }
  std::string anfrage = "GET " + pfad + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(u->port) +
                        "\r\nConnection: close\r\n\r\n";
  send(fd, anfrage.data(), anfrage.size(), 0);
  static thread_local std::vector<char> puffer(1 << 20);
  uint64_t n = 0;
  ssize_t r;
  while ((r = recv(fd, puffer.data(), puffer.size(), 0)) > 0) n += static_cast<uint64_t>(r);
  close(fd);
  return n;
}

void BM_video_http(benchmark::State& state) {
  for (auto _ : state) {
    uint64_t n = roh_holen("/gross.mp4");
    if (n < video_bytes) {
      state.SkipWithError("GET of the video failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * video_bytes));
}

void BM_video_cat(benchmark::State& state) {
  std::string befehl = "cat '" + u->video.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(befehl.c_str()) != 0) {
      state.SkipWithError("cat failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * video_bytes));
}

// The transport's own ceilings, for reading the figure above: the same file pushed through a
// bare loopback socket by read + send (what any server library without access to its socket
// can do at best) and by sendfile (which skips the copy through user memory).
void video_roh(benchmark::State& state, bool mit_sendfile) {
  int ls = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(ls, reinterpret_cast<sockaddr*>(&adr), sizeof adr);
  socklen_t l = sizeof adr;
  getsockname(ls, reinterpret_cast<sockaddr*>(&adr), &l);
  listen(ls, 4);
  std::vector<char> puffer(1 << 20);
  for (auto _ : state) {
    std::thread sender([&] {
      int c = accept(ls, nullptr, nullptr);
      int f = open(u->video.c_str(), O_RDONLY);
      off_t o = 0;
      std::vector<char> b(1 << 20);
      while (o < static_cast<off_t>(video_bytes)) {
        if (mit_sendfile) {
          if (sendfile(c, f, &o, video_bytes - static_cast<uint64_t>(o)) <= 0) break;
          continue;
        }
        ssize_t r = pread(f, b.data(), b.size(), o);
        if (r <= 0) break;
        o += r;
        for (char* p = b.data(); r > 0;) {
          ssize_t w = send(c, p, static_cast<size_t>(r), 0);
          if (w <= 0) break;
          p += w;
          r -= w;
        }
      }
      close(f);
      close(c);
    });
    int c = socket(AF_INET, SOCK_STREAM, 0);
    connect(c, reinterpret_cast<sockaddr*>(&adr), sizeof adr);
    ssize_t r;
    while ((r = recv(c, puffer.data(), puffer.size(), 0)) > 0) {
    }
    close(c);
    sender.join();
  }
  close(ls);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * video_bytes));
}
void BM_video_roh_read_send(benchmark::State& s) { video_roh(s, false); }
void BM_video_roh_sendfile(benchmark::State& s) { video_roh(s, true); }

// The route's time and its baselines', in microseconds per call: the medians of rounds in which
// all run in turn, so that the machine's load, which drifts over seconds on a shared machine,
// meets them alike. Google Benchmark runs one after the other, and its ratios of the two moved
// by half from run to run.
struct paar {
  double route_us = 0, select_us = 0, sqlite_us = 0;
};

template <class... F>
std::vector<double> im_wechsel(int runden, int je, F... f) {
  using uhr = std::chrono::steady_clock;
  std::vector<std::vector<double>> zeiten(sizeof...(F));
  (f(), ...);  // the connection is open and the caches warm before the first round
  for (int r = 0; r < runden; ++r) {
    size_t i = 0;
    auto messen = [&](auto& g) {
      auto t0 = uhr::now();
      for (int n = 0; n < je; ++n) g();
      zeiten[i++].push_back(std::chrono::duration<double, std::micro>(uhr::now() - t0).count() / je);
    };
    (messen(f), ...);
  }
  std::vector<double> mediane;
  for (auto& v : zeiten) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    mediane.push_back(v[v.size() / 2]);
  }
  return mediane;
}

paar query_gegen_sqlite(const char* sql, int runden, int je) {
  browser_verbindung c;
  std::string body = json_text({{"sql", sql}, {"aufgaben_nr", 1}});
  std::string antwort;
  auto route = [&] {
    if (c.post("/query", body, antwort) != 200) throw std::runtime_error("POST /query failed");
    benchmark::DoNotOptimize(antwort.data());
  };
  auto select = [&] { benchmark::DoNotOptimize(select_in_process(sql)); };
  auto alles = [&] {
    benchmark::DoNotOptimize(select_in_process(sql));
    rest_in_process(sql);
  };
  auto m = im_wechsel(runden, je, route, select, alles);
  return {m[0], m[1], m[2]};
}

// Collects the mean real time of each benchmark, to print the ratios after the table.
struct sammler : benchmark::ConsoleReporter {
  std::map<std::string, double> zeiten;  // ns per iteration
  std::map<std::string, double> raten;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      zeiten[r.benchmark_name()] = r.GetAdjustedRealTime();
      auto it = r.counters.find("anfragen/s");
      if (it != r.counters.end()) raten[r.benchmark_name()] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_leer_http)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_select_in_process_klein)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_sqlite_gesamt_in_process_klein)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_query_http_klein)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(8);
BENCHMARK(BM_select_in_process_6000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_sqlite_gesamt_in_process_6000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_query_http_6000)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(8);
BENCHMARK(BM_video_cat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_video_http)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_video_roh_read_send)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_video_roh_sendfile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  umgebung env;
  u = &env;
  select_in_process(gross_sql);  // warms the page cache for both sides
  sammler s;
  benchmark::RunSpecifiedBenchmarks(&s);

  // By name up to the first "/", and the thread count when one is given.
  auto zeit = [&](const std::string& n, const char* threads = nullptr) {
    for (const auto& [name, t] : s.zeiten)
      if (name.substr(0, name.find('/')) == n && (!threads || name.find(threads) != std::string::npos)) return t;
    return 0.0;
  };
  paar klein = query_gegen_sqlite(klein_sql, 41, 20);
  paar gross = query_gegen_sqlite(gross_sql, 21, 4);
  std::printf("\nRatios (time per request / time of the baseline, 1 client; medians of alternating rounds):\n");
  auto verhaeltnis = [](const char* was, double a, double b, const char* ziel) {
    std::printf("%-58s %7.2fx %s\n", was, a / b, ziel);
  };
  verhaeltnis("small SELECT: HTTP vs in-process SELECT", klein.route_us, klein.select_us, "");
  verhaeltnis("small SELECT: HTTP vs all its SQLite work in-process", klein.route_us, klein.sqlite_us, "(goal <= 1.3x)");
  verhaeltnis("6000 rows: HTTP vs in-process SELECT", gross.route_us, gross.select_us, "(goal <= 1.5x)");
  verhaeltnis("6000 rows: HTTP vs all its SQLite work in-process", gross.route_us, gross.sqlite_us, "(goal <= 1.2x)");
  double cat = zeit("BM_video_cat");
  double http = zeit("BM_video_http");
  if (cat > 0 && http > 0) std::printf("%-58s %7.2fx (goal >= 0.8x)\n", "video throughput: HTTP vs cat", cat / http);
  double roh = zeit("BM_video_roh_read_send"), sf = zeit("BM_video_roh_sendfile");
  if (cat > 0 && roh > 0) std::printf("%-58s %7.2fx\n", "  ceiling: bare socket, read + send vs cat", cat / roh);
  if (cat > 0 && sf > 0) std::printf("%-58s %7.2fx\n", "  ceiling: bare socket, sendfile vs cat", cat / sf);
  if (roh > 0 && http > 0) std::printf("%-58s %7.2fx\n", "  video route vs bare read + send", roh / http);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%-58s %7.0f MiB (the video is %llu MiB)\n", "peak RSS of the whole run", ru.ru_maxrss / 1024.0,
              static_cast<unsigned long long>(video_bytes >> 20));
  std::printf("\nRequests per second:\n");
  for (const auto& [name, rate] : s.raten) std::printf("  %-56s %10.0f\n", name.c_str(), rate);

  // The same figures for the table of `make bench`.
  std::printf("\n");
  auto rate = [&](const std::string& n, const char* threads) {
    for (const auto& [name, r] : s.raten)
      if (name.substr(0, name.find('/')) == n && name.find(threads) != std::string::npos) return r;
    return 0.0;
  };
  bench_zeile("query.small_select_us", klein.route_us, "us", klein.select_us, "-");
  bench_zeile("query.small_vs_all_sqlite_us", klein.route_us, "us", klein.sqlite_us, "<=1.3");
  bench_zeile("query.rows_6000_us", gross.route_us, "us", gross.select_us, "<=1.5");
  bench_zeile("query.rows_6000_vs_all_sqlite_us", gross.route_us, "us", gross.sqlite_us, "<=1.2");
  // What of the small request is transport: the round trip of a route that does nothing.
  bench_zeile("query.empty_route_us", zeit("BM_leer_http"), "us");
  bench_zeile("query.small_requests_per_s_1_client", rate("BM_query_http_klein", "threads:1"), "1/s");
  bench_zeile("query.small_requests_per_s_8_clients", rate("BM_query_http_klein", "threads:8"), "1/s");
  bench_zeile("query.rows_6000_requests_per_s_1_client", rate("BM_query_http_6000", "threads:1"), "1/s");
  bench_zeile("query.rows_6000_requests_per_s_8_clients", rate("BM_query_http_6000", "threads:8"), "1/s");
  // Throughput in MB/s, so the ratio reads "at least 0.8 of a plain read".
  auto mb_s = [](double ms) { return ms > 0 ? static_cast<double>(video_bytes >> 20) / (ms / 1000.0) : 0.0; };
  bench_zeile("video.throughput_500mb", mb_s(http), "MiB/s", mb_s(cat), ">=0.8");
  // Loopback itself caps the plain read: the same file through a bare socket, read and sent.
  bench_zeile("video.throughput_vs_bare_socket", mb_s(http), "MiB/s", mb_s(roh), "-");
  bench_zeile("video.peak_rss_500mb", ru.ru_maxrss / 1024.0, "MiB");
  benchmark::Shutdown();
  return 0;
}
