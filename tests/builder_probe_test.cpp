// The builder's trial run, its check before an export and the removal of a stale database:
// the routes over HTTP, as the author's page calls them.
#include "kurs/kursdatei.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

namespace {

// Gives the rows (1, 'x') and (2, 'y') from which the expected results below are worked out.
const std::string skript =
    "CREATE TABLE t (a INTEGER, b TEXT);\n"
    "INSERT INTO t VALUES (1, 'x'), (2, 'y');\n";

// Starts from a task with checking switched on; the fields in mehr are added or replace the
// defaults, so a caller can also set sql-test to false.
json sql_aufgabe(json mehr) {
  json a = {{"titel", ""}, {"sql-nutzereingabe", ""}, {"sql-test", true}};
  a.update(mehr);
  return a;
}

// Takes the wording out of a list of findings. A finding without a text throws and so fails the
// test.
std::vector<std::string> texte(const json& liste) {
  std::vector<std::string> t;
  for (const auto& e : liste) t.push_back(e.at("text").get<std::string>());
  return t;
}

// Looks for a part of the wording, so tests can fix the telling words and leave the rest of the
// sentence open.
bool enthaelt(const std::vector<std::string>& t, std::string_view teil) {
  return std::any_of(t.begin(), t.end(), [&](const std::string& s) { return s.find(teil) != std::string::npos; });
}

// The builder is declared last, so it starts after hier has been set up from the temporary folder
// and is torn down before both.
struct probe_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};
  test_builder b;
};

}  // namespace

TEST_F(probe_test, ProbelaufUrteiltAufFrischerDatenbankUndWieNachDenVorigenAufgaben) {
  json aufgaben = json::array({
      sql_aufgabe({{"sql-typ", "INSERT"}, {"test-abfrage", "SELECT 1 FROM t WHERE a = 3"}, {"sql-loesung", "INSERT INTO t VALUES (3, 'z')"}}),
      sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT a FROM t ORDER BY a"}}),
  });
  // Task numbers count from 1, so 2 is the SELECT. Its solution returns the whole table and the
  // learner's query leaves out rows from 3 on; with rows 1 and 2 the two agree.
  json body = {{"skript", skript}, {"aufgaben", aufgaben}, {"aufgaben_nr", 2}, {"sql", "SELECT a FROM t WHERE a < 3 ORDER BY a"}};

  json a = antwort(b.post("/probelauf", body));
  EXPECT_EQ(a["success"], true);
  // tupel nests three levels: result sets, rows, values. Here that is one result set with two rows
  // of one value each.
  EXPECT_EQ(a["ergebnis"], json::parse(R"({"tupel": [[[1], [2]]], "spalten": ["a"], "fehlermeldung": null})"));
  EXPECT_EQ(a["test"], json::parse(R"({"spalten": true, "zeilen": true, "erfolgreich": true})"));
  // Stays empty because the request did not ask for the earlier tasks to be run first.
  EXPECT_EQ(a["vorige"], json::array());
  EXPECT_EQ(a["typ"], "SELECT");

  // After the first task's solution the table has a third row, which the learner's query leaves out.
  body["vorige"] = true;
  a = antwort(b.post("/probelauf", body));
  EXPECT_EQ(a["vorige"], json::parse(R"([{"aufgaben_nr": 1, "fehlermeldung": null}])"));
  // The solution now returns 1, 2, 3 and the learner's query 1, 2: the columns still match, the
  // rows do not.
  EXPECT_EQ(a["test"], json::parse(R"({"spalten": true, "zeilen": false, "erfolgreich": false})"));

  // Each trial starts afresh: nothing of the runs before is left.
  body["aufgaben_nr"] = 1;
  body["sql"] = "";
  body["vorige"] = false;
  a = antwort(b.post("/probelauf", body));
  // With no input the row a = 3 does not exist, so the INSERT task fails. Had the run before left
  // its row behind, the check would pass. The verdict carries no column or row part, as it rests
  // on the task's test query.
  EXPECT_EQ(a["test"], json::parse(R"({"erfolgreich": false})"));
  EXPECT_TRUE(fs::is_empty(basis.pfad)) << "a trial writes nothing into the builder's folder";
}

