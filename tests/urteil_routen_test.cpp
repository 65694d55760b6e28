// The routes around the verdict, through the real runner: solved marks, the reset of the
// course database, a database that goes missing or whose build was cut short, the difference to
// the expected result, the stop, the changed rows, foreign keys, the folder binding of each
// route, and a progress store that is moved aside instead of deleted.
#include "frame/datei_lesen.h"
#include "kurs_fixture.h"
#include "kurs/fortschritt_schreiben.h"
#include "sql/sql_ausfuehren.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct sitzung : kurs_umgebung {
  using kurs_umgebung::kurs_umgebung;

  std::string oeffnen() {
    auto res = kurs_oeffnen(r, "kurs1");
    if (!res || res->status != 200) throw std::runtime_error("course did not open");
    return res->body;
  }
  json post(const std::string& pfad, const json& body, int status = 200) const {
    auto res = r.post(pfad, body);
    if (!res) throw std::runtime_error("no answer from " + pfad);
    EXPECT_EQ(res->status, status) << pfad << " " << body.dump();
    return res->status == 500 ? json(nullptr) : json::parse(res->body);
  }
  json abfrage(const std::string& sql, int nr, const std::string& ordner_ref = "kurs1") const {
    return post("/query", {{"sql", sql}, {"aufgaben_nr", nr}, {"ordner", ordner_ref}});
  }
  std::vector<std::vector<std::string>> kunden() const { return db_zeilen(ordner / "kurs.db", "SELECT name FROM kunde ORDER BY id"); }
  std::vector<std::vector<std::string>> geloest() const {
    return db_zeilen(ordner / "progress.db", "SELECT aufgaben_nr FROM geloest ORDER BY 1");
  }
};

using zeilen = std::vector<std::vector<std::string>>;

}  // namespace

TEST(VerdictRoutes, SolvedMarksStayAndReachThePageAndTheCourseList) {
  sitzung u;
  std::string html = u.oeffnen();
  EXPECT_EQ(seiten_json(html, "geloest"), json::array());
  EXPECT_EQ(seiten_attribut(html, "alter-stand"), "");

  // Wrong, then right, then wrong again: the mark comes with the right answer and stays.
  EXPECT_EQ(u.abfrage("SELECT name FROM kunde", 1)["test"]["erfolgreich"], false);
  EXPECT_EQ(db_zeilen(u.ordner / "progress.db", "SELECT count(*) FROM sqlite_master WHERE name = 'geloest'")[0][0], "0");
  EXPECT_EQ(u.abfrage("SELECT * FROM kunde", 1)["test"]["erfolgreich"], true);
  EXPECT_EQ(u.abfrage("SELECT * FROM fehlt", 1)["test"]["erfolgreich"], false);
  EXPECT_EQ(u.geloest(), (zeilen{{"1"}}));
  // A task without a test is never marked by a run.
  u.abfrage("SELECT 1", 5);
  // Quizzes are judged by the page, which sets and clears the mark.
  EXPECT_EQ(u.post("/geloest-setzen", {{"aufgaben_nr", 2}, {"geloest", true}, {"ordner", "kurs1"}}), json({{"success", true}}));
  EXPECT_EQ(u.post("/geloest-setzen", {{"aufgaben_nr", 3}, {"geloest", true}}), json({{"success", true}}));
  EXPECT_EQ(u.post("/geloest-setzen", {{"aufgaben_nr", 3}, {"geloest", false}}), json({{"success", true}}));
  EXPECT_EQ(u.post("/geloest-setzen", nullptr), json({{"success", true}}));
  EXPECT_EQ(u.geloest(), (zeilen{{"1"}, {"2"}}));
  // What cannot be a mark ends with 500 and changes nothing.
  const json schlecht[] = {
      {{"aufgaben_nr", 6}, {"geloest", true}}, {{"aufgaben_nr", 0}, {"geloest", true}},
      {{"aufgaben_nr", "3"}, {"geloest", true}}, {{"aufgaben_nr", 3}, {"geloest", "ja"}},
      {{"aufgaben_nr", 3}},
  };
  for (const json& b : schlecht) u.post("/geloest-setzen", b, 500);
  EXPECT_EQ(u.geloest(), (zeilen{{"1"}, {"2"}}));

  // After a restart of the runner the page and the course card show them.
  test_runner neu;
  auto res = kurs_oeffnen(neu, "kurs1");
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(seiten_json(res->body, "geloest"), json::array({1, 2}));
  res = neu.client().Get("/");
  ASSERT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("data-geloest-anzahl=\"2\" data-aufgaben-anzahl=\"5\""), std::string::npos);
}

