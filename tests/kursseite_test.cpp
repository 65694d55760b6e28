// Opening a course through GET "/kurs": the state it leaves, the database built once, the
// progress store, and the page's variables.
#include "kurs_fixture.h"
#include "kurs/kurs_laden.h"

#include <gtest/gtest.h>

#include <map>

TEST(CoursePage, FirstOpeningBuildsEverythingAndRendersTheVariables) {
  kurs_umgebung u;
  auto res = kurs_oeffnen(u.r, "kurs1");
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(u.r.aus.zeilen(), (std::vector<std::string>{
                                  "DB wird erstellt...",
                                  "Progress-DB für Ordner '" + u.ordner_name() + "' wird neu erstellt..."}));
  EXPECT_EQ(db_zeilen(u.ordner / "kurs.db", "SELECT name FROM kunde ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"Anna"}, {"Bernd"}}));

  const std::string& html = res->body;
  EXPECT_NE(html.find("<title>Übungskurs</title>"), std::string::npos);
  EXPECT_EQ(seiten_json(html, "titel"), "Übungskurs");
  EXPECT_EQ(seiten_attribut(html, "custom-css"), "body {  color: red;\r}");
  EXPECT_EQ(seiten_json(html, "sql-hilfe"), beispiel_kurs()["sql-hilfe"]);
  EXPECT_EQ(seiten_json(html, "erd-hilfe"), beispiel_kurs()["erd-hilfe"]);
  EXPECT_TRUE(seiten_json(html, "lizenztext").is_null());
  EXPECT_TRUE(seiten_json(html, "db-erklaerung").is_null());

  // The levels as the course file has them, plus the shuffled answers and the new-store defaults.
  json levels = seiten_json(html, "levels");
  json erwartet = beispiel_kurs()["levels"];
  json& mc = erwartet[0]["aufgaben"][1];
  json liste = levels[0]["aufgaben"][1]["quiz-antwort-liste"];
  EXPECT_TRUE(std::is_permutation(liste.begin(), liste.end(), json::array({"a", "b", "c"}).begin()));
  mc["quiz-antwort-liste"] = liste;
  for (auto& level : erwartet)
    for (auto& a : level["aufgaben"]) {
      if (!a.contains("verstanden")) a["verstanden"] = "None";
      if (!a.contains("notizen")) a["notizen"] = "";
    }
  EXPECT_EQ(levels, erwartet);

  // The state: the folder joined to the base folder, the database relative to the working
  // directory, and one record reachable both ways; task 4 is the first of the second level.
  runner_zustand& z = u.r.k.zustand;
  EXPECT_EQ(z.kurs->ordner_name, u.ordner_name());
  EXPECT_EQ(z.kurs->db_name, "kurs1/kurs.db");
  ASSERT_EQ(z.inhalt.anzahl(), 5u);
  EXPECT_EQ(&z.inhalt.aufgabe(4), &z.inhalt.levels()[1]["aufgaben"][0]);
}

TEST(CoursePage, LaterOpeningsLoadTheStoreAndNeverRebuildTheDatabase) {
  kurs_umgebung u;
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  schreibe(u.ordner / "skript.sql", std::string(beispiel_skript()) + "INSERT INTO kunde (name) VALUES ('Neu');");
  u.r.aus.leeren();
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  EXPECT_EQ(u.r.aus.zeilen(), std::vector<std::string>{"Lade den gespeicherten Fortschritt..."});
  EXPECT_EQ(db_zeilen(u.ordner / "kurs.db", "SELECT count(*) FROM kunde")[0][0], "2");

  // An empty database file counts as built as well; only a missing file is built anew.
  fs::remove(u.ordner / "kurs.db");
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  EXPECT_EQ(db_zeilen(u.ordner / "kurs.db", "SELECT count(*) FROM kunde")[0][0], "3");
  schreibe(u.ordner / "kurs.db", "");
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  EXPECT_EQ(lies(u.ordner / "kurs.db"), "");
}

TEST(CoursePage, ScriptOutcomes) {
  std::string neun;
  for (int i = 1; i <= 9; ++i) neun += "CREATE TABLE t" + std::to_string(i) + " (a);\n";
  struct fall {
    const char* name;
    std::string skript_key;  // the course file's sql-skript
    std::string skript;      // written to skript.sql
    bool fehler;             // the script fails: the fixed line, then the failure's own message
    std::string meldung;     // that message when SQLite gives it, else only its presence is checked
    int tabellen;
  };
  const fall faelle[] = {
      {"missing", "fehlt.sql", "", false, "", 0},
      {"empty name, the folder itself", "", "", false, "", 0},
      {"tenth statement fails", "skript.sql", neun + "CREATE TABLE t1 (a);\nCREATE TABLE t11 (a);", true,
       "table t1 already exists", 9},
      {"not UTF-8", "skript.sql", "CREATE TABLE x (a);\n-- \xff", true, "", 0},
      {"open transaction is committed", "skript.sql", "BEGIN; CREATE TABLE x (a);", false, "", 1},
      // SQLite would stop at the NUL and report success; the script is refused instead.
      {"NUL byte", "skript.sql", std::string("CREATE TABLE x (a);\0CREATE TABLE y (a);", 39), true, "", 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    json kurs = beispiel_kurs();
    kurs["sql-skript"] = f.skript_key;
    kurs_umgebung u(kurs, f.skript);
    ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
    auto zeilen = u.r.aus.zeilen();
    ASSERT_GE(zeilen.size(), 2u);
    EXPECT_EQ(zeilen[0], "DB wird erstellt...");
    if (f.skript_key != "skript.sql") {
      std::string skript = "kurs1/" + f.skript_key;
      ASSERT_EQ(zeilen.size(), 4u);
      EXPECT_EQ(zeilen[2], "SQL-Skriptdatei: " + skript + " nicht gefunden\n => Leere DB kurs1/kurs.db erstellt\n");
    } else if (f.fehler) {
      // Two lines of their own, ahead of the progress store's line.
      ASSERT_EQ(zeilen.size(), 4u);
      EXPECT_EQ(zeilen[1], "Fehler bei der Ausführung des Skripts:");
      if (f.meldung.empty())
        EXPECT_FALSE(zeilen[2].empty());
      else
        EXPECT_EQ(zeilen[2], f.meldung);
    } else {
      EXPECT_EQ(zeilen.size(), 2u);
    }
    EXPECT_TRUE(fs::exists(u.ordner / "kurs.db"));
    EXPECT_EQ(db_zeilen(u.ordner / "kurs.db", "SELECT count(*) FROM sqlite_master")[0][0], std::to_string(f.tabellen));
  }
}

TEST(CoursePage, CourseNotLoadable) {
  // Each case breaks one rule of the course file; the whole course is then not loadable.
  auto ohne = [](const char* key) {
    json k = beispiel_kurs();
    k.erase(key);
    return k.dump();
  };
  auto mit = [](const char* key, json wert) {
    json k = beispiel_kurs();
    k[key] = std::move(wert);
    return k.dump();
  };
  json mc_ohne_falsche = beispiel_kurs();
  mc_ohne_falsche["levels"][0]["aufgaben"][1].erase("quiz-falsche-antworten");
  json aufgabe_kein_objekt = beispiel_kurs();
  aufgabe_kein_objekt["levels"][1]["aufgaben"][0] = "x";
  const std::pair<const char*, std::string> faelle[] = {
      {"no sql-hilfe", ohne("sql-hilfe")},
      {"no db-name", ohne("db-name")},
      {"db-name not text", mit("db-name", 3)},
      {"levels not a list", mit("levels", json::object({{"aufgaben", json::array()}}))},
      {"custom-css not text", mit("custom-css", json::array())},
      {"multiple choice without wrong answers", mc_ohne_falsche.dump()},
      {"task not an object", aufgabe_kein_objekt.dump()},
      {"not JSON", "{\"levels\": ["},
      {"a list", "[1]"},
  };
  for (const auto& [name, text] : faelle) {
    SCOPED_TRACE(name);
    kurs_umgebung u;
    ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);  // a course open before
    schreibe(u.ordner / "kurs.json", text);
    fs::remove(u.ordner / "kurs.db");
    u.r.aus.leeren();
    EXPECT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 500);
    auto zeilen = u.r.aus.zeilen();
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_EQ(zeilen[1], "Kein korrektes Kurs-Verzeichnis.\n");
    EXPECT_EQ(u.r.k.zustand.inhalt.anzahl(), 5u);  // the course open before stays open
    EXPECT_FALSE(fs::exists(u.ordner / "kurs.db"));
  }

  // An empty value in the course file, and a folder without one, are not loadable either.
  kurs_umgebung u;
  schreibe(u.ordner / "kurs.json", "{}");
  EXPECT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 500);
  EXPECT_TRUE(u.r.aus.zeilen().empty());
  fs::remove(u.ordner / "kurs.json");
  EXPECT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 500);
  EXPECT_EQ(u.r.aus.zeilen().size(), 2u);
}

