// POST "/query" through the real routes: the order of its steps, its answer, what each
// failure leaves done, and many parallel saves and queries on one course.
#include "kurs_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct abfrage_kurs {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  fs::path ordner;
  explicit abfrage_kurs(const json& kurs = beispiel_kurs()) : ordner(kurs_anlegen(basis.pfad, "kurs1", kurs)) {
    auto res = kurs_oeffnen(r, "kurs1");
    if (!res || res->status != 200) throw std::runtime_error("course did not open");
    r.aus.leeren();
  }
  json& aufgabe(int nr) { return r.k.zustand.inhalt.aufgabe(nr); }
  httplib::Result abfrage(const std::string& sql, json nr) const {
    return r.post("/query", {{"sql", sql}, {"aufgaben_nr", std::move(nr)}});
  }
  std::string tabellen() const {
    return db_zeilen(ordner / "kurs.db", "SELECT group_concat(name, ',') FROM sqlite_master WHERE type='table'")[0][0];
  }
};

std::vector<std::string> schluessel(const json& o) {
  std::vector<std::string> k;
  for (const auto& [key, _] : o.items()) k.push_back(key);
  return k;
}

}  // namespace

TEST(QueryEndpoint, RunsJudgesListsSavesAndAnswersInOrder) {
  abfrage_kurs k;
  std::string sql = "-- alle\nSELECT name FROM kunde ORDER BY id;";
  auto res = k.abfrage(sql, 1);
  ASSERT_EQ(res->status, 200);
  json a = json::parse(res->body);
  EXPECT_EQ(schluessel(a),
            (std::vector<std::string>{"success", "ergebnis", "schema", "typ", "aufgaben_nr", "level_nr", "test",
                                      "geaenderte_zeilen", "gelaufen"}));
  EXPECT_EQ(a["ergebnis"], json::parse(R"({"tupel": [[["Anna"], ["Bernd"]]], "spalten": ["name"], "fehlermeldung": null})"));
  EXPECT_EQ(a["schema"][0]["name"], "kunde");
  EXPECT_EQ(a["typ"], "SELECT");
  EXPECT_EQ(a["level_nr"], 1);
  EXPECT_EQ(a["test"], json::parse(R"({"spalten": false, "zeilen": true, "erfolgreich": false})"));
  EXPECT_EQ(k.aufgabe(1)["sql-nutzereingabe"], sql);  // as received, comment line and all
  EXPECT_EQ(speicher_wert(k.ordner, "sql_code", 1), sql);
  EXPECT_EQ(k.r.aus.text(),
            "\n-- Befehl 1\nSELECT name FROM kunde ORDER BY id\nAnzahl an ausgegebenen Spalten nicht korrekt\n");

  // Without a test: the line, test null, and typ and level_nr still from the task.
  k.r.aus.leeren();
  res = k.abfrage("SELECT 1", 5);
  a = json::parse(res->body);
  EXPECT_TRUE(a["test"].is_null());
  EXPECT_EQ(a["typ"], "SELECT");
  EXPECT_EQ(a["level_nr"], "2b");
  EXPECT_EQ(k.r.aus.zeilen().back(), "Kein Test vorhanden");

  // The learner's statements and the check's queries both show in the schema at once; the
  // INSERT check echoes its test query.
  k.r.aus.leeren();
  res = k.abfrage("CREATE TABLE neu (a); INSERT INTO kunde (name) VALUES ('Neu')", 4);
  a = json::parse(res->body);
  EXPECT_EQ(a["test"], json::parse(R"({"erfolgreich": true})"));
  EXPECT_EQ(a["schema"].size(), 2u);
  EXPECT_EQ(a["schema"][1]["name"], "neu");
  EXPECT_EQ(a["level_nr"], 2);
  EXPECT_EQ(a["aufgaben_nr"], 4);
  EXPECT_NE(k.r.aus.text().find("-- Befehl 1\nSELECT * FROM kunde WHERE name = 'Neu'\n"), std::string::npos);

  // A failing SQL is data: error text in the result, the check runs on it, the SQL is saved.
  res = k.abfrage("SELCT 1", 1);
  ASSERT_EQ(res->status, 200);
  a = json::parse(res->body);
  EXPECT_EQ(a["ergebnis"]["fehlermeldung"], "OperationalError('near \"SELCT\": syntax error')");
  EXPECT_EQ(a["test"]["zeilen"], false);
  EXPECT_EQ(speicher_wert(k.ordner, "sql_code", 1), "SELCT 1");

  // The saved SQL comes back at the next opening.
  res = kurs_oeffnen(k.r, "kurs1");
  json levels = seiten_json(res->body, "levels");
  EXPECT_EQ(levels[0]["aufgaben"][0]["sql-nutzereingabe"], "SELCT 1");
  EXPECT_EQ(levels[1]["aufgaben"][0]["sql-nutzereingabe"], "CREATE TABLE neu (a); INSERT INTO kunde (name) VALUES ('Neu')");
}