TEST(VerdictRoutes, CourseCardCountsWithoutCreatingAnything) {
  sitzung u;
  auto res = u.r.client().Get("/");
  ASSERT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("data-geloest-anzahl=\"0\" data-aufgaben-anzahl=\"5\""), std::string::npos);
  // The count is of the tasks that can be solved: the free quiz and the unjudged SQL cannot.
  EXPECT_NE(res->body.find("<span class=\"kurskarte-zahl\">0 von 3</span> Aufgaben gelöst"), std::string::npos);
  EXPECT_FALSE(fs::exists(u.ordner / "progress.db"));
  // A store that is no database counts as nothing solved and does not cost the card.
  schreibe(u.ordner / "progress.db", "kein SQLite");
  res = u.r.client().Get("/");
  EXPECT_NE(res->body.find("data-geloest-anzahl=\"0\""), std::string::npos);
  EXPECT_EQ(lies(u.ordner / "progress.db"), "kein SQLite");
}

TEST(VerdictRoutes, ChangedRowsAndFailuresInTheQueryAnswer) {
  sitzung u;
  u.oeffnen();
  json a = u.abfrage("INSERT INTO kunde (name) VALUES ('C'), ('D'); SELECT 1; DELETE FROM kunde WHERE name > 'B'", 4);
  EXPECT_EQ(a["geaenderte_zeilen"], json::parse("[2, null, 3]"));
  // A failed run: one empty row list, nothing beside it, and the INSERT task is not solved
  // although its test query finds the row.
  u.abfrage("INSERT INTO kunde (name) VALUES ('Neu')", 4);
  a = u.abfrage("INSERT INTO kunde (name) VALUES ('Neu'); INSERT INTO nix VALUES (1)", 4);
  EXPECT_EQ(a["geaenderte_zeilen"], json::parse("[null]"));
  EXPECT_EQ(a["test"], json({{"erfolgreich", false}}));
}

// What stays done is told statement by statement, with each statement's own column names,
// also when a later statement fails; the statement result keeps its shape.
TEST(VerdictRoutes, StatementsThatRanAreToldWithTheirColumns) {
  sitzung u;
  u.oeffnen();
  struct fall {
    const char* sql;
    const char* gelaufen;
  };
  for (const fall& f : {
           fall{"SELECT id AS nr, name FROM kunde; DELETE FROM kunde WHERE name = 'Anna'; SELECT 1 AS eins",
                R"([{"spalten": ["nr", "name"], "geaendert": null}, {"spalten": [], "geaendert": 1},
                    {"spalten": ["eins"], "geaendert": null}])"},
           fall{"DELETE FROM kunde; SELECT name FROM kunde; INSERT INTO nix VALUES (1); SELECT 2",
                R"([{"spalten": [], "geaendert": 1}, {"spalten": ["name"], "geaendert": null}])"},
           fall{"SELEC 1; DELETE FROM kunde", "[]"},
           fall{"", "[]"},
       }) {
    json a = u.abfrage(f.sql, 4);
    EXPECT_EQ(a["gelaufen"], json::parse(f.gelaufen)) << f.sql;
    EXPECT_EQ(a["ergebnis"].size(), 3u) << f.sql;
  }
  // The failing run left its DELETE done: the table is empty now.
  EXPECT_EQ(u.abfrage("SELECT COUNT(*) FROM kunde", 4)["ergebnis"]["tupel"][0][0][0], 0);
}

