#include "sql/fehlertext.h"
#include "sql/sql_ausfuehren.h"
#include "support/dateien.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A course database in a fresh folder, and a console that records the echo.
struct runner_fixture : ::testing::Test {
  temp_ordner ordner;
  std::string db = (ordner.pfad / "kurs.db").string();
  mitschrift aus;
  void SetUp() override { schreibe(db, ""); }  // an empty file is an empty database

  anweisungs_ergebnis lauf(const std::string& sql, bool ausgabe = false) { return sql_ausfuehren(aus.k, sql, db, ausgabe); }
  anweisungs_ergebnis lauf(const std::string& sql, const sql_grenzen& g) { return sql_ausfuehren(aus.k, sql, db, false, g); }
  json tupel(const std::string& sql) { return lauf(sql).als_json()["tupel"]; }
};

// Rows 1..n of one integer column, from a recursive query.
std::string zahlen_bis(int n) {
  return "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(n) +
         ") SELECT n, 'z' || n FROM r";
}

TEST(KommentarzeilenEntfernen, NurLeereUndKommentarzeilenGehen) {
  struct fall {
    std::string ein, aus;
  };
  const fall faelle[] = {
      {"", ""},
      {"SELECT 1", "SELECT 1\n"},
      {"-- Kopf\nSELECT 1\n  -- eingerückt\n", "SELECT 1\n"},
      {"SELECT 1 -- danach bleibt\n", "SELECT 1 -- danach bleibt\n"},
      {"  SELECT  \n\n   \n", "  SELECT  \n"},  // own indentation and trailing blanks stay
      // A line of one character is part of the statement: a lone ")", ";", "," or column.
      {"(\na\n)\n;\nab\n", "(\na\n)\n;\nab\n"},
      {"SELECT id\n,\ntitel FROM buecher", "SELECT id\n,\ntitel FROM buecher\n"},
      {"ä\näö\n", "ä\näö\n"},
      {"-\n-- x\n", "-\n"},
      // Carriage returns: white space for the test, part of a kept line.
      {"SELECT 1\r\n;\r\n--x\r\n\r\nSELECT 2\r\n", "SELECT 1\r\n;\r\nSELECT 2\r\n"},
      // Unicode white space: no-break space and ideographic space around a letter or a comment.
      {"\u00a0x\u00a0\n\u3000-- c\n\u3000\nxy", "\u00a0x\u00a0\nxy\n"},
      {"/* block */\n", "/* block */\n"},
  };
  for (const auto& f : faelle) EXPECT_EQ(kommentarzeilen_entfernen(f.ein), f.aus) << f.ein;
}

TEST(SqlAufteilen, SchneidetNurWoSqliteEineAnweisungEndet) {
  struct fall {
    std::string ein;
    std::vector<std::pair<int, std::string>> aus;
  };
  const std::string trigger = "CREATE TRIGGER tr AFTER INSERT ON t BEGIN DELETE FROM u; INSERT INTO u VALUES (1); END";
  const fall faelle[] = {
      {"", {}},
      {";\n ; ", {}},
      {"SELECT 1;;SELECT 2", {{1, "SELECT 1"}, {3, "SELECT 2"}}},
      {" a ;\n b \n;", {{1, "a"}, {2, "b"}}},
      {"\u00a0;x\u2003", {{2, "x"}}},
      // Strings, quoted names and comments keep their ";".
      {"INSERT INTO t VALUES ('a;b'); SELECT 2", {{1, "INSERT INTO t VALUES ('a;b')"}, {2, "SELECT 2"}}},
      {"SELECT 'it''s;' AS \"a;b\", [c;d], `e;f`", {{1, "SELECT 'it''s;' AS \"a;b\", [c;d], `e;f`"}}},
      {"SELECT 1 /* ; */ ; SELECT 2", {{1, "SELECT 1 /* ; */"}, {2, "SELECT 2"}}},
      {"SELECT 1 -- ;\n, 2;", {{1, "SELECT 1 -- ;\n, 2"}}},
      {"SELECT 'offen;", {{1, "SELECT 'offen;"}}},
      // A trigger body holds statements of its own; it ends at END.
      {trigger + ";\nSELECT 3", {{1, trigger}, {2, "SELECT 3"}}},
      {"CREATE TEMP TRIGGER x BEFORE DELETE ON t BEGIN SELECT 1; SELECT 2;", {{1, "CREATE TEMP TRIGGER x BEFORE DELETE ON t BEGIN SELECT 1; SELECT 2;"}}},
      // A NUL hides nothing from the cut.
      {std::string("SELECT 1\0;SELECT 2", 18), {{1, std::string("SELECT 1\0", 9)}, {2, "SELECT 2"}}},
  };
  for (const auto& f : faelle) {
    std::vector<std::pair<int, std::string>> ist;
    for (const auto& s : sql_aufteilen(f.ein)) ist.emplace_back(s.nummer, s.text);
    EXPECT_EQ(ist, f.aus) << f.ein;
  }
}

