// The bundled demo courses as a learner meets them: every SQL task can be solved, a failure is
// never praised, foreign keys hold, and the reset is the way back from data that no longer fit;
// on the beginner course, the table of learners' answers gets the verdicts a teacher expects.
#include "kurs/kursdatei.h"
#include "kurs_fixture.h"
#include "sql/sql_testen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

struct demo : ::testing::Test {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  json aufgaben;  // the course file's tasks, flat

  void SetUp() override {
    fs::copy(fs::path(SOURCE_DIR) / "demo" / "sql-grundlagen", basis.pfad / "demo", fs::copy_options::recursive);
    json kurs = kursdatei_lesen(basis.pfad / "demo" / "sql-grundlagen.json");
    aufgaben = json::array();
    for (const auto& level : kurs["levels"])
      for (const auto& a : level["aufgaben"]) aufgaben.push_back(a);
    auto res = kurs_oeffnen(r, "demo");
    ASSERT_EQ(res->status, 200);
  }
  json abfrage(const std::string& sql, int nr) const {
    auto res = r.post("/query", {{"sql", sql}, {"aufgaben_nr", nr}, {"ordner", "demo"}});
    EXPECT_EQ(res->status, 200) << sql;
    return json::parse(res->body);
  }
  bool geloest(const std::string& sql, int nr) const { return urteil(abfrage(sql, nr)["test"]); }
  static bool urteil(const json& test) {
    if (!test.is_object()) return false;
    if (test.contains("erfolgreich")) return test["erfolgreich"] == true;
    return test["tabelle"] == true && test["attribute"] == true && test["pk"] == true && test["fk"] == true;
  }
  void zuruecksetzen() const {
    auto res = r.post("/db-zuruecksetzen", {{"ordner", "demo"}});
    ASSERT_EQ(json::parse(res->body), json({{"success", true}}));
  }
};

}  // namespace

TEST_F(demo, EveryTaskCanBeSolvedWithForeignKeysOn) {
  for (int nr = 1; nr <= static_cast<int>(aufgaben.size()); ++nr) {
    const json& a = aufgaben[static_cast<size_t>(nr - 1)];
    if (a.value("sql-typ", "") == "SELECT" && a.contains("sql-loesung") && a.value("sql-test", false)) {
      EXPECT_TRUE(geloest(a["sql-loesung"], nr)) << nr;
    }
  }
  EXPECT_TRUE(geloest("INSERT INTO mitglieder (name, email, seit)\nVALUES ('Sara Klein', 'sara.klein@example.org', '2025-02-01');", 6));
  EXPECT_TRUE(geloest("UPDATE mitglieder SET email = 'mia.schulz@example.org' WHERE id = 3", 7));
  EXPECT_TRUE(geloest("DELETE FROM ausleihen WHERE zurueck IS NOT NULL", 8));
  EXPECT_TRUE(geloest("CREATE TABLE rezensionen (\n    id INTEGER PRIMARY KEY,\n    buch_id INTEGER REFERENCES buecher(id),\n"
                      "    sterne INTEGER,\n    kommentar TEXT\n);",
                      12));
  // The course file turns the keys on; the learner's rows must fit them.
  json e = abfrage("INSERT INTO ausleihen (buch_id, mitglied_id, ausgeliehen) VALUES (999, 1, '2025-01-01')", 15);
  EXPECT_EQ(e["ergebnis"]["fehlermeldung"], "IntegrityError('FOREIGN KEY constraint failed')");
}

TEST_F(demo, WhatTheLearnerWroteIsWhatRuns) {
  // A lone comma on its own line stays in the statement.
  json e = abfrage("SELECT id\n,\ntitel FROM buecher WHERE id = 1", 15);
  EXPECT_EQ(e["ergebnis"]["spalten"], json::array({"id", "titel"}));
  e = abfrage("SELECT 'a;b' AS text", 15);
  EXPECT_EQ(e["ergebnis"]["tupel"], json::parse(R"([[["a;b"]]])"));
}

