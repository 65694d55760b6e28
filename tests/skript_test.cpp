/*
 * Runs SQL scripts against database files in temporary folders and checks both the reported
 * failure and what the database holds afterwards. A failure comes back as an optional value, so an
 * empty one means success. What a script left behind is read with a separate query on the same
 * file, and counters passed into a run let another thread watch and cancel it. The remaining tests
 * kill a course build in a child process and check which file names are accepted.
 */
#include "frame/dateiname.h"
#include "kurs_fixture.h"
#include "kurs/kurs_laden.h"
#include "sql/skript.h"
#include "sql/sql_ausfuehren.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

TEST(Skript, FehlerMitAnweisungUndZeile) {
  struct fall {
    std::string skript;
    int nummer, zeile;
    std::string anweisung, meldung_teil;
  };
  const std::vector<fall> faelle = {
      {"CREATE TABLE t (a, b);\nINSERT INTO t VALUES (1, 'a');\n\n-- zwei\nINSERT INTO t VALUES (2 'b');\nSELECT 1;", 3, 5,
       "INSERT INTO t VALUES (2 'b');", "syntax error"},
      {"CREATE TABLE t (a);\n/* Block\n über Zeilen */ INSERT INTO gibtsnicht VALUES (1);", 2, 3,
       "INSERT INTO gibtsnicht VALUES (1);", "no such table: gibtsnicht"},
      {";;\nCREATE TABLE t (a);\nCREATE TABLE t (b);", 2, 3, "CREATE TABLE t (b);", "already exists"},
      {"CREATE TABLE t (a", 1, 1, "CREATE TABLE t (a", "incomplete input"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.skript);
    // Several cases create a table t, so sharing one database would make them fail with "already
    // exists".
    temp_ordner o;
    auto fehler = skript_ausfuehren((o.pfad / "k.db").string(), f.skript);
    ASSERT_TRUE(fehler);
    EXPECT_EQ(fehler->nummer, f.nummer);
    EXPECT_EQ(fehler->zeile, f.zeile);
    EXPECT_EQ(fehler->anweisung, f.anweisung);
    EXPECT_NE(fehler->meldung.find(f.meldung_teil), std::string::npos) << fehler->meldung;
  }
}

TEST(Skript, LaeuftGanzUndHaeltWasVorDemFehlerLief) {
  temp_ordner o;
  std::string db = (o.pfad / "k.db").string();
  mitschrift aus;
  EXPECT_FALSE(skript_ausfuehren(db, "BEGIN; CREATE TABLE t (a); INSERT INTO t VALUES (1);"));  // left open: committed
  auto r = sql_ausfuehren(aus.k, "SELECT count(*) FROM t", db, false);
  EXPECT_FALSE(r.fehlermeldung);
  auto f = skript_ausfuehren(db, "INSERT INTO t VALUES (2); INSERT INTO t VALUES (x);");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->nummer, 2);
  r = sql_ausfuehren(aus.k, "SELECT count(*) FROM t", db, false);
  // Row 1 comes from the first script, row 2 from the INSERT before the failing one. The indices
  // pick statement, row and column.
  EXPECT_EQ(r.als_json()["tupel"][0][0][0], 2);
}

TEST(Skript, EndloseAbfrageEndetAnDerFrist) {
  temp_ordner o;
  // The recursion has no end condition and count(*) needs its last row, so only the 200 ms bound
  // can end this.
  auto f = skript_ausfuehren((o.pfad / "k.db").string(),
                             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n;",
                             std::chrono::milliseconds(200));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->meldung, "interrupted");
}

TEST(Skript, NulZeichenIstEinFehler) {
  temp_ordner o;
  // The explicit length carries the text past the NUL, which is byte 30; built from the bare
  // literal, the string would stop there.
  auto f = skript_ausfuehren((o.pfad / "k.db").string(), std::string("CREATE TABLE t (a);\nSELECT 1;\0 DROP TABLE t;", 43));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->zeile, 2);
  EXPECT_NE(f->meldung.find("NUL"), std::string::npos);
}