TEST(Fehlertext, Zitierregeln) {
  struct fall {
    std::string meldung, zitat;
  };
  const fall faelle[] = {
      {"no such table: kunden", "'no such table: kunden'"},
      {"near \"SELCT\": syntax error", "'near \"SELCT\": syntax error'"},
      {"unrecognized token: \"'a\"", "'unrecognized token: \"\\'a\"'"},  // both quotes: \' inside '...'
      {"it's", "\"it's\""},                                                // only a single quote
      {"a\\b", "'a\\\\b'"},
      {"\t\n\r", "'\\t\\n\\r'"},
      {"\x01\x1f\x7f", "'\\x01\\x1f\\x7f'"},
      {"Größe ✓ 😀", "'Größe ✓ 😀'"},
      {"a\u00a0b\u00adc", "'a\\xa0b\\xadc'"},                // Zs and Cf below U+0100
      {"\u200b\ufeff\u2028\u3000", "'\\u200b\\ufeff\\u2028\\u3000'"},  // Cf, Cf, Zl, Zs
      {"\ue000\u0378", "'\\ue000\\u0378'"},                  // Co, Cn
      {"\U000e0001\U000f0000", "'\\U000e0001\\U000f0000'"},  // Cf, Co beyond U+FFFF
      {"\xff", "'\\xff'"},                                   // a byte that is no UTF-8
  };
  for (const auto& f : faelle) EXPECT_EQ(meldung_zitieren(f.meldung), f.zitat) << f.meldung;
  EXPECT_EQ(fehlertext(SQLITE_ERROR, "no such table: kunden"), "OperationalError('no such table: kunden')");
}

TEST(Fehlertext, KlasseNachPrimaeremCode) {
  const std::pair<int, std::string> faelle[] = {
      {SQLITE_ERROR, "OperationalError"},       {SQLITE_BUSY, "OperationalError"},
      {SQLITE_READONLY, "OperationalError"},    {SQLITE_INTERRUPT, "OperationalError"},
      {SQLITE_IOERR_READ, "OperationalError"},  {SQLITE_CANTOPEN, "OperationalError"},
      {SQLITE_SCHEMA, "OperationalError"},      {SQLITE_CONSTRAINT_UNIQUE, "IntegrityError"},
      {SQLITE_MISMATCH, "IntegrityError"},      {SQLITE_INTERNAL, "InternalError"},
      {SQLITE_NOTFOUND, "InternalError"},       {SQLITE_TOOBIG, "DataError"},
      {SQLITE_MISUSE, "ProgrammingError"},      {SQLITE_CORRUPT, "DatabaseError"},
      {SQLITE_NOTADB, "DatabaseError"},         {SQLITE_NOMEM, "DatabaseError"},
      {SQLITE_RANGE, "DatabaseError"},
  };
  for (const auto& [code, klasse] : faelle) EXPECT_EQ(fehlerklasse(code), klasse) << code;
}

