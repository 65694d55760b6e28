#include "sql/sql_testen.h"
#include "support/dateien.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

struct checker_fixture : ::testing::Test {
  temp_ordner ordner;
  std::string db = (ordner.pfad / "kurs.db").string();
  mitschrift aus;

  void SetUp() override {
    schreibe(db, "");
    auto e = sql_ausfuehren(aus.k,
                            "CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT, wert);"
                            "INSERT INTO k VALUES (1, 'x', 1), (2, 'y', 1.0), (3, 'x', 2);"
                            "CREATE TABLE protokoll (t TEXT)",
                            db, false);
    ASSERT_FALSE(e.fehlermeldung);
  }

  json pruefen(const json& aufgabe, const std::string& lerner_sql) {
    anweisungs_ergebnis lerner = sql_ausfuehren(aus.k, lerner_sql, db, false);
    aus.leeren();
    return sql_testen(aus.k, db, aufgabe, lerner);
  }
  json select_pruefen(const std::string& loesung, const std::string& lerner_sql) {
    return pruefen({{"sql-typ", "SELECT"}, {"sql-loesung", loesung}}, lerner_sql);
  }
};

json verdikt(bool spalten, bool zeilen, bool erfolgreich) {
  return {{"spalten", spalten}, {"zeilen", zeilen}, {"erfolgreich", erfolgreich}};
}

// The check result of a solution or test query that failed.
json kaputt(json verdikt) {
  verdikt["loesung_fehlerhaft"] = true;
  return verdikt;
}

TEST(Wertgleichheit, ZahlenGenauTexteWoertlich) {
  const std::int64_t gross = (std::int64_t{1} << 53) + 1;
  struct fall {
    json a, b;
    bool gleich;
  };
  const fall faelle[] = {
      {1, 1.0, true},
      {-0.0, 0, true},
      {0.5, 0, false},
      {gross, static_cast<double>(gross), false},  // the double is 2^53; converting the integer would say equal
      {std::int64_t{1} << 53, 9007199254740992.0, true},
      {INT64_MAX, 9223372036854775808.0, false},
      {std::uint64_t{10000000000000000000ULL}, 1e19, true},
      {std::uint64_t{10000000000000000000ULL}, std::int64_t{-1}, false},
      {"1", 1, false},
      {"a", "A", false},
      {"a ", "a", false},
      {nullptr, nullptr, true},
      {nullptr, 0, false},
      {nullptr, "", false},
      {json::binary({1, 2}), json::binary({1, 2}), true},
      {json::binary({1, 2}), json::binary({1, 3}), false},
      {json::binary({}), "", false},
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(werte_gleich(f.a, f.b), f.gleich) << f.a.dump() << " / " << f.b.dump();
    EXPECT_EQ(werte_gleich(f.b, f.a), f.gleich) << f.b.dump() << " / " << f.a.dump();
  }
  EXPECT_TRUE(zeilen_gleich(json::array({1, "x"}), json::array({1.0, "x"})));
  EXPECT_FALSE(zeilen_gleich(json::array({1, "x"}), json::array({1, "x", nullptr})));
}

