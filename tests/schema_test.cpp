#include "sql/sqlite_verbindung.h"
#include "sql/schema.h"
#include "sql/sql_ausfuehren.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

namespace {

struct schema_fixture : ::testing::Test {
  temp_ordner ordner;
  std::string db = (ordner.pfad / "kurs.db").string();
  mitschrift aus;
  void SetUp() override { schreibe(db, ""); }  // an empty file is an empty database

  void ausfuehren(const std::string& sql) {
    auto e = sql_ausfuehren(aus.k, sql, db, false);
    ASSERT_FALSE(e.fehlermeldung) << *e.fehlermeldung;
  }
  json tabelle(const json& liste, const std::string& name) {
    for (const auto& t : liste)
      if (t["name"] == name) return t["schema"];
    return nullptr;
  }
};

TEST_F(schema_fixture, SpaltenUndFremdschluessel) {
  ausfuehren(
      "CREATE TABLE p1 (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT 'neu');"
      "CREATE TABLE paar (x, y, PRIMARY KEY (x, y));"
      "CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER REFERENCES p1(id) ON DELETE CASCADE, b, c,"
      " FOREIGN KEY (a) REFERENCES paar(x), FOREIGN KEY (a) REFERENCES p1, FOREIGN KEY (b, c) REFERENCES paar(x, y)"
      " ON UPDATE SET NULL);"
      "CREATE TABLE \"it's\" (\"o'k\" TEXT);"
      "CREATE VIEW v AS SELECT * FROM p1;"
      "CREATE INDEX i ON p1(name)");
  json liste = schema_ermitteln(db);

  std::vector<std::string> namen;
  for (const auto& t : liste) {
    namen.push_back(t["name"]);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.begin().key(), "name");
    for (const auto& zeile : t["schema"]) EXPECT_EQ(zeile.size(), 14u);
  }
  // Catalogue order; AUTOINCREMENT brings sqlite_sequence; no view, no index.
  EXPECT_EQ(namen, (std::vector<std::string>{"p1", "paar", "k", "sqlite_sequence", "it's"}));

  EXPECT_EQ(json_text(tabelle(liste, "p1")),
            "[[0, \"id\", \"INTEGER\", 0, null, 1, null, null, null, null, null, null, null, null], "
            "[1, \"name\", \"TEXT\", 1, \"'neu'\", 0, null, null, null, null, null, null, null, null]]");
  // A column in three keys has three rows; the key without a column list has null as its target;
  // each column of the two-column key has its own row and seq.
  EXPECT_EQ(json_text(tabelle(liste, "k")),
            "[[0, \"id\", \"INTEGER\", 0, null, 1, null, null, null, null, null, null, null, null], "
            "[1, \"a\", \"INTEGER\", 0, null, 0, 1, 0, \"p1\", \"a\", null, \"NO ACTION\", \"NO ACTION\", \"NONE\"], "
            "[1, \"a\", \"INTEGER\", 0, null, 0, 2, 0, \"paar\", \"a\", \"x\", \"NO ACTION\", \"NO ACTION\", \"NONE\"], "
            "[1, \"a\", \"INTEGER\", 0, null, 0, 3, 0, \"p1\", \"a\", \"id\", \"NO ACTION\", \"CASCADE\", \"NONE\"], "
            "[2, \"b\", \"\", 0, null, 0, 0, 0, \"paar\", \"b\", \"x\", \"SET NULL\", \"NO ACTION\", \"NONE\"], "
            "[3, \"c\", \"\", 0, null, 0, 0, 1, \"paar\", \"c\", \"y\", \"SET NULL\", \"NO ACTION\", \"NONE\"]]");
  EXPECT_EQ(json_text(tabelle(liste, "sqlite_sequence")),
            "[[0, \"name\", \"\", 0, null, 0, null, null, null, null, null, null, null, null], "
            "[1, \"seq\", \"\", 0, null, 0, null, null, null, null, null, null, null, null]]");
  EXPECT_EQ(json_text(tabelle(liste, "it's")),
            "[[0, \"o'k\", \"TEXT\", 0, null, 0, null, null, null, null, null, null, null, null]]");

  ausfuehren("DROP TABLE \"it's\"");
  EXPECT_EQ(tabelle(schema_ermitteln(db), "it's"), nullptr);
}