TEST_F(runner_fixture, ErgebnisseUndFehlertexte) {
  ASSERT_FALSE(lauf("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT UNIQUE); INSERT INTO t VALUES (1, 'x')").fehlermeldung);
  struct fall {
    std::string sql, erwartet;  // the statement result as JSON text
  };
  const fall faelle[] = {
      {"", R"({"tupel": [], "spalten": [], "fehlermeldung": null})"},
      {"-- nur ein Kommentar\n", R"({"tupel": [], "spalten": [], "fehlermeldung": null})"},
      {"SELECT 1;;SELECT 2", R"({"tupel": [[[1]], [[2]]], "spalten": ["2"], "fehlermeldung": null})"},
      {"SELECT a, b AS a FROM t", R"({"tupel": [[[1, "x"]]], "spalten": ["a", "a"], "fehlermeldung": null})"},
      {"SELECT * FROM t WHERE a > 5", R"({"tupel": [[]], "spalten": ["a", "b"], "fehlermeldung": null})"},
      {"SELECT * FROM t; -- alle", R"({"tupel": [[[1, "x"]], []], "spalten": [], "fehlermeldung": null})"},
      {"SELECT b FROM t; UPDATE t SET b = b", R"({"tupel": [[["x"]], []], "spalten": [], "fehlermeldung": null})"},
      {"BEGIN", R"({"tupel": [[]], "spalten": [], "fehlermeldung": null})"},
      // Lines of one character and ";" in strings belong to the statement as written.
      {"SELECT a\n,\nb FROM t", R"({"tupel": [[[1, "x"]]], "spalten": ["a", "b"], "fehlermeldung": null})"},
      {"SELECT\n*\nFROM t\n;\nSELECT 2", R"({"tupel": [[[1, "x"]], [[2]]], "spalten": ["2"], "fehlermeldung": null})"},
      {"CREATE TABLE u (\n  a INTEGER\n)\n;\nSELECT * FROM u", R"({"tupel": [[], []], "spalten": ["a"], "fehlermeldung": null})"},
      {"SELECT 'a;b' AS \"c;d\"", R"({"tupel": [[["a;b"]]], "spalten": ["c;d"], "fehlermeldung": null})"},
      {"SAVEPOINT s", R"({"tupel": [[]], "spalten": [], "fehlermeldung": null})"},
  };
  for (const auto& f : faelle) EXPECT_EQ(json_text(lauf(f.sql).als_json()), f.erwartet) << f.sql;

  const fall fehler[] = {
      {"SELECT * FROM kunden", "OperationalError('no such table: kunden')"},
      {"SELCT 1", "OperationalError('near \"SELCT\": syntax error')"},
      {"SELECT 'offen", "OperationalError('unrecognized token: \"\\'offen\"')"},
      {"CREATE TABLE w (a", "OperationalError('incomplete input')"},
      {"INSERT INTO t VALUES (2, 'x')", "IntegrityError('UNIQUE constraint failed: t.b')"},
      {"INSERT INTO t VALUES (1, 'y')", "IntegrityError('UNIQUE constraint failed: t.a')"},
      {"COMMIT", "OperationalError('cannot commit - no transaction is active')"},
      {"ROLLBACK", "OperationalError('cannot rollback - no transaction is active')"},
      {"SELECT ?", "ProgrammingError('Die Anweisung verwendet 1 Parameter-Platzhalter, es wurden aber keine Werte übergeben.')"},
      {"SELECT :a, ?, @b, $c, :a",
       "ProgrammingError('Die Anweisung verwendet 4 Parameter-Platzhalter, es wurden aber keine Werte übergeben.')"},
      {std::string("SELECT 1\0, 2", 12),
       "ProgrammingError('Die Anweisung enthält ein NUL-Zeichen (Zeichencode 0) und wird nicht ausgeführt.')"},
      {"SELECT CAST(x'41ff' AS TEXT) AS roh", "DataError('Ein Textwert der Spalte \"roh\" ist kein gültiges UTF-8.')"},
  };
  for (const auto& f : fehler) {
    json e = lauf(f.sql).als_json();
    EXPECT_EQ(e["fehlermeldung"], f.erwartet) << f.sql;
    EXPECT_EQ(json_text(e["tupel"]), "[[]]") << f.sql;
    EXPECT_EQ(json_text(e["spalten"]), "[]") << f.sql;
  }
}

TEST_F(runner_fixture, SpeicherklassenDesEinzelnenWerts) {
  ASSERT_FALSE(lauf("CREATE TABLE m (x); INSERT INTO m VALUES (1), (2.5), ('3'), (NULL), (x'00ff');"
                    "CREATE TABLE d (n NUMERIC, t TEXT); INSERT INTO d VALUES ('4', 5), ('4.0', 2.0)")
                   .fehlermeldung);
  anweisungs_ergebnis e = lauf("SELECT x FROM m; SELECT n, t FROM d; SELECT 1.0, -0.0, 1e999, 9223372036854775807");
  ASSERT_FALSE(e.fehlermeldung);
  const json m = e.tupel[0].als_json();
  EXPECT_TRUE(m[0][0].is_number_integer());
  EXPECT_TRUE(m[1][0].is_number_float());
  EXPECT_EQ(m[2][0], "3");
  EXPECT_TRUE(m[3][0].is_null());
  ASSERT_TRUE(m[4][0].is_binary());
  EXPECT_EQ(m[4][0].get_binary(), (std::vector<std::uint8_t>{0x00, 0xff}));
  // The declared type decides what is stored; the result keeps what was stored, value by value.
  EXPECT_EQ(json_text(e.tupel[1].als_json()), R"([[4, "5"], [4, "2.0"]])");
  EXPECT_TRUE(e.tupel[1].als_json()[1][0].is_number_integer());
  EXPECT_EQ(json_text(e.tupel[2].als_json()), "[[1.0, -0.0, 1e999, 9223372036854775807]]");
  // A BLOB has no JSON form: writing the result fails, as the query route then must.
  EXPECT_THROW(json_text(e.als_json()), json_ohne_form);
}

// The answer writes the result's text straight from its rows; it must be the text of its json.
TEST_F(runner_fixture, ErgebnistextGleichDemTextSeinesJson) {
  anweisungs_ergebnis e = lauf(zahlen_bis(5003) +
                               "; SELECT 1, -9223372036854775808, 0.1, 1e300, 1e999, -0.0, NULL, '', 2.5e-7,"
                               " 'a\"b\\c' || char(10, 9, 1, 127, 228, 8364, 128512) AS \"ä\"");
  ASSERT_FALSE(e.fehlermeldung);
  std::string aus = "vorher ";
  e.json_anhaengen(aus);
  EXPECT_EQ(aus, "vorher " + json_text(e.als_json()));

  anweisungs_ergebnis fehler = lauf("SELECT * FROM \"fehlt\"");
  aus.clear();
  fehler.json_anhaengen(aus);
  EXPECT_EQ(aus, json_text(fehler.als_json()));

  anweisungs_ergebnis blob = lauf("SELECT 1, x''");
  ASSERT_FALSE(blob.fehlermeldung);
  EXPECT_THROW(blob.json_anhaengen(aus), json_ohne_form);
}

