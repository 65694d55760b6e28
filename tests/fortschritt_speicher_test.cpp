// The progress store on its own: creation, loading with the row-count rule, updates.
#include "kurs_fixture.h"
#include "kurs/fortschritt_schreiben.h"
#include "kurs/fortschritt_lesen.h"
#include "kurs/fortschritt_speicher.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The tasks as a course's content, split over two levels as a course would hold them.
kurs_inhalt inhalt(const json& aufgaben) {
  json levels = json::array({{{"aufgaben", json::array()}}, {{"aufgaben", json::array()}}});
  for (size_t i = 0; i < aufgaben.size(); ++i) levels[i < 1 ? 0 : 1]["aufgaben"].push_back(aufgaben[i]);
  return kurs_inhalt(std::move(levels));
}

json drei_aufgaben() {
  return json::parse(R"([
    {"sql-nutzereingabe": "SELECT 1", "text-nutzereingabe": null, "erd-nutzereingabe": 7},
    {"quiz-art": "multiple-choice", "verstanden": true, "notizen": ["n"]},
    {"quiz-art": "freies-quiz", "sql-nutzereingabe": "", "verstanden": 0, "notizen": {}}
  ])");
}

// Runs `sql` on the database file `datei` with a plain connection, as anyone could have made it.
void store_bauen(const fs::path& datei, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(datei.string().c_str(), &db);
  char* fehler = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &fehler);
  std::string text = fehler ? fehler : "";
  sqlite3_free(fehler);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(text + " in " + sql);
}

const std::string acht_spalten =
    "aufgaben_nr INTEGER PRIMARY KEY, sql_code TEXT, eingabe TEXT, erd TEXT, quiz_eingabe TEXT, mc_antworten TEXT, "
    "verstanden TEXT, notizen TEXT";
// An endless row source with the store's column names.
const std::string endlose_zeilen =
    "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS aufgaben_nr, '' AS sql_code, "
    "'' AS eingabe, '' AS erd, '' AS quiz_eingabe, '' AS mc_antworten, 'None' AS verstanden, '' AS notizen FROM r";

}  // namespace

TEST(TextForm, Values) {
  const std::pair<json, std::string> faelle[] = {
      {"Text", "Text"}, {"", ""},        {nullptr, "None"}, {true, "True"},     {false, "False"},
      {42, "42"},       {-7, "-7"},      {2.5, "2.5"},      {json::array({1}), "[1]"},
  };
  for (const auto& [wert, text] : faelle) EXPECT_EQ(text_form(wert), text) << wert.dump();
  EXPECT_EQ(text_form(json::object(), "fehlt"), "None");
}

TEST(ProgressStore, CreationWritesTextFormsAndDefaultsStayInMemory) {
  temp_ordner t;
  mitschrift aus;
  kurs_inhalt a = inhalt(drei_aufgaben());
  fortschritt_db_erzeugen(aus.k, t.pfad.string(), a);
  EXPECT_EQ(aus.zeilen(), std::vector<std::string>{"Progress-DB für Ordner '" + t.pfad.string() + "' wird neu erstellt..."});

  auto zeilen = db_zeilen(t.pfad / "progress.db", "SELECT * FROM aufgaben ORDER BY aufgaben_nr");
  using z = std::vector<std::string>;
  EXPECT_EQ(zeilen, (std::vector<z>{{"1", "SELECT 1", "None", "7", "", "", "None", ""},
                                    {"2", "None", "None", "None", "", "", "None", ""},
                                    {"3", "", "None", "None", "", "", "None", ""}}));
  EXPECT_EQ(db_zeilen(t.pfad / "progress.db", "SELECT group_concat(type, ',') FROM pragma_table_info('aufgaben')")[0][0],
            "INTEGER,TEXT,TEXT,TEXT,TEXT,TEXT,TEXT,TEXT");

  neue_speicher_vorgaben(a);
  EXPECT_EQ(a.aufgabe(1)["verstanden"], "None");
  EXPECT_EQ(a.aufgabe(1)["notizen"], "");
  EXPECT_EQ(a.aufgabe(2)["verstanden"], true);  // the course file's own, non-empty values stay
  EXPECT_EQ(a.aufgabe(2)["notizen"], json::array({"n"}));
  EXPECT_EQ(a.aufgabe(3)["verstanden"], "None");
  EXPECT_EQ(a.aufgabe(3)["notizen"], "");
}

