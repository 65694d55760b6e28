// The runner's cache in `.urstand/`, through the real runner: links at or in it are replaced,
// never followed; the reset's copy is of the database the course shipped only, and a new
// shipped file takes its place; two runners opening a fresh course at once both end with its
// database. Also the content hash it tells files apart by.
#include "kurs_fixture.h"
#include "frame/pruefsumme.h"
#include "sql/sql_ausfuehren.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

using zeilen = std::vector<std::vector<std::string>>;

// A database file with one customer: what a course ships, or another program's file.
void db_mit_kunde(const fs::path& datei, const std::string& name) {
  schreibe(datei, "");
  mitschrift aus;
  auto e = sql_ausfuehren(aus.k, "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO kunde (name) VALUES ('" + name + "')",
                          utf8_aus_pfad(datei), false);
  if (e.fehlermeldung) throw std::runtime_error(*e.fehlermeldung);
}

struct urstand_sitzung : kurs_umgebung {
  using kurs_umgebung::kurs_umgebung;
  int oeffnen() const { return kurs_oeffnen(r, "kurs1")->status; }
  json post(const std::string& pfad, const json& body) const { return json::parse(r.post(pfad, body)->body); }
  json abfrage(const std::string& sql, int nr) const { return post("/query", {{"sql", sql}, {"aufgaben_nr", nr}}); }
  json zuruecksetzen() const { return post("/db-zuruecksetzen", json::object()); }
  zeilen kunden() const { return db_zeilen(ordner / "kurs.db", "SELECT name FROM kunde ORDER BY id"); }
  bool zeile_mit(const std::string& teil) const {
    for (const auto& z : r.aus.zeilen())
      if (z.find(teil) != std::string::npos) return true;
    return false;
  }
};

std::map<std::string, std::string> inhalte(const fs::path& ordner) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(ordner)) m[utf8_aus_pfad(e.path().filename())] = lies(e.path());
  return m;
}

}  // namespace

// Each kind of link someone may leave in a course folder's `.urstand`: the runner writes its
// files in place of the link and reads none through it; the files elsewhere stay byte for byte.
TEST(Urstand, LinksAreReplacedNeverFollowed) {
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  enum class schritt { oeffnen, zuruecksetzen, abfrage };
  struct fall {
    const char* name;
    bool mitgeliefert;     // the course ships kurs.db
    bool vorher_oeffnen;   // the link appears after a first opening
    const char* verweis;   // in the course folder
    schritt was;
    const char* zeile;     // part of a console line that tells what happened, or empty
    bool abgelehnt = false;  // the link is refused and left, rather than replaced
  };
  const fall faelle[] = {
      {".urstand a link to a folder", true, false, ".urstand", schritt::oeffnen, "wird durch einen neuen Ordner ersetzt"},
      {".urstand a link, met by the reset", true, true, ".urstand", schritt::zuruecksetzen, "wird durch einen neuen Ordner ersetzt"},
      {"the copy a link at the first opening", true, false, ".urstand/kurs.db", schritt::oeffnen, ""},
      {"the copy a link at the reset", true, true, ".urstand/kurs.db", schritt::zuruecksetzen, "ist nicht die mitgelieferte Fassung", true},
      {"the record a link", true, true, ".urstand/kurs.db.stand", schritt::oeffnen, ""},
      {"the second dataset a link", false, true, ".urstand/pruef.sql.db", schritt::oeffnen, ""},
      {"its scratch copy a link", false, true, ".urstand/pruef.sql.arbeit.db", schritt::abfrage, ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    json kurs = beispiel_kurs();
    kurs["pruef-skript"] = "pruef.sql";
    urstand_sitzung u(kurs);
    schreibe(u.ordner / "pruef.sql", "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT);\nINSERT INTO kunde (name) VALUES ('Cem');\n");
    if (f.mitgeliefert) db_mit_kunde(u.ordner / "kurs.db", "Mitgeliefert");
    if (f.vorher_oeffnen) {
      ASSERT_EQ(u.oeffnen(), 200);
    }

    // Elsewhere: another program's database under every name the runner uses in .urstand.
    temp_ordner anderswo;
    for (const char* name : {"kurs.db", "kurs.db.stand", "pruef.sql.db", "pruef.sql.arbeit.db"}) db_mit_kunde(anderswo.pfad / name, "Geheim");
    const fs::path verweis = u.ordner / f.verweis;
    fs::remove_all(verweis);
    fs::create_directories(verweis.parent_path());
    if (std::string(f.verweis) == ".urstand")
      fs::create_directory_symlink(anderswo.pfad, verweis);
    else
      fs::create_symlink(anderswo.pfad / verweis.filename(), verweis);
    const auto vorher = inhalte(anderswo.pfad);

    u.r.aus.leeren();
    switch (f.was) {
      case schritt::oeffnen: EXPECT_EQ(u.oeffnen(), 200); break;
      case schritt::zuruecksetzen: EXPECT_EQ(u.zuruecksetzen(), json({{"success", true}})); break;
      case schritt::abfrage: EXPECT_EQ(u.abfrage("INSERT INTO kunde (name) VALUES ('Neu')", 4)["test"]["allgemein"], true); break;
    }

    EXPECT_EQ(inhalte(anderswo.pfad), vorher);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(verweis)), f.abgelehnt);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(u.ordner / ".urstand")));
    for (const auto& z : u.kunden()) EXPECT_NE(z[0], "Geheim");
    if (*f.zeile) {
      EXPECT_TRUE(u.zeile_mit(f.zeile)) << u.r.aus.text();
    } else {
      EXPECT_EQ(u.r.aus.text().find("Verweis"), std::string::npos) << u.r.aus.text();
    }
    // A reset after all this brings back what the course shipped, or what its script builds.
    if (f.was != schritt::zuruecksetzen) {
      EXPECT_EQ(u.zuruecksetzen(), json({{"success", true}}));
      EXPECT_EQ(u.kunden(), f.mitgeliefert ? zeilen{{"Mitgeliefert"}} : (zeilen{{"Anna"}, {"Bernd"}}));
    }
  }
}