TEST_F(demo, FailuresAreNeverPraised) {
  // The right data already there, then a syntax error: not solved.
  ASSERT_TRUE(geloest("UPDATE mitglieder SET email = 'mia.schulz@example.org' WHERE id = 3", 7));
  EXPECT_FALSE(geloest("UPDATE mitglieder SET", 7));
  // The table gone: learner and solution both fail, and the check says the solution did.
  abfrage("DROP TABLE rezensionen", 15);
  abfrage("DROP TABLE ausleihen", 15);
  abfrage("DROP TABLE buecher", 15);
  json t = abfrage("SELECT * FROM buecher", 1)["test"];
  EXPECT_EQ(t, json::parse(R"({"spalten": true, "zeilen": true, "erfolgreich": false, "loesung_fehlerhaft": true})"));
  // The reset brings the task back.
  zuruecksetzen();
  EXPECT_TRUE(geloest("SELECT * FROM buecher", 1));
}

TEST_F(demo, AWrongInsertIsUndoneByTheReset) {
  EXPECT_FALSE(geloest("INSERT INTO mitglieder (name, email, seit) VALUES ('Sara Klein', 'sara.klein@example.org', '2025-01-02')", 6));
  json e = abfrage("INSERT INTO mitglieder (name, email, seit) VALUES ('Sara Klein', 'sara.klein@example.org', '2025-02-01')", 6);
  EXPECT_EQ(e["ergebnis"]["fehlermeldung"], "IntegrityError('UNIQUE constraint failed: mitglieder.email')");
  EXPECT_FALSE(urteil(e["test"]));
  zuruecksetzen();
  EXPECT_TRUE(geloest("INSERT INTO mitglieder (name, email, seit) VALUES ('Sara Klein', 'sara.klein@example.org', '2025-02-01')", 6));
}

// The shipped course "SQL von Anfang an", copied as the folder "kurs" and opened in a runner.
struct lieferkurs : ::testing::Test {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  std::map<std::string, int> nummer;  // task numbers by title, as tasks move when one is added
  void SetUp() override {
    fs::copy(fs::path(SOURCE_DIR) / "demo" / "SQL von Anfang an", basis.pfad / "kurs", fs::copy_options::recursive);
    ASSERT_EQ(kurs_oeffnen(r, "kurs")->status, 200);
    json kurs = kursdatei_lesen(basis.pfad / "kurs" / "SQL von Anfang an.json");
    int n = 0;
    for (const auto& level : kurs["levels"])
      for (const auto& a : level["aufgaben"]) nummer[a.value("titel", "")] = ++n;
  }
  json post(const std::string& route, json koerper) const {
    koerper["ordner"] = "kurs";
    return json::parse(r.post(route, koerper)->body);
  }
};

// The shipped course with its second dataset: task 43 done as its text says, in three runs (the
// DELETE that the foreign key refuses, then the order lines, then the orders), is solved there.
TEST_F(lieferkurs, ChangeInTheRunsItsTextAsksForIsSolved) {
  auto test = [&](const std::string& sql) {
    return json::parse(r.post("/query", {{"sql", sql}, {"aufgaben_nr", 43}, {"ordner", "kurs"}})->body)["test"];
  };
  EXPECT_EQ(test("DELETE FROM bestellungen WHERE status = 'storniert';")["erfolgreich"], false);
  test("DELETE FROM positionen WHERE bestellung_id IN (SELECT id FROM bestellungen WHERE status = 'storniert');");
  EXPECT_EQ(test("DELETE FROM bestellungen WHERE status = 'storniert'; -- fertig"), json({{"erfolgreich", true}, {"allgemein", true}}));
}