// The console lines of the second dataset's build, after the course's own lines: a missing
// script, one that fails part-way (what it built judges) and a build cut short (no second
// dataset). The progress store's line follows each.
TEST(CoursePage, SecondDatasetLines) {
  const std::string voll = std::string(beispiel_skript()) +
                           "PRAGMA max_page_count = 3;\n"
                           "INSERT INTO kunde (name) SELECT hex(zeroblob(2000)) FROM kunde, kunde, kunde;\n";
  struct fall {
    const char* name;
    const char* skript;  // pruef.sql, none when null
    std::vector<std::string> zeilen;  // "{}" stands for the second database's path
    bool gebaut;
  };
  const fall faelle[] = {
      {"missing", nullptr,
       {"Prüfskript kurs1/pruef.sql nicht gefunden: Die Aufgaben werden nur auf der Kursdatenbank geprüft"}, false},
      {"fails part-way", "CREATE TABLE t (a);\nINSERT INTO nix VALUES (1);\n",
       {"Zweiter Datensatz für die Prüfung:", "DB wird erstellt...", "Fehler bei der Ausführung des Skripts:",
        "no such table: nix"},
       true},
      {"cut short", voll.c_str(),
       {"Zweiter Datensatz für die Prüfung:", "DB wird erstellt...", "Fehler bei der Ausführung des Skripts:",
        "database or disk is full",
        "DB {} wurde nicht fertig erstellt und wird beim nächsten Öffnen neu erstellt"},
       false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    json kurs = beispiel_kurs();
    kurs["pruef-skript"] = "pruef.sql";
    kurs_umgebung u(kurs);
    if (f.skript) schreibe(u.ordner / "pruef.sql", f.skript);
    ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
    const std::string zweite = utf8_aus_pfad(pfad_aus_utf8(u.ordner_name()) / ".urstand" / "pruef.sql.db");
    std::vector<std::string> erwartet = {"DB wird erstellt..."};
    for (const auto& z : f.zeilen) erwartet.push_back(einsetzen(z, zweite));
    erwartet.push_back("Progress-DB für Ordner '" + u.ordner_name() + "' wird neu erstellt...");
    EXPECT_EQ(u.r.aus.zeilen(), erwartet);
    EXPECT_EQ(!u.r.k.zustand.kurs->pruef_db.empty(), f.gebaut);
    EXPECT_EQ(fs::exists(u.ordner / ".urstand" / "pruef.sql.db"), f.gebaut);
  }
}

// A script that never ends runs into the build's bound (shortened here) wherever a database is
// built from a script: the course database makes the course not loadable and leaves no file,
// the reset keeps the database it had, and the second dataset is left out as after a build cut
// short.
TEST(CoursePage, ScriptThatNeverEndsRunsOutOfTime) {
  const auto frist = std::chrono::milliseconds(300);
  auto zeile = [](const std::string& db, const std::string& skript) {
    return "DB " + db + " wurde nicht erstellt: Das SQL-Skript " + skript +
           " lief länger als 300 Millisekunden und wurde bei Anweisung 2 in Zeile 2 abgebrochen";
  };
  {
    kurs_umgebung u(beispiel_kurs(), endloses_skript());
    u.r.k.skript_frist = frist;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 500);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(u.r.aus.zeilen(), (std::vector<std::string>{"DB wird erstellt...", zeile("kurs1/kurs.db", "kurs1/skript.sql")}));
    EXPECT_FALSE(fs::exists(u.ordner / "kurs.db"));
    EXPECT_FALSE(fs::exists(u.ordner / "kurs.db.im-aufbau"));
    EXPECT_FALSE(fs::exists(u.ordner / "progress.db"));
  }
  {
    kurs_umgebung u;
    u.r.k.skript_frist = frist;
    ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
    schreibe(u.ordner / "skript.sql", endloses_skript());
    u.r.aus.leeren();
    auto res = u.r.post("/db-zuruecksetzen", {{"ordner", "kurs1"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body)["success"], false);
    EXPECT_EQ(u.r.aus.zeilen(), (std::vector<std::string>{"DB kurs1/kurs.db wird zurückgesetzt...", "DB wird erstellt...",
                                                          zeile("kurs1/kurs.db", "kurs1/skript.sql"),
                                                          "DB kurs1/kurs.db konnte nicht zurückgesetzt werden"}));
    EXPECT_EQ(db_zeilen(u.ordner / "kurs.db", "SELECT name FROM kunde ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"Anna"}, {"Bernd"}}));
    EXPECT_FALSE(fs::exists(u.ordner / "kurs.db.im-aufbau"));
  }
  {
    json kurs = beispiel_kurs();
    kurs["pruef-skript"] = "pruef.sql";
    kurs_umgebung u(kurs);
    schreibe(u.ordner / "pruef.sql", endloses_skript());
    u.r.k.skript_frist = frist;
    ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
    const std::string zweite = utf8_aus_pfad(pfad_aus_utf8(u.ordner_name()) / ".urstand" / "pruef.sql.db");
    EXPECT_EQ(u.r.aus.zeilen(), (std::vector<std::string>{"DB wird erstellt...", "Zweiter Datensatz für die Prüfung:",
                                                          "DB wird erstellt...", zeile(zweite, "kurs1/pruef.sql"),
                                                          "Progress-DB für Ordner '" + u.ordner_name() + "' wird neu erstellt..."}));
    EXPECT_TRUE(u.r.k.zustand.kurs->pruef_db.empty());
    EXPECT_FALSE(fs::exists(u.ordner / ".urstand" / "pruef.sql.db"));
    EXPECT_FALSE(fs::exists(u.ordner / ".urstand" / "pruef.sql.db.im-aufbau"));
  }
}

TEST(CoursePage, EmptyDbNameGivesTheMessagePage) {
  json kurs = beispiel_kurs();
  kurs["db-name"] = "";
  kurs_umgebung u(kurs);
  auto res = kurs_oeffnen(u.r, "kurs1");
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "Anwendung kann nicht gestartet werden, da kein DB-Name hinterlegt wurde.");
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(u.r.k.zustand.kurs->db_name, "kurs1/");
  EXPECT_EQ(u.r.k.zustand.inhalt.anzahl(), 5u);
  EXPECT_FALSE(u.r.k.zustand.inhalt.aufgabe(1).contains("verstanden"));
  EXPECT_FALSE(fs::exists(u.ordner / "progress.db"));
  EXPECT_TRUE(u.r.aus.zeilen().empty());
}

// An opening that fails after the course file was read (its store unreadable, its database
// impossible to build) opens nothing: the course open before answers every route as it did,
// its saved values in memory included, and a page of the failed course is told it is another.
TEST(CoursePage, AFailedOpeningLeavesTheCourseOpenBefore) {
  const std::string zu_lang(300, 'd');  // longer than any file name the system takes
  json langer_name = beispiel_kurs();
  langer_name["db-name"] = zu_lang;
  struct fall {
    const char* name;
    json kurs;
    const char* progress_db;  // written into kurs2's folder, when set
    const char* pfad;         // the failing request
  };
  const fall faelle[] = {
      {"store not SQLite", beispiel_kurs(), "kein SQLite", "/kurs?ordner=kurs2"},
      {"database cannot be built", langer_name, nullptr, "/kurs?ordner=kurs2"},
      {"course file not loadable", json::array(), nullptr, "/kurs?ordner=kurs2"},
      {"no folder named", beispiel_kurs(), nullptr, "/kurs"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    kurs_umgebung u;
    fs::path zwei = kurs_anlegen(u.basis.pfad, "kurs2", f.kurs);
    if (f.progress_db) schreibe(zwei / "progress.db", f.progress_db);
    ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
    ASSERT_EQ(u.r.post("/notizen-speichern", {{"aufgaben_nr", 1}, {"notizen", "N"}, {"ordner", "kurs1"}})->status, 200);
    const auto vorher = u.r.k.zustand.kurs;

    EXPECT_EQ(u.r.client().Get(f.pfad)->status, 500);
    if (f.progress_db) {
      EXPECT_EQ(lies(zwei / "progress.db"), f.progress_db);
    }

    EXPECT_EQ(u.r.k.zustand.kurs, vorher);
    EXPECT_EQ(u.r.k.zustand.kurs->ordner_name, u.ordner_name());
    ASSERT_EQ(u.r.k.zustand.inhalt.anzahl(), 5u);
    EXPECT_EQ(u.r.k.zustand.inhalt.aufgabe(1)["notizen"], "N");
    auto q = u.r.post("/query", {{"sql", "SELECT name FROM kunde ORDER BY id"}, {"aufgaben_nr", 1}, {"ordner", "kurs1"}});
    ASSERT_TRUE(q);
    ASSERT_EQ(q->status, 200);
    json antwort = json::parse(q->body);
    EXPECT_EQ(antwort["success"], true);
    EXPECT_NE(antwort["ergebnis"].dump().find("Bernd"), std::string::npos) << q->body;
    EXPECT_NE(antwort["schema"].dump().find("kunde"), std::string::npos);
    EXPECT_EQ(u.r.post("/notizen-speichern", {{"aufgaben_nr", 2}, {"notizen", "M"}, {"ordner", "kurs2"}})->status, 409);
    EXPECT_EQ(speicher_wert(u.ordner, "notizen", 1), "N");
  }
}

// A course folder outside the base folder is never opened: a link on any page could otherwise
// have the runner build databases and write progress stores anywhere.
TEST(CoursePage, AbsoluteFolderReferenceElsewhereIsRefused) {
  temp_ordner anderswo;
  fs::path ordner = kurs_anlegen(anderswo.pfad, "weit");
  kurs_umgebung u;
  ASSERT_EQ(kurs_oeffnen(u.r, ordner.string())->status, 404);
  EXPECT_EQ(u.r.k.zustand.kurs->ordner_name, "");
  EXPECT_FALSE(fs::exists(ordner / "progress.db"));
  EXPECT_FALSE(fs::exists(ordner / "kurs.db"));
}

TEST(CourseLoading, AnswerListIsShuffledUniformly) {
  temp_ordner basis;
  fs::path ordner = kurs_anlegen(basis.pfad, "kurs1");
  plattform p = test_plattform("linux");
  std::map<std::string, int> haeufigkeit;
  const int runden = 1200;
  for (int i = 0; i < runden; ++i) {
    kurs_datensatz kurs = kurs_daten_laden(p, ordner.string());
    ASSERT_TRUE(kurs.geladen);
    const json& mc = kurs.inhalt.aufgabe(2);
    EXPECT_EQ(mc["quiz-loesungen"], json::array({"a"}));
    EXPECT_EQ(mc["quiz-falsche-antworten"], json::array({"b", "c"}));
    haeufigkeit[mc["quiz-antwort-liste"].dump()]++;
  }
  // Six orders, each expected 200 times; the bounds are many standard deviations wide.
  EXPECT_EQ(haeufigkeit.size(), 6u);
  for (const auto& [reihenfolge, n] : haeufigkeit) {
    EXPECT_GT(n, 120) << reihenfolge;
    EXPECT_LT(n, 280) << reihenfolge;
  }
}

// The course file's db-name, sql-skript, pruef-skript and video names must stay inside the course folder; a
// course that names anything else is not loadable and nothing outside the folder is touched.
TEST(CoursePage, FileNamesOfTheCourseFileStayInTheFolder) {
  temp_ordner anderswo;
  fs::path fremde_db = anderswo.pfad / "app.db";
  schreibe(fremde_db, "");
  fs::path geheim = anderswo.pfad / "geheim.sql";
  schreibe(geheim, "CREATE TABLE geheim (x);");
  auto mit = [](const char* key, json wert) {
    json k = beispiel_kurs();
    k[key] = std::move(wert);
    return k;
  };
  json video_raus = beispiel_kurs();
  video_raus["levels"][1]["aufgaben"][0]["videos"] = {"gut.mp4", "../../x.mp4"};
  struct fall {
    const char* name;
    json kurs;
    std::string link;  // an entry of that name made a link to this file first
  };
  const fall faelle[] = {
      {"absolute db-name", mit("db-name", fremde_db.string()), ""},
      {"db-name upwards", mit("db-name", "../kurs2/progress.db"), ""},
      {"db-name nested", mit("db-name", "vid/kurs.db"), ""},
      {"db-name with a backslash", mit("db-name", "..\\kurs.db"), ""},
      {"absolute sql-skript", mit("sql-skript", geheim.string()), ""},
      {"sql-skript upwards", mit("sql-skript", "../geheim.sql"), ""},
      {"absolute pruef-skript", mit("pruef-skript", geheim.string()), ""},
      {"pruef-skript upwards", mit("pruef-skript", "../geheim.sql"), ""},
      {"db-name a link out", beispiel_kurs(), fremde_db.string()},
      {"video name upwards", video_raus, ""},
  };
  for (const auto& f : faelle) {
    if (!f.link.empty() && !verweise_moeglich()) continue;  // see kein_verweis
    SCOPED_TRACE(f.name);
    kurs_umgebung u(f.kurs);
    kurs_anlegen(u.basis.pfad, "kurs2");
    if (!f.link.empty()) fs::create_symlink(f.link, u.ordner / "kurs.db");
    EXPECT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 500);
    auto zeilen = u.r.aus.zeilen();
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_NE(zeilen[0].find("Kursordner"), std::string::npos) << zeilen[0];
    EXPECT_EQ(zeilen[1], "Kein korrektes Kurs-Verzeichnis.\n");
    EXPECT_EQ(u.r.k.zustand.kurs->db_name, "");
    EXPECT_FALSE(fs::exists(u.ordner / "progress.db"));
    EXPECT_FALSE(fs::exists(u.basis.pfad / "kurs2" / "progress.db"));
  }
  EXPECT_EQ(lies(fremde_db), "");  // never opened as a database
  EXPECT_FALSE(fs::exists(anderswo.pfad / "progress.db"));

  // A plain name whose file does not exist yet is built as before, also when a link to a file
  // inside the folder stands for the script.
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  json kurs = beispiel_kurs();
  kurs["db-name"] = "neu.db";
  kurs["sql-skript"] = "verweis.sql";
  kurs_umgebung u(kurs);
  fs::create_symlink("skript.sql", u.ordner / "verweis.sql");
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  EXPECT_EQ(db_zeilen(u.ordner / "neu.db", "SELECT name FROM kunde ORDER BY id").size(), 2u);
}

TEST(CoursePage, EditedCourseBetweenOpenings) {
  // The learner writes a note in every task; the author then edits the course. Without ids
  // everything is as it always was: rows by position while the count fits, a new store else,
  // the same console lines and the same page. With ids the notes follow their tasks.
  using aenderung = void (*)(json& levels);
  struct fall {
    const char* name;
    aenderung bearbeiten;
    std::vector<int> ohne_ids, mit_ids;  // per task afterwards: the old position of its note (0: none)
  };
  const fall faelle[] = {
      {"swap", [](json& l) { std::swap(l[0]["aufgaben"][0], l[0]["aufgaben"][1]); }, {1, 2, 3, 4, 5}, {2, 1, 3, 4, 5}},
      {"move across levels",
       [](json& l) {
         l[1]["aufgaben"].push_back(l[0]["aufgaben"][2]);
         l[0]["aufgaben"].erase(2);
       },
       {1, 2, 3, 4, 5}, {1, 2, 4, 5, 3}},
      {"append", [](json& l) { l[1]["aufgaben"].push_back({{"text", "Neu"}, {"aufgaben-id", "neu"}}); },
       {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 0}},
  };
  for (const auto& f : faelle) {
    for (bool ids : {false, true}) {
      SCOPED_TRACE(std::string(f.name) + (ids ? ", with ids" : ", without ids"));
      json kurs = beispiel_kurs();
      int n = 0;
      for (auto& l : kurs["levels"])
        for (auto& a : l["aufgaben"])
          if (ids) a["aufgaben-id"] = "id" + std::to_string(++n);
      kurs_umgebung u(kurs);
      ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
      for (int nr = 1; nr <= 5; ++nr) {
        auto res = u.r.post("/notizen-speichern", {{"aufgaben_nr", nr}, {"notizen", "N" + std::to_string(nr)}, {"ordner", "kurs1"}});
        EXPECT_EQ(res->body, R"({"success": true})");
      }
      f.bearbeiten(kurs["levels"]);
      if (!ids) kurs["levels"][1]["aufgaben"].back().erase("aufgaben-id");
      schreibe(u.ordner / "kurs.json", kurs.dump(2));
      u.r.aus.leeren();
      auto res = kurs_oeffnen(u.r, "kurs1");
      ASSERT_EQ(res->status, 200);

      const auto& erwartet = ids ? f.mit_ids : f.ohne_ids;
      json levels = seiten_json(res->body, "levels");
      std::vector<json> notizen, soll;
      size_t i = 0;
      for (const auto& l : levels)
        for (const auto& a : l["aufgaben"]) {
          notizen.push_back(a["notizen"]);
          const int alt = erwartet.at(i++);
          soll.push_back(alt ? json("N" + std::to_string(alt)) : a.value("text", "") == "Warum?" ? json("vom Autor") : json(""));
        }
      EXPECT_EQ(notizen, soll);

      const std::string alter_stand = seiten_attribut(res->body, "alter-stand");
      const std::string ende = res->body.substr(res->body.find("data-alter-stand="));
      const bool neu = erwartet.front() == 0;
      std::vector<std::string> zeilen{"Lade den gespeicherten Fortschritt..."};
      if (!ids) {
        // Byte for byte the page and the lines of a course without ids.
        EXPECT_EQ(ende.substr(0, ende.find('\n')), "data-alter-stand=\"" + alter_stand + "\"></div>");
        if (neu) {
          zeilen.push_back("Bisheriger Fortschritt wird als '" + alter_stand + "' aufbewahrt");
          zeilen.push_back("Progress-DB für Ordner '" + u.ordner_name() + "' wird neu erstellt...");
        } else {
          EXPECT_EQ(alter_stand, "");
        }
        EXPECT_EQ(u.r.aus.zeilen(), zeilen);
      } else {
        // Every row came along, so there is nothing to look for in the file moved aside.
        EXPECT_EQ(alter_stand, "");
        EXPECT_EQ(ende.substr(0, ende.find('\n')), "data-alter-stand=\"\" data-gefolgt=\"1\"></div>");
        ASSERT_EQ(u.r.aus.zeilen().size(), 4u);
        EXPECT_EQ(u.r.aus.zeilen()[3], "Die Eingaben der Lernenden wandern mit ihren Aufgaben: 5 von " +
                                           std::to_string(erwartet.size()) + " Aufgaben übernommen");
      }
    }
  }
}

TEST(CoursePage, AStoreMovedAsideComesBackOnRequest) {
  kurs_umgebung u;
  ASSERT_EQ(kurs_oeffnen(u.r, "kurs1")->status, 200);
  u.r.post("/notizen-speichern", {{"aufgaben_nr", 1}, {"notizen", "meine"}, {"ordner", "kurs1"}});
  json kurs = beispiel_kurs();
  kurs["levels"][1]["aufgaben"].push_back({{"text", "Neu"}});
  schreibe(u.ordner / "kurs.json", kurs.dump(2));
  auto res = kurs_oeffnen(u.r, "kurs1");
  EXPECT_EQ(res->body.find("data-frueherer-stand"), std::string::npos);  // five rows for six tasks
  schreibe(u.ordner / "kurs.json", beispiel_kurs().dump(2));
  res = kurs_oeffnen(u.r, "kurs1");
  const std::string name = seiten_attribut(res->body, "frueherer-stand");
  ASSERT_FALSE(name.empty());

  EXPECT_EQ(u.r.post("/eingaben-wiederherstellen", {{"stand", name}, {"ordner", "kurs2"}})->status, 409);
  EXPECT_EQ(u.r.post("/eingaben-wiederherstellen", {{"stand", name}})->status, 500);
  EXPECT_EQ(u.r.post("/eingaben-wiederherstellen", {{"stand", "progress.db"}, {"ordner", "kurs1"}})->status, 500);
  EXPECT_TRUE(fs::exists(u.ordner / name));
  res = u.r.post("/eingaben-wiederherstellen", {{"stand", name}, {"ordner", "kurs1"}});
  EXPECT_EQ(res->body, R"({"success": true})");
  res = kurs_oeffnen(u.r, "kurs1");
  EXPECT_EQ(seiten_json(res->body, "levels")[0]["aufgaben"][0]["notizen"], "meine");
}