TEST(QueryEndpoint, WhetherATestRuns) {
  const std::pair<json, bool> faelle[] = {
      {nullptr, false}, {false, false}, {0, false},   {0.0, false},           {true, true},
      {"", true},       {"false", true}, {1, true},   {json::array(), true},  {-0.5, true},
  };
  abfrage_kurs k;
  for (const auto& [wert, laeuft] : faelle) {
    SCOPED_TRACE(wert.dump());
    k.aufgabe(1)["sql-test"] = wert;
    k.r.aus.leeren();
    json a = json::parse(k.abfrage("SELECT * FROM kunde", 1)->body);
    EXPECT_EQ(a["test"].is_null(), !laeuft);
    EXPECT_EQ(k.r.aus.zeilen().back() == "Kein Test vorhanden", !laeuft);
  }
  k.aufgabe(1).erase("sql-test");
  EXPECT_TRUE(json::parse(k.abfrage("SELECT 1", 1)->body)["test"].is_null());
}

TEST(QueryEndpoint, WhatEachFailureLeavesDone) {
  abfrage_kurs k;
  // Bodies that never reach the SQL.
  EXPECT_EQ(k.r.post("/query", nullptr)->body, R"({"success": false})");
  EXPECT_EQ(k.r.post("/query", json::array({"SELECT 1", 1}))->status, 500);
  EXPECT_EQ(k.r.post("/query", {{"aufgaben_nr", 1}})->status, 500);
  EXPECT_EQ(k.r.post("/query", {{"sql", 5}, {"aufgaben_nr", 1}})->status, 500);
  EXPECT_TRUE(k.r.aus.zeilen().empty());

  // A task number that names no task: the SQL has run and stays committed; nothing is saved.
  int n = 0;
  for (const json& nr : {json(0), json(-1), json(6), json("1"), json(1.0), json(nullptr)}) {
    SCOPED_TRACE(nr.dump());
    std::string tabelle = "spur" + std::to_string(++n);
    EXPECT_EQ(k.abfrage("CREATE TABLE " + tabelle + " (a)", nr)->status, 500);
    EXPECT_NE(k.tabellen().find(tabelle), std::string::npos);
  }
  EXPECT_EQ(k.r.post("/query", {{"sql", "CREATE TABLE spur_ohne (a)"}})->status, 500);
  EXPECT_NE(k.tabellen().find("spur_ohne"), std::string::npos);
  for (int nr = 1; nr <= 5; ++nr) EXPECT_NE(speicher_wert(k.ordner, "sql_code", nr).rfind("CREATE", 0), 0u);

  // A test asked for without `sql-typ`: the SQL ran, the save did not happen.
  k.aufgabe(3)["sql-test"] = true;
  EXPECT_EQ(k.abfrage("CREATE TABLE spur_typ (a)", 3)->status, 500);
  EXPECT_NE(k.tabellen().find("spur_typ"), std::string::npos);
  EXPECT_FALSE(k.aufgabe(3).contains("sql-nutzereingabe"));

  // No `level-nr`, or a BLOB in the result: everything is done, the SQL saved, then 500.
  k.aufgabe(3).erase("sql-test");
  k.aufgabe(3)["sql-typ"] = "SELECT";
  EXPECT_EQ(k.abfrage("SELECT 3", 3)->status, 500);
  EXPECT_EQ(k.aufgabe(3)["sql-nutzereingabe"], "SELECT 3");
  EXPECT_EQ(speicher_wert(k.ordner, "sql_code", 3), "SELECT 3");
  EXPECT_EQ(k.abfrage("SELECT x'00ff'", 5)->status, 500);
  EXPECT_EQ(k.aufgabe(5)["sql-nutzereingabe"], "SELECT x'00ff'");
  EXPECT_EQ(speicher_wert(k.ordner, "sql_code", 5), "SELECT x'00ff'");

  // A store that cannot be written: 500 after the record took the SQL.
  fs::remove(k.ordner / "progress.db");
  EXPECT_EQ(k.abfrage("SELECT 4", 5)->status, 500);
  EXPECT_EQ(k.aufgabe(5)["sql-nutzereingabe"], "SELECT 4");
  EXPECT_FALSE(fs::exists(k.ordner / "progress.db"));
}