// The learner's changes never become the database the reset brings back, also when the progress
// store is gone: for a database the script built and for one the course shipped, and for
// changes that commit no transaction (VACUUM rewrites the file).
TEST(Urstand, LearnersChangesAreNeverTakenForTheShippedDatabase) {
  struct fall {
    const char* name;
    bool mitgeliefert;
    std::vector<std::string> sql;  // the learner's runs, one after the other
  };
  const fall faelle[] = {
      {"built, rows deleted", false, {"DELETE FROM kunde WHERE name = 'Anna'"}},
      {"built, a table made", false, {"CREATE TABLE x (a)"}},
      {"built, then vacuumed", false, {"DELETE FROM kunde WHERE name = 'Anna'", "VACUUM"}},
      {"shipped, rows changed", true, {"UPDATE kunde SET name = 'Lerner'"}},
      {"shipped, then vacuumed", true, {"UPDATE kunde SET name = 'Lerner'", "VACUUM"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    urstand_sitzung u;
    if (f.mitgeliefert) db_mit_kunde(u.ordner / "kurs.db", "Mitgeliefert");
    ASSERT_EQ(u.oeffnen(), 200);
    for (const auto& sql : f.sql) ASSERT_EQ(u.abfrage(sql, 5)["ergebnis"].value("fehlermeldung", json()), json()) << sql;
    fs::remove(u.ordner / "progress.db");
    u.r.aus.leeren();
    ASSERT_EQ(u.oeffnen(), 200);
    EXPECT_EQ(u.r.aus.zeilen(), std::vector<std::string>{"Progress-DB für Ordner '" + u.ordner_name() + "' wird neu erstellt..."});
    u.r.aus.leeren();
    EXPECT_EQ(u.zuruecksetzen(), json({{"success", true}}));
    EXPECT_EQ(u.kunden(), f.mitgeliefert ? zeilen{{"Mitgeliefert"}} : (zeilen{{"Anna"}, {"Bernd"}}));
    ASSERT_GE(u.r.aus.zeilen().size(), 2u);
    EXPECT_EQ(u.r.aus.zeilen()[1], f.mitgeliefert ? "DB wird aus der mitgelieferten Fassung " +
                                                        utf8_aus_pfad(pfad_aus_utf8(u.ordner_name()) / ".urstand" / "kurs.db") +
                                                        " wiederhergestellt..."
                                                  : "DB wird erstellt...");
  }
}

// A new database file put into the course folder (the author's next version, or a course that
// had none) is the one the reset brings back from then on; the learner's own changes before
// and after it are not.
TEST(Urstand, NewShippedDatabaseTakesTheCopysPlace) {
  for (bool vorher_mitgeliefert : {true, false}) {
    SCOPED_TRACE(vorher_mitgeliefert ? "shipped before" : "built before");
    urstand_sitzung u;
    if (vorher_mitgeliefert) db_mit_kunde(u.ordner / "kurs.db", "Alt");
    ASSERT_EQ(u.oeffnen(), 200);
    u.abfrage("DELETE FROM kunde", 5);
    u.r.aus.leeren();
    ASSERT_EQ(u.oeffnen(), 200);
    EXPECT_FALSE(u.zeile_mit("außerhalb")) << u.r.aus.text();

    db_mit_kunde(u.ordner / "kurs.db", "Neu");
    u.r.aus.leeren();
    ASSERT_EQ(u.oeffnen(), 200);
    EXPECT_EQ(u.r.aus.zeilen().front(), "DB kurs1/kurs.db wurde außerhalb des Kursprogramms ersetzt; das Zurücksetzen bringt von nun an "
                                        "diese Fassung zurück");
    u.abfrage("UPDATE kunde SET name = 'Lerner'", 5);
    EXPECT_EQ(u.zuruecksetzen(), json({{"success", true}}));
    EXPECT_EQ(u.kunden(), zeilen{{"Neu"}});
    EXPECT_EQ(db_zeilen(u.ordner / ".urstand" / "kurs.db", "SELECT name FROM kunde"), zeilen{{"Neu"}});
  }
}

// Two runners open one course without its database and its progress store at the same moment:
// each builds in a file of its own, both answer 200, and the course ends with its whole
// database, no build file, and one store that fits (no store set aside).
TEST(Urstand, TwoRunnersOpeningAFreshCourseAtOnceLeaveItsDatabase) {
  // Long enough a build that the two overlap.
  const std::string skript = std::string(beispiel_skript()) +
                             "CREATE TABLE zahl (n);\n"
                             "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 300000) INSERT INTO zahl SELECT n FROM r;\n";
  for (int runde = 0; runde < 3; ++runde) {
    SCOPED_TRACE(runde);
    urstand_sitzung u(beispiel_kurs(), skript);
    ASSERT_EQ(u.oeffnen(), 200);
    fs::remove(u.ordner / "kurs.db");
    fs::remove(u.ordner / "progress.db");
    fs::remove_all(u.ordner / ".urstand");
    test_runner zweiter;
    std::barrier start(2);
    int status[2] = {0, 0};
    auto oeffnen = [&](const test_runner& r, int& s) {
      start.arrive_and_wait();
      auto res = kurs_oeffnen(r, "kurs1");
      s = res ? res->status : -1;
    };
    std::thread a(oeffnen, std::cref(u.r), std::ref(status[0])), b(oeffnen, std::cref(zweiter), std::ref(status[1]));
    a.join();
    b.join();
    EXPECT_EQ(status[0], 200);
    EXPECT_EQ(status[1], 200);
    EXPECT_EQ(u.kunden(), (zeilen{{"Anna"}, {"Bernd"}}));
    EXPECT_EQ(db_zeilen(u.ordner / "kurs.db", "SELECT count(*) FROM zahl"), zeilen{{"300000"}});
    for (const auto& e : fs::directory_iterator(u.ordner)) {
      EXPECT_EQ(utf8_aus_pfad(e.path().filename()).find(".im-aufbau"), std::string::npos) << e.path();
      EXPECT_EQ(utf8_aus_pfad(e.path().filename()).rfind("progress-", 0), std::string::npos) << e.path();
    }
    ASSERT_EQ(u.oeffnen(), 200);
    for (const auto& e : fs::directory_iterator(u.ordner))
      EXPECT_EQ(utf8_aus_pfad(e.path().filename()).rfind("progress-", 0), std::string::npos) << e.path();
  }
}

// What a killed build left is removed by a later build once it is an hour old; a younger one
// may be another runner's build in progress and stays.
TEST(Urstand, LeftoverBuildFilesGoOnceTheyAreOld) {
  urstand_sitzung u;
  const fs::path alt = u.ordner / "kurs.db.im-aufbau.0123", jung = u.ordner / "kurs.db.im-aufbau.4567";
  schreibe(alt, "Rest");
  schreibe(jung, "Rest");
  fs::last_write_time(alt, fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_EQ(u.oeffnen(), 200);
  EXPECT_FALSE(fs::exists(alt));
  EXPECT_TRUE(fs::exists(jung));
}

TEST(Urstand, ContentHashIsSha256InAnyPieces) {
  auto hash = [](const std::vector<std::string_view>& stuecke) {
    pruefsumme s;
    for (auto t : stuecke) s.dazu(t);
    return s.hex();
  };
  EXPECT_EQ(hash({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hash({"a", "bc"}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the last block.
  const std::string lang = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(hash({lang}), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(hash({std::string_view(lang).substr(0, 3), std::string_view(lang).substr(3)}), hash({lang}));
  const std::string million(1000000, 'a');
  EXPECT_EQ(hash({std::string_view(million).substr(0, 63), std::string_view(million).substr(63)}),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  temp_ordner t;
  schreibe(t.pfad / "a", million);
  EXPECT_EQ(datei_pruefsumme(t.pfad / "a"), hash({million}));
}

// The second dataset is built at the first opening and then only when its script changed or its
// database is no longer the one built; otherwise an opening prints nothing of it.
TEST(Urstand, SecondDatasetIsBuiltAgainOnlyWhenItsScriptChanged) {
  json kurs = beispiel_kurs();
  kurs["pruef-skript"] = "pruef.sql";
  urstand_sitzung u(kurs);
  const std::string skript = "CREATE TABLE kunde (id INTEGER PRIMARY KEY, name TEXT);\nINSERT INTO kunde (name) VALUES ('Cem');\n";
  schreibe(u.ordner / "pruef.sql", skript);
  const fs::path db = u.ordner / ".urstand" / "pruef.sql.db";
  struct schritt {
    const char* name;
    std::function<void()> vorher;
    bool gebaut;
    const char* kunde;  // the second dataset's row afterwards
  };
  const schritt schritte[] = {
      {"first opening", [] {}, true, "Cem"},
      {"unchanged", [] {}, false, "Cem"},
      {"script changed", [&] { schreibe(u.ordner / "pruef.sql", skript + "UPDATE kunde SET name = 'Dora';\n"); }, true, "Dora"},
      {"unchanged again", [] {}, false, "Dora"},
      {"database changed from outside", [&] { db_mit_kunde(db, "Fremd"); }, true, "Dora"},
      {"database removed", [&] { fs::remove(db); }, true, "Dora"},
      {"script back as it was", [&] { schreibe(u.ordner / "pruef.sql", skript); }, true, "Cem"},
  };
  for (const auto& s : schritte) {
    SCOPED_TRACE(s.name);
    s.vorher();
    u.r.aus.leeren();
    ASSERT_EQ(u.oeffnen(), 200);
    EXPECT_EQ(u.zeile_mit("Zweiter Datensatz"), s.gebaut) << u.r.aus.text();
    EXPECT_EQ(db_zeilen(db, "SELECT name FROM kunde"), zeilen{{s.kunde}});
  }
}

// A record written when it held content hashes is still read by them: the learner's changes are
// not taken for a new shipped database, one put there from outside is, and the record then
// holds marks.
TEST(Urstand, RecordWithContentHashesIsReadByThemOnce) {
  for (bool ersetzt : {false, true}) {
    SCOPED_TRACE(ersetzt ? "replaced from outside" : "the learner's changes");
    urstand_sitzung u;
    db_mit_kunde(u.ordner / "kurs.db", "Mitgeliefert");
    ASSERT_EQ(u.oeffnen(), 200);
    u.abfrage("UPDATE kunde SET name = 'Lerner'", 5);
    const fs::path stand = u.ordner / ".urstand" / "kurs.db.stand";
    schreibe(stand, json{{"mitgeliefert", datei_pruefsumme(u.ordner / ".urstand" / "kurs.db")},
                         {"zuletzt", datei_pruefsumme(u.ordner / "kurs.db")}}.dump());
    if (ersetzt) db_mit_kunde(u.ordner / "kurs.db", "Neu");
    u.r.aus.leeren();
    ASSERT_EQ(u.oeffnen(), 200);
    EXPECT_EQ(u.zeile_mit("außerhalb"), ersetzt) << u.r.aus.text();
    const json j = json::parse(lies(stand));
    EXPECT_EQ(j["zuletzt"].get<std::string>().size() == 64, false) << j;
    EXPECT_EQ(j["mitgeliefert"].get<std::string>().size() == 64, false) << j;
    EXPECT_EQ(u.zuruecksetzen(), json({{"success", true}}));
    EXPECT_EQ(u.kunden(), zeilen{{ersetzt ? "Neu" : "Mitgeliefert"}});
  }
}