TEST_F(checker_fixture, SelectVerdikte) {
  struct fall {
    std::string loesung, lerner;
    json verdikt;
    std::vector<std::string> meldungen;
  };
  const std::string spalten_falsch = "Anzahl an ausgegebenen Spalten nicht korrekt";
  const std::string zeilen_falsch = "Anzahl an ausgegebenen Zeilen nicht korrekt";
  const fall faelle[] = {
      {"SELECT name FROM k", "SELECT name FROM k", verdikt(true, true, true), {}},
      // Unordered: the set of rows and the count; a, a, b matches a, b, b.
      {"SELECT name FROM k", "SELECT 'x' UNION ALL SELECT 'y' UNION ALL SELECT 'y'", verdikt(true, true, true), {}},
      {"SELECT id, name FROM k WHERE id < 3",
       "SELECT 1, 'x' UNION ALL SELECT 1, 'x'",
       verdikt(true, true, false),
       {}},
      {"SELECT name FROM k", "SELECT name FROM k WHERE id < 3", verdikt(true, false, false), {zeilen_falsch}},
      {"SELECT id, name FROM k", "SELECT name, id FROM k", verdikt(true, true, false), {}},
      {"SELECT id FROM k", "SELECT id, name FROM k", verdikt(false, true, false), {spalten_falsch}},
      // Ordered only with "order by" written with one blank, wherever it stands.
      {"SELECT id FROM k ORDER BY id DESC", "SELECT id FROM k ORDER BY id", verdikt(true, true, false), {}},
      {"SELECT id FROM k ORDER  BY id DESC", "SELECT id FROM k ORDER BY id", verdikt(true, true, true), {}},
      {"SELECT id FROM k ORDER\nBY id DESC", "SELECT id FROM k ORDER BY id", verdikt(true, true, true), {}},
      {"SELECT id FROM (SELECT id FROM k Order By id DESC)", "SELECT id FROM k ORDER BY id", verdikt(true, true, false), {}},
      {"SELECT id FROM k -- order by", "SELECT id FROM k ORDER BY id DESC", verdikt(true, true, false), {}},
      // 1 equals 1.0; the text '1' does not.
      {"SELECT wert FROM k WHERE id = 2", "SELECT 1", verdikt(true, true, true), {}},
      {"SELECT wert FROM k WHERE id = 2", "SELECT '1'", verdikt(true, true, false), {}},
      // Only the last statement of the learner counts; a comment after its ";" is none, on
      // either side, and a wrong answer stays wrong behind one.
      {"SELECT id FROM k", "SELECT name, id FROM k; SELECT id FROM k", verdikt(true, true, true), {}},
      {"SELECT id FROM k", "SELECT id FROM k; -- fertig", verdikt(true, true, true), {}},
      {"SELECT id FROM k", "SELECT id FROM k; /* fertig */", verdikt(true, true, true), {}},
      {"SELECT id FROM k", "SELECT id FROM k; /* a */ -- b\n/* c */", verdikt(true, true, true), {}},
      {"SELECT id FROM k; -- Muster", "SELECT id FROM k", verdikt(true, true, true), {}},
      {"SELECT id FROM k", "SELECT id FROM k; SELECT name, id FROM k; -- fertig", verdikt(false, true, false), {spalten_falsch}},
      {"SELECT id FROM k", "SELECT id FROM k WHERE id < 3; /* fertig */", verdikt(true, false, false), {zeilen_falsch}},
      // A failed learner run has no columns and no rows, and is never a success, even where the
      // solution finds no rows either.
      {"SELECT id FROM k", "SELECT nix FROM k", verdikt(false, false, false), {spalten_falsch, zeilen_falsch}},
      {"SELECT id FROM k WHERE id > 9", "SELECT nix FROM k", verdikt(false, true, false), {spalten_falsch}},
      {"SELECT id FROM k WHERE id > 9", "SELECT id FROM k WHERE id > 9; SELCT", verdikt(false, true, false), {spalten_falsch}},
      // A failing solution is judged by its failure result, and says that it failed.
      {"SELECT nix FROM k", "SELECT id FROM k", kaputt(verdikt(false, false, false)), {spalten_falsch, zeilen_falsch}},
      {"SELECT nix FROM k", "SELECT 1 WHERE 0", kaputt(verdikt(false, true, false)), {spalten_falsch}},
      {"SELECT nix FROM k", "SELECT nix FROM k", kaputt(verdikt(true, true, false)), {}},
  };
  for (const auto& f : faelle) {
    json r = select_pruefen(f.loesung, f.lerner);
    EXPECT_EQ(r, f.verdikt) << f.loesung << " / " << f.lerner;
    EXPECT_EQ(aus.zeilen(), f.meldungen) << f.loesung << " / " << f.lerner;
    EXPECT_EQ(urteil_erfolgreich(r), f.verdikt["erfolgreich"] == true) << f.loesung << " / " << f.lerner;
  }
  EXPECT_FALSE(urteil_erfolgreich(false));
  EXPECT_FALSE(urteil_erfolgreich(nullptr));
}

TEST_F(checker_fixture, SelectOhneLernerAnweisungUndOhneLoesung) {
  EXPECT_EQ(select_pruefen("SELECT id FROM k", "-- nichts"), json(false));
  EXPECT_EQ(select_pruefen("SELECT id FROM k", "/* nichts */"), json(false));
  EXPECT_EQ(select_pruefen("SELECT id FROM k", "; -- nichts"), json(false));
  EXPECT_EQ(pruefen({{"sql-typ", "SELECT"}}, ""), json(false));  // nothing is read when nothing ran
  EXPECT_THROW(pruefen({{"sql-typ", "SELECT"}}, "SELECT 1"), std::runtime_error);
  EXPECT_THROW(pruefen({{"sql-typ", "SELECT"}, {"sql-loesung", 5}}, "SELECT 1"), std::runtime_error);
  EXPECT_THROW(select_pruefen("-- nur Kommentar", "SELECT 1"), std::runtime_error);
  EXPECT_THROW(select_pruefen("/* nur Kommentar */", "SELECT 1"), std::runtime_error);
  EXPECT_THROW(pruefen({{"typ", "SELECT"}}, "SELECT 1"), std::runtime_error);
}