TEST(ProgressStore, LoadingRestoresOnlyTheKindsATaskTakes) {
  temp_ordner t;
  mitschrift aus;
  kurs_inhalt a = inhalt(drei_aufgaben());
  fortschritt_db_erzeugen(aus.k, t.pfad.string(), a);

  for (int nr = 1; nr <= 3; ++nr) {
    std::string n = std::to_string(nr);
    fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::sql_code, "sql" + n, nr);
    fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::eingabe, "text" + n, nr);
    fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::erd, "erd" + n, nr);
    fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::quiz_eingabe, "quiz" + n, nr);
    fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::mc_antworten, "mc" + n, nr);
    fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::verstanden, "True", nr);
  }
  fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::notizen, nullptr, 2);
  fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::notizen, 5, 3);  // TEXT affinity makes "5"

  kurs_inhalt frisch = inhalt(drei_aufgaben());
  aus.leeren();
  progress_laden(aus.k, t.pfad.string(), frisch);
  EXPECT_EQ(aus.zeilen(), std::vector<std::string>{"Lade den gespeicherten Fortschritt..."});
  EXPECT_EQ(frisch.aufgabe(1), json::parse(R"({"sql-nutzereingabe": "sql1", "text-nutzereingabe": "text1",
      "erd-nutzereingabe": "erd1", "verstanden": "True", "notizen": ""})"));
  EXPECT_EQ(frisch.aufgabe(2), json::parse(R"({"quiz-art": "multiple-choice", "verstanden": "True",
      "notizen": null, "mc-antworten": "mc2"})"));
  EXPECT_EQ(frisch.aufgabe(3), json::parse(R"({"quiz-art": "freies-quiz", "sql-nutzereingabe": "sql3",
      "verstanden": "True", "notizen": "5", "quiz-nutzereingabe": "quiz3"})"));
}

TEST(ProgressStore, RowCountRule) {
  // Rows in the store against tasks in the course: only an equal count keeps the progress.
  const std::pair<int, int> faelle[] = {{3, 3}, {2, 3}, {4, 3}, {0, 0}, {1, 0}};
  for (auto [zeilen, aufgaben] : faelle) {
    SCOPED_TRACE(std::to_string(zeilen) + " rows, " + std::to_string(aufgaben) + " tasks");
    temp_ordner t;
    mitschrift aus;
    json alt = json::array(), neu = json::array();
    for (int i = 0; i < zeilen; ++i) alt.push_back({{"text-nutzereingabe", "start"}});
    for (int i = 0; i < aufgaben; ++i) neu.push_back({{"text-nutzereingabe", "start"}});
    kurs_inhalt a = inhalt(alt);
    fortschritt_db_erzeugen(aus.k, t.pfad.string(), a);
    for (int nr = 1; nr <= zeilen; ++nr) fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::eingabe, "gespeichert", nr);

    kurs_inhalt b = inhalt(neu);
    aus.leeren();
    geladener_stand stand{"unberührt", {}};
    progress_laden(aus.k, t.pfad.string(), b, &stand);
    const std::string& alter_stand = stand.alter_stand;
    bool neu_erstellt = zeilen != aufgaben;
    ASSERT_EQ(aus.zeilen().size(), neu_erstellt ? 3u : 1u);
    EXPECT_EQ(db_zeilen(t.pfad / "progress.db", "SELECT count(*) FROM aufgaben")[0][0], std::to_string(aufgaben));
    if (neu_erstellt) {
      // The old store is kept beside the new one, under a dated name that the console names.
      EXPECT_TRUE(std::regex_match(alter_stand, std::regex(R"(progress-\d{4}-\d{2}-\d{2}-\d{6}\.db)"))) << alter_stand;
      EXPECT_EQ(aus.zeilen()[1], "Bisheriger Fortschritt wird als '" + alter_stand + "' aufbewahrt");
      EXPECT_EQ(db_zeilen(t.pfad / alter_stand, "SELECT count(*) FROM aufgaben")[0][0], std::to_string(zeilen));
      if (zeilen > 0) {
        EXPECT_EQ(db_wert(t.pfad / alter_stand, "SELECT eingabe FROM aufgaben WHERE aufgaben_nr = 1"), "gespeichert");
      }
    } else {
      EXPECT_EQ(alter_stand, "unberührt");
    }
    for (int i = 0; i < aufgaben; ++i) {
      EXPECT_EQ(b.aufgabe(i + 1)["text-nutzereingabe"], neu_erstellt ? "start" : "gespeichert");
      EXPECT_EQ(b.aufgabe(i + 1)["verstanden"], "None");
      EXPECT_EQ(speicher_wert(t.pfad, "eingabe", i + 1), neu_erstellt ? "start" : "gespeichert");
    }
  }
}