TEST(VerdictRoutes, AnotherCourseOpenedMeanwhileRunsAndWritesNothing) {
  sitzung u;
  kurs_anlegen(u.basis.pfad, "kurs2");
  u.oeffnen();
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs2")->status, 200);
  u.r.aus.leeren();
  fs::path zweiter = u.basis.pfad / "kurs2";
  const std::pair<std::string, json> anfragen[] = {
      {"/query", {{"sql", "DELETE FROM kunde"}, {"aufgaben_nr", 1}, {"ordner", "kurs1"}}},
      {"/unterschied", {{"sql", "DELETE FROM kunde"}, {"aufgaben_nr", 1}, {"ordner", "kurs1"}}},
      {"/db-zuruecksetzen", {{"ordner", "kurs1"}}},
      {"/geloest-setzen", {{"aufgaben_nr", 1}, {"geloest", true}, {"ordner", "kurs1"}}},
  };
  for (const auto& [pfad, body] : anfragen) {
    json a = u.post(pfad, body, 409);
    EXPECT_EQ(a["success"], false) << pfad;
    EXPECT_TRUE(a["fehler"].is_string()) << pfad;
  }
  EXPECT_TRUE(u.r.aus.zeilen().empty());
  EXPECT_EQ(db_zeilen(zweiter / "kurs.db", "SELECT count(*) FROM kunde")[0][0], "2");
  EXPECT_EQ(db_zeilen(zweiter / "progress.db", "SELECT count(*) FROM sqlite_master WHERE name = 'geloest'")[0][0], "0");
}

TEST(VerdictRoutes, ResetRebuildsFromTheScriptAndKeepsProgress) {
  sitzung u;
  u.oeffnen();
  u.abfrage("SELECT * FROM kunde", 1);
  u.abfrage("DELETE FROM kunde WHERE name = 'Anna'; INSERT INTO kunde (name) VALUES ('X')", 5);
  ASSERT_EQ(u.kunden(), (zeilen{{"Bernd"}, {"X"}}));
  u.r.aus.leeren();
  EXPECT_EQ(u.post("/db-zuruecksetzen", {{"ordner", "kurs1"}}), json({{"success", true}}));
  EXPECT_EQ(u.kunden(), (zeilen{{"Anna"}, {"Bernd"}}));
  EXPECT_EQ(u.r.aus.zeilen(), (std::vector<std::string>{"DB kurs1/kurs.db wird zurückgesetzt...", "DB wird erstellt..."}));
  EXPECT_EQ(speicher_wert(u.ordner, "sql_code", 5), "DELETE FROM kunde WHERE name = 'Anna'; INSERT INTO kunde (name) VALUES ('X')");
  EXPECT_EQ(u.geloest(), (zeilen{{"1"}}));
  EXPECT_FALSE(fs::exists(u.ordner / ".urstand" / "kurs.db"));  // built from the script, so no copy to keep
  EXPECT_FALSE(fs::exists(u.ordner / "kurs.db.im-aufbau"));
}

// The rebuilt database counts its catalogue changes from the script on, as the old one did: a
// table made after the reset must show, the one made before it must not.
TEST(VerdictRoutes, SchemaAfterResetIsTheNewDatabases) {
  sitzung u;
  u.oeffnen();
  auto namen = [](const json& antwort) {
    std::vector<std::string> n;
    for (const auto& t : antwort["schema"]) n.push_back(t["name"]);
    return n;
  };
  EXPECT_EQ(namen(u.abfrage("CREATE TABLE vorher (a)", 5)), (std::vector<std::string>{"kunde", "vorher"}));
  EXPECT_EQ(u.post("/db-zuruecksetzen", {{"ordner", "kurs1"}}), json({{"success", true}}));
  EXPECT_EQ(namen(u.abfrage("CREATE TABLE nachher (b)", 5)), (std::vector<std::string>{"kunde", "nachher"}));
}

TEST(VerdictRoutes, ResetBringsBackTheDatabaseTheCourseCameWith) {
  sitzung u;
  // The shipped database differs from what the script would build.
  {
    schreibe(u.ordner / "kurs.db", "");
    auto e = sql_ausfuehren(u.r.aus.k, "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO kunde (name) VALUES ('Mitgeliefert')",
                            (u.ordner / "kurs.db").string(), false);
    ASSERT_FALSE(e.fehlermeldung);
  }
  std::string html = u.oeffnen();
  ASSERT_TRUE(fs::exists(u.ordner / ".urstand" / "kurs.db"));
  u.abfrage("DELETE FROM kunde", 5);
  ASSERT_EQ(u.kunden(), zeilen{});
  // A later opening keeps the first copy.
  u.oeffnen();
  EXPECT_EQ(db_zeilen(u.ordner / ".urstand" / "kurs.db", "SELECT count(*) FROM kunde")[0][0], "1");
  // The course list and course loading do not take the copy for anything.
  auto liste = u.r.client().Get("/");
  EXPECT_NE(liste->body.find("kurs1"), std::string::npos);

  u.r.aus.leeren();
  EXPECT_EQ(u.post("/db-zuruecksetzen", {}), json({{"success", true}}));
  EXPECT_EQ(u.kunden(), (zeilen{{"Mitgeliefert"}}));
  ASSERT_EQ(u.r.aus.zeilen().size(), 2u);
  EXPECT_EQ(u.r.aus.zeilen()[1], "DB wird aus der mitgelieferten Fassung " + utf8_aus_pfad(pfad_aus_utf8(u.ordner_name()) / ".urstand" / "kurs.db") +
                                     " wiederhergestellt...");
}