TEST(QueryEndpoint, NoCourseOpen) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  test_runner r;
  auto res = r.post("/query", {{"sql", "SELECT 1"}, {"aufgaben_nr", 1}});
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(r.aus.text(), "\n-- Befehl 1\nSELECT 1\n");
  EXPECT_TRUE(fs::is_empty(basis.pfad));
}

TEST(QueryEndpoint, ParallelSavesAndQueriesLoseNothing) {
  // One task per client; each client alternates text saves and queries on its own task.
  const int clients = 8, runden = 25;
  json kurs = beispiel_kurs();
  json aufgaben = json::array();
  for (int i = 1; i <= clients; ++i)
    aufgaben.push_back({{"sql-typ", "SELECT"}, {"level-nr", 1}, {"sql-nutzereingabe", ""}, {"text-nutzereingabe", ""}});
  kurs["levels"] = json::array({{{"aufgaben", aufgaben}}});
  abfrage_kurs k(kurs);

  std::atomic<int> fehler{0};
  std::vector<std::thread> threads;
  for (int c = 1; c <= clients; ++c) {
    threads.emplace_back([&, c] {
      for (int j = 0; j < runden; ++j) {
        std::string marke = std::to_string(c) + "-" + std::to_string(j);
        auto t = k.r.post("/text-speichern", {{"aufgaben_nr", c}, {"text", "text " + marke}});
        auto q = k.abfrage("SELECT '" + marke + "' AS marke", c);
        if (!t || t->status != 200 || !q || q->status != 200) ++fehler;
        else if (json::parse(q->body)["ergebnis"]["tupel"][0][0][0] != marke) ++fehler;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(fehler, 0);

  std::string letzte = std::to_string(runden - 1);
  for (int c = 1; c <= clients; ++c) {
    std::string marke = std::to_string(c) + "-" + letzte;
    EXPECT_EQ(k.aufgabe(c)["text-nutzereingabe"], "text " + marke);
    EXPECT_EQ(speicher_wert(k.ordner, "eingabe", c), "text " + marke);
    EXPECT_EQ(k.aufgabe(c)["sql-nutzereingabe"], "SELECT '" + marke + "' AS marke");
    EXPECT_EQ(speicher_wert(k.ordner, "sql_code", c), "SELECT '" + marke + "' AS marke");
  }
}

// A course with a second dataset: the check result ends with "allgemein", the second database
// lives out of the learner's view and never changes, a changed script is the one that judges at
// the next opening, and a course without one answers as before, byte for byte.
TEST(QueryEndpoint, ZweiterDatensatz) {
  json kurs = beispiel_kurs();
  kurs["pruef-skript"] = "pruef.sql";
  kurs["levels"][0]["aufgaben"][0]["sql-loesung"] = "SELECT name FROM kunde WHERE id = 1";
  kurs_umgebung u(kurs);
  schreibe(u.ordner / "pruef.sql", "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT);\n"
                                   "INSERT INTO kunde (name) VALUES ('Cem'), ('Dora');\n");
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  auto test = [&](const std::string& sql, int nr) {
    return json::parse(u.r.post("/query", {{"sql", sql}, {"aufgaben_nr", nr}})->body)["test"];
  };
  EXPECT_EQ(test("SELECT name FROM kunde WHERE id = 1", 1),
            json::parse(R"({"spalten": true, "zeilen": true, "erfolgreich": true, "allgemein": true})"));
  EXPECT_EQ(test("SELECT 'Anna'", 1), json::parse(R"({"spalten": true, "zeilen": true, "erfolgreich": false, "allgemein": false})"));
  EXPECT_EQ(test("INSERT INTO kunde (name) VALUES ('Neu')", 4), json::parse(R"({"erfolgreich": true, "allgemein": true})"));
  // The task's writes are replayed there, also when the last run writes nothing.
  EXPECT_EQ(test("SELECT 1", 4), json::parse(R"({"erfolgreich": true, "allgemein": true})"));
  // Right here only because the row was made under another task: the fresh copy lacks it.
  ASSERT_EQ(json::parse(u.r.post("/db-zuruecksetzen", json::object())->body)["success"], true);
  test("INSERT INTO kunde (name) VALUES ('Neu')", 5);
  EXPECT_EQ(test("SELECT 1", 4), json::parse(R"({"erfolgreich": false, "allgemein": false})"));
  EXPECT_EQ(db_zeilen(u.ordner / "progress.db", "SELECT group_concat(aufgaben_nr) FROM geloest")[0][0], "1,4");
  fs::path zweite = u.ordner / ".urstand" / "pruef.sql.db";
  EXPECT_EQ(db_zeilen(zweite, "SELECT group_concat(name) FROM kunde")[0][0], "Cem,Dora");

  // The next opening builds it from the script as it is then.
  schreibe(u.ordner / "pruef.sql", "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT);\n"
                                   "INSERT INTO kunde (name) VALUES ('Anna');\n");
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  EXPECT_EQ(test("SELECT 'Anna'", 1)["allgemein"], true);

  // A script that is missing leaves the course judged on its own database, without the key.
  fs::remove(u.ordner / "pruef.sql");
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  EXPECT_EQ(test("SELECT 'Anna'", 1), json::parse(R"({"spalten": true, "zeilen": true, "erfolgreich": true})"));

  // And a course without the key answers exactly as before.
  kurs_umgebung ohne;
  ASSERT_EQ(kurs_oeffnen(ohne.r, "kurs1")->status, 200);
  auto res = ohne.r.post("/query", {{"sql", "SELECT 'Anna'"}, {"aufgaben_nr", 1}});
  EXPECT_NE(res->body.find(R"("test": {"spalten": false, "zeilen": false, "erfolgreich": false}, "geaenderte_zeilen")"),
            std::string::npos) << res->body;
  EXPECT_FALSE(fs::exists(ohne.ordner / ".urstand" / "pruef.sql.db"));
}

// A course file with "transaktionen": true lets the learner's BEGIN span the pieces of a run;
// one still open at the end is taken back, and only then does the answer carry a key for it.
TEST(QueryEndpoint, TransaktionenNurMitDemSchluesselDerKursdatei) {
  for (const bool mit : {false, true}) {
    SCOPED_TRACE(mit);
    json kurs = beispiel_kurs();
    if (mit) kurs["transaktionen"] = true;
    abfrage_kurs k(kurs);
    auto a = json::parse(k.abfrage("BEGIN;\nDELETE FROM kunde WHERE id = 1;\nCOMMIT", 5)->body);
    EXPECT_EQ(a["ergebnis"]["fehlermeldung"].is_null(), mit) << a["ergebnis"];
    EXPECT_FALSE(a.contains("transaktion_zurueckgenommen"));
    EXPECT_EQ(db_zeilen(k.ordner / "kurs.db", "SELECT count(*) FROM kunde")[0][0], "1");  // deleted either way

    a = json::parse(k.abfrage("BEGIN;\nDELETE FROM kunde;\nSELECT count(*) FROM kunde", 5)->body);
    EXPECT_EQ(a.contains("transaktion_zurueckgenommen"), mit);
    EXPECT_EQ(schluessel(a).back(), mit ? "transaktion_zurueckgenommen" : "gelaufen");
    EXPECT_EQ(db_zeilen(k.ordner / "kurs.db", "SELECT count(*) FROM kunde")[0][0], mit ? "1" : "0");
  }
}