TEST(ProgressStore, StoreSqliteCannotReadFailsToLoadAndStaysUntouched) {
  // A store SQLite reads but of another shape is moved aside instead (StoreShape below).
  mitschrift aus;
  temp_ordner t;
  schreibe(t.pfad / "progress.db", "kein SQLite");
  kurs_inhalt a = inhalt(drei_aufgaben());
  EXPECT_ANY_THROW(progress_laden(aus.k, t.pfad.string(), a));
  EXPECT_EQ(lies(t.pfad / "progress.db"), "kein SQLite");
}

TEST(ProgressStore, UpdateNeverCreatesAStoreAndRefusesValuesWithoutTextForm) {
  temp_ordner t;
  EXPECT_ANY_THROW(fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::eingabe, "x", 1));
  EXPECT_FALSE(fs::exists(t.pfad / "progress.db"));

  mitschrift aus;
  kurs_inhalt a = inhalt(drei_aufgaben());
  fortschritt_db_erzeugen(aus.k, t.pfad.string(), a);
  for (const json& w : {json::array({1}), json::object(), json(18446744073709551615ull)}) {
    EXPECT_ANY_THROW(fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::eingabe, w, 1)) << w.dump();
    EXPECT_EQ(speicher_wert(t.pfad, "eingabe", 1), "None");
  }
  fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::eingabe, true, 1);
  EXPECT_EQ(speicher_wert(t.pfad, "eingabe", 1), "1");
  fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::eingabe, 2.5, 1);
  EXPECT_EQ(speicher_wert(t.pfad, "eingabe", 1), "2.5");
}