TEST_F(probe_test, FremdschluesselNurWennDerKursSieVerlangt) {
  // A DELETE task passes when its test query finds nothing any more, here when row 1 of k is gone.
  json aufgaben = json::array({sql_aufgabe({{"sql-typ", "DELETE"}, {"test-abfrage", "SELECT * FROM k WHERE id = 1"}})});
  json body = {{"skript", "CREATE TABLE k (id INTEGER PRIMARY KEY);\nCREATE TABLE b (k_id REFERENCES k(id));\n"
                          "INSERT INTO k VALUES (1);\nINSERT INTO b VALUES (1);"},
               {"aufgaben", aufgaben}, {"aufgaben_nr", 1}, {"sql", "DELETE FROM k WHERE id = 1"}};
  // SQLite does not enforce foreign keys unless a connection asks for it, so the row goes although
  // b still points at it.
  json a = antwort(b.post("/probelauf", body));
  EXPECT_EQ(a["ergebnis"]["fehlermeldung"], nullptr);
  EXPECT_EQ(a["test"]["erfolgreich"], true);
  body["fremdschluessel"] = true;
  a = antwort(b.post("/probelauf", body));
  EXPECT_EQ(a["ergebnis"]["fehlermeldung"], "IntegrityError('FOREIGN KEY constraint failed')");
  // The refused DELETE leaves row 1 in place, the test query finds it and the task fails.
  EXPECT_EQ(a["test"]["erfolgreich"], false);
  // The script itself runs with them too: a row that points nowhere stops it.
  body["skript"] = "CREATE TABLE k (id INTEGER PRIMARY KEY);\nCREATE TABLE b (k_id REFERENCES k(id));\nINSERT INTO b VALUES (7);";
  a = antwort(b.post("/probelauf", body));
  // Row 7 does not exist in k, so the INSERT on the third line is the one reported.
  EXPECT_EQ(a["skript_fehler"]["zeile"], 3);
}