TEST(VerdictRoutes, MissingDatabaseIsToldAndNeverMadeEmpty) {
  sitzung u;
  u.oeffnen();
  fs::remove(u.ordner / "kurs.db");
  json a = u.abfrage("SELECT * FROM kunde", 1);
  EXPECT_EQ(a["ergebnis"]["fehlermeldung"],
            "OperationalError('Die Kursdatenbank \"kurs.db\" fehlt. Öffne den Kurs neu, dann wird sie neu aufgebaut.')");
  EXPECT_EQ(a["schema"], json::array());
  EXPECT_EQ(a["test"]["erfolgreich"], false);
  EXPECT_EQ(a["test"]["loesung_fehlerhaft"], true);
  EXPECT_EQ(u.post("/unterschied", {{"sql", "SELECT 1"}, {"aufgaben_nr", 1}})["success"], false);
  auto schema = u.r.client().Get("/schema-abfrage");
  EXPECT_EQ(json::parse(schema->body)["success"], false);
  EXPECT_FALSE(fs::exists(u.ordner / "kurs.db"));
  // The next opening builds it; so would the reset.
  u.r.aus.leeren();
  u.oeffnen();
  EXPECT_EQ(u.r.aus.zeilen().front(), "DB wird erstellt...");
  EXPECT_EQ(u.kunden(), (zeilen{{"Anna"}, {"Bernd"}}));
}