// The kept listing against a fresh one after every kind of change to the catalogue, and after
// runs that change nothing.
TEST_F(schema_fixture, VorratFolgtDemKatalog) {
  schema_vorrat vorrat;
  const char* const schritte[] = {
      "CREATE TABLE a (x INTEGER PRIMARY KEY, y TEXT)",
      "SELECT * FROM a",
      "INSERT INTO a (y) VALUES ('eins')",
      "CREATE TABLE b (a_x INTEGER REFERENCES a(x))",
      // The first statement is committed before the second fails.
      "CREATE TABLE c (z); SELECT * FROM fehlt",
      "ALTER TABLE c RENAME TO d",
      "ALTER TABLE d ADD COLUMN w TEXT DEFAULT 'neu'",
      "CREATE INDEX i ON a(y)",
      "ANALYZE",
      "CREATE TABLE e (id INTEGER PRIMARY KEY AUTOINCREMENT)",
      "BEGIN; CREATE TABLE f (q); ROLLBACK",
      "DROP TABLE b",
      "DELETE FROM a",
  };
  // Each step once with the count the run reports and once with the count read from the file.
  katalog_stand stand;
  sql_optionen mit_stand;
  mit_stand.katalog = &stand;
  for (const char* sql : schritte) {
    sql_ausfuehren(aus.k, sql, db, false, mit_stand);
    EXPECT_EQ(vorrat.text(db, &stand), json_text(schema_ermitteln(db))) << sql;
    EXPECT_EQ(vorrat.text(db), json_text(schema_ermitteln(db))) << sql;
  }
  // A run whose last statement failed, or that ran none, tells nothing.
  for (const char* sql : {"CREATE TABLE g (h); SELECT * FROM fehlt", "-- nur ein Kommentar", "SELECT 1; DROP TABLE g; SELEKT"}) {
    sql_ausfuehren(aus.k, sql, db, false, mit_stand);
    EXPECT_EQ(stand.db_name, "") << sql;
    EXPECT_EQ(vorrat.text(db, &stand), json_text(schema_ermitteln(db))) << sql;
  }

  // A file put in its place whole may count its changes anew: whoever puts it there says so.
  std::string andere = (ordner.pfad / "andere.db").string();
  schreibe(andere, "");
  sql_ausfuehren(aus.k, "CREATE TABLE andere (n)", andere, false);
  // Removed first: the Windows runtime's copy takes any two files of a drive for the same one
  // and refuses to overwrite.
  fs::remove(db);
  fs::copy_file(andere, db);
  vorrat.vergessen();
  EXPECT_EQ(vorrat.text(db), json_text(schema_ermitteln(db)));

  EXPECT_EQ(vorrat.text(""), "[]");
  EXPECT_THROW(vorrat.text((ordner.pfad / "fehlt.db").string()), kursdatenbank_fehlt);
  EXPECT_FALSE(fs::exists(ordner.pfad / "fehlt.db"));
}

TEST_F(schema_fixture, LeererNameUndFehler) {
  EXPECT_EQ(schema_ermitteln(""), json::array());
  EXPECT_THROW(schema_ermitteln((ordner.pfad / "fehlt" / "x.db").string()), std::runtime_error);
  schreibe(ordner.pfad / "text.db", std::string(4096, 'x'));
  EXPECT_THROW(schema_ermitteln((ordner.pfad / "text.db").string()), std::runtime_error);
}

TEST_F(schema_fixture, Route) {
  test_runner r;
  auto antwort = r.client().Get("/schema-abfrage");
  ASSERT_TRUE(antwort);
  EXPECT_EQ(antwort->status, 200);
  EXPECT_EQ(antwort->body, R"({"success": true, "schema": []})");

  ausfuehren("CREATE TABLE kunde (name TEXT)");
  {
    std::lock_guard lock(r.k.zustand.mutex);
    auto kurs = std::make_shared<offener_kurs>();
    kurs->db_name = db;
    r.k.zustand.kurs = kurs;
  }
  antwort = r.client().Get("/schema-abfrage");
  ASSERT_TRUE(antwort);
  EXPECT_EQ(antwort->body,
            R"({"success": true, "schema": [{"name": "kunde", "schema": [[0, "name", "TEXT", 0, null, 0, null, null, )"
            R"(null, null, null, null, null, null]]}]})");

  // Deleted while the page is open: the listing says so and leaves no empty file behind.
  fs::remove(db);
  antwort = r.client().Get("/schema-abfrage");
  ASSERT_TRUE(antwort);
  EXPECT_EQ(antwort->status, 200);
  EXPECT_EQ(json::parse(antwort->body),
            json::parse(R"({"success": false, "fehler": "Die Kursdatenbank \"kurs.db\" fehlt. Öffne den Kurs neu, dann wird sie neu aufgebaut."})"));
  EXPECT_FALSE(fs::exists(db));
  EXPECT_THROW(schema_ermitteln(db), kursdatenbank_fehlt);
  EXPECT_FALSE(fs::exists(db));
}

}  // namespace