TEST_F(runner_fixture, JedeAnweisungEigeneVerbindungUndCommit) {
  ASSERT_FALSE(lauf("CREATE TABLE eltern (id INTEGER PRIMARY KEY);"
                    "CREATE TABLE kind (e INTEGER REFERENCES eltern(id))")
                   .fehlermeldung);
  // The PRAGMA holds for its own connection only; the insert after it is not checked.
  EXPECT_EQ(json_text(tupel("PRAGMA foreign_keys = ON; PRAGMA foreign_keys; INSERT INTO kind VALUES (99)")),
            "[[], [[0]], []]");
  EXPECT_EQ(json_text(tupel("SELECT e FROM kind")), "[[[99]]]");
  // A temporary table is gone for the next statement.
  EXPECT_EQ(lauf("CREATE TEMP TABLE tmp (a); SELECT * FROM tmp").fehlermeldung, "OperationalError('no such table: tmp')");
  // BEGIN opens a transaction that is committed at once, so later statements are not blocked.
  EXPECT_EQ(json_text(tupel("BEGIN IMMEDIATE; INSERT INTO kind VALUES (7); SELECT count(*) FROM kind")),
            "[[], [], [[2]]]");
  // With the empty name every statement gets a private database of its own.
  EXPECT_EQ(sql_ausfuehren(aus.k, "CREATE TABLE x (a); SELECT * FROM x", "", false).fehlermeldung,
            "OperationalError('no such table: x')");
}

TEST_F(runner_fixture, FehlerInDerMitteLaesstFruehereBestehen) {
  ASSERT_FALSE(lauf("CREATE TABLE t (a UNIQUE); INSERT INTO t VALUES (1)").fehlermeldung);
  anweisungs_ergebnis e = lauf("INSERT INTO t VALUES (2); INSERT INTO t VALUES (1); INSERT INTO t VALUES (3)", true);
  EXPECT_EQ(e.fehlermeldung, "IntegrityError('UNIQUE constraint failed: t.a')");
  EXPECT_EQ(json_text(e.als_json()["tupel"]), "[[]]");
  EXPECT_EQ(aus.text(),
            "\n-- Befehl 1\nINSERT INTO t VALUES (2)\n"
            "\n-- Befehl 2\nINSERT INTO t VALUES (1)\n");
  EXPECT_EQ(json_text(tupel("SELECT a FROM t ORDER BY a")), "[[[1], [2]]]");
}

TEST_F(runner_fixture, EchoMitStueckNummern) {
  lauf("-- Kopf\nSELECT 1;;SELECT 2;\n", true);
  EXPECT_EQ(aus.zeilen(), (std::vector<std::string>{"\n-- Befehl 1", "SELECT 1", "\n-- Befehl 3", "SELECT 2"}));
  aus.leeren();
  lauf("-- nichts\n", true);
  EXPECT_TRUE(aus.zeilen().empty());
}

TEST_F(runner_fixture, OeffnenUndFremdeDateien) {
  auto e = sql_ausfuehren(aus.k, "SELECT 1", (ordner.pfad / "fehlt" / "kurs.db").string(), false);
  EXPECT_EQ(e.fehlermeldung,
            "OperationalError('Die Kursdatenbank \"kurs.db\" fehlt. Öffne den Kurs neu, dann wird sie neu aufgebaut.')");
  fs::create_directories(ordner.pfad / "ordner.db");
  e = sql_ausfuehren(aus.k, "SELECT 1", (ordner.pfad / "ordner.db").string(), false);
  EXPECT_EQ(e.fehlermeldung, "OperationalError('unable to open database file')");
  schreibe(ordner.pfad / "text.db", std::string(4096, 'x'));
  e = sql_ausfuehren(aus.k, "SELECT * FROM sqlite_master", (ordner.pfad / "text.db").string(), false);
  EXPECT_EQ(e.fehlermeldung, "DatabaseError('file is not a database')");
}