TEST(ProgressStore, StoreShape) {
  // Stores as someone else may hand them on, each made to hold the five tasks of the example
  // course where its table takes rows. Only the runner's shape is read; any other is moved
  // aside by the runner and counts as no stored progress in a report.
  const std::string tabelle = "CREATE TABLE aufgaben (" + acht_spalten + ");";
  struct fall {
    const char* name;
    std::string sql;
    bool passt;
  };
  const fall faelle[] = {
      {"the runner's own", tabelle + "CREATE TABLE geloest (aufgaben_nr INTEGER PRIMARY KEY);", true},
      {"without marks, names in other case and order",
       "CREATE TABLE Aufgaben (NOTIZEN TEXT, aufgaben_nr INTEGER PRIMARY KEY, sql_code TEXT, eingabe TEXT, erd TEXT, "
       "quiz_eingabe TEXT, mc_antworten TEXT, verstanden TEXT);",
       true},
      {"a view without end, sorted", "CREATE VIEW aufgaben AS " + endlose_zeilen + " ORDER BY n;", false},
      {"a view that never yields a row", "CREATE VIEW aufgaben AS " + endlose_zeilen + " WHERE n < 0;", false},
      {"a virtual table",
       "CREATE VIRTUAL TABLE aufgaben USING fts4(aufgaben_nr, sql_code, eingabe, erd, quiz_eingabe, mc_antworten, "
       "verstanden, notizen);",
       false},
      {"a missing column", "CREATE TABLE aufgaben (aufgaben_nr INTEGER PRIMARY KEY, sql_code TEXT);", false},
      {"an extra column", "CREATE TABLE aufgaben (" + acht_spalten + ", mehr TEXT);", false},
      {"a generated column",
       "CREATE TABLE aufgaben (aufgaben_nr INTEGER PRIMARY KEY, sql_code TEXT, eingabe TEXT, erd TEXT, "
       "quiz_eingabe TEXT, mc_antworten TEXT, verstanden TEXT, notizen TEXT GENERATED ALWAYS AS (upper(eingabe)));",
       false},
      {"a trigger", tabelle + "CREATE TRIGGER t AFTER UPDATE ON aufgaben BEGIN DELETE FROM aufgaben; END;", false},
      {"a view elsewhere", tabelle + "CREATE VIEW v AS SELECT 1;", false},
      {"marks of another shape", tabelle + "CREATE TABLE geloest (aufgaben_nr, wann);", false},
      {"with ids", tabelle + "CREATE TABLE aufgaben_ids (aufgaben_nr INTEGER PRIMARY KEY, aufgaben_id TEXT);", true},
      {"ids of another shape", tabelle + "CREATE TABLE aufgaben_ids (aufgaben_nr, aufgaben_id, mehr);", false},
      {"no table aufgaben", "CREATE TABLE andere (x);", false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    temp_ordner t;
    fs::path ordner = kurs_anlegen(t.pfad, "kurs");
    fs::path datei = ordner / "progress.db";
    store_bauen(datei, f.sql);
    try {
      store_bauen(datei, "INSERT INTO aufgaben (aufgaben_nr) VALUES (1), (2), (3), (4), (5)");
    } catch (const std::exception&) {  // a view takes no rows
    }
    const std::string vorher = lies(datei);
    {
      fortschritt_verbindung v(datei.string(), SQLITE_OPEN_READONLY);
      EXPECT_EQ(fortschritt_form_passt(v.get()), f.passt);
    }
    EXPECT_EQ(fortschritt_lesen(ordner)["fortschritt_gespeichert"], f.passt);

    mitschrift aus;
    kurs_inhalt a(beispiel_kurs()["levels"]);
    geladener_stand stand;
    progress_laden(aus.k, ordner.string(), a, &stand);
    EXPECT_EQ(stand.alter_stand.empty(), f.passt);
    if (!f.passt) {
      EXPECT_EQ(lies(ordner / stand.alter_stand), vorher) << "kept as it was";
      EXPECT_EQ(db_zeilen(datei, "SELECT count(*) FROM aufgaben")[0][0], "5");
      fortschritt_verbindung v(datei.string(), SQLITE_OPEN_READONLY);
      EXPECT_TRUE(fortschritt_form_passt(v.get()));
    }
  }
}

TEST(ProgressStore, NothingOfTheSchemaRunsAndEveryReadIsBounded) {
  temp_ordner t;
  mitschrift aus;
  kurs_inhalt a = inhalt(drei_aufgaben());
  fortschritt_db_erzeugen(aus.k, t.pfad.string(), a);
  const fs::path datei = t.pfad / "progress.db";
  store_bauen(datei,
              "CREATE TRIGGER t AFTER UPDATE ON aufgaben BEGIN UPDATE aufgaben SET notizen = 'vom Trigger'; END;"
              "CREATE VIEW endlos AS " + endlose_zeilen + " ORDER BY n;"
              "WITH RECURSIVE r(n) AS (SELECT 4 UNION ALL SELECT n + 1 FROM r WHERE n < 1000) "
              "INSERT INTO aufgaben (aufgaben_nr) SELECT n FROM r;");

  // Saves write a store the shape check has not looked at since the opening.
  fortschritt_db_schreiben(t.pfad.string(), fortschritt_spalte::eingabe, "x", 1);
  EXPECT_EQ(speicher_wert(t.pfad, "notizen", 1), "");

  fortschritt_verbindung v(datei.string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(fortschritt_zeilen_lesen(v.get(), 4).size(), 4u);
  // Refused at once, not stopped by the clock.
  EXPECT_EQ(sqlite3_exec(v.get(), "SELECT count(*) FROM endlos", nullptr, nullptr, nullptr), SQLITE_ERROR);

  fortschritt_verbindung kurz(datei.string(), SQLITE_OPEN_READONLY, std::chrono::milliseconds(50));
  EXPECT_EQ(sqlite3_exec(kurz.get(), "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r",
                         nullptr, nullptr, nullptr),
            SQLITE_INTERRUPT);
}

namespace {

// A course of text tasks laid out as `levels`, each task named by its id ("" for none).
kurs_inhalt kurs_mit(const std::vector<std::vector<std::string>>& levels) {
  json l = json::array();
  for (const auto& level : levels) {
    json aufgaben = json::array();
    for (const auto& id : level) {
      json a = {{"text-nutzereingabe", "start"}};
      if (!id.empty()) a["aufgaben-id"] = id;
      aufgaben.push_back(std::move(a));
    }
    l.push_back({{"aufgaben", std::move(aufgaben)}});
  }
  return kurs_inhalt(std::move(l));
}

// The learner's work in the store made for `vorher`: every task answered with the name of its
// position, the first one solved and with a write for the second dataset.
void lernen(const fs::path& ordner, const kurs_inhalt& vorher) {
  mitschrift aus;
  kurs_inhalt k = vorher;
  fortschritt_db_erzeugen(aus.k, ordner.string(), k);
  for (size_t nr = 1; nr <= k.anzahl(); ++nr)
    fortschritt_db_schreiben(ordner.string(), fortschritt_spalte::eingabe, "Eingabe " + std::to_string(nr),
                        static_cast<int64_t>(nr));
  geloest_setzen(ordner.string(), 1, true);
  aenderungen_anhaengen(ordner.string(), 1, {"INSERT INTO t VALUES (1)"});
}

using layout = std::vector<std::vector<std::string>>;

// The writes kept for the second dataset, as "nr:sql" (NULL: not all known), "" for none.
std::string schreibungen(const fs::path& ordner) {
  if (db_zeilen(ordner / "progress.db", "SELECT count(*) FROM sqlite_master WHERE name = 'aenderungen'")[0][0] == "0")
    return "";
  auto z = db_zeilen(ordner / "progress.db",
                     "SELECT group_concat(aufgaben_nr || ':' || ifnull(sql, 'NULL')) FROM aenderungen");
  return z[0][0] == "NULL" ? "" : z[0][0];
}

std::vector<std::string> ids_im_store(const fs::path& ordner) {
  std::vector<std::string> ids;
  for (auto& z : db_zeilen(ordner / "progress.db", "SELECT aufgaben_id FROM aufgaben_ids ORDER BY aufgaben_nr"))
    ids.push_back(z[0]);
  return ids;
}

}  // namespace

TEST(ProgressStore, RowsFollowTheirIds) {
  // The learner worked in `vorher`; the course is then opened as `nachher`. `erwartet` names,
  // per task of `nachher`, the old position whose input it holds (0: a fresh row).
  const layout vorher = {{"a", "b", "c"}, {"d", "e"}};
  struct fall {
    const char* name;
    layout nachher;
    std::vector<int> erwartet;
    bool beiseite;  // the store is moved aside and the page is told so
  };
  const fall faelle[] = {
      {"unchanged", vorher, {1, 2, 3, 4, 5}, false},
      {"move within a level", {{"b", "a", "c"}, {"d", "e"}}, {2, 1, 3, 4, 5}, false},
      {"move across levels", {{"a", "b"}, {"d", "e", "c"}}, {1, 2, 4, 5, 3}, false},
      {"swap", {{"a", "c", "b"}, {"d", "e"}}, {1, 3, 2, 4, 5}, false},
      {"append", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2, 3, 4, 5, 0}, false},
      {"delete", {{"a", "c"}, {"d", "e"}}, {1, 3, 4, 5}, true},
      {"ids changed under the same count", {{"a", "x", "c"}, {"d", "e"}}, {1, 0, 3, 4, 5}, true},
      {"no ids: same count keeps positions", {{"", "", ""}, {"", ""}}, {1, 2, 3, 4, 5}, false},
      {"no ids: another count starts anew", {{"", "", ""}, {"", "", ""}}, {0, 0, 0, 0, 0, 0}, true},
      {"some without id: positions", {{"b", "a", ""}, {"d", "e"}}, {1, 2, 3, 4, 5}, false},
      {"duplicate ids: positions", {{"b", "a", "a"}, {"d", "e"}}, {1, 2, 3, 4, 5}, false},
      {"duplicate ids, another count: anew", {{"b", "a", "a"}, {"d"}}, {0, 0, 0, 0}, true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    temp_ordner t;
    lernen(t.pfad, kurs_mit(vorher));
    kurs_inhalt k = kurs_mit(f.nachher);
    mitschrift aus;
    geladener_stand stand;
    progress_laden(aus.k, t.pfad.string(), k, &stand);

    std::vector<int64_t> geloest;
    for (size_t i = 0; i < f.erwartet.size(); ++i) {
      const int alt = f.erwartet[i];
      const int64_t nr = static_cast<int64_t>(i + 1);
      const std::string text = alt ? "Eingabe " + std::to_string(alt) : "start";
      EXPECT_EQ(k.aufgabe(nr)["text-nutzereingabe"], text) << "task " << nr;
      EXPECT_EQ(speicher_wert(t.pfad, "eingabe", nr), text) << "task " << nr;
      if (alt == 1) geloest.push_back(nr);
    }
    EXPECT_EQ(stand.geloest, geloest) << "the solved mark follows its task";
    // The write kept for the second dataset follows it as well, and no other task has one.
    EXPECT_EQ(schreibungen(t.pfad), geloest.empty() ? "" : std::to_string(geloest[0]) + ":INSERT INTO t VALUES (1)");
    EXPECT_EQ(stand.alter_stand.empty(), !f.beiseite) << stand.alter_stand;
    // The store then fits the course: opening it again changes nothing.
    mitschrift wieder;
    kurs_inhalt k2 = kurs_mit(f.nachher);
    geladener_stand stand2;
    progress_laden(wieder.k, t.pfad.string(), k2, &stand2);
    EXPECT_EQ(wieder.zeilen(), std::vector<std::string>{"Lade den gespeicherten Fortschritt..."});
    EXPECT_EQ(k2.levels(), k.levels());
  }
}

TEST(ProgressStore, ARemovedTaskGetsItsInputBackWhenItReturns) {
  temp_ordner t;
  const std::string ordner = t.pfad.string();
  lernen(t.pfad, kurs_mit({{"a", "b", "c"}, {"d", "e"}}));
  mitschrift aus;
  kurs_inhalt ohne = kurs_mit({{"b"}, {"d", "e"}});
  geladener_stand stand;
  progress_laden(aus.k, ordner, ohne, &stand);
  ASSERT_FALSE(stand.alter_stand.empty());
  EXPECT_EQ(aus.zeilen().back(), "Die Eingaben der Lernenden wandern mit ihren Aufgaben: 3 von 3 Aufgaben übernommen");
  fortschritt_db_schreiben(ordner, fortschritt_spalte::eingabe, "später", 2);  // d, meanwhile

  // a and c come back from the store moved aside, in new places; d keeps what came later.
  kurs_inhalt wieder = kurs_mit({{"c", "b"}, {"d", "a", "e"}});
  geladener_stand stand2;
  progress_laden(aus.k, ordner, wieder, &stand2);
  const char* erwartet[] = {"Eingabe 3", "Eingabe 2", "später", "Eingabe 1", "Eingabe 5"};
  for (int nr = 1; nr <= 5; ++nr) EXPECT_EQ(speicher_wert(t.pfad, "eingabe", nr), erwartet[nr - 1]) << nr;
  EXPECT_EQ(stand2.geloest, std::vector<int64_t>{4});
  // The database may have been reset since a's writes were kept: the second dataset judges
  // nothing for it until the next reset rather than replay a history that may not hold.
  EXPECT_EQ(schreibungen(t.pfad), "4:NULL");
  EXPECT_EQ(aenderungen_anhaengen(ordner, 4, {}), std::nullopt);
  EXPECT_EQ(ids_im_store(t.pfad), (std::vector<std::string>{"c", "b", "d", "a", "e"}));
}

TEST(ProgressStore, AStoreWithoutIdsKeepsItsRowsByPositionAndGetsTheIds) {
  temp_ordner t;
  lernen(t.pfad, kurs_mit({{"", "", ""}}));
  ASSERT_EQ(db_zeilen(t.pfad / "progress.db", "SELECT count(*) FROM sqlite_master WHERE name = 'aufgaben_ids'")[0][0], "0");
  mitschrift aus;
  kurs_inhalt k = kurs_mit({{"a", "b", "c"}});
  progress_laden(aus.k, t.pfad.string(), k);
  EXPECT_EQ(aus.zeilen(), std::vector<std::string>{"Lade den gespeicherten Fortschritt..."});
  EXPECT_EQ(k.aufgabe(2)["text-nutzereingabe"], "Eingabe 2");
  EXPECT_EQ(ids_im_store(t.pfad), (std::vector<std::string>{"a", "b", "c"}));
  {
    // Still a store of the runner's shape, and `aufgaben` holds just its columns.
    fortschritt_verbindung v((t.pfad / "progress.db").string(), SQLITE_OPEN_READONLY);
    EXPECT_TRUE(fortschritt_form_passt(v.get()));
    EXPECT_EQ(fortschritt_zeilen_lesen(v.get(), 4).size(), 3u);
  }
  // From now on the rows follow.
  kurs_inhalt getauscht = kurs_mit({{"c", "b", "a"}});
  progress_laden(aus.k, t.pfad.string(), getauscht);
  EXPECT_EQ(getauscht.aufgabe(1)["text-nutzereingabe"], "Eingabe 3");
  EXPECT_EQ(getauscht.aufgabe(3)["text-nutzereingabe"], "Eingabe 1");
}

TEST(ProgressStore, AStoreMovedAsideIsOfferedBackWhereItFits) {
  temp_ordner t;
  const std::string ordner = t.pfad.string();
  mitschrift aus;
  // Without ids: a task added sets the store aside; removed again, that store fits once more.
  lernen(t.pfad, kurs_mit({{"", ""}}));
  kurs_inhalt drei = kurs_mit({{"", "", ""}});
  progress_laden(aus.k, ordner, drei);
  EXPECT_EQ(frueherer_stand(ordner, drei), "");
  kurs_inhalt zwei = kurs_mit({{"", ""}});
  geladener_stand stand;
  progress_laden(aus.k, ordner, zwei, &stand);
  const std::string angeboten = frueherer_stand(ordner, zwei);
  ASSERT_FALSE(angeboten.empty());
  EXPECT_NE(angeboten, stand.alter_stand) << "the three-row store does not fit";
  EXPECT_THROW(frueheren_stand_holen(aus.k, ordner, zwei, stand.alter_stand), server_fehler);
  EXPECT_THROW(frueheren_stand_holen(aus.k, ordner, zwei, "../progress.db"), server_fehler);
  frueheren_stand_holen(aus.k, ordner, zwei, angeboten);
  EXPECT_FALSE(fs::exists(t.pfad / angeboten));
  kurs_inhalt zurueck = kurs_mit({{"", ""}});
  progress_laden(aus.k, ordner, zurueck);
  EXPECT_EQ(zurueck.aufgabe(2)["text-nutzereingabe"], "Eingabe 2");

  // With ids, stores that carry ids are never offered: their rows follow by themselves.
  temp_ordner u;
  lernen(u.pfad, kurs_mit({{"a", "b"}}));
  kurs_inhalt mehr = kurs_mit({{"a", "b", "c"}});
  progress_laden(aus.k, u.pfad.string(), mehr);
  kurs_inhalt weniger = kurs_mit({{"a", "b"}});
  progress_laden(aus.k, u.pfad.string(), weniger);
  EXPECT_EQ(frueherer_stand(u.pfad.string(), weniger), "");
}

TEST(ProgressStore, TheReportFindsEachTaskByItsId) {
  // The course was changed after the learner's last opening: the report reads the store as
  // the runner will take it over.
  temp_ordner t;
  json kurs = beispiel_kurs();
  int n = 0;
  for (auto& l : kurs["levels"])
    for (auto& a : l["aufgaben"]) a["aufgaben-id"] = "id" + std::to_string(++n);
  fs::path ordner = kurs_anlegen(t.pfad, "kurs", kurs);
  lernen(ordner, kurs_inhalt(kurs["levels"]));
  std::swap(kurs["levels"][0]["aufgaben"][0], kurs["levels"][1]["aufgaben"][0]);
  kurs["levels"][1]["aufgaben"].push_back({{"text", "Neu"}, {"aufgaben-id", "neu"}});
  schreibe(ordner / "kurs.json", kurs.dump(2));

  json bericht = fortschritt_lesen(ordner);
  EXPECT_EQ(bericht["fortschritt_gespeichert"], true);
  const json& erste = bericht["levels"][0]["aufgaben"][0];
  const json& vierte = bericht["levels"][1]["aufgaben"][0];
  EXPECT_EQ(erste["aufgaben_id"], "id4");
  EXPECT_EQ(erste["geloest"], false);
  EXPECT_EQ(vierte["aufgaben_id"], "id1");
  EXPECT_EQ(vierte["geloest"], true);
  EXPECT_EQ(vierte["notizen"], "");
  const json& neu = bericht["levels"][1]["aufgaben"][2];
  EXPECT_EQ(neu["geloest"], false);
  EXPECT_EQ(neu["notizen"], nullptr);
  // Without ids the count decides, as before: six tasks, five rows, no stored progress.
  for (auto& l : kurs["levels"])
    for (auto& a : l["aufgaben"]) a.erase("aufgaben-id");
  schreibe(ordner / "kurs.json", kurs.dump(2));
  bericht = fortschritt_lesen(ordner);
  EXPECT_EQ(bericht["fortschritt_gespeichert"], false);
  EXPECT_FALSE(bericht["levels"][0]["aufgaben"][0].contains("aufgaben_id"));
}