#if !defined(_WIN32)
// A build killed at any moment (its syncs are off, its journal in memory) leaves either no
// database or the whole one, never a part; the next build makes it whole.
TEST(Skript, AbgebrochenerAufbauHinterlaesstKeineDatenbank) {
  temp_ordner o;
  const fs::path db = o.pfad / "kurs.db", skript = o.pfad / "kurs.sql";
  const int zeilen = 4000;
  std::string text = "CREATE TABLE t (a INTEGER, b TEXT);\n";
  for (int i = 1; i <= zeilen; ++i) text += "INSERT INTO t VALUES (" + std::to_string(i) + ", 'Zeile " + std::to_string(i) + "');\n";
  schreibe(skript, text);
  // One row: 4000 rows, the sum 4000 * 4001 / 2 = 8002000, and SQLite's own integrity check.
  const std::vector<std::vector<std::string>> ganz = {{std::to_string(zeilen), std::to_string(zeilen * (zeilen + 1) / 2), "ok"}};
  const std::string pruefung = "SELECT count(*), sum(a), (SELECT integrity_check FROM pragma_integrity_check) FROM t";
  auto bauen = [&] { return db_erzeugen(utf8_aus_pfad(db), utf8_aus_pfad(skript)).fertig; };

  auto anfang = std::chrono::steady_clock::now();
  ASSERT_TRUE(bauen());
  const auto dauer = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - anfang);
  ASSERT_EQ(db_zeilen(db, pruefung), ganz);
  // Each round must start without a database, or an earlier whole one would pass for the killed
  // build's result.
  fs::remove(db);

  std::mt19937_64 zufall(std::random_device{}());
  int ganz_gebaut = 0;
  for (int runde = 0; runde < 20; ++runde) {
    SCOPED_TRACE(runde);
    // The wait reaches a quarter past the measured build time: after a 100 ms build, 0 to 125 ms.
    const auto warten = std::chrono::microseconds(std::uniform_int_distribution<long>(0, dauer.count() * 5 / 4)(zufall));
    pid_t kind = fork();
    ASSERT_GE(kind, 0);
    // _exit keeps the child from running on into the test or removing the parent's temporary
    // folder.
    if (kind == 0) _exit(bauen() ? 0 : 1);
    std::this_thread::sleep_for(warten);
    kill(kind, SIGKILL);
    // Only once the child is reaped is it certain that nothing still writes to the folder.
    waitpid(kind, nullptr, 0);
    if (fs::exists(db)) {
      EXPECT_EQ(db_zeilen(db, pruefung), ganz);
      fs::remove(db);
      ++ganz_gebaut;
    }
  }
  // Most rounds end in the middle of a build.
  EXPECT_LT(ganz_gebaut, 20);
  ASSERT_TRUE(bauen());
  EXPECT_EQ(db_zeilen(db, pruefung), ganz);
}
#endif

TEST(Dateiname, WasKeinSystemNimmtIstEinFehler) {
  // The limit counts bytes: "Ä" takes two in UTF-8, so 253 more letters make exactly 255.
  const std::vector<std::string> gut = {"Kurs 1", "Bücherei", "a.b", "...x", "kurs.sql", "CONSOLE", "com10", "nulpunkt.db",
                                        std::string(255, 'a'), "Ä" + std::string(253, 'a')};
  // Device names are refused in either case and with an extension, while "CONSOLE" and "com10"
  // above merely begin like one.
  const std::vector<std::string> schlecht = {
      "", ".", "..", "a/b", "a\\b", "Teil:1", "a<b", "a>b", "\"x\"", "a|b", "wer?", "*", "tab\there", "neu\nzeile",
      "ende.", "ende ", "CON", "con.txt", "Nul", "aux .db", "COM1", "lpt9.sql", "COM\xc2\xb9", std::string(256, 'a'),
      "Ä" + std::string(254, 'a'), "\xff"};
  for (const auto& n : gut) EXPECT_EQ(dateiname_fehler(n), "") << n;
  for (const auto& n : schlecht) EXPECT_NE(dateiname_fehler(n), "") << n;
  EXPECT_EQ(dateiname_fehler(std::string(300, 'x')), "ist zu lang (300 Bytes; Dateisysteme nehmen höchstens 255)");
}

