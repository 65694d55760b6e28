// The cost of the check of a course's datasets against typical mistakes, on the shipped beginner
// course: "/pruefen" as the builder's page asks for it (the scripts on scratch databases, every
// solution and test query in course order, and each judged task's variants on both datasets),
// against running each task's model solution once in course order on a database built from
// the script. Also the check without its variants, and the variants alone (the difference), as
// figures against the same baseline. The course must stay under 5 s on the development
// machine (120 to 155 ms there, 7 to 10 times the baseline); the goal bounds the ratio of the
// whole check.
// Usage: varianten_bench [course folder] (default: "demo/SQL von Anfang an", from the checkout)
#include "bench/bench_zeile.h"
#include "builder/routen.h"
#include "kurs/kursdatei.h"
#include "sql/skript.h"
#include "sql/sql_ausfuehren.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string datei_text(const fs::path& p) {
  std::ifstream ein(p, std::ios::binary);
  if (!ein) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(ein), {});
}

template <class F>
double median_ms(int runden, F f) {
  std::vector<double> t;
  for (int i = 0; i < runden; ++i) {
    auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::nth_element(t.begin(), t.begin() + runden / 2, t.end());
  return t[runden / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path kurs = argc > 1 ? fs::path(argv[1]) : fs::path("demo") / "SQL von Anfang an";
  const json datei = json::parse(datei_text(kurs / (kurs.filename().string() + ".json")));
  json aufgaben = json::array();
  for (const auto& l : datei.at("levels"))
    for (const auto& a : l.at("aufgaben")) aufgaben.push_back(a);
  const std::string skript = datei_text(kurs / datei.at("sql-skript").get<std::string>());
  const std::string pruef = datei.contains("pruef-skript") ? datei_text(kurs / datei["pruef-skript"].get<std::string>()) : "";
  sql_optionen o;
  o.fremdschluessel = datei.value("fremdschluessel", false);
  o.transaktionen = datei.value("transaktionen", false) == true;

  std::string muster = (fs::temp_directory_path() / "varianten-bench-XXXXXX").string();
  if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
  const fs::path ordner = muster;
  fs::current_path(ordner);  // the check looks for the target folder here; there is none

  konsole stumm;
  stumm.ziel = [](std::string_view) {};
  builder_kontext k;
  plattform p;
  p.system = "linux";
  p.programm_ordner = ordner;
  builder_kontext_einrichten(k, p, stumm);

  json body = {{"kurs_name", "Bench"}, {"skript_name", "Bench.sql"}, {"db_name", "Bench.db"}, {"skript", skript},
               {"pruef_skript", pruef}, {"fremdschluessel", o.fremdschluessel}, {"transaktionen", o.transaktionen},
               {"aufgaben", aufgaben}};
  std::size_t varianten = 0;
  auto pruefen_lauf = [&](bool mit) {
    body["varianten"] = mit;
    httplib::Response res;
    pruefen(k, body, res);
    json a = json::parse(res.body);
    if (a["success"] != true || !a["fehler"].empty()) throw std::runtime_error("the check failed: " + res.body);
    varianten = 0;
    for (const auto& v : a["varianten"]) varianten += v["zahl"].get<std::size_t>();
  };

  // The baseline: each model solution once, in course order, on the database the script built.
  const std::string db = (ordner / "basis.db").string();
  auto loesungen = [&] {
    fs::remove(db);
    if (skript_ausfuehren(db, skript)) throw std::runtime_error("script");
    auto a = std::chrono::steady_clock::now();
    for (const auto& t : aufgaben) {
      auto it = t.find("sql-loesung");
      if (t.contains("sql-nutzereingabe") && it != t.end() && it->is_string() && !it->get<std::string>().empty())
        sql_ausfuehren(stumm, it->get<std::string>(), db, false, o);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
  };

  const int runden = 5;
  pruefen_lauf(true);  // warm the page cache
  std::vector<double> b;
  for (int i = 0; i < runden; ++i) b.push_back(loesungen());
  std::nth_element(b.begin(), b.begin() + runden / 2, b.end());
  const double basis = b[runden / 2];
  const double mit = median_ms(runden, [&] { pruefen_lauf(true); });
  const double ohne = median_ms(runden, [&] { pruefen_lauf(false); });
  bench_zeile("varianten.pruefen_kurs_ms", mit, "ms", basis, "<=20");
  bench_zeile("varianten.pruefen_ohne_varianten_ms", ohne, "ms", basis, "-");
  bench_zeile("varianten.nur_varianten_ms", mit - ohne, "ms", basis, "-");
  pruefen_lauf(true);
  bench_zeile("varianten.zahl_im_kurs", static_cast<double>(varianten), "variants");

  fs::current_path(ordner.parent_path());
  std::error_code ec;
  fs::remove_all(ordner, ec);
  return 0;
}