// A page left open while the course is exported again gets one way on, opening the course
// again, and only then: every other answer ends as before.
TEST(VerdictRoutes, ACourseWrittenAgainAsksToBeOpenedAgain) {
  json umbenannt = beispiel_kurs();
  umbenannt["levels"][0]["aufgaben"][0]["titel"] = "Neu";
  const struct {
    const char* fall;
    std::function<void(const fs::path&)> aendern;
    bool neu_oeffnen;
  } faelle[] = {
      {"unverändert", [](const fs::path&) {}, false},
      {"Datenbank entfernt", [](const fs::path& o) { fs::remove(o / "kurs.db"); }, true},
      {"Kursdatei mit denselben Bytes neu geschrieben", [](const fs::path& o) { schreibe(o / "kurs.json", datei_lesen(o / "kurs.json")); }, true},
      {"Kursdatei geändert", [&](const fs::path& o) { schreibe(o / "kurs.json", umbenannt.dump(2)); }, true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    sitzung u;
    u.oeffnen();
    const json vorher = u.abfrage("SELECT * FROM kunde", 1);
    EXPECT_FALSE(vorher.contains("neu_oeffnen"));
    f.aendern(u.ordner);
    json a = u.abfrage("SELECT * FROM kunde", 1);
    EXPECT_EQ(a.contains("neu_oeffnen"), f.neu_oeffnen);
    if (f.neu_oeffnen) {
      EXPECT_EQ(a["neu_oeffnen"], true);
      EXPECT_EQ(std::prev(a.end()).key(), "neu_oeffnen");
    } else {
      EXPECT_EQ(a, vorher);
    }
    // Opened again, the page is up to date.
    u.oeffnen();
    EXPECT_FALSE(u.abfrage("SELECT * FROM kunde", 1).contains("neu_oeffnen"));
  }
}

TEST(VerdictRoutes, BuildCutShortLeavesNoDatabaseAndIsRepeated) {
  // The script fills the database to its page limit: to SQLite that is a full disk.
  const std::string voll = std::string(beispiel_skript()) +
                           "PRAGMA max_page_count = 3;\n"
                           "INSERT INTO kunde (name) SELECT hex(zeroblob(2000)) FROM kunde, kunde, kunde;\n";
  sitzung u(beispiel_kurs(), voll);
  schreibe(u.ordner / "kurs.db.im-aufbau", "Rest eines abgebrochenen Aufbaus");
  u.oeffnen();
  auto z = u.r.aus.zeilen();
  ASSERT_GE(z.size(), 4u);
  EXPECT_EQ(z[0], "DB wird erstellt...");
  EXPECT_EQ(z[1], "Fehler bei der Ausführung des Skripts:");
  EXPECT_EQ(z[2], "database or disk is full");
  EXPECT_EQ(z[3], "DB kurs1/kurs.db wurde nicht fertig erstellt und wird beim nächsten Öffnen neu erstellt");
  EXPECT_FALSE(fs::exists(u.ordner / "kurs.db"));
  EXPECT_FALSE(fs::exists(u.ordner / "kurs.db.im-aufbau"));

  // The reset meets the same build: it says so and keeps nothing half-built either.
  u.r.aus.leeren();
  EXPECT_EQ(u.post("/db-zuruecksetzen", {{"ordner", "kurs1"}}),
            json({{"success", false},
                  {"fehler", "Die Datenbank konnte nicht zurückgesetzt werden: Der Aufbau aus dem SQL-Skript wurde nicht fertig."}}));
  EXPECT_EQ(u.r.aus.zeilen(), (std::vector<std::string>{"DB kurs1/kurs.db wird zurückgesetzt...", z[0], z[1], z[2], z[3],
                                                        "DB kurs1/kurs.db konnte nicht zurückgesetzt werden"}));
  EXPECT_FALSE(fs::exists(u.ordner / "kurs.db"));

  // A script that fails on its own fault is the course's: what ran stays, as always.
  schreibe(u.ordner / "skript.sql", std::string(beispiel_skript()) + "INSERT INTO nix VALUES (1);\n");
  u.r.aus.leeren();
  u.oeffnen();
  ASSERT_FALSE(u.r.aus.zeilen().empty());
  EXPECT_EQ(u.r.aus.zeilen()[0], "DB wird erstellt...");
  EXPECT_EQ(u.kunden(), (zeilen{{"Anna"}, {"Bernd"}}));
}

// A build whose file cannot take the database's name (a folder stands there) fails the reset
// after the script's own failure lines, which still come first.
TEST(VerdictRoutes, ResetWhoseBuildCannotTakeTheName) {
  sitzung u(beispiel_kurs(), std::string(beispiel_skript()) + "INSERT INTO nix VALUES (1);\n");
  u.oeffnen();
  fs::remove(u.ordner / "kurs.db");
  fs::create_directory(u.ordner / "kurs.db");
  u.r.aus.leeren();
  json a = u.post("/db-zuruecksetzen", {{"ordner", "kurs1"}});
  EXPECT_EQ(a["success"], false);
  auto z = u.r.aus.zeilen();
  ASSERT_EQ(z.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(z.begin(), z.begin() + 4),
            (std::vector<std::string>{"DB kurs1/kurs.db wird zurückgesetzt...", "DB wird erstellt...",
                                      "Fehler bei der Ausführung des Skripts:", "no such table: nix"}));
  EXPECT_EQ(a["fehler"], "Die Datenbank konnte nicht zurückgesetzt werden: " + z[4]);
  EXPECT_EQ(z[5], "DB kurs1/kurs.db konnte nicht zurückgesetzt werden");
  EXPECT_TRUE(fs::is_directory(u.ordner / "kurs.db"));
}

TEST(VerdictRoutes, DifferenceGivesCountsOnly) {
  sitzung u;
  u.oeffnen();
  u.r.aus.leeren();
  json a = u.post("/unterschied", {{"sql", "SELECT name, id FROM kunde"}, {"aufgaben_nr", 1}, {"ordner", "kurs1"}});
  EXPECT_EQ(a, json::parse(R"({"success": true, "unterschied": {"fehlende_zeilen": 2, "ueberzaehlige_zeilen": 2,
      "reihenfolge_falsch": false, "spalten_vertauscht": true, "spalten_erwartet": 2, "spalten_erhalten": 2}})"));
  EXPECT_EQ(u.r.aus.zeilen(), std::vector<std::string>{});
  a = u.post("/unterschied", {{"sql", "SELECT nix FROM kunde"}, {"aufgaben_nr", 1}});
  EXPECT_EQ(a, json({{"success", false}, {"fehler", "OperationalError('no such column: nix')"}}));
  EXPECT_EQ(u.post("/unterschied", {{"sql", "SELECT 1"}, {"aufgaben_nr", 4}})["success"], false);
  EXPECT_EQ(u.post("/unterschied", nullptr), json({{"success", false}}));
  u.post("/unterschied", {{"sql", "SELECT 1"}, {"aufgaben_nr", 9}}, 500);
}

