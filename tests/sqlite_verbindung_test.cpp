#include "kurs/kurs_laden.h"
#include "sql/sqlite_verbindung.h"
#include "sql/skript.h"
#include "sql/sql_ausfuehren.h"
#include "support/dateien.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The system's SQLite has the FTS3 tokenizer function enabled: with it, SQL can read a library
// address and make the process call any address it names. Every connection must have it off.
TEST(Verbindung, TokenizerfunktionIstAus) {
  temp_ordner ordner;
  mitschrift aus;
  std::string db = (ordner.pfad / "kurs.db").string();
  schreibe(db, "");

  auto erg = sql_ausfuehren(aus.k, "SELECT hex(fts3_tokenizer('simple'))", db, false);
  ASSERT_FALSE(erg.fehlermeldung) << *erg.fehlermeldung;
  // No pointer comes out: the one-argument form yields NULL, and hex(NULL) is empty.
  EXPECT_EQ(erg.als_json()["tupel"], json::parse(R"([[[""]]])"));

  erg = sql_ausfuehren(aus.k,
                       "SELECT fts3_tokenizer('simple', x'4141414141414141');"
                       "CREATE VIRTUAL TABLE t USING fts3(x, tokenize=simple);"
                       "INSERT INTO t VALUES ('ein Wort')",
                       db, false);
  ASSERT_TRUE(erg.fehlermeldung);
  EXPECT_NE(erg.fehlermeldung->find("fts3tokenize disabled"), std::string::npos) << *erg.fehlermeldung;
}

// The same script as a course script: building the course database must fail cleanly instead of
// crashing the runner when the course opens.
TEST(Verbindung, KursskriptMitTokenizerzeigerStuerztNichtAb) {
  temp_ordner ordner;
  auto skript = ordner.pfad / "kurs.sql";
  std::ofstream(skript) << "SELECT fts3_tokenizer('simple', x'4141414141414141');\n"
                           "CREATE VIRTUAL TABLE t USING fts3(x, tokenize=simple);\n"
                           "INSERT INTO t VALUES ('ein Wort');\n";
  std::string db = (ordner.pfad / "kurs.db").string();
  db_bau bau = db_erzeugen(db, skript.string());
  EXPECT_TRUE(bau.fertig);
  EXPECT_EQ(bau.meldungen, (std::vector<std::string>{"Fehler bei der Ausführung des Skripts:", "fts3tokenize disabled"}));
}

// Defensive mode and no extension loading hold for every opened connection.
TEST(Verbindung, SchutzeinstellungenGelten) {
  temp_ordner ordner;
  sqlite_verbindung v;
  ASSERT_EQ(sqlite_oeffnen((ordner.pfad / "x.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, v), SQLITE_OK);
  int an = -1;
  sqlite3_db_config(v.get(), SQLITE_DBCONFIG_DEFENSIVE, -1, &an);
  EXPECT_EQ(an, 1);
  sqlite3_db_config(v.get(), SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, -1, &an);
  EXPECT_EQ(an, 0);
  sqlite3_db_config(v.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, -1, &an);
  EXPECT_EQ(an, 0);
  EXPECT_NE(sqlite3_exec(v.get(), "SELECT load_extension('libc.so.6')", nullptr, nullptr, nullptr), SQLITE_OK);

  sqlite_verbindung fehlt;
  int rc = sqlite_oeffnen((ordner.pfad / "nicht" / "da.db").string(), SQLITE_OPEN_READWRITE, fehlt);
  EXPECT_EQ(rc, SQLITE_CANTOPEN);
  EXPECT_FALSE(sqlite_meldung(fehlt, rc).empty());
}

// No SQL opens or creates a database file beside its own: ATTACH, DETACH and VACUUM INTO are
// refused on every connection, through the statement runner (read-write and read-only) and the
// script runner alike, while plain VACUUM, which attaches a temporary copy of its own, still
// runs. The refusal's message is the guard's.
TEST(Verbindung, KeineFremdenDateien) {
  temp_ordner ordner;
  mitschrift aus;
  const std::string db = (ordner.pfad / "kurs.db").string();
  ASSERT_FALSE(skript_ausfuehren(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
  const fs::path ziel = ordner.pfad / "ziel.db";
  const std::string z = ziel.string();
  const std::string verweigert = sqlite_meldung(nullptr, SQLITE_AUTH);
  const std::string verweigert_text = "DatabaseError('" + verweigert + "')";
  EXPECT_NE(verweigert.find("ATTACH, DETACH oder VACUUM INTO"), std::string::npos);

  for (const std::string& sql : {"ATTACH '" + z + "' AS a", "ATTACH DATABASE '" + z + "' AS a; CREATE TABLE a.t (x)",
                                std::string("ATTACH '' AS a"), std::string("ATTACH ':memory:' AS a"),
                                "ATTACH 'file:" + z + "?mode=rwc' AS a", std::string("DETACH DATABASE main"),
                                "VACUUM INTO '" + z + "'", "VACUUM main INTO 'file:" + z + "'"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(sql_ausfuehren(aus.k, sql, db, false).fehlermeldung, verweigert_text);
    sql_optionen lesend;
    lesend.nur_lesen = true;
    EXPECT_EQ(sql_ausfuehren(aus.k, sql, db, false, lesend).fehlermeldung, verweigert_text);
    auto f = skript_ausfuehren(db, sql + ";");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->meldung, verweigert);
    EXPECT_EQ(f->nummer, 1);
    EXPECT_FALSE(fs::exists(ziel));
  }

  EXPECT_EQ(sql_ausfuehren(aus.k, "VACUUM; SELECT a FROM t", db, false).als_json()["tupel"], json::parse("[[], [[1]]]"));
  EXPECT_FALSE(skript_ausfuehren(db, "VACUUM; VACUUM main;"));

  // After VACUUM the connection is back at no attached database; and were the guard ever
  // replaced, that limit alone would still refuse every ATTACH.
  sqlite_verbindung v;
  ASSERT_EQ(sqlite_oeffnen(db, SQLITE_OPEN_READWRITE, v), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(v.get(), "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_limit(v.get(), SQLITE_LIMIT_ATTACHED, -1), 0);
  sqlite3_set_authorizer(v.get(), nullptr, nullptr);
  EXPECT_NE(sqlite3_exec(v.get(), ("ATTACH '" + z + "' AS a").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(fs::exists(ziel));
}

}  // namespace