TEST_F(runner_fixture, ErsteZeilenlisteWirdGeschnitten) {
  const std::string marker(markierungs_wert);
  struct fall {
    int zeilen;
    std::vector<int> schluss;  // the values n of the five rows after the marker
  };
  const fall faelle[] = {
      {5002, {4998, 4999, 5000, 5001, 5002}},
      {5005, {5001, 5002, 5003, 5004, 5005}},
      {6000, {5996, 5997, 5998, 5999, 6000}},
  };
  for (const auto& f : faelle) {
    anweisungs_ergebnis e = lauf(zahlen_bis(f.zeilen));
    ASSERT_FALSE(e.fehlermeldung);
    const json l = e.tupel.at(0).als_json();
    ASSERT_EQ(l.size(), 5006u) << f.zeilen;
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(l[i][0], i + 1);
    EXPECT_EQ(l[5000], json::array({marker, marker})) << f.zeilen;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(l[5001 + i][0], f.schluss[i]) << f.zeilen;
      EXPECT_EQ(l[5001 + i][1], "z" + std::to_string(f.schluss[i])) << f.zeilen;
    }
  }
  anweisungs_ergebnis genau = lauf(zahlen_bis(5001));
  ASSERT_EQ(genau.tupel.at(0).size(), 5001u);
  EXPECT_EQ(genau.tupel[0].als_json()[5000][0], 5001);

  // Only the first row list is cut.
  anweisungs_ergebnis zwei = lauf("SELECT 1; " + zahlen_bis(6000));
  ASSERT_EQ(zwei.tupel.size(), 2u);
  EXPECT_EQ(zwei.tupel[1].size(), 6000u);
  EXPECT_EQ(zwei.tupel[1].als_json()[5000][0], 5001);
}

TEST_F(runner_fixture, VerdeckteZeilenWerdenTrotzdemGeprueft) {
  // The bad text sits in a row that the cut hides; the run still fails.
  auto e = lauf("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 9000) "
                "SELECT CASE WHEN n = 7000 THEN CAST(x'ff' AS TEXT) ELSE 'ok' END AS w FROM r");
  EXPECT_EQ(e.fehlermeldung, "DataError('Ein Textwert der Spalte \"w\" ist kein gültiges UTF-8.')");
}

TEST_F(runner_fixture, ZeitGrenze) {
  sql_grenzen g;
  g.zeit = 300ms;
  auto start = std::chrono::steady_clock::now();
  auto e = lauf("SELECT 1; WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r; SELECT 2",
                g);
  auto dauer = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(e.fehlermeldung, "OperationalError('Abbruch: Die Anweisung lief länger als 300 Millisekunden.')");
  EXPECT_EQ(json_text(e.als_json()["tupel"]), "[[]]");
  EXPECT_LT(dauer, 5s);
  // The bound is per statement, not per run.
  g.zeit = 1000ms;
  EXPECT_EQ(lauf("SELECT 1", g).fehlermeldung, std::nullopt);
}

TEST_F(runner_fixture, SpeicherGrenze) {
  sql_grenzen g;
  g.speicher = std::size_t{1} << 20;
  // A long first row list passes: its hidden rows are only counted.
  auto e = lauf(zahlen_bis(200000), g);
  ASSERT_FALSE(e.fehlermeldung) << *e.fehlermeldung;
  EXPECT_EQ(e.tupel[0].size(), 5006u);
  // A long later row list is kept whole and hits the bound.
  e = lauf("SELECT 1; " + zahlen_bis(200000), g);
  EXPECT_EQ(e.fehlermeldung,
            "OperationalError('Abbruch: Das Ergebnis belegt mehr als 1 MB Arbeitsspeicher. "
            "Schränke die Abfrage ein, etwa mit WHERE oder LIMIT.')");
  // So do large values in the kept head of the first list.
  e = lauf("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 100) "
           "SELECT zeroblob(100000) FROM r",
           g);
  EXPECT_EQ(e.fehlermeldung.value_or("").rfind("OperationalError('Abbruch: Das Ergebnis", 0), 0u);
}

TEST_F(runner_fixture, GrosserWertWirdNichtErstAusgepackt) {
  // A zeroblob as large as SQLite allows (256 MB) would be expanded only when fetched; the
  // standard bound refuses it first, in the kept head and in the hidden middle of the first row
  // list alike. One byte more and SQLite refuses to make it at all.
  const std::string meldung =
      "OperationalError('Abbruch: Das Ergebnis belegt mehr als 256 MB Arbeitsspeicher. "
      "Schränke die Abfrage ein, etwa mit WHERE oder LIMIT.')";
  const std::string groesster = std::to_string(sqlite_laengen_grenze);
  EXPECT_EQ(lauf("SELECT CASE WHEN random() IS NOT NULL THEN zeroblob(" + groesster + ") END").fehlermeldung, meldung);
  EXPECT_EQ(lauf("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 6000) "
                 "SELECT CASE WHEN n = 5500 THEN zeroblob(" + groesster + ") END FROM r")
                .fehlermeldung,
            meldung);
  EXPECT_EQ(lauf("SELECT CASE WHEN random() IS NOT NULL THEN zeroblob(" + groesster + " + 1) END").fehlermeldung,
            "DataError('string or blob too big')");
}

