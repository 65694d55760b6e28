// Big courses, each figure against the plain way of the same work in the same run:
// - the runner's first opening of a course whose script has 20,000 INSERT lines, against the
//   sqlite3 shell running the same script with syncs off and its journal in memory (what a build
//   must cost at least; the shell with its syncs on would hide a regression behind the disk);
// - the same with a second dataset of 20,000 lines: the first opening against the shell on both
//   scripts, a later opening against the shell on the second script (goal: the 50 ms
//   against its 0.33 s), and without a goal against reopening the same course with one-row
//   scripts; a plain reopening against that of the one-row course (what an opening costs
//   that builds nothing);
// - a shipped database of 500 MB: its first opening, which copies it for the reset, against
//   std::filesystem::copy_file of the same file followed by one fsync of the copy (the reset's
//   copy is synced), and against copy_file alone without a goal;
// - the builder on a 10,000-line script, each against the shell on that script: the first trial
//   run and "Prüfen" on a builder that has not built the script yet (each builds it), then, as
//   an author goes on, "Prüfen", the export (its check and the saves) and "Skript ausprobieren"
//   (two trial runs), which take the build the builder keeps.
// The files lie beside this program, on the disk of the build, not in a temporary folder that
// may be memory: a build that syncs too often must show. The shell baselines are left out
// where no sqlite3 shell is installed.
#include "bench/bench_zeile.h"
#include "builder/routen.h"
#include "frame/datei_ersetzen.h"
#include "frame/pfad.h"
#include "runner/routen.h"

#include <fcntl.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using uhr = std::chrono::steady_clock;

double sekunden(const std::function<void()>& f) {
  auto a = uhr::now();
  f();
  return std::chrono::duration<double>(uhr::now() - a).count();
}

double median(std::vector<double> t) {
  std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
  return t[t.size() / 2];
}

// A teacher's dump: one INSERT per line.
std::string dump(int zeilen, int versatz) {
  std::string s = "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT, ort TEXT, umsatz REAL);\n";
  for (int i = 1; i <= zeilen; ++i)
    s += "INSERT INTO kunde VALUES (" + std::to_string(i) + ", 'Kunde " + std::to_string(i + versatz) + "', 'Ort " +
         std::to_string((i + versatz) % 37) + "', " + std::to_string(i * 1.25) + ");\n";
  return s;
}

json aufgaben() {
  json liste = json::array();
  for (int i = 1; i <= 10; ++i)
    liste.push_back({{"text", "Aufgabe " + std::to_string(i)}, {"sql-typ", "SELECT"}, {"sql-test", true}, {"level-nr", 1},
                     {"sql-loesung", "SELECT name FROM kunde WHERE id % 10 = " + std::to_string(i % 10) + " ORDER BY id"},
                     {"sql-nutzereingabe", ""}, {"text-nutzereingabe", ""}, {"erd-nutzereingabe", ""}});
  return liste;
}

json kursdatei(bool pruef) {
  json k = {{"kurs-name", "Groß"}, {"db-name", "kurs.db"}, {"sql-skript", "kurs.sql"}, {"custom-css", ""}, {"sql-hilfe", nullptr},
            {"erd-hilfe", nullptr}, {"levels", {{{"titel", "Eins"}, {"aufgaben", aufgaben()}}}}};
  if (pruef) k["pruef-skript"] = "pruef.sql";
  return k;
}

void kurs_anlegen(const fs::path& ordner, const std::string& skript, const std::string& pruef) {
  fs::create_directories(ordner / "vid");
  datei_ersetzen(ordner / "kurs.json", kursdatei(!pruef.empty()).dump());
  datei_ersetzen(ordner / "kurs.sql", skript);
  if (!pruef.empty()) datei_ersetzen(ordner / "pruef.sql", pruef);
}

bool shell_da() { return std::system("sqlite3 -version >/dev/null 2>&1") == 0; }

// The shell on `skript` into a new database, with syncs off and the journal in memory.
double shell(const fs::path& skript, const fs::path& db) {
  fs::remove(db);
  const std::string befehl = "sqlite3 -batch -cmd 'PRAGMA synchronous=OFF' -cmd 'PRAGMA journal_mode=MEMORY' '" + db.string() +
                             "' < '" + skript.string() + "' > /dev/null";
  double s = sekunden([&] {
    if (std::system(befehl.c_str()) != 0) throw std::runtime_error("sqlite3 shell failed");
  });
  fs::remove(db);
  return s;
}