// The shipped course's CREATE TABLE tasks judge the rules by what they do: a rule written
// another way passes, a table that lets a wrong row in or has another type does not.
TEST_F(lieferkurs, CreateTableTasksJudgeWhatTheRulesDo) {
  const int gutscheine = nummer.at("Eine Tabelle für Gutscheine"), spalte = nummer.at("Eine neue Spalte");
  auto geloest = [&](const std::string& sql, int nr) {
    json test = json::parse(r.post("/query", {{"sql", sql}, {"aufgaben_nr", nr}, {"ordner", "kurs"}})->body)["test"];
    return test.is_object() && test["tabelle"] == true && test["attribute"] == true && test["pk"] == true && test["fk"] == true &&
           test.value("zeilen", false) == true && !test.contains("erfolgreich");
  };
  const std::string anfang = "CREATE TABLE gutscheine (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, kunde_id INTEGER REFERENCES kunden(id), ";
  struct fall {
    int nr;
    std::string sql;
    bool richtig;
  };
  const std::vector<fall> faelle = {
      {gutscheine, anfang + "wert REAL CHECK (wert > 0), eingeloest INTEGER NOT NULL DEFAULT 0);", true},
      {gutscheine, anfang + "wert REAL CHECK (0 < wert), eingeloest INTEGER NOT NULL DEFAULT '0');", true},
      {gutscheine, anfang + "wert REAL, eingeloest INTEGER NOT NULL DEFAULT 0, CHECK (wert > 0));", true},
      {gutscheine, anfang + "wert REAL CHECK (wert >= 0), eingeloest INTEGER NOT NULL DEFAULT 0);", false},
      {gutscheine, anfang + "wert REAL CHECK (wert <> 0), eingeloest INTEGER NOT NULL DEFAULT 0);", false},
      {gutscheine, anfang + "wert DECIMAL(6,2) CHECK (wert > 0), eingeloest INTEGER NOT NULL DEFAULT 0);", false},
      {gutscheine, anfang + "wert REAL CHECK (wert > 0), eingeloest INTEGER DEFAULT 0);", false},
      {gutscheine, anfang + "wert REAL CHECK (wert > 0), eingeloest BOOLEAN NOT NULL DEFAULT 0);", false},
      {spalte, "ALTER TABLE kunden ADD COLUMN newsletter INTEGER NOT NULL DEFAULT 0;", true},
      {spalte, "ALTER TABLE kunden ADD COLUMN newsletter INTEGER NOT NULL DEFAULT '0';", true},
      {spalte, "ALTER TABLE kunden ADD COLUMN newsletter TEXT NOT NULL DEFAULT 0;", false},
      {spalte, "ALTER TABLE kunden ADD COLUMN newsletter BOOLEAN NOT NULL DEFAULT 0;", false},
      {spalte, "ALTER TABLE kunden ADD COLUMN newsletter INTEGER DEFAULT 0;", false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.sql);
    ASSERT_EQ(json::parse(r.post("/db-zuruecksetzen", {{"ordner", "kurs"}})->body), json({{"success", true}}));
    EXPECT_EQ(geloest(f.sql, f.nr), f.richtig);
  }
}

// The table of learners' answers (tests/faelle/lernenden_antworten.json; the course page's
// browser test types some of them): each SQL answer runs through "/query" on the course
// database as built, after the runs before it, and the last run's check is the verdict, by the
// rule that marks a task solved; a diagram goes through "/diagramm-pruefen". Quizzes and text
// answers are judged by the page alone and are left to the browser test.
TEST_F(lieferkurs, LearnersAnswersGetTheVerdictsATeacherExpects) {
  std::ifstream ein(fs::path(SOURCE_DIR) / "tests" / "faelle" / "lernenden_antworten.json");
  ASSERT_TRUE(ein);
  const json tabelle = json::parse(ein);
  int faelle = 0;
  for (const auto& art : tabelle.at("arten")) {
    const std::string name = art.at("art");
    if (name == "Quiz" || name == "Text") continue;
    for (const auto& f : art.at("faelle")) {
      SCOPED_TRACE(name + ", " + f.at("aufgabe").get<std::string>() + ": " + f.at("warum").get<std::string>());
      ASSERT_TRUE(nummer.count(f.at("aufgabe")));
      const int nr = nummer.at(f.at("aufgabe"));
      bool angenommen = false;
      if (name == "ER") {
        angenommen = post("/diagramm-pruefen", {{"aufgaben_nr", nr}, {"erd", f.at("eingabe")}}).at("gleich") == true;
      } else {
        ASSERT_EQ(post("/db-zuruecksetzen", json::object()), json({{"success", true}}));
        const json laeufe = f.contains("laeufe") ? f.at("laeufe") : json::array({f.at("eingabe")});
        for (const auto& sql : laeufe) angenommen = urteil_erfolgreich(post("/query", {{"sql", sql}, {"aufgaben_nr", nr}}).at("test"));
      }
      EXPECT_EQ(angenommen, f.at("angenommen").get<bool>());
      ++faelle;
    }
  }
  EXPECT_GT(faelle, 0);
}