TEST(VerdictRoutes, StopEndsTheRunningQueryWithoutWaitingForTheLock) {
  sitzung u;
  u.oeffnen();
  EXPECT_EQ(u.post("/abfrage-stoppen", json::object()), json({{"success", true}}));  // nothing runs

  json antwort;
  std::atomic<bool> fertig{false};
  auto start = std::chrono::steady_clock::now();
  std::thread abfrage([&] {
    antwort = u.abfrage("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r", 5);
    fertig = true;
  });
  // The query holds the runner-state mutex all along; every stop is answered meanwhile.
  int gestoppt = 0;
  while (!fertig.load() && std::chrono::steady_clock::now() - start < 30s) {
    EXPECT_EQ(u.post("/abfrage-stoppen", json::object()), json({{"success", true}}));
    ++gestoppt;
    std::this_thread::sleep_for(10ms);
  }
  abfrage.join();
  EXPECT_GE(gestoppt, 1);
  EXPECT_EQ(antwort["ergebnis"]["fehlermeldung"], "OperationalError('Abbruch: Die Ausführung wurde angehalten.')");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);  // well before the 10 s bound
  // The next query runs as usual.
  EXPECT_EQ(u.abfrage("SELECT 1", 5)["ergebnis"]["fehlermeldung"], nullptr);
}

TEST(VerdictRoutes, ForeignKeysWhenTheCourseFileAsksForThem) {
  const std::string skript =
      "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT);\n"
      "CREATE TABLE bestellung (k INTEGER REFERENCES kunde(id));\n"
      "INSERT INTO kunde (name) VALUES ('Anna'), ('Bernd');\n";
  for (bool an : {true, false}) {
    SCOPED_TRACE(an);
    json kurs = beispiel_kurs();
    if (an) kurs["fremdschluessel"] = true;
    sitzung u(kurs, skript);
    u.oeffnen();
    json a = u.abfrage("INSERT INTO bestellung VALUES (99)", 5);
    EXPECT_EQ(a["ergebnis"]["fehlermeldung"], an ? json("IntegrityError('FOREIGN KEY constraint failed')") : json(nullptr));
  }
}