TEST_F(runner_fixture, TriggerLaeuftUndGeaenderteZeilen) {
  ASSERT_FALSE(lauf("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT); CREATE TABLE log (x);"
                    "CREATE TRIGGER tr AFTER DELETE ON t BEGIN INSERT INTO log VALUES (old.a); INSERT INTO log VALUES (0); END;"
                    "CREATE VIEW v AS SELECT a FROM t")
                   .fehlermeldung);
  struct fall {
    std::string sql;
    std::vector<std::optional<std::int64_t>> geaendert;
  };
  const fall faelle[] = {
      {"INSERT INTO t (b) VALUES ('x'), ('y'), ('z')", {3}},
      {"UPDATE t SET b = b || '!' WHERE a > 1", {2}},
      {"WITH k AS (SELECT 1 AS a) DELETE FROM t WHERE a IN (SELECT a FROM k)", {1}},  // the trigger's rows not counted
      {"INSERT INTO t (b) SELECT b FROM t RETURNING a", {2}},
      {"REPLACE INTO t VALUES (2, 'r')", {1}},
      {"UPDATE t SET b = 'n' WHERE a > 99", {0}},
      {"SELECT count(*) FROM log; -- nur ein Kommentar", {std::nullopt, std::nullopt}},
      {"CREATE TABLE neu (a); CREATE TABLE kopie AS SELECT * FROM t; ALTER TABLE neu ADD COLUMN b; DROP TABLE neu",
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"CREATE INDEX i ON t (b); PRAGMA user_version = 3; BEGIN; SELECT * FROM v", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"DELETE FROM t", {4}},
      // After a failure there is one empty row list, and beside it nothing.
      {"INSERT INTO t VALUES (1, 'a'); INSERT INTO t VALUES (1, 'b')", {std::nullopt}},
  };
  for (const auto& f : faelle) {
    anweisungs_ergebnis e = lauf(f.sql);
    EXPECT_EQ(e.geaendert, f.geaendert) << f.sql;
    EXPECT_EQ(e.geaendert.size(), e.tupel.size()) << f.sql;
  }
  // The trigger ran for each deleted row: 1, then the last four.
  EXPECT_EQ(json_text(tupel("SELECT x FROM log WHERE x > 0")), "[[[1], [2], [3], [4], [5]]]");
}

// The pieces that committed a write, for a replay elsewhere: rows and the catalogue, a
// trigger's rows through its statement, never a read, an empty BEGIN or the failing piece, and
// those before a failure stay. The last piece that held a statement is the judged one.
TEST_F(runner_fixture, SchreibendeStueckeUndLetzteAnweisung) {
  ASSERT_FALSE(lauf("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT); CREATE TABLE log (x);"
                    "CREATE TRIGGER tr AFTER UPDATE ON t BEGIN INSERT INTO log VALUES (new.a); END")
                   .fehlermeldung);
  struct fall {
    std::string sql;
    std::vector<std::string> schreibende;
    std::optional<std::size_t> letzte;
  };
  const fall faelle[] = {
      {"SELECT 1; BEGIN; SELECT * FROM t", {}, 2},
      {"INSERT INTO t VALUES (1, 'a');\nSELECT 1; -- nur ein Kommentar", {"INSERT INTO t VALUES (1, 'a')"}, 1},
      {"UPDATE t SET b = 'x' WHERE a = 9; UPDATE t SET b = 'y'; /* fertig */",
       {"UPDATE t SET b = 'x' WHERE a = 9", "UPDATE t SET b = 'y'"}, 1},
      {"CREATE TABLE neu (a); DROP TABLE neu", {"CREATE TABLE neu (a)", "DROP TABLE neu"}, 1},
      {"DELETE FROM log; INSERT INTO t VALUES (1, 'b'); INSERT INTO t VALUES (2, 'c')", {"DELETE FROM log"}, 0},
      {"/* nichts */", {}, std::nullopt},
  };
  for (const auto& f : faelle) {
    std::vector<std::string> schreibende;
    bool geschrieben = false;
    sql_optionen o;
    o.schreibende = &schreibende;
    o.geschrieben = &geschrieben;
    anweisungs_ergebnis e = sql_ausfuehren(aus.k, f.sql, db, false, o);
    EXPECT_EQ(schreibende, f.schreibende) << f.sql;
    EXPECT_EQ(geschrieben, !f.schreibende.empty()) << f.sql;
    EXPECT_EQ(e.letzte_anweisung, f.letzte) << f.sql;
  }
  // Replayed as they stand, with the echo numbered as pieces.
  std::vector<std::string> stuecke = {"INSERT INTO t VALUES (5, 'x -- kein Kommentar')", "DELETE FROM t WHERE a < 5 -- weg"};
  anweisungs_ergebnis e = sql_stuecke_ausfuehren(aus.k, stuecke, db, true, sql_optionen{});
  EXPECT_FALSE(e.fehlermeldung);
  EXPECT_EQ(json_text(tupel("SELECT a, b FROM t")), R"([[[5, "x -- kein Kommentar"]]])");
  EXPECT_EQ(aus.text(), "\n-- Befehl 1\n" + stuecke[0] + "\n\n-- Befehl 2\n" + stuecke[1] + "\n");
}