// The count a follower is shown must be the number of statements the run then reports done.
TEST(Skript, ZaehltAnweisungenWieDerLauf) {
  // A ";" inside strings, quoted names, comments or a trigger body ends no statement: table,
  // trigger and INSERT make 3.
  const std::vector<std::pair<std::string, int>> faelle = {
      {"", 0},
      {";;\n-- nur ein Kommentar;\n/* und; noch einer */", 0},
      {"CREATE TABLE t (a, b);\nINSERT INTO t VALUES (1, 'a;b');INSERT INTO t VALUES (2, 'it''s;');", 3},
      {"CREATE TABLE \"x;y\" (a);\nCREATE TABLE [p;q] (`r;s`);\nSELECT 1; -- Ende; hier\n", 3},
      {"CREATE TABLE t (a);\nCREATE TRIGGER g AFTER INSERT ON t BEGIN\n  UPDATE t SET a = a + 1;\n  SELECT 1;\nEND;\n"
       "INSERT INTO t VALUES (1);", 3},
      {"SELECT 1;\nSELECT 2", 2},  // the last statement needs no ";"
  };
  for (const auto& [skript, zahl] : faelle) {
    SCOPED_TRACE(skript);
    EXPECT_EQ(anweisungen_zaehlen(skript), zahl);
    temp_ordner o;
    skript_stand stand;
    EXPECT_FALSE(skript_ausfuehren((o.pfad / "k.db").string(), skript, std::nullopt, false, &stand));
    EXPECT_EQ(stand.gesamt.load(), zahl);
    EXPECT_EQ(stand.erledigt.load(), zahl);
  }
}

// Cancelled between statements of a long script, or inside one that would never end without a
// time bound: a failure marked as cancelled, and what ran before it stays.
TEST(Skript, AbbruchAusEinemAnderenFaden) {
  std::string lang = "CREATE TABLE t (a);\n";
  for (int i = 0; i < 200'000; ++i) lang += "INSERT INTO t VALUES (" + std::to_string(i) + ");\n";
  const std::string endlos = "CREATE TABLE t (a);\nWITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n;";
  // The cast gives both list elements the same pointer type; otherwise the list's type could not
  // be deduced.
  for (const std::string* skript : {static_cast<const std::string*>(&lang), &endlos}) {
    temp_ordner o;
    const std::string db = (o.pfad / "k.db").string();
    skript_stand stand;
    // Not atomic: the thread writes it, and it is read only after the join.
    std::optional<skript_fehler> f;
    std::atomic<bool> fertig{false};
    std::thread t([&] {
      f = skript_ausfuehren(db, *skript, std::nullopt, false, &stand);
      fertig = true;
    });
    while (stand.erledigt.load() < 1 && !fertig) std::this_thread::yield();
    // By now the CREATE TABLE has run, so the count below finds its table.
    stand.abbrechen();
    t.join();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->abgebrochen);
    EXPECT_EQ(f->nummer, stand.erledigt.load() + 1);
    EXPECT_LT(stand.erledigt.load(), stand.gesamt.load());
    mitschrift aus;
    auto r = sql_ausfuehren(aus.k, "SELECT count(*) FROM t", db, false);
    // One finished statement was the CREATE TABLE: 501 done means 500 rows, and the endless script
    // leaves 0.
    EXPECT_EQ(r.als_json()["tupel"][0][0][0], stand.erledigt.load() - 1) << "every INSERT before the cancel stays";
  }
}