// A change that takes several runs (the first refused by a foreign key, then the rows that
// hold it, then the change) is replayed whole on the second dataset: every write that went
// through for the task since the last build or reset, also across a restart of the runner.
TEST(VerdictRoutes, ChangeInSeveralRunsIsReplayedOnTheSecondDataset) {
  json kurs = beispiel_kurs();
  kurs["fremdschluessel"] = true;
  kurs["pruef-skript"] = "pruef.sql";
  kurs["levels"][1]["aufgaben"][0] = {
      {"text", "Anna und ihre Bestellungen löschen"}, {"sql-typ", "DELETE"}, {"sql-test", true}, {"level-nr", 2},
      {"test-abfrage", "SELECT * FROM kunde WHERE name = 'Anna';\nSELECT 'zu viel' WHERE NOT EXISTS (SELECT 1 FROM bestellung);"},
      {"sql-nutzereingabe", ""}};
  const std::string tabellen =
      "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT);\n"
      "CREATE TABLE bestellung (id INTEGER PRIMARY KEY, k INTEGER NOT NULL REFERENCES kunde(id));\n";
  sitzung u(kurs, tabellen + "INSERT INTO kunde VALUES (1, 'Anna'), (2, 'Bernd');\nINSERT INTO bestellung VALUES (10, 1), (11, 2);\n");
  schreibe(u.ordner / "pruef.sql",
           tabellen + "INSERT INTO kunde VALUES (1, 'Bernd'), (2, 'Anna'), (3, 'Cem');\nINSERT INTO bestellung VALUES (20, 2), (21, 2), (22, 1);\n");
  u.oeffnen();
  const std::string kunde_weg = "DELETE FROM kunde WHERE name = 'Anna'";
  const std::string bestellungen_weg = "DELETE FROM bestellung WHERE k IN (SELECT id FROM kunde WHERE name = 'Anna')";
  const json nein = {{"erfolgreich", false}, {"allgemein", true}}, ja = {{"erfolgreich", true}, {"allgemein", true}};
  const json nur_hier = {{"erfolgreich", false}, {"allgemein", false}};
  auto test = [&](const std::string& sql) { return u.abfrage(sql, 4)["test"]; };
  auto gemerkt = [&] { return db_zeilen(u.ordner / "progress.db", "SELECT aufgaben_nr, sql FROM aenderungen ORDER BY rowid"); };
  auto zuruecksetzen = [&] { ASSERT_EQ(u.post("/db-zuruecksetzen", {{"ordner", "kurs1"}}), json({{"success", true}})); };

  EXPECT_EQ(test(kunde_weg), nein);  // refused by the foreign key, so nothing to replay
  EXPECT_EQ(test(bestellungen_weg), nein);
  EXPECT_EQ(test("SELECT * FROM kunde"), nein);
  EXPECT_EQ(test(kunde_weg), ja);
  EXPECT_EQ(gemerkt(), (zeilen{{"4", bestellungen_weg}, {"4", kunde_weg}}));
  // Writes made under other tasks are not this task's.
  u.abfrage("INSERT INTO kunde VALUES (7, 'Neu')", 5);
  EXPECT_EQ(gemerkt().size(), 2u);

  // Fixed values in several runs are still caught, and told as a change that fails elsewhere.
  zuruecksetzen();
  EXPECT_EQ(gemerkt(), zeilen{});
  EXPECT_EQ(test("DELETE FROM bestellung WHERE id = 10"), nein);
  EXPECT_EQ(test("DELETE FROM kunde WHERE id = 1"), nur_hier);

  // The writes outlive the runner, as the course database does.
  zuruecksetzen();
  EXPECT_EQ(test(bestellungen_weg), nein);
  test_runner neu;
  ASSERT_EQ(kurs_oeffnen(neu, "kurs1")->status, 200);
  auto res = neu.post("/query", {{"sql", kunde_weg}, {"aufgaben_nr", 4}, {"ordner", "kurs1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["test"], ja);

  // Bounded: beyond the pieces kept, the writes are no longer all known and the second
  // dataset judges nothing, until the next reset.
  zuruecksetzen();
  std::string viele;
  for (std::size_t i = 0; i <= aenderungen_grenze; ++i) viele += "UPDATE kunde SET name = name WHERE id = 2;\n";
  EXPECT_EQ(test(viele), nein);
  EXPECT_EQ(test("DELETE FROM bestellung WHERE id = 10; DELETE FROM kunde WHERE id = 1"), ja);
  EXPECT_EQ(gemerkt(), (zeilen{{"4", "NULL"}}));
}

TEST(VerdictRoutes, ProgressStoreThatNoLongerFitsIsMovedAside) {
  sitzung u;
  u.oeffnen();
  u.post("/notizen-speichern", {{"aufgaben_nr", 3}, {"notizen", "meine Notiz"}});
  json kurs = beispiel_kurs();
  kurs["levels"][1]["aufgaben"].push_back({{"text", "Neu"}});
  schreibe(u.ordner / "kurs.json", kurs.dump(2));
  u.r.aus.leeren();
  std::string html = u.oeffnen();
  std::string alt = seiten_attribut(html, "alter-stand");
  EXPECT_TRUE(std::regex_match(alt, std::regex(R"(progress-\d{4}-\d{2}-\d{2}-\d{6}(-\d+)?\.db)"))) << alt;
  EXPECT_EQ(u.r.aus.zeilen(), (std::vector<std::string>{"Lade den gespeicherten Fortschritt...",
                                                         "Bisheriger Fortschritt wird als '" + alt + "' aufbewahrt",
                                                         "Progress-DB für Ordner '" + u.ordner_name() +
                                                             "' wird neu erstellt..."}));
  EXPECT_EQ(speicher_wert(u.ordner, "notizen", 3), "");
  EXPECT_EQ(db_wert(u.ordner / alt, "SELECT notizen FROM aufgaben WHERE aufgaben_nr = 3"), "meine Notiz");
  // The course list and loading still see one course file.
  EXPECT_EQ(seiten_attribut(u.oeffnen(), "alter-stand"), "");
}