TEST_F(runner_fixture, FremdschluesselNurWennDerKursSieVerlangt) {
  ASSERT_FALSE(lauf("CREATE TABLE eltern (id INTEGER PRIMARY KEY);"
                    "CREATE TABLE kind (e INTEGER REFERENCES eltern(id))")
                   .fehlermeldung);
  sql_optionen fk;
  fk.fremdschluessel = true;
  auto e = sql_ausfuehren(aus.k, "INSERT INTO kind VALUES (99)", db, false, fk);
  EXPECT_EQ(e.fehlermeldung, "IntegrityError('FOREIGN KEY constraint failed')");
  // Every connection of the run has it, and a learner's PRAGMA holds for its own statement only.
  e = sql_ausfuehren(aus.k, "PRAGMA foreign_keys = OFF; PRAGMA foreign_keys; INSERT INTO kind VALUES (99)", db, false, fk);
  EXPECT_EQ(e.fehlermeldung, "IntegrityError('FOREIGN KEY constraint failed')");
  EXPECT_FALSE(lauf("INSERT INTO kind VALUES (99)").fehlermeldung);
}

TEST_F(runner_fixture, FehlendeDatenbankWirdNieAngelegt) {
  fs::path fehlt = ordner.pfad / "geloescht.db";
  const std::string meldung =
      "OperationalError('Die Kursdatenbank \"geloescht.db\" fehlt. Öffne den Kurs neu, dann wird sie neu aufgebaut.')";
  EXPECT_EQ(sql_ausfuehren(aus.k, "CREATE TABLE t (a)", fehlt.string(), false).fehlermeldung, meldung);
  sql_optionen lesend;
  lesend.nur_lesen = true;
  EXPECT_EQ(sql_ausfuehren(aus.k, "SELECT 1", fehlt.string(), false, lesend).fehlermeldung, meldung);
  EXPECT_FALSE(fs::exists(fehlt));
  // Read-only runs leave the database as it is.
  EXPECT_EQ(sql_ausfuehren(aus.k, "CREATE TABLE t (a)", db, false, lesend).fehlermeldung,
            "OperationalError('attempt to write a readonly database')");
}

TEST_F(runner_fixture, GesamtGrenzeUeberAlleAnweisungen) {
  sql_grenzen g;
  g.zeit = 10s;
  g.gesamt = 400ms;
  // Each statement alone stays well within its own bound; together they pass the run's.
  const std::string langsam =
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300000) SELECT count(*) FROM r";
  std::string sql;
  for (int i = 0; i < 200; ++i) sql += langsam + ";\n";
  auto start = std::chrono::steady_clock::now();
  auto e = lauf(sql, g);
  EXPECT_EQ(e.fehlermeldung, "OperationalError('Abbruch: Die Anweisungen liefen zusammen länger als 400 Millisekunden.')");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The cut itself is covered: many ";" inside one open string cost quadratic time.
  e = lauf("SELECT '" + std::string(200000, ';'), g);
  EXPECT_EQ(e.fehlermeldung, "OperationalError('Abbruch: Die Anweisungen liefen zusammen länger als 400 Millisekunden.')");
}

TEST_F(runner_fixture, AnhaltenAusEinemAnderenFaden) {
  ASSERT_FALSE(lauf("CREATE TABLE t (a)").fehlermeldung);
  sql_abbruch abbruch;
  sql_optionen o;
  o.abbruch = &abbruch;
  // No run: a stop is forgotten, the next run goes through.
  abbruch.stoppen();
  EXPECT_FALSE(sql_ausfuehren(aus.k, "SELECT 1", db, false, o).fehlermeldung);

  const std::string endlos = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r";
  anweisungs_ergebnis e;
  auto start = std::chrono::steady_clock::now();
  std::thread lauf_faden([&] { e = sql_ausfuehren(aus.k, "INSERT INTO t VALUES (1); " + endlos + "; INSERT INTO t VALUES (2)", db, false, o); });
  // Stop until the run has ended: a stop between two statements must count as well.
  std::atomic<bool> fertig{false};
  std::thread stopper([&] {
    while (!fertig.load()) {
      abbruch.stoppen();
      std::this_thread::sleep_for(5ms);
    }
  });
  lauf_faden.join();
  fertig = true;
  stopper.join();
  EXPECT_EQ(e.fehlermeldung, "OperationalError('Abbruch: Die Ausführung wurde angehalten.')");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // Nothing after the stopped statement ran (the first insert may or may not have come first).
  EXPECT_EQ(json_text(tupel("SELECT count(*) FROM t WHERE a = 2")), "[[[0]]]");
}