struct laeufer {
  konsole stumm;
  runner_kontext k;
  explicit laeufer(const plattform& p) {
    stumm.ziel = [](std::string_view) {};
    runner_kontext_einrichten(k, p, stumm);
  }
  double oeffnen(const std::string& ordner) {
    httplib::Request req;
    req.params.emplace("ordner", ordner);
    httplib::Response res;
    double s = sekunden([&] { kursseite_laden(k, req, res); });
    if (res.status != 200 && res.status != -1) throw std::runtime_error("course page " + std::to_string(res.status));
    return s;
  }
};

void sqlite_ausfuehren(const fs::path& db, const char* sql) {
  sqlite3* v = nullptr;
  sqlite3_open_v2(db.string().c_str(), &v, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  char* fehler = nullptr;
  int rc = sqlite3_exec(v, sql, nullptr, nullptr, &fehler);
  std::string text = fehler ? fehler : "";
  sqlite3_free(fehler);
  sqlite3_close(v);
  if (rc != SQLITE_OK) throw std::runtime_error(text);
}

}  // namespace

int main() {
  plattform p = plattform_ermitteln();
  const fs::path programm = p.programm_ordner;
  // The runner's installation folder lies beside the bench folder of the build.
  p.programm_ordner = programm.parent_path() / "pelmora";
  const fs::path basis = programm / "aufbau-bench";
  fs::remove_all(basis);
  fs::create_directories(basis);
  fs::current_path(basis);
  const bool mit_shell = shell_da();
  auto verhaeltnis = [&](const std::string& name, double wert, double basiswert, const std::string& ziel) {
    if (mit_shell || basiswert > 0) bench_zeile(name, wert, "s", basiswert, ziel);
    else bench_zeile(name, wert, "s");
  };

  const std::string gross = dump(20000, 0), gross2 = dump(20000, 7), klein = dump(1, 0), klein2 = dump(1, 7);
  datei_ersetzen(basis / "gross.sql", gross);
  datei_ersetzen(basis / "gross2.sql", gross2);
  const double shell_gross = mit_shell ? median({shell(basis / "gross.sql", basis / "s.db"), shell(basis / "gross.sql", basis / "s.db"),
                                                 shell(basis / "gross.sql", basis / "s.db")})
                                       : 0;
  const double shell_gross2 = mit_shell ? shell(basis / "gross2.sql", basis / "s.db") : 0;

  {
    laeufer l(p);
    kurs_anlegen(basis / "ohne", gross, "");
    kurs_anlegen(basis / "ohne-klein", klein, "");
    verhaeltnis("aufbau.first_opening_20000_inserts_s", l.oeffnen("ohne"), shell_gross, "<=1.5");
    l.oeffnen("ohne-klein");
    std::vector<double> gross_t, klein_t;
    for (int i = 0; i < 9; ++i) {
      gross_t.push_back(l.oeffnen("ohne"));
      klein_t.push_back(l.oeffnen("ohne-klein"));
    }
    verhaeltnis("aufbau.reopening_20000_inserts_vs_one_row_s", median(gross_t), median(klein_t), "<=2.0");
  }
  {
    laeufer l(p);
    kurs_anlegen(basis / "mit", gross, gross2);
    kurs_anlegen(basis / "mit-klein", klein, klein2);
    verhaeltnis("aufbau.first_opening_second_dataset_s", l.oeffnen("mit"), shell_gross + shell_gross2, "<=1.5");
    l.oeffnen("mit-klein");
    std::vector<double> gross_t, klein_t;
    for (int i = 0; i < 9; ++i) {
      gross_t.push_back(l.oeffnen("mit"));
      klein_t.push_back(l.oeffnen("mit-klein"));
    }
    // Against the shell building the second script: an opening that builds it again is over 1.
    verhaeltnis("aufbau.later_opening_second_dataset_s", median(gross_t), shell_gross2, "<=0.15");
    bench_zeile("aufbau.later_opening_2nd_vs_one_row_s", median(gross_t), "s", median(klein_t), "-");
  }
  {
    // 500 MB of rows that do not compress or repeat, shipped as the course database.
    const fs::path ordner = basis / "geliefert";
    kurs_anlegen(ordner, klein, "");
    sqlite_ausfuehren(ordner / "kurs.db",
                      "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; CREATE TABLE t (b BLOB);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                      "INSERT INTO t SELECT randomblob(1000000) FROM n;");
    // Both read the file from the page cache. The reset's copy is synced, as every file the
    // runner keeps, so the plain copy is timed with and without one sync of the copy.
    const fs::path kopie_pfad = basis / "kopie.db";
    double kopie = 0;
    const double kopie_sync = sekunden([&] {
      kopie = sekunden([&] { fs::copy_file(ordner / "kurs.db", kopie_pfad); });
      int fd = ::open(kopie_pfad.c_str(), O_RDONLY);
      ::fsync(fd);
      ::close(fd);
    });
    fs::remove(kopie_pfad);
    laeufer l(p);
    const double oeffnen = l.oeffnen("geliefert");
    bench_zeile("aufbau.shipped_500mb_open_vs_copy_sync_s", oeffnen, "s", kopie_sync, "<=1.3");
    bench_zeile("aufbau.shipped_500mb_open_vs_copy_s", oeffnen, "s", kopie, "-");
    fs::remove_all(ordner);
  }
  {
    const std::string skript = dump(10000, 0);
    datei_ersetzen(basis / "zehn.sql", skript);
    const double shell_zehn = mit_shell ? median({shell(basis / "zehn.sql", basis / "s.db"), shell(basis / "zehn.sql", basis / "s.db"),
                                                  shell(basis / "zehn.sql", basis / "s.db")})
                                        : 0;
    konsole stumm;
    stumm.ziel = [](std::string_view) {};
    builder_kontext k;
    plattform bp = plattform_ermitteln();
    bp.programm_ordner = programm.parent_path() / "vostrel";
    builder_kontext_einrichten(k, bp, stumm);
    const json liste = aufgaben();
    auto route = [&](void (*h)(builder_kontext&, const json&, httplib::Response&), const json& body) {
      httplib::Response res;
      h(k, body, res);
      json a = json::parse(res.body);
      if (a.value("success", false) != true) throw std::runtime_error("builder route: " + res.body);
      return a;
    };
    const json probe = {{"skript", skript}, {"aufgaben", liste}, {"aufgaben_nr", 3u}, {"sql", "SELECT name FROM kunde WHERE id % 10 = 3 ORDER BY id"},
                        {"vorige", true}};
    verhaeltnis("aufbau.builder_trial_run_10000_s", sekunden([&] { route(probelauf, probe); }), shell_zehn, "<=3.0");
    const json pruef_body = {{"kurs_name", "Zehntausend"}, {"skript_name", "Zehntausend.sql"}, {"db_name", "Zehntausend.db"},
                             {"skript", skript}, {"aufgaben", liste}};
    {
      // "Prüfen" on a builder that has not built the script yet.
      builder_kontext frisch;
      builder_kontext_einrichten(frisch, bp, stumm);
      httplib::Response res;
      verhaeltnis("aufbau.builder_check_10000_first_s", sekunden([&] { pruefen(frisch, pruef_body, res); }), shell_zehn, "<=3.0");
    }
    verhaeltnis("aufbau.builder_check_10000_s", sekunden([&] {
                  json a = route(pruefen, pruef_body);
                  if (!a["fehler"].empty()) throw std::runtime_error("check: " + a.dump());
                }),
                shell_zehn, "<=3.0");
    verhaeltnis("aufbau.builder_export_10000_s", sekunden([&] {
                  route(pruefen, pruef_body);
                  json daten = kursdatei(false);
                  daten["db-name"] = "Zehntausend.db";
                  daten["sql-skript"] = "Zehntausend.sql";
                  route(kurs_daten_speichern, {{"daten", daten}, {"dateiname", "Zehntausend"}});
                  route(sql_speichern, {{"text", skript}, {"name", "Zehntausend.sql"}});
                }),
                shell_zehn, "<=3.0");
    const json namen = {{"skript", skript}, {"aufgaben", json::array({json::object()})}, {"aufgaben_nr", 1u},
                        {"sql", "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"}};
    json zaehlen = namen;
    zaehlen["sql"] = "SELECT COUNT(*) FROM \"kunde\"";
    verhaeltnis("aufbau.builder_try_script_10000_s", sekunden([&] {
                  route(probelauf, namen);
                  route(probelauf, zaehlen);
                }),
                shell_zehn, "<=3.0");
  }

  fs::current_path(programm);
  std::error_code ec;
  fs::remove_all(basis, ec);
  return 0;
}
