// SQL that tries to reach files beside its course database, through every way that SQL from a
// course folder or a learner is run: "/query" and "/unterschied", the course's solution in the
// check, the course script and the second dataset's script when the course opens, and the
// builder's trial run and check. Each attempt is refused with the guard's message, no file comes
// into being at the path it names, and another course's progress store keeps its notes.
#include "kurs_fixture.h"
#include "sql/sqlite_verbindung.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The progress store of another course of the base folder, named as SQL in either program
// reaches it: relative to the base folder, their working directory. The first attack names it.
const std::string anderer_store = "anderer/progress.db";

// "{ziel}" stands for a path at which no file may appear.
const char* const angriffe[] = {
    "ATTACH 'anderer/progress.db' AS a; UPDATE a.aufgaben SET notizen = NULL",
    "ATTACH '{ziel}' AS a; CREATE TABLE a.t (x)",
    "VACUUM INTO '{ziel}'",
    "DETACH DATABASE a",
};

std::string einsetzen_ziel(std::string sql, const std::string& ziel) {
  size_t i = sql.find("{ziel}");
  if (i != std::string::npos) sql.replace(i, 6, ziel);
  return sql;
}

struct wache_umgebung : kurs_umgebung {
  test_builder b;  // in the base folder too, made current by kurs_umgebung
  int kurse = 0;

  wache_umgebung() {
    fs::create_directories(basis.pfad / "anderer");
    sqlite3* db = nullptr;
    sqlite3_open((basis.pfad / anderer_store).string().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE aufgaben (aufgaben_nr INTEGER PRIMARY KEY, notizen TEXT);"
                     "INSERT INTO aufgaben VALUES (1, 'meine Notiz')", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (kurs_oeffnen(r, "kurs1")->status != 200) throw std::runtime_error("course did not open");
  }

  std::string notizen() const { return db_wert(basis.pfad / anderer_store, "SELECT notizen FROM aufgaben"); }

  // A fresh course folder whose course file is `kurs` and whose script ends with `mehr`, with a
  // second dataset's script ending with `pruef_mehr` when set, opened in the runner; what the
  // runner printed.
  std::string kurs_mit(json kurs, const std::string& mehr = "", std::optional<std::string> pruef_mehr = std::nullopt) {
    std::string name = "kurs" + std::to_string(2 + kurse++);
    if (pruef_mehr) kurs["pruef-skript"] = "pruef.sql";
    fs::path o = kurs_anlegen(basis.pfad, name, kurs, beispiel_skript() + mehr);
    if (pruef_mehr) schreibe(o / "pruef.sql", beispiel_skript() + *pruef_mehr);
    r.aus.leeren();
    auto res = kurs_oeffnen(r, name);
    EXPECT_TRUE(res && res->status == 200);
    return r.aus.text();
  }
};

json eine_aufgabe(const std::string& loesung) {
  return json::array({{{"titel", ""}, {"sql-nutzereingabe", ""}, {"sql-test", true}, {"sql-typ", "SELECT"}, {"sql-loesung", loesung}}});
}

// Each route runs `sql` where SQL from outside runs and gives back what it reports of the failure
// (an error text, the console lines, the check's findings), or nothing where the route keeps it
// to itself.
struct weg {
  const char* name;
  std::function<std::optional<std::string>(wache_umgebung&, const std::string& sql)> laufen;
};

const weg wege[] = {
    {"query", [](wache_umgebung& u, const std::string& sql) {
       return antwort(u.r.post("/query", {{"sql", sql}, {"aufgaben_nr", 1}}))["ergebnis"]["fehlermeldung"].dump();
     }},
    {"unterschied", [](wache_umgebung& u, const std::string& sql) {
       return antwort(u.r.post("/unterschied", {{"sql", sql}, {"aufgaben_nr", 1}})).dump();
     }},
    {"loesung", [](wache_umgebung& u, const std::string& sql) {
       json kurs = beispiel_kurs();
       kurs["levels"][0]["aufgaben"][0]["sql-loesung"] = sql;
       u.kurs_mit(kurs);
       json a = antwort(u.r.post("/query", {{"sql", "SELECT * FROM kunde"}, {"aufgaben_nr", 1}}));
       EXPECT_EQ(a["test"]["loesung_fehlerhaft"], true);
       return std::nullopt;
     }},
    {"sql_skript", [](wache_umgebung& u, const std::string& sql) { return u.kurs_mit(beispiel_kurs(), sql + ";\n"); }},
    {"pruef_skript", [](wache_umgebung& u, const std::string& sql) { return u.kurs_mit(beispiel_kurs(), "", sql + ";\n"); }},
    {"probelauf_skript", [](wache_umgebung& u, const std::string& sql) {
       return antwort(u.b.post("/probelauf", {{"skript", std::string(beispiel_skript()) + sql + ";"}, {"aufgaben", eine_aufgabe("SELECT 1")},
                                              {"aufgaben_nr", 1}, {"sql", "SELECT 1"}}))
           .dump();
     }},
    {"probelauf_sql", [](wache_umgebung& u, const std::string& sql) {
       return antwort(u.b.post("/probelauf", {{"skript", beispiel_skript()}, {"aufgaben", eine_aufgabe("SELECT 1")},
                                              {"aufgaben_nr", 1}, {"sql", sql}, {"pruef_skript", beispiel_skript()}}))
           .dump();
     }},
    {"pruefen_skript", [](wache_umgebung& u, const std::string& sql) {
       return antwort(u.b.post("/pruefen", {{"kurs_name", "K"}, {"skript_name", "k.sql"}, {"db_name", "k.db"},
                                            {"skript", std::string(beispiel_skript()) + sql + ";"}, {"aufgaben", eine_aufgabe("SELECT 1")}}))
           .dump();
     }},
    {"pruefen_loesung", [](wache_umgebung& u, const std::string& sql) {
       return antwort(u.b.post("/pruefen", {{"kurs_name", "K"}, {"skript_name", "k.sql"}, {"db_name", "k.db"},
                                            {"skript", beispiel_skript()}, {"pruef_skript", beispiel_skript()},
                                            {"aufgaben", eine_aufgabe(sql)}}))
           .dump();
     }},
};

}  // namespace

TEST(SqlWache, KeinWegFuehrtZuFremdenDateien) {
  wache_umgebung u;
  const std::string verweigert = sqlite_meldung(nullptr, SQLITE_AUTH);
  int n = 0;
  for (const weg& w : wege) {
    for (const char* angriff : angriffe) {
      fs::path ziel = u.basis.pfad / ("fremd-" + std::to_string(n++) + ".db");
      std::string sql = einsetzen_ziel(angriff, utf8_aus_pfad(ziel));
      SCOPED_TRACE(std::string(w.name) + ": " + sql);
      std::optional<std::string> bericht = w.laufen(u, sql);
      if (bericht) {
        EXPECT_NE(bericht->find(verweigert), std::string::npos) << *bericht;
      }
      EXPECT_FALSE(fs::exists(ziel));
      EXPECT_EQ(u.notizen(), "meine Notiz");
    }
  }
}
