// The cost of the second dataset to a judged SELECT, against the same check without it, in one
// run: the learner's query and its check as "/query" does them (the learner's run on the course
// database, then the checker), on a course of 2000 rows and a second dataset of 2000 other rows.
// A passing answer is the costly case: only then does the checker run again on the second
// dataset, the learner's SQL there, the solution's result there coming from the store the
// runner keeps while the course is open (loesungs_ablage). Also the check alone (without the
// learner's first run), which the second dataset at least doubles, as a figure without a goal.
// Goal: a judged SELECT with the second dataset within 2x of one without.
#include "bench/bench_zeile.h"
#include "sql/sql_testen.h"
#include "sql/skript.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string skript(int versatz) {
  return "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT, ort TEXT, umsatz REAL);\n"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)\n"
         "INSERT INTO kunde SELECT i, 'Kunde ' || (i + " + std::to_string(versatz) + "), 'Ort ' || ((i + " +
         std::to_string(versatz) + ") % 37), i * 1.25 FROM n;\n";
}

// The median of `runden` timings of `f`, in microseconds.
template <class F>
double median_us(int runden, F f) {
  std::vector<double> t;
  t.reserve(runden);
  for (int i = 0; i < runden; ++i) {
    auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
  }
  std::nth_element(t.begin(), t.begin() + runden / 2, t.end());
  return t[runden / 2];
}

}  // namespace

int main() {
  std::string muster = (fs::temp_directory_path() / "checker-bench-XXXXXX").string();
  if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
  const fs::path ordner = muster;
  const std::string db = (ordner / "kurs.db").string(), db2 = (ordner / "pruef.db").string(),
                    arbeit = (ordner / "pruef-arbeit.db").string();
  if (skript_ausfuehren(db, skript(0)) || skript_ausfuehren(db2, skript(7))) throw std::runtime_error("script");

  konsole stumm;
  stumm.ziel = [](std::string_view) {};
  const std::string lerner = "SELECT name, ort FROM kunde WHERE umsatz > 1000 ORDER BY name";
  const json aufgabe = {{"sql-typ", "SELECT"}, {"sql-test", true},
                        {"sql-loesung", "SELECT name, ort FROM kunde WHERE umsatz > 1000 ORDER BY name"}};
  loesungs_ablage ablage;
  const zweiter_datensatz zweiter{db2, arbeit, lerner, sql_optionen{}, &ablage, {}};

  auto pruefung = [&](const zweiter_datensatz* z) {
    anweisungs_ergebnis e = sql_ausfuehren(stumm, lerner, db, false, sql_optionen{});
    json r = sql_testen(stumm, db, aufgabe, e, sql_optionen{}, z);
    if (r["erfolgreich"] != true) throw std::runtime_error("the answer must pass: " + r.dump());
  };
  const anweisungs_ergebnis einmal = sql_ausfuehren(stumm, lerner, db, false, sql_optionen{});
  auto nur_check = [&](const zweiter_datensatz* z) { sql_testen(stumm, db, aufgabe, einmal, sql_optionen{}, z); };

  const int runden = 300;
  for (int i = 0; i < 20; ++i) pruefung(&zweiter);  // warm the page cache of both files
  double ohne = median_us(runden, [&] { pruefung(nullptr); });
  double mit = median_us(runden, [&] { pruefung(&zweiter); });
  bench_zeile("checker.select_second_dataset_us", mit, "us", ohne, "<=2.0");
  double check_ohne = median_us(runden, [&] { nur_check(nullptr); });
  double check_mit = median_us(runden, [&] { nur_check(&zweiter); });
  bench_zeile("checker.check_alone_second_dataset_us", check_mit, "us", check_ohne, "-");

  std::error_code ec;
  fs::remove_all(ordner, ec);
  return 0;
}