TEST_F(probe_test, ProbelaufMeldetSkriptfehlerUndWasKeineJsonFormHat) {
  json aufgaben = json::array({sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT 1"}})});
  // The missing comma makes the second statement a syntax error. zeile gives the line and nummer
  // the statement; both are 2 here because each statement fills one line.
  json a = antwort(b.post("/probelauf", {{"skript", "CREATE TABLE t (a);\nINSERT INTO t VALUES (2 'b');"}, {"aufgaben", aufgaben},
                                         {"aufgaben_nr", 1}, {"sql", "SELECT 1"}}));
  EXPECT_EQ(a["success"], false);
  EXPECT_EQ(a["skript_fehler"]["zeile"], 2);
  EXPECT_EQ(a["skript_fehler"]["nummer"], 2);

  // An empty script is allowed and gives an empty database. The query itself runs, but a BLOB
  // value cannot be put into the JSON answer, so the trial reports that in words with status 200.
  a = antwort(b.post("/probelauf", {{"skript", ""}, {"aufgaben", aufgaben}, {"aufgaben_nr", 1}, {"sql", "SELECT x'00'"}}));
  EXPECT_EQ(a["success"], false);
  EXPECT_NE(a["fehler"].get<std::string>().find("BLOB"), std::string::npos);

  // A task number outside the list is the page's fault, as in the runner.
  auto r = b.post("/probelauf", {{"skript", ""}, {"aufgaben", aufgaben}, {"aufgaben_nr", 2}, {"sql", ""}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
}

TEST_F(probe_test, PruefenHaeltKaputteKurseAuf) {
  json aufgaben = json::array({
      sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT * FROM gibtsnicht;"}}),
      sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT * FROM t WHERE a > 5"}}),
      sql_aufgabe({{"sql-typ", "UPDATE"}, {"test-abfrage", "SELECT b = 'neu' FROM t WHERE a = 7"}}),
      sql_aufgabe({{"sql-typ", "DELETE"}, {"test-abfrage", "SELECT * FROM t WHERE a = 1"}, {"sql-loesung", "DELETE FROM t WHERE a = 2"}}),
      sql_aufgabe({{"sql-typ", "INSERT"}, {"test-abfrage", "SELECT 1 FROM t WHERE a = 3"}, {"sql-loesung", "INSERT INTO t VALUES (3, 'c')"}}),
      sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-test", false}, {"sql-loesung", "SELECT * FROM t WHERE a = 3"}}),
      json{{"titel", "nur Text"}, {"text-nutzereingabe", ""}},
  });
  json body = {{"kurs_name", "Kurs"}, {"skript_name", "kurs.sql"}, {"db_name", "kurs.db"}, {"skript", skript}, {"aufgaben", aufgaben}};
  json a = antwort(b.post("/pruefen", body));
  auto fehler = texte(a["fehler"]);
  auto hinweise = texte(a["hinweise"]);
  EXPECT_EQ(fehler.size(), 3u) << a.dump(2);
  EXPECT_TRUE(enthaelt(fehler, "Aufgabe 1: Die Musterlösung bricht ab: OperationalError('no such table: gibtsnicht')"));
  EXPECT_TRUE(enthaelt(fehler, "Aufgabe 4: Nach der Musterlösung besteht die Prüfung nicht"));
  EXPECT_EQ(a["fehler"][0]["ort"], json::parse(R"({"art": "aufgabe", "aufgaben_nr": 1})"));
  EXPECT_TRUE(enthaelt(hinweise, "Aufgabe 2: Die Musterlösung liefert keine Zeilen"));
  EXPECT_TRUE(enthaelt(fehler, "Aufgabe 3: Die Prüfung besteht schon, bevor die Musterlösung läuft"));
  EXPECT_FALSE(enthaelt(fehler, "Aufgabe 5: Die Prüfung besteht schon"));
  EXPECT_EQ(a["skript_fehler"], nullptr);

  // The tasks run in course order on one database: the fifth task's row is there for the sixth,
  // whose solution only runs.
  body["skript"] = "CREATE TABLE t (a INTEGER, b TEXT);\nINSERT INTO t VALUES (1, 'x');\nINSERT INTO t VALUES (2 'b');";
  a = antwort(b.post("/pruefen", body));
  ASSERT_EQ(a["fehler"].size(), 1u) << a.dump(2);
  EXPECT_EQ(a["fehler"][0]["ort"], json::parse(R"({"art": "datenbank", "zeile": 3})"));
  EXPECT_TRUE(enthaelt(texte(a["fehler"]), "Anweisung 3 in Zeile 3"));
  EXPECT_EQ(a["skript_fehler"]["anweisung"], "INSERT INTO t VALUES (2 'b');");
}

TEST_F(probe_test, PruefenKenntDenZielordnerUndDieNamen) {
  json body = {{"kurs_name", "Kurs"}, {"skript_name", "kurs.sql"}, {"db_name", "kurs.db"}, {"skript", skript},
               {"aufgaben", json::array({json::object(), json::object()})}};
  EXPECT_EQ(antwort(b.post("/pruefen", body))["fehler"], json::array());

  // Another course's folder of the same name.
  schreibe(basis.pfad / "Kurs" / "anders.json", R"({"kurs-name": "Anders", "levels": [{"aufgaben": [{}]}]})");
  json a = antwort(b.post("/pruefen", body));
  EXPECT_TRUE(enthaelt(texte(a["fehler"]), "eines anderen Kurses"));
  // The course the author loaded from there: a re-export, which says what it meets there.
  body["geladen_aus"] = "Kurs";
  body["db_mitliefern"] = false;
  schreibe(basis.pfad / "Kurs" / "progress.db", "");
  schreibe(basis.pfad / "Kurs" / "kurs.db", "");
  a = antwort(b.post("/pruefen", body));
  EXPECT_EQ(a["fehler"], json::array());
  auto hinweise = texte(a["hinweise"]);
  EXPECT_TRUE(enthaelt(hinweise, "Fortschrittsspeicher (progress.db)"));
  EXPECT_TRUE(enthaelt(hinweise, "ändert die Zahl der Aufgaben (1 → 2)"));
  EXPECT_TRUE(enthaelt(hinweise, "legt die bisherigen Eingaben im Kursordner beiseite"));
  {
    // Tasks with ids: whatever the count, the work follows them, and the hint says so alone.
    json mit_ids = body;
    mit_ids["aufgaben"] = json::array({{{"aufgaben-id", "a"}}, {{"aufgaben-id", "b"}}});
    auto h = texte(antwort(b.post("/pruefen", mit_ids))["hinweise"]);
    EXPECT_TRUE(enthaelt(h, "Dort hat schon jemand gelernt. Die Eingaben der Lernenden wandern mit ihren Aufgaben."));
    EXPECT_FALSE(enthaelt(h, "ändert die Zahl der Aufgaben"));
    mit_ids["aufgaben"][1]["aufgaben-id"] = "a";  // two alike: the count rule again
    EXPECT_TRUE(enthaelt(texte(antwort(b.post("/pruefen", mit_ids))["hinweise"]), "ändert die Zahl der Aufgaben"));
  }
  EXPECT_TRUE(enthaelt(hinweise, "entfernt die Datenbankdatei „kurs.db“"));
  body["db_mitliefern"] = true;
  EXPECT_FALSE(enthaelt(texte(antwort(b.post("/pruefen", body))["hinweise"]), "entfernt die Datenbankdatei"));

  body = {{"kurs_name", "Kurs?"}, {"skript_name", "CON.sql"}, {"db_name", std::string(300, 'd') + ".db"},
          {"videos", {"film.mp4", "film.mp4 "}}, {"skript", ""}, {"aufgaben", json::array()}};
  a = antwort(b.post("/pruefen", body));
  auto fehler = texte(a["fehler"]);
  ASSERT_EQ(fehler.size(), 4u) << a.dump(2);
  EXPECT_EQ(fehler[0], "Der Kursname darf kein „?“ enthalten (nicht erlaubt sind < > : \" / \\ | ? *).");
  EXPECT_TRUE(enthaelt(fehler, "Der Dateiname des SQL-Skripts ist unter Windows für ein Gerät reserviert"));
  EXPECT_TRUE(enthaelt(fehler, "Der Dateiname der Datenbank ist zu lang (303 Bytes"));
  EXPECT_TRUE(enthaelt(fehler, "Der Dateiname des Videos „film.mp4 “ darf nicht auf einen Punkt oder ein Leerzeichen enden."));
  // The course file is the course name with ".json": a name may fit as a folder but not as that file.
  body["kurs_name"] = std::string(252, 'k');
  EXPECT_TRUE(enthaelt(texte(antwort(b.post("/pruefen", body))["fehler"]), "Der Kursname ist zu lang (257 Bytes"));
}

TEST_F(probe_test, NamenUndPruefregelFuerDieSeite) {
  // The answer has one entry per name, in the order sent, and the empty text means accepted. nul
  // is refused in lower case too, and a value that is not a string is refused instead of failing
  // the request.
  json a = antwort(b.post("/namen-pruefen", {{"namen", {"gut.sql", "nul", 3}}}));
  EXPECT_EQ(a["fehler"][0], "");
  EXPECT_NE(a["fehler"][1], "");
  EXPECT_NE(a["fehler"][2], "");
  // Absent, null, false and a zero of either number type mean no check. Anything else here asks
  // for one, including the empty string, the empty list and the text "false".
  a = antwort(b.post("/test-verlangt", {{"aufgaben", json::parse(R"([{}, {"sql-test": null}, {"sql-test": 0}, {"sql-test": 0.0},
      {"sql-test": false}, {"sql-test": "false"}, {"sql-test": ""}, {"sql-test": 2}, {"sql-test": []}, {"sql-test": true}])")}}));
  EXPECT_EQ(a["test"], json::parse("[false, false, false, false, false, true, true, true, true, true]"));
}

TEST_F(probe_test, VeralteteDatenbankdateiWirdEntfernt) {
  json daten = {{"kurs-name", "K"}, {"db-name", "k.db"}, {"sql-skript", "k.sql"}, {"levels", json::array()}};
  // Comes first because the removal names no folder; it works in the one this save sets up.
  ASSERT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "K"}}))["success"], true);
  schreibe(basis.pfad / "K" / "k.db", "alt");
  schreibe(basis.pfad / "K" / "progress.db", "lernstand");
  EXPECT_EQ(antwort(b.post("/db-datei-entfernen", {{"name", "k.db"}})), json::parse(R"({"success": true, "entfernt": true})"));
  EXPECT_FALSE(fs::exists(basis.pfad / "K" / "k.db"));
  // A file that is already gone counts as success, and entfernt tells the two outcomes apart, so
  // the request can be repeated.
  EXPECT_EQ(antwort(b.post("/db-datei-entfernen", {{"name", "k.db"}})), json::parse(R"({"success": true, "entfernt": false})"));
  // progress.db has the right ending and is still refused, since it holds the learner's progress.
  // The others are the course file, a path, even one that leads back into the same folder, and a
  // name without the .db ending.
  for (const char* name : {"progress.db", "K.json", "../K/k.db", "k.txt"})
    EXPECT_EQ(antwort(b.post("/db-datei-entfernen", {{"name", name}}))["success"], false) << name;
  EXPECT_TRUE(fs::exists(basis.pfad / "K" / "progress.db"));
  EXPECT_TRUE(fs::exists(basis.pfad / "K" / "K.json"));
}

// The second dataset in the trial and in the check: the trial judges as the runner does, the
// check names what would keep the second dataset from catching anything.
TEST_F(probe_test, ZweiterDatensatzInProbeUndPruefung) {
  // The same table as in skript, with other rows: a is 5 and 6 instead of 1 and 2.
  const std::string zweites = "CREATE TABLE t (a INTEGER, b TEXT);\nINSERT INTO t VALUES (5, 'p'), (6, 'q');\n";
  json aufgaben = json::array({sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT b FROM t WHERE a = 1"}})});
  // The query just prints the answer. On the first dataset the solution also gives 'x', but the
  // second has no row with a = 1, so the solution returns nothing where the query still returns
  // 'x'. allgemein turns false and with it the whole verdict.
  json body = {{"skript", skript}, {"pruef_skript", zweites}, {"aufgaben", aufgaben}, {"aufgaben_nr", 1}, {"sql", "SELECT 'x'"}};
  EXPECT_EQ(antwort(b.post("/probelauf", body))["test"],
            json::parse(R"({"spalten": true, "zeilen": true, "erfolgreich": false, "allgemein": false})"));
  body["sql"] = "SELECT b FROM t WHERE a = 1";
  // Now both return no rows on the second dataset, and equal empty results count as a match.
  EXPECT_EQ(antwort(b.post("/probelauf", body))["test"]["allgemein"], true);
  body["pruef_skript"] = "CREATE TABLE t (a, b);\nINSERT INTO t VALUES (1 'x');";
  json a = antwort(b.post("/probelauf", body));
  EXPECT_EQ(a["success"], false);
  // The failure is named as the second script's and comes under a key of its own, so it cannot be
  // taken for one in the first script.
  EXPECT_NE(a["fehler"].get<std::string>().find("Prüfskript"), std::string::npos);
  EXPECT_EQ(a["pruef_skript_fehler"]["zeile"], 2);
  EXPECT_EQ(a["pruef_skript_fehler"]["anweisung"], "INSERT INTO t VALUES (1 'x');");

  struct fall {
    std::string pruef_skript, loesung;
    std::string fehler, hinweis;  // a part of the one finding expected, or ""
  };
  // In the first case the results differ, 'y' against 'p' and 'q', so nothing is found. In the
  // third, both datasets have two rows and count(*) gives 2 each time, so a fixed number would
  // pass. In the fourth, column c replaces b, which brings an error for the task and a hint about
  // the table. A second script that breaks off gives its own error and nothing about the task.
  const fall faelle[] = {
      {zweites, "SELECT b FROM t WHERE a > 1", "", ""},
      {zweites, "SELECT b FROM t WHERE a = 1", "", "Aufgabe 1: Die Musterlösung liefert auf dem zweiten Datensatz keine Zeilen"},
      {zweites, "SELECT count(*) FROM t", "", "Aufgabe 1: Die Musterlösung liefert auf beiden Datensätzen dasselbe Ergebnis"},
      {"CREATE TABLE t (a INTEGER, c TEXT);\nINSERT INTO t VALUES (5, 'p');", "SELECT b FROM t", "Aufgabe 1: Die Musterlösung bricht auf dem zweiten Datensatz ab", "Tabelle „t“ hat andere Spalten"},
      {zweites + "CREATE TABLE extra (x);", "SELECT b FROM t WHERE a > 1", "", "Tabelle „extra“ gibt es nur im Prüfskript"},
      {"CREATE TABLE t (a, b);\nINSERT INTO t VALUES (1 'x');", "SELECT b FROM t WHERE a > 1", "Das Prüfskript (zweiter Datensatz) bricht bei Anweisung 2 in Zeile 2 ab", ""},
  };
  for (const auto& f : faelle) {
    json pb = {{"kurs_name", "Kurs"}, {"skript_name", "kurs.sql"}, {"db_name", "kurs.db"}, {"skript", skript},
               {"pruef_skript", f.pruef_skript}, {"aufgaben", json::array({sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", f.loesung}})})}};
    json a = antwort(b.post("/pruefen", pb));
    auto fehler = texte(a["fehler"]), hinweise = texte(a["hinweise"]);
    // The count is exact, so a finding beyond the one expected fails the case as well.
    EXPECT_EQ(fehler.size(), f.fehler.empty() ? 0u : 1u) << a.dump(2);
    EXPECT_EQ(hinweise.size(), f.hinweis.empty() ? 0u : 1u) << a.dump(2);
    EXPECT_TRUE(f.fehler.empty() || enthaelt(fehler, f.fehler)) << a.dump(2);
    EXPECT_TRUE(f.hinweis.empty() || enthaelt(hinweise, f.hinweis)) << a.dump(2);
  }

  // A change checked on a fresh copy of the second dataset, without the earlier tasks' changes.
  json aenderungen = json::array({
      sql_aufgabe({{"sql-typ", "INSERT"}, {"test-abfrage", "SELECT 1 FROM t WHERE a = 3"}, {"sql-loesung", "INSERT INTO t VALUES (3, 'z')"}}),
      sql_aufgabe({{"sql-typ", "UPDATE"}, {"test-abfrage", "SELECT b = 'neu' FROM t WHERE a = 1"}, {"sql-loesung", "UPDATE t SET b = 'neu' WHERE a = 1"}}),
  });
  json pb = {{"kurs_name", "Kurs"}, {"skript_name", "kurs.sql"}, {"db_name", "kurs.db"}, {"skript", skript},
             {"pruef_skript", zweites}, {"aufgaben", aenderungen}};
  a = antwort(b.post("/pruefen", pb));
  // The second dataset has no row with a = 1, so the UPDATE changes nothing there; the test query
  // returns no rows, and nothing contradicts the check.
  EXPECT_EQ(texte(a["fehler"]), std::vector<std::string>{}) << a.dump(2);
  // The added branch returns a 0 when no row has a = 1. On the first dataset that row exists and
  // the check still passes; on the second the 0 appears and fails it.
  pb["aufgaben"][1]["test-abfrage"] = "SELECT b = 'neu' FROM t WHERE a = 1 UNION ALL SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM t WHERE a = 1)";
  a = antwort(b.post("/pruefen", pb));
  EXPECT_TRUE(enthaelt(texte(a["fehler"]), "Aufgabe 2: Auf dem zweiten Datensatz besteht die Prüfung nach der Musterlösung nicht")) << a.dump(2);
}

// "Prüfen" reads every model diagram: one that cannot be read is an error, a line style
// against the model's keys a warning.
TEST_F(probe_test, PruefenLiestDieMusterdiagramme) {
  const std::string gut =
      "erDiagram\n    KUNDE ||..o{ BESTELLUNG : gibt\n    KUNDE {\n        int id PK\n    }\n"
      "    BESTELLUNG {\n        int id PK\n        int kunde_id FK\n    }\n";
  std::string falsch = gut;
  falsch.replace(falsch.find(".."), 2, "--");
  json aufgaben = json::array({json{{"titel", "a"}, {"erd-nutzereingabe", ""}, {"erd-loesung", gut}},
                               json{{"titel", "b"}, {"erd-nutzereingabe", ""}, {"erd-loesung", falsch}},
                               json{{"titel", "c"}, {"erd-nutzereingabe", ""}, {"erd-loesung", "erDiagram\n    A ||--o{"}}});
  json body = {{"kurs_name", "Kurs"}, {"skript_name", "kurs.sql"}, {"db_name", "kurs.db"}, {"skript", skript}, {"aufgaben", aufgaben}};
  json a = antwort(b.post("/pruefen", body));
  auto fehler = texte(a["fehler"]), hinweise = texte(a["hinweise"]);
  ASSERT_EQ(fehler.size(), 1u) << a.dump(2);
  EXPECT_TRUE(enthaelt(fehler, "Aufgabe 3: Das Musterdiagramm ist fehlerhaft: "));
  ASSERT_EQ(hinweise.size(), 1u) << a.dump(2);
  EXPECT_TRUE(enthaelt(hinweise, "Aufgabe 2: Die Beziehung zwischen KUNDE und BESTELLUNG ist mit „--“ als identifizierend gezeichnet"));
}

// The builds of a script are kept and handed out as copies: a trial that writes leaves the kept
// build as it was, a changed script or foreign-key setting is built anew, and a failing script
// fails alike from the store.
TEST_F(probe_test, BuildsOfAScriptAreKeptAndHandedOutAsCopies) {
  const std::string mit_fk = "CREATE TABLE e (id INTEGER PRIMARY KEY);\nCREATE TABLE k (e REFERENCES e(id));\nINSERT INTO k VALUES (7);\n";
  struct lauf {
    std::string skript;
    bool fremdschluessel;
    std::string sql;
    json tupel;              // of the last statement, or null when the script fails
  };
  const std::vector<lauf> laeufe = {
      {skript, false, "DELETE FROM t; SELECT count(*) FROM t", json::parse("[[0]]")},
      {skript, false, "SELECT count(*) FROM t", json::parse("[[2]]")},
      {skript + "INSERT INTO t VALUES (3, 'z');\n", false, "SELECT count(*) FROM t", json::parse("[[3]]")},
      {skript, false, "SELECT count(*) FROM t", json::parse("[[2]]")},
      {mit_fk, false, "SELECT count(*) FROM k", json::parse("[[1]]")},
      {mit_fk, true, "SELECT count(*) FROM k", nullptr},
      {mit_fk, true, "SELECT count(*) FROM k", nullptr},
      {mit_fk, false, "SELECT count(*) FROM k", json::parse("[[1]]")},
  };
  for (size_t i = 0; i < laeufe.size(); ++i) {
    const lauf& l = laeufe[i];
    SCOPED_TRACE(i);
    json a = antwort(b.post("/probelauf", {{"skript", l.skript}, {"fremdschluessel", l.fremdschluessel}, {"aufgaben", json::array({json::object()})},
                                           {"aufgaben_nr", 1}, {"sql", l.sql}}));
    if (l.tupel.is_null()) {
      EXPECT_EQ(a["success"], false);
      EXPECT_EQ(a["skript_fehler"]["nummer"], 3);
      EXPECT_EQ(a["skript_fehler"]["fehlermeldung"], "FOREIGN KEY constraint failed");
    } else {
      EXPECT_EQ(a["ergebnis"]["tupel"].back(), l.tupel);
    }
  }
}

namespace {

// The files in the builder's scratch folders now.
std::set<fs::path> probe_dateien_jetzt() {
  std::set<fs::path> s;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    if (e.path().filename().string().rfind("vostrel-probe-", 0) != 0) continue;
    for (const auto& d : fs::recursive_directory_iterator(e.path(), ec))
      if (d.is_regular_file(ec)) s.insert(d.path());
  }
  return s;
}

}  // namespace

// A long run that names itself is followed and cancelled through its own two routes while it
// runs: the trial in the script and in the earlier tasks' solutions, the check in the second
// dataset's script and in a solution that would run into its time bound. What the cancelled run
// made is gone, and a build it cut short is not kept for the next run of the same script.
TEST_F(probe_test, LangeLaeufeZeigenIhrenStandUndLassenSichAbbrechen) {
  std::string lang = "CREATE TABLE t (a);\n";
  for (int i = 0; i < 100'000; ++i) lang += "INSERT INTO t VALUES (" + std::to_string(i) + ");\n";
  const std::string endlos = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n";
  json aufgaben = json::array({sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", endlos}}),
                               sql_aufgabe({{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT 1"}})});
  struct fall {
    std::string pfad;
    json body;
    std::string schritt;
  };
  const std::vector<fall> faelle = {
      {"/probelauf", {{"skript", lang}, {"aufgaben", aufgaben}, {"aufgaben_nr", 1}, {"sql", "SELECT 1"}}, "skript"},
      {"/probelauf", {{"skript", skript}, {"aufgaben", aufgaben}, {"aufgaben_nr", 2}, {"sql", "SELECT 1"}, {"vorige", true}}, "aufgaben"},
      {"/pruefen", {{"kurs_name", "k"}, {"skript", skript}, {"pruef_skript", lang}, {"aufgaben", aufgaben}}, "pruef_skript"},
      {"/pruefen", {{"kurs_name", "k"}, {"skript", skript}, {"aufgaben", aufgaben}}, "aufgaben"},
  };
  // The short script's build is kept from here on; a run of it later is a copy of that one.
  EXPECT_EQ(antwort(b.post("/probelauf", {{"skript", skript}, {"aufgaben", aufgaben}, {"aufgaben_nr", 2}, {"sql", "SELECT 1"}}))["success"], true);
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.pfad + " " + f.schritt);
    const std::set<fs::path> vorher = probe_dateien_jetzt();
    json body = f.body;
    body["lauf"] = "lauf-1";
    json a;
    std::thread t([&] { a = antwort(b.post(f.pfad, body)); });
    json stand;
    std::set<fs::path> dateien;
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    do {
      stand = antwort(b.post("/lauf-stand", {{"lauf", "lauf-1"}}));
      dateien = probe_dateien_jetzt();
    } while ((stand["schritt"] != f.schritt || (f.schritt != "aufgaben" && stand["erledigt"] == 0)) &&
             std::chrono::steady_clock::now() < bis);
    EXPECT_EQ(stand["laeuft"], true);
    EXPECT_EQ(stand["schritt"], f.schritt);
    EXPECT_EQ(stand["gesamt"], f.schritt == "aufgaben" ? 2 : 100'001);
    EXPECT_EQ(antwort(b.post("/lauf-abbrechen", {{"lauf", "lauf-1"}})), json::parse(R"({"success": true, "laeuft": true})"));
    t.join();
    EXPECT_EQ(a, json::parse(R"({"success": false, "fehler": "Abgebrochen.", "abgebrochen": true})"));
    EXPECT_EQ(antwort(b.post("/lauf-stand", {{"lauf", "lauf-1"}})), json::parse(R"({"success": true, "laeuft": false})"));
    for (const auto& p : vorher) dateien.erase(p);
    EXPECT_FALSE(dateien.empty());
    // Windows takes a file away only once every handle on it is closed, which may come a moment
    // after the answer; the wait is bounded.
    auto uebrig = [&] { return std::any_of(dateien.begin(), dateien.end(), [](const fs::path& p) { return fs::exists(p); }); };
    for (int i = 0; i < 100 && uebrig(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& p : dateien) EXPECT_FALSE(fs::exists(p)) << p << ": a cancelled run leaves no scratch database, nor a kept build";
  }
  // Nothing to cancel, or a name that is none: the routes say so and nothing else happens.
  EXPECT_EQ(antwort(b.post("/lauf-abbrechen", {{"lauf", "niemand"}})), json::parse(R"({"success": true, "laeuft": false})"));
  auto r = b.post("/lauf-stand", {{"lauf", 7}});
  ASSERT_TRUE(r);
  EXPECT_NE(r->status, 200);
}

// An empty CREATE TABLE test passes in the trial as in the runner; "Prüfen" says so as a note,
// since it may be meant (a table without foreign keys) or an oversight.
TEST_F(probe_test, LeereCreateTestsSindEinHinweis) {
  json aufgabe = sql_aufgabe({{"sql-typ", "CREATE TABLE"}, {"sql-loesung", "CREATE TABLE ag (id INTEGER PRIMARY KEY)"},
                              {"test-create1", "SELECT 1 FROM sqlite_master WHERE name = 'ag'"},
                              {"test-create2", "SELECT 1"}, {"test-create3", "SELECT 1 FROM pragma_table_info('ag') WHERE pk = 1"},
                              {"test-create4", "-- keine Fremdschlüssel"}});
  json body = {{"kurs_name", "Kurs"}, {"skript_name", "kurs.sql"}, {"db_name", "kurs.db"}, {"skript", skript},
               {"aufgaben", json::array({aufgabe})}};
  json a = antwort(b.post("/pruefen", body));
  EXPECT_EQ(a["fehler"], json::array()) << a.dump(2);
  EXPECT_TRUE(enthaelt(texte(a["hinweise"]), "Aufgabe 1: Die Testabfrage für Fremdschlüssel ist leer und gilt darum immer als bestanden"));
  // The trial run counts it as passed, by the same rule.
  json p = antwort(b.post("/probelauf", {{"skript", skript}, {"aufgaben", json::array({aufgabe})}, {"aufgaben_nr", 1},
                                         {"sql", "CREATE TABLE ag (id INTEGER PRIMARY KEY)"}}));
  EXPECT_EQ(p["test"]["fk"], true) << p.dump(2);
}