// REAL values that differ only by binary rounding are one value, in an ordered and an unordered
// comparison, whichever way their rows sort; INTEGER and TEXT values compare exactly, and a
// difference beyond the tolerance stays one.
TEST_F(checker_fixture, RealWerteMitRundungsrauschen) {
  struct fall {
    std::string loesung, lerner;
    json verdikt;
  };
  const json ja = verdikt(true, true, true), nein = verdikt(true, true, false);
  const fall faelle[] = {
      {"SELECT 9.5 * 0.9", "SELECT 9.5 / 10 * 9", ja},  // 8.55 and 8.549999999999999
      {"SELECT 0.1 + 0.2", "SELECT 0.3", ja},
      {"SELECT 0.1 + 0.2 - 0.3", "SELECT 0.0", ja},  // near zero: the absolute floor
      {"SELECT 0.3", "SELECT 0.3000001", nein},
      {"SELECT 1e6 + 0.01", "SELECT 1e6", nein},
      {"SELECT 1e999", "SELECT 1e308", nein},
      {"SELECT 3", "SELECT 0.1 * 3 * 10", nein},  // an INTEGER meets only its exact value
      {"SELECT 3", "SELECT 0.1 * 30", ja},
      {"SELECT '0.3'", "SELECT 0.1 + 0.2", nein},
      {"SELECT 0.3 UNION ALL SELECT 0.3", "SELECT 0.1 + 0.2 UNION ALL SELECT 0.7", nein},
      // Rows equal within the tolerance match however their noisy values sort.
      {"SELECT 0.3, 'b' UNION ALL SELECT 0.1 + 0.2, 'a'", "SELECT 0.1 + 0.2, 'b' UNION ALL SELECT 0.3, 'a'", ja},
      {"SELECT 0.3, 'b' UNION ALL SELECT 0.1 + 0.2, 'a' UNION ALL SELECT 0.7, 'a'",
       "SELECT 0.7, 'a' UNION ALL SELECT 0.1 + 0.2, 'b' UNION ALL SELECT 0.3, 'a'", ja},
      {"SELECT x FROM (SELECT 0.1 * 3 AS x UNION ALL SELECT 0.7) ORDER BY x", "SELECT 0.3 UNION ALL SELECT 0.7", ja},
      {"SELECT x FROM (SELECT 0.1 * 3 AS x UNION ALL SELECT 0.7) ORDER BY x", "SELECT 0.7 UNION ALL SELECT 0.3", nein},
  };
  for (const auto& f : faelle) EXPECT_EQ(select_pruefen(f.loesung, f.lerner), f.verdikt) << f.loesung << " / " << f.lerner;

  // Rounding to places meets no noise at a boundary: 1.005 (1.00 to two places) and the
  // double just above it (1.01) are one value before rounding.
  json aufgabe = {{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT 1.005"}, {"pruefung", {{"nachkommastellen", 2}}}};
  EXPECT_EQ(pruefen(aufgabe, "SELECT 1.0050000000000001"), ja);
  EXPECT_EQ(pruefen(aufgabe, "SELECT 1.01"), nein);
  // The difference counts see the same values.
  aufgabe = {{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT 0.3, 'b' UNION ALL SELECT 0.1 + 0.2, 'a'"}};
  json u = unterschied_ermitteln(aus.k, db, aufgabe, "SELECT 0.1 + 0.2, 'b' UNION ALL SELECT 0.3, 'a'", sql_optionen{}).zaehlung;
  EXPECT_EQ(u["fehlende_zeilen"], 0);
  EXPECT_EQ(u["ueberzaehlige_zeilen"], 0);
  u = unterschied_ermitteln(aus.k, db, aufgabe, "SELECT 'b', 0.1 + 0.2 UNION ALL SELECT 'a', 0.3", sql_optionen{}).zaehlung;
  EXPECT_EQ(u["spalten_vertauscht"], true);
}

TEST_F(checker_fixture, GeschnitteneListenZaehlenGleich) {
  auto bis = [](int n) {
    return "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(n) +
           ") SELECT n FROM r";
  };
  // 6000 against 7000 rows: both arrive cut to 5006, and the last five differ.
  EXPECT_EQ(select_pruefen(bis(6000), bis(7000)), verdikt(true, true, false));
  EXPECT_EQ(select_pruefen(bis(6000), bis(6000)), verdikt(true, true, true));
}

TEST_F(checker_fixture, InsertDeleteUpdate) {
  struct fall {
    std::string typ, test, lerner;
    json verdikt;
  };
  const json ja = {{"erfolgreich", true}}, nein = {{"erfolgreich", false}};
  const fall faelle[] = {
      {"INSERT", "SELECT * FROM k WHERE id = 1; SELECT 1", "SELECT 1", ja},
      {"INSERT", "SELECT * FROM k WHERE id = 1; SELECT * FROM k WHERE id = 9", "SELECT 1", nein},
      {"INSERT", "-- keine Anweisung", "SELECT 1", ja},
      {"DELETE", "SELECT * FROM k WHERE id = 9", "SELECT 1", ja},
      {"DELETE", "SELECT * FROM k WHERE id = 1", "SELECT 1", nein},
      {"DELETE", "", "SELECT 1", ja},
      {"UPDATE", "SELECT wert FROM k WHERE id < 3", "SELECT 1", ja},  // 1 and 1.0
      {"UPDATE", "SELECT wert FROM k", "SELECT 1", nein},              // 2
      {"UPDATE", "SELECT NULL", "SELECT 1", nein},
      {"UPDATE", "SELECT '1'", "SELECT 1", nein},
      {"UPDATE", "SELECT 1, 1.0; SELECT 1 WHERE 0", "SELECT 1", ja},
      // A test query that fails is never a pass, whatever the kind.
      {"INSERT", "SELECT nix FROM k", "SELECT 1", kaputt(nein)},
      {"DELETE", "SELECT nix FROM k", "SELECT 1", kaputt(nein)},
      {"UPDATE", "SELECT nix FROM k", "SELECT 1", kaputt(nein)},
      // Nor is a learner run that ended with an error, even when the data are right already.
      {"INSERT", "SELECT * FROM k WHERE id = 1", "INSERT INTO k VALUES (1, 'x', 1)", nein},
      {"DELETE", "SELECT * FROM k WHERE id = 9", "DELETE FROM k WHERE", nein},
      {"UPDATE", "SELECT 1", "UPDATE k SET wert = 1 WHERE", nein},
  };
  for (const auto& f : faelle) {
    json r = pruefen({{"sql-typ", f.typ}, {"test-abfrage", f.test}}, f.lerner);
    EXPECT_EQ(r, f.verdikt) << f.typ << ": " << f.test << " / " << f.lerner;
    EXPECT_EQ(urteil_erfolgreich(r), f.verdikt == ja) << f.typ << ": " << f.test;
  }
}

TEST_F(checker_fixture, NurInsertZeigtSeineTestabfrage) {
  pruefen({{"sql-typ", "INSERT"}, {"test-abfrage", "SELECT 1;\nSELECT 2"}}, "SELECT 1");
  EXPECT_EQ(aus.text(), "\n-- Befehl 1\nSELECT 1\n\n-- Befehl 2\nSELECT 2\n");
  pruefen({{"sql-typ", "UPDATE"}, {"test-abfrage", "SELECT 1"}}, "SELECT 1");
  pruefen({{"sql-typ", "DELETE"}, {"test-abfrage", "SELECT 1"}}, "SELECT 1");
  EXPECT_TRUE(aus.zeilen().empty());
  // The test query still runs after a failed learner run, with its echo.
  aus.leeren();
  EXPECT_EQ(pruefen({{"sql-typ", "INSERT"}, {"test-abfrage", "SELECT 1"}}, "KAPUTT"), json({{"erfolgreich", false}}));
  EXPECT_EQ(aus.text(), "\n-- Befehl 1\nSELECT 1\n");
  EXPECT_THROW(pruefen({{"sql-typ", "DELETE"}}, "SELECT 1"), std::runtime_error);
}

TEST_F(checker_fixture, CreateTable) {
  json aufgabe = {{"sql-typ", "CREATE TABLE"},
                  {"test-create1", "SELECT name FROM sqlite_master WHERE name = 'k'"},
                  {"test-create2", "SELECT fehlt FROM k"},
                  {"test-create3", "SELECT 1 FROM pragma_table_info('k') WHERE pk = 1; SELECT 1 WHERE 0"},
                  {"test-create4", "-- nichts zu prüfen"}};
  EXPECT_EQ(pruefen(aufgabe, "SELECT 1"),
            json({{"tabelle", true}, {"attribute", false}, {"pk", false}, {"fk", true}}));

  // All four pass, but the learner's own statement failed: not solved.
  json alle = {{"sql-typ", "CREATE TABLE"}, {"test-create1", "SELECT 1"}, {"test-create2", "SELECT 1"},
               {"test-create3", "SELECT 1"}, {"test-create4", "SELECT 1"}};
  json r = pruefen(alle, "SELECT 1");
  EXPECT_EQ(r, json({{"tabelle", true}, {"attribute", true}, {"pk", true}, {"fk", true}}));
  EXPECT_TRUE(urteil_erfolgreich(r));
  r = pruefen(alle, "CREATE TABLE k (id)");
  EXPECT_EQ(r, json({{"tabelle", true}, {"attribute", true}, {"pk", true}, {"fk", true}, {"erfolgreich", false}}));
  EXPECT_FALSE(urteil_erfolgreich(r));

  // Keys are read as needed: the queries before a missing one have run and stay committed.
  json unvollstaendig = {{"sql-typ", "CREATE TABLE"},
                         {"test-create1", "INSERT INTO protokoll VALUES ('1')"},
                         {"test-create2", "INSERT INTO protokoll VALUES ('2')"},
                         {"test-create4", "SELECT 1"}};
  EXPECT_THROW(pruefen(unvollstaendig, "SELECT 1"), std::runtime_error);
  EXPECT_EQ(sql_ausfuehren(aus.k, "SELECT t FROM protokoll", db, false).tupel.at(0).als_json(), json::parse(R"([["1"], ["2"]])"));
}

// A CREATE TABLE task that tries rows judges the table by what it does: a CHECK written the
// other way round passes, one that lets a wrong row in fails, and the course database never
// holds a tried row.
TEST_F(checker_fixture, CreateTableNachVerhalten) {
  json aufgabe = {{"sql-typ", "CREATE TABLE"},
                  {"test-create1", "SELECT 1 FROM sqlite_master WHERE name = 'messwerte'"},
                  {"test-create2", "SELECT 1"}, {"test-create3", "SELECT 1"}, {"test-create4", "SELECT 1"},
                  {"test-annehmen", "INSERT INTO messwerte (id, wert) VALUES (1, 5);\nINSERT INTO messwerte (id) VALUES (2);\n"
                                    "SELECT 1 FROM messwerte WHERE id = 2 AND wert = 1"},
                  {"test-abweisen", "INSERT INTO messwerte (id, wert) VALUES (3, 0);\nINSERT INTO messwerte (id, wert) VALUES (4, -1);\n"
                                    "INSERT INTO messwerte (id, wert) VALUES (1, 7)"}};
  struct fall {
    std::string lerner;
    bool zeilen;
    std::string grund;  // part of zeilen_fehler
  };
  const std::vector<fall> faelle = {
      {"CREATE TABLE messwerte (id INTEGER PRIMARY KEY, wert REAL DEFAULT 1 CHECK (wert > 0))", true, ""},
      {"CREATE TABLE messwerte (id INTEGER PRIMARY KEY, wert REAL DEFAULT 1 CHECK (0 < wert))", true, ""},
      {"CREATE TABLE messwerte (id INTEGER PRIMARY KEY, wert REAL DEFAULT '1' CHECK (wert > 0))", true, ""},
      {"CREATE TABLE messwerte (id INTEGER PRIMARY KEY, wert REAL DEFAULT 1 CHECK (wert >= 0))", false, "(3, 0)“ soll die Tabelle abweisen"},
      {"CREATE TABLE messwerte (id INTEGER PRIMARY KEY, wert REAL DEFAULT 1 CHECK (wert <> 0))", false, "(4, -1)“ soll die Tabelle abweisen"},
      {"CREATE TABLE messwerte (id INTEGER, wert REAL DEFAULT 1 CHECK (wert > 0))", false, "(1, 7)“ soll die Tabelle abweisen"},
      {"CREATE TABLE messwerte (id INTEGER PRIMARY KEY, wert REAL CHECK (wert > 0))", false, "soll eine Zeile liefern"},
      {"CREATE TABLE messwerte (id INTEGER PRIMARY KEY, w REAL CHECK (w > 0))", false, "soll gelingen, scheitert aber: table messwerte has no column named wert"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.lerner);
    sql_ausfuehren(aus.k, "DROP TABLE IF EXISTS messwerte", db, false);
    json r = pruefen(aufgabe, f.lerner);
    EXPECT_EQ(r["zeilen"], f.zeilen) << r;
    EXPECT_EQ(urteil_erfolgreich(r), f.zeilen);
    EXPECT_NE(r.value("zeilen_fehler", "").find(f.grund), std::string::npos) << r;
    EXPECT_EQ(sql_ausfuehren(aus.k, "SELECT count(*) FROM messwerte", db, false).als_json()["tupel"][0][0][0], 0);
  }
  // A task without them answers as before.
  aufgabe.erase("test-annehmen");
  aufgabe.erase("test-abweisen");
  EXPECT_FALSE(pruefen(aufgabe, "SELECT 1").contains("zeilen"));
}

TEST_F(checker_fixture, AndereArtenGebenNull) {
  for (const json& typ : {json("select"), json("DROP"), json(""), json(5), json(nullptr)}) {
    EXPECT_EQ(pruefen({{"sql-typ", typ}, {"sql-loesung", "SELECT 1"}}, "SELECT 1"), json(nullptr)) << typ.dump();
    EXPECT_TRUE(aus.zeilen().empty());
  }
}

TEST_F(checker_fixture, UnterschiedZumErwartetenErgebnis) {
  struct fall {
    std::string loesung, lerner;
    int fehlend, zuviel;
    bool reihenfolge, vertauscht;
    int erwartet, erhalten;
  };
  const fall faelle[] = {
      {"SELECT id, name FROM k", "SELECT id, name FROM k", 0, 0, false, false, 2, 2},
      {"SELECT id, name FROM k", "SELECT id, name FROM k WHERE id < 3", 1, 0, false, false, 2, 2},
      {"SELECT id, name FROM k", "SELECT id, name FROM k UNION ALL SELECT 9, 'z'", 0, 1, false, false, 2, 2},
      // Repeats count: a, a, b against a, b, b is one row missing and one too many.
      {"SELECT name FROM k", "SELECT 'x' UNION ALL SELECT 'y' UNION ALL SELECT 'y'", 1, 1, false, false, 1, 1},
      {"SELECT id FROM k ORDER BY id DESC", "SELECT id FROM k ORDER BY id", 0, 0, true, false, 1, 1},
      {"SELECT id FROM k", "SELECT id FROM k ORDER BY id DESC", 0, 0, false, false, 1, 1},  // no order asked for
      {"SELECT id, name FROM k", "SELECT name, id FROM k", 3, 3, false, true, 2, 2},
      {"SELECT id, name, wert FROM k", "SELECT wert, id, name FROM k", 3, 3, false, true, 3, 3},
      {"SELECT id, name FROM k", "SELECT name, id FROM k WHERE id < 3", 3, 2, false, false, 2, 2},
      {"SELECT id, name FROM k", "SELECT id FROM k", 3, 3, false, false, 2, 1},
      // The judged statement, not a comment after it.
      {"SELECT id, name FROM k", "SELECT id, name FROM k; -- fertig", 0, 0, false, false, 2, 2},
      {"SELECT id, name FROM k; /* Muster */", "SELECT name FROM k; /* a */", 3, 3, false, false, 2, 1},
  };
  json aufgabe = {{"sql-typ", "SELECT"}};
  for (const auto& f : faelle) {
    aufgabe["sql-loesung"] = f.loesung;
    unterschied_ergebnis u = unterschied_ermitteln(aus.k, db, aufgabe, f.lerner, sql_optionen{});
    EXPECT_FALSE(u.fehler);
    EXPECT_EQ(u.zaehlung, json({{"fehlende_zeilen", f.fehlend},
                       {"ueberzaehlige_zeilen", f.zuviel},
                       {"reihenfolge_falsch", f.reihenfolge},
                       {"spalten_vertauscht", f.vertauscht},
                       {"spalten_erwartet", f.erwartet},
                       {"spalten_erhalten", f.erhalten}}))
        << f.loesung << " / " << f.lerner;
  }
  // Read-only: the learner's writes do not run a second time.
  aufgabe["sql-loesung"] = "SELECT id FROM k";
  auto fehler = [&](const json& a, const std::string& lerner) {
    unterschied_ergebnis u = unterschied_ermitteln(aus.k, db, a, lerner, sql_optionen{});
    EXPECT_TRUE(u.zaehlung.is_null()) << lerner;
    return u.fehler.value_or("");
  };
  EXPECT_NE(fehler(aufgabe, "DELETE FROM k; SELECT id FROM k"), "");
  EXPECT_EQ(sql_ausfuehren(aus.k, "SELECT count(*) FROM k", db, false).tupel.at(0).als_json(), json::parse("[[3]]"));
  EXPECT_EQ(fehler(aufgabe, "-- nichts"), "Deine Eingabe enthält keine Anweisung.");
  EXPECT_EQ(fehler(aufgabe, "/* nichts */"), "Deine Eingabe enthält keine Anweisung.");
  aufgabe["sql-loesung"] = "SELECT nix FROM k";
  EXPECT_EQ(fehler(aufgabe, "SELECT id FROM k"),
            "Die Musterlösung läuft auf der Kursdatenbank nicht mehr; setze die Datenbank zurück, dann passt sie wieder.");
  EXPECT_EQ(fehler({{"sql-typ", "INSERT"}}, "SELECT 1"), "Einen Vergleich mit dem erwarteten Ergebnis gibt es nur für SELECT-Aufgaben.");
  EXPECT_TRUE(aus.zeilen().empty());
}

TEST_F(checker_fixture, LoesungSiehtDieAenderungenDesLerners) {
  EXPECT_EQ(select_pruefen("SELECT count(*) FROM k", "INSERT INTO k VALUES (4, 'z', 0); SELECT 4"),
            verdikt(true, true, true));
}


TEST_F(checker_fixture, PruefregelnDerAufgabe) {
  struct fall {
    json pruefung;
    std::string loesung, lerner;
    json verdikt;  // with "regel" where a rule of the policy decided
  };
  auto mit_regel = [](json v, const char* regel) {
    v["regel"] = regel;
    return v;
  };
  const json ja = verdikt(true, true, true), nein = verdikt(true, true, false);
  const fall faelle[] = {
      // Order: "auto" is the rule without the key; "egal" never, "streng" always compares in order.
      {{{"reihenfolge", "auto"}}, "SELECT id FROM k ORDER BY id DESC", "SELECT id FROM k", mit_regel(nein, "reihenfolge")},
      {{{"reihenfolge", "auto"}}, "SELECT id FROM k", "SELECT id FROM k ORDER BY id DESC", ja},
      {{{"reihenfolge", "egal"}}, "SELECT id FROM k ORDER BY id DESC", "SELECT id FROM k", ja},
      {{{"reihenfolge", "streng"}}, "SELECT id FROM k", "SELECT id FROM k ORDER BY id DESC", mit_regel(nein, "reihenfolge")},
      {{{"reihenfolge", "streng"}}, "SELECT id FROM k", "SELECT id FROM k ORDER BY id", ja},
      // Wrong rows are not an order fault.
      {{{"reihenfolge", "streng"}}, "SELECT id FROM k", "SELECT id + 1 FROM k", nein},
      // Column names: the solution's, letter case ignored; "egal" is today's rule.
      {{{"spaltennamen", "streng"}}, "SELECT name AS kunde FROM k", "SELECT name AS KUNDE FROM k", ja},
      {{{"spaltennamen", "streng"}}, "SELECT name AS kunde FROM k", "SELECT name FROM k", mit_regel(nein, "spaltennamen")},
      {{{"spaltennamen", "egal"}}, "SELECT name AS kunde FROM k", "SELECT name FROM k", ja},
      // The names are the judged statement's, not those of a comment after it.
      {{{"spaltennamen", "streng"}}, "SELECT name AS kunde FROM k", "SELECT name AS kunde FROM k; -- fertig", ja},
      {{{"spaltennamen", "streng"}}, "SELECT name AS kunde FROM k", "SELECT id AS kunde FROM k", nein},
      // Decimals: REAL values on both sides rounded before comparing; an INTEGER meets a REAL
      // that rounds to it.
      {{{"nachkommastellen", 2}}, "SELECT 10.0 / 3", "SELECT 3.333", ja},
      {{{"nachkommastellen", 2}}, "SELECT 10.0 / 3", "SELECT 3.34", nein},
      {{{"nachkommastellen", 0}}, "SELECT 2.4", "SELECT 2", ja},
      {{{"nachkommastellen", 2}}, "SELECT 'a', 1.005", "SELECT 'a', 1.0049", ja},
      {json::object(), "SELECT 10.0 / 3", "SELECT 3.333", nein},
      {nullptr, "SELECT 10.0 / 3", "SELECT 3.333", nein},
      // All at once: names and order both asked, the first to fail is named.
      {{{"reihenfolge", "streng"}, {"spaltennamen", "streng"}, {"nachkommastellen", 1}},
       "SELECT id AS nr, wert * 1.01 AS w FROM k ORDER BY id", "SELECT id AS NR, wert AS W FROM k ORDER BY id", ja},
      {{{"reihenfolge", "streng"}, {"spaltennamen", "streng"}},
       "SELECT id AS nr FROM k ORDER BY id", "SELECT id FROM k ORDER BY id DESC", mit_regel(nein, "spaltennamen")},
  };
  for (const auto& f : faelle) {
    json aufgabe = {{"sql-typ", "SELECT"}, {"sql-loesung", f.loesung}, {"pruefung", f.pruefung}};
    EXPECT_EQ(pruefen(aufgabe, f.lerner), f.verdikt) << f.pruefung.dump() << ": " << f.loesung << " / " << f.lerner;
  }
  for (const json& falsch : {json{{"reihenfolge", "STRENG"}}, json{{"spaltennamen", true}}, json{{"nachkommastellen", -1}},
                             json{{"nachkommastellen", 2.5}}, json{{"nachkommastellen", 16}}, json("streng")}) {
    json aufgabe = {{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT 1"}, {"pruefung", falsch}};
    EXPECT_THROW(pruefen(aufgabe, "SELECT 1"), std::runtime_error) << falsch.dump();
  }
  // The difference counts follow the same order and rounding.
  json aufgabe = {{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT 10.0 / 3 UNION ALL SELECT 1"},
                  {"pruefung", {{"reihenfolge", "streng"}, {"nachkommastellen", 2}}}};
  json u = unterschied_ermitteln(aus.k, db, aufgabe, "SELECT 1 UNION ALL SELECT 3.333", sql_optionen{}).zaehlung;
  EXPECT_EQ(u["fehlende_zeilen"], 0);
  EXPECT_EQ(u["reihenfolge_falsch"], true);
}

// The second dataset: the same tables, other rows. An answer right on the course database
// only because it writes out what these rows hold is caught there.
struct zweiter_fixture : checker_fixture {
  std::string db2 = (ordner.pfad / "zwei.db").string();
  std::string arbeit = (ordner.pfad / "zwei-arbeit.db").string();
  // Kept across the cases, as the runner keeps it across checks: the second database is built
  // the same each time, so a solution's stored result stays right.
  loesungs_ablage ablage;

  void SetUp() override {
    checker_fixture::SetUp();
    schreibe(db2, "");
    auto e = sql_ausfuehren(aus.k,
                            "CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT, wert);"
                            "INSERT INTO k VALUES (1, 'Emil', 5), (2, 'Pony', 7), (5, 'x', 2);"
                            "CREATE TABLE protokoll (t TEXT)",
                            db2, false);
    ASSERT_FALSE(e.fehlermeldung);
  }

  // The learner's runs on the course database, one after another, as the runner gathers their
  // writes; the last one is judged.
  json mehrfach(const json& aufgabe, const std::vector<std::string>& laeufe) {
    std::vector<std::string> schreibende;
    sql_optionen o;
    o.schreibende = &schreibende;
    anweisungs_ergebnis lerner;
    for (const auto& sql : laeufe) lerner = sql_ausfuehren(aus.k, sql, db, false, o);
    aus.leeren();
    zweiter_datensatz z{db2, arbeit, laeufe.back(), sql_optionen{}, &ablage, schreibende};
    return sql_testen(aus.k, db, aufgabe, lerner, sql_optionen{}, &z);
  }
  json zweifach(const json& aufgabe, const std::string& lerner_sql) { return mehrfach(aufgabe, {lerner_sql}); }
};

TEST_F(zweiter_fixture, FesteAntwortenFallenAuf) {
  struct fall {
    json aufgabe;
    std::string lerner;
    json verdikt;
  };
  auto select = [](const std::string& loesung) { return json{{"sql-typ", "SELECT"}, {"sql-loesung", loesung}}; };
  auto mit = [](json v, bool allgemein) {
    if (allgemein == false) v["erfolgreich"] = false;
    v["allgemein"] = allgemein;
    return v;
  };
  const json ja = verdikt(true, true, true), nein = verdikt(true, true, false);
  const json aendern_ja = {{"erfolgreich", true}}, aendern_nein = {{"erfolgreich", false}};
  const fall faelle[] = {
      {select("SELECT name FROM k WHERE wert = 2"), "SELECT name FROM k WHERE wert = 2", mit(ja, true)},
      // The hard-coded answer: right here, wrong on the other rows.
      {select("SELECT name FROM k WHERE wert = 1"), "SELECT 'x' UNION SELECT 'y'", mit(ja, false)},
      {select("SELECT name FROM k WHERE id = 3"), "SELECT 'x'", mit(ja, false)},
      {select("SELECT count(*) FROM k"), "SELECT 3", mit(ja, true)},  // holds on both
      {select("SELECT max(wert) FROM k"), "SELECT 2", mit(ja, false)},
      // Rounding noise that shows only on the other rows (7 * 0.1 against 7 / 10.0).
      {select("SELECT id, wert * 0.1 FROM k"), "SELECT id, wert / 10.0 FROM k", mit(ja, true)},
      // A condition that fits only these rows is caught too.
      {select("SELECT name FROM k WHERE wert = 1"), "SELECT name FROM k WHERE id < 3", mit(ja, false)},
      // A wrong answer stays wrong and is not said to fit only these data.
      {select("SELECT name FROM k WHERE wert = 2"), "SELECT 'y'", mit(nein, true)},
      {select("SELECT name FROM k"), "SELECT nix FROM k", mit(verdikt(false, false, false), true)},
      // The learner's order that is right by chance here.
      {select("SELECT id FROM k ORDER BY wert, id"), "SELECT id FROM k ORDER BY id", mit(ja, false)},
      // An answer that writes runs on a copy there, and the second database stays as it was.
      {select("SELECT count(*) FROM protokoll"), "INSERT INTO protokoll VALUES ('a'); SELECT count(*) FROM protokoll", mit(ja, true)},
      // A solution that fails only there judges nothing.
      {select("SELECT name FROM k WHERE id = 1 AND abs(CASE WHEN (SELECT count(*) FROM k WHERE name = 'Emil') > 0 "
              "THEN -9223372036854775807 - 1 ELSE 1 END) > 0"),
       "SELECT 'x'", mit(ja, true)},
      {{{"sql-typ", "INSERT"}, {"test-abfrage", "SELECT * FROM k WHERE id = 4 AND name = 'neu'"}},
       "INSERT INTO k VALUES (4, 'neu', 0)", mit(aendern_ja, true)},
      {{{"sql-typ", "UPDATE"}, {"test-abfrage", "SELECT count(*) = 0 FROM k WHERE wert > 1"}},
       "UPDATE k SET wert = 1 WHERE wert > 1", mit(aendern_ja, true)},
      // Changed by its key here, where it holds the only value above 1: not on the other rows.
      {{{"sql-typ", "UPDATE"}, {"test-abfrage", "SELECT count(*) = 0 FROM k WHERE wert > 1"}},
       "UPDATE k SET wert = 1 WHERE id = 3", mit(aendern_ja, false)},
      {{{"sql-typ", "DELETE"}, {"test-abfrage", "SELECT * FROM k WHERE name = 'x'"}},
       "DELETE FROM k WHERE id IN (1, 3)", mit(aendern_ja, false)},
      {{{"sql-typ", "DELETE"}, {"test-abfrage", "SELECT * FROM k WHERE name = 'x'"}},
       "DELETE FROM k WHERE name = 'x'", mit(aendern_ja, true)},
      {{{"sql-typ", "DELETE"}, {"test-abfrage", "SELECT * FROM k WHERE name = 'x'"}}, "SELECT 1", mit(aendern_nein, true)},
  };
  for (const auto& f : faelle) {
    SetUp();
    json r = zweifach(f.aufgabe, f.lerner);
    EXPECT_EQ(r, f.verdikt) << f.aufgabe.dump() << " / " << f.lerner;
    EXPECT_EQ(urteil_erfolgreich(r), f.verdikt["erfolgreich"] == true);
    // Neither the learner's SQL nor a solution ever changes the second database itself.
    EXPECT_EQ(sql_ausfuehren(aus.k, "SELECT count(*) FROM k; SELECT count(*) FROM protokoll", db2, false).tupel.at(1).als_json(),
              json::parse("[[0]]"));
    EXPECT_EQ(sql_ausfuehren(aus.k, "SELECT group_concat(id) FROM k", db2, false).tupel.at(0).als_json(), json::parse(R"([["1,2,5"]])"));
  }
  // CREATE TABLE checks and the other kinds keep their result.
  json create = {{"sql-typ", "CREATE TABLE"}, {"test-create1", "SELECT 1"}, {"test-create2", "SELECT 1"},
                 {"test-create3", "SELECT 1"}, {"test-create4", "SELECT 1"}};
  EXPECT_EQ(zweifach(create, "SELECT 1"), json({{"tabelle", true}, {"attribute", true}, {"pk", true}, {"fk", true}}));
  EXPECT_EQ(zweifach(select("SELECT 1"), "-- nichts"), json(false));
  // Only the first check speaks on the console.
  zweifach(select("SELECT id FROM k"), "SELECT id, name FROM k WHERE id = 1");
  EXPECT_EQ(aus.zeilen(), (std::vector<std::string>{"Anzahl an ausgegebenen Spalten nicht korrekt", "Anzahl an ausgegebenen Zeilen nicht korrekt"}));
}

// A change done in several runs is replayed there whole: every write that went through, in
// order, the failed ones not, whatever the last run did.
TEST_F(zweiter_fixture, AenderungInMehrerenLaeufen) {
  const json loeschen = {{"sql-typ", "DELETE"}, {"test-abfrage", "SELECT * FROM k WHERE wert > 1"}};
  const json ja = {{"erfolgreich", true}, {"allgemein", true}}, nur_hier = {{"erfolgreich", false}, {"allgemein", false}};
  struct fall {
    std::vector<std::string> laeufe;
    json verdikt;
  };
  const fall faelle[] = {
      {{"DELETE FROM k WHERE wert > 1 AND id < 3", "SELECT * FROM k", "DELETE FROM k WHERE wert > 1 AND id >= 3"}, ja},
      {{"DELETE FROM k WHERE wert > 1 AND name < 'x'; SELECT nix", "DELETE FROM k WHERE wert > 1"}, ja},
      // A failed write is not replayed: the PRIMARY KEY stops it here, not on the other rows.
      {{"INSERT INTO k VALUES (3, 'neu', 9)", "DELETE FROM k WHERE wert > 1"}, ja},
      // Fixed values stay caught, also when the last run writes nothing.
      {{"DELETE FROM k WHERE id = 3", "SELECT * FROM k"}, nur_hier},
      {{"DELETE FROM k WHERE id = 3", "DELETE FROM k WHERE id = 3"}, nur_hier},
  };
  for (const auto& f : faelle) {
    SetUp();
    EXPECT_EQ(mehrfach(loeschen, f.laeufe), f.verdikt) << f.laeufe.front();
  }
  // Writes that are not all known judge nothing there.
  SetUp();
  anweisungs_ergebnis lerner = sql_ausfuehren(aus.k, "DELETE FROM k WHERE id = 3", db, false);
  zweiter_datensatz z{db2, arbeit, "DELETE FROM k WHERE id = 3", sql_optionen{}, &ablage, std::nullopt};
  EXPECT_EQ(sql_testen(aus.k, db, loeschen, lerner, sql_optionen{}, &z), ja);
}

TEST_F(zweiter_fixture, ZweiterLaufBegrenztUndStoppbar) {
  const std::string endlos = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r";
  const json aufgabe = {{"sql-typ", "SELECT"}, {"sql-loesung", "SELECT 'x'"}};
  // Right on the course database; on the second the learner's SQL runs away.
  const anweisungs_ergebnis lerner = sql_ausfuehren(aus.k, "SELECT 'x'", db, false);
  sql_abbruch abbruch;
  sql_optionen lerner_opt;
  lerner_opt.abbruch = &abbruch;

  // Bounded as the first run: there it fails within its bound, as any failing answer does.
  lerner_opt.grenzen.zeit = std::chrono::milliseconds(50);
  zweiter_datensatz z{db2, arbeit, endlos, lerner_opt, nullptr, {}};
  json r = sql_testen(aus.k, db, aufgabe, lerner, sql_optionen{}, &z);
  EXPECT_EQ(r["erfolgreich"], false);
  EXPECT_EQ(r["allgemein"], false);

  // Stopped by the learner: not solved, and nothing said about the other data.
  z.lerner_optionen.grenzen.zeit = std::chrono::milliseconds(30'000);
  auto lauf = std::async(std::launch::async, [&] { return sql_testen(aus.k, db, aufgabe, lerner, sql_optionen{}, &z); });
  for (int i = 0; i < 3000 && lauf.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i) abbruch.stoppen();
  r = lauf.get();
  EXPECT_EQ(r["erfolgreich"], false);
  EXPECT_EQ(r["allgemein"], true);
}

}  // namespace