TEST(Spaltennamen, OhneAnweisungLeer) {
  EXPECT_TRUE(spaltennamen_bestimmen(nullptr).empty());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT 1 AS eins, 1 + 1", -1, &s, nullptr), SQLITE_OK);
  EXPECT_EQ(spaltennamen_bestimmen(s), (std::vector<std::string>{"eins", "1 + 1"}));
  sqlite3_finalize(s);
  ASSERT_EQ(sqlite3_prepare_v2(db, "CREATE TABLE t (a)", -1, &s, nullptr), SQLITE_OK);
  EXPECT_TRUE(spaltennamen_bestimmen(s).empty());
  sqlite3_finalize(s);
  sqlite3_close(db);
}

}  // namespace

// A course that teaches transactions: while one is open, the next pieces of the run share its
// connection, so COMMIT and ROLLBACK act as SQLite says; one open at the end is taken back.
TEST_F(runner_fixture, TransaktionenUeberMehrereAnweisungen) {
  struct fall {
    std::string name, sql;
    bool fehler;
    std::string zeilen_danach;  // SELECT group_concat(a) FROM t after the run
    bool zurueckgenommen;
    std::vector<std::string> schreibende;
  };
  const std::vector<fall> faelle = {
      {"COMMIT", "BEGIN;\nDELETE FROM t WHERE a = 1;\nCOMMIT", false, "2,3", false, {"BEGIN", "DELETE FROM t WHERE a = 1", "COMMIT"}},
      {"ROLLBACK", "BEGIN;\nDELETE FROM t WHERE a = 1;\nROLLBACK", false, "1,2,3", false, {}},
      {"offen am Ende", "BEGIN;\nDELETE FROM t WHERE a = 1;\nSELECT count(*) FROM t", false, "1,2,3", true, {}},
      {"Fehler in der Transaktion", "BEGIN;\nDELETE FROM t WHERE a = 1;\nSELECT * FROM fehlt", true, "1,2,3", true, {}},
      {"SAVEPOINT", "SAVEPOINT s;\nDELETE FROM t WHERE a = 1;\nROLLBACK TO s;\nDELETE FROM t WHERE a = 2;\nRELEASE s", false, "1,3",
       false, {"SAVEPOINT s", "DELETE FROM t WHERE a = 1", "ROLLBACK TO s", "DELETE FROM t WHERE a = 2", "RELEASE s"}},
      {"ohne Transaktion wie immer", "DELETE FROM t WHERE a = 1;\nDELETE FROM t WHERE a = 2", false, "3", false,
       {"DELETE FROM t WHERE a = 1", "DELETE FROM t WHERE a = 2"}},
      {"danach wieder je für sich", "BEGIN;\nDELETE FROM t WHERE a = 1;\nCOMMIT;\nDELETE FROM t WHERE a = 2;\nCOMMIT", true, "3", false,
       {"BEGIN", "DELETE FROM t WHERE a = 1", "COMMIT", "DELETE FROM t WHERE a = 2"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    sql_ausfuehren(aus.k, "DROP TABLE IF EXISTS t; CREATE TABLE t (a); INSERT INTO t VALUES (1), (2), (3)", db, false);
    aus.leeren();
    sql_optionen o;
    o.transaktionen = true;
    std::vector<std::string> schreibende;
    o.schreibende = &schreibende;
    anweisungs_ergebnis e = sql_ausfuehren(aus.k, f.sql, db, true, o);
    EXPECT_EQ(e.fehlermeldung.has_value(), f.fehler) << e.fehlermeldung.value_or("");
    EXPECT_EQ(e.transaktion_zurueckgenommen, f.zurueckgenommen);
    const auto& zeilen = aus.zeilen();
    EXPECT_EQ(std::count(zeilen.begin(), zeilen.end(), std::string(offene_transaktion_zeile)), f.zurueckgenommen ? 1 : 0);
    EXPECT_EQ(schreibende, f.schreibende);
    EXPECT_EQ(tupel("SELECT group_concat(a) FROM (SELECT a FROM t ORDER BY a)")[0][0][0], f.zeilen_danach);
  }
  // Inside the transaction a later piece sees the earlier piece's change.
  sql_optionen o;
  o.transaktionen = true;
  EXPECT_EQ(sql_ausfuehren(aus.k, "BEGIN;\nDELETE FROM t;\nSELECT count(*) FROM t", db, false, o).als_json()["tupel"][2][0][0], 0);
  // Without the course's key BEGIN commits at once and COMMIT finds no transaction, as always.
  anweisungs_ergebnis ohne = lauf("BEGIN;\nDELETE FROM t WHERE a = 1;\nCOMMIT");
  EXPECT_EQ(ohne.fehlermeldung, "OperationalError('cannot commit - no transaction is active')");
  EXPECT_FALSE(ohne.transaktion_zurueckgenommen);
}
