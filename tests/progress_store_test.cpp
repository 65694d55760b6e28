// The progress store on its own: creation, loading with the row-count rule, updates.
#include "kurs_fixture.h"
#include "runner/progress_store.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The tasks as a course's content, split over two levels as a course would hold them.
kurs_inhalt inhalt(const json& aufgaben) {
  json levels = json::array({{{"aufgaben", json::array()}}, {{"aufgaben", json::array()}}});
  // The first task goes to the first level and all later ones to the second, so three tasks split
  // 1 + 2. Numbers still run on across levels: `aufgabe(2)` is the first task of the second level.
  // With no tasks both levels stay, empty.
  for (size_t i = 0; i < aufgaben.size(); ++i) levels[i < 1 ? 0 : 1]["aufgaben"].push_back(aufgaben[i]);
  return kurs_inhalt(std::move(levels));
}

// One task without `quiz-art`, one multiple-choice and one free quiz, since loading treats the
// kinds differently. The values mix null, number, bool, empty string, list and object to exercise
// both the text forms and the test for emptiness.
json drei_aufgaben() {
  return json::parse(R"([
    {"sql-nutzereingabe": "SELECT 1", "text-nutzereingabe": null, "erd-nutzereingabe": 7},
    {"quiz-art": "multiple-choice", "verstanden": true, "notizen": ["n"]},
    {"quiz-art": "freies-quiz", "sql-nutzereingabe": "", "verstanden": 0, "notizen": {}}
  ])");
}

}  // namespace

// Null and the booleans take the spelling Python gives them, and an empty string stays empty
// instead of becoming "None".
TEST(TextForm, Values) {
  const std::pair<json, std::string> faelle[] = {
      {"Text", "Text"}, {"", ""},        {nullptr, "None"}, {true, "True"},     {false, "False"},
      {42, "42"},       {-7, "-7"},      {2.5, "2.5"},      {json::array({1}), "[1]"},
  };
  for (const auto& [wert, text] : faelle) EXPECT_EQ(text_form(wert), text) << wert.dump();
  // With a key as second argument, a key the object lacks gives the same text as null.
  EXPECT_EQ(text_form(json::object(), "fehlt"), "None");
}

TEST(ProgressStore, CreationWritesTextFormsAndDefaultsStayInMemory) {
  temp_ordner t;
  mitschrift aus;
  kurs_inhalt a = inhalt(drei_aufgaben());
  progress_db_erzeugen(aus.k, t.pfad.string(), a);
  EXPECT_EQ(aus.zeilen(), std::vector<std::string>{"Progress-DB für Ordner '" + t.pfad.string() + "' wird neu erstellt..."});

  auto zeilen = db_zeilen(t.pfad / "progress.db", "SELECT * FROM aufgaben ORDER BY aufgaben_nr");
  using z = std::vector<std::string>;
  // Missing keys and null both end up as "None", while the empty SQL of task 3 stays "". The last
  // two columns ignore the course: task 2 brings `verstanden` true and a note, yet its row starts
  // with "None" and "".
  EXPECT_EQ(zeilen, (std::vector<z>{{"1", "SELECT 1", "None", "7", "", "", "None", ""},
                                    {"2", "None", "None", "None", "", "", "None", ""},
                                    {"3", "", "None", "None", "", "", "None", ""}}));
  EXPECT_EQ(db_zeilen(t.pfad / "progress.db", "SELECT group_concat(type, ',') FROM pragma_table_info('aufgaben')")[0][0],
            "INTEGER,TEXT,TEXT,TEXT,TEXT,TEXT,TEXT,TEXT");

  // Fills the records in memory, not the store. Task 1 lacks both keys and gets the defaults; the
  // 0 and {} of task 3 count as empty and are replaced too.
  neue_store_vorgaben(a);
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
  progress_db_erzeugen(aus.k, t.pfad.string(), a);

  // Every column of every row gets its own text, so a value absent after loading was left out
  // because of the task's kind, not because the store had none.
  for (int nr = 1; nr <= 3; ++nr) {
    std::string n = std::to_string(nr);
    progress_db_updaten(t.pfad.string(), fortschritt_spalte::sql_code, "sql" + n, nr);
    progress_db_updaten(t.pfad.string(), fortschritt_spalte::eingabe, "text" + n, nr);
    progress_db_updaten(t.pfad.string(), fortschritt_spalte::erd, "erd" + n, nr);
    progress_db_updaten(t.pfad.string(), fortschritt_spalte::quiz_eingabe, "quiz" + n, nr);
    progress_db_updaten(t.pfad.string(), fortschritt_spalte::mc_antworten, "mc" + n, nr);
    // Passed as a string on purpose: the boolean true would be stored as "1".
    progress_db_updaten(t.pfad.string(), fortschritt_spalte::verstanden, "True", nr);
  }
  progress_db_updaten(t.pfad.string(), fortschritt_spalte::notizen, nullptr, 2);
  progress_db_updaten(t.pfad.string(), fortschritt_spalte::notizen, 5, 3);  // TEXT affinity makes "5"

  // Content built anew, so that saved values found in it can only have come from the store.
  kurs_inhalt frisch = inhalt(drei_aufgaben());
  aus.leeren();
  progress_laden(aus.k, t.pfad.string(), frisch);
  EXPECT_EQ(aus.zeilen(), std::vector<std::string>{"Lade den gespeicherten Fortschritt..."});
  // Task 1 takes SQL, text and ERD but neither "quiz1" nor "mc1". Task 2 takes only "mc2", task 3
  // "sql3" and "quiz3". `verstanden` and `notizen` come back for all three, and the null written
  // for task 2 returns as null, not as "None".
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
    progress_db_erzeugen(aus.k, t.pfad.string(), a);
    // Saved rows now differ from the course's "start", so the text read back later tells whether
    // progress was kept.
    for (int nr = 1; nr <= zeilen; ++nr) progress_db_updaten(t.pfad.string(), fortschritt_spalte::eingabe, "gespeichert", nr);

    kurs_inhalt b = inhalt(neu);
    aus.leeren();
    // A preset marker: if the store is kept, loading must leave this field as it was.
    geladener_stand stand{"unberührt", {}};
    progress_laden(aus.k, t.pfad.string(), b, &stand);
    const std::string& alter_stand = stand.alter_stand;
    bool neu_erstellt = zeilen != aufgaben;
    EXPECT_EQ(aus.zeilen().size(), neu_erstellt ? 3u : 1u);
    EXPECT_EQ(db_zeilen(t.pfad / "progress.db", "SELECT count(*) FROM aufgaben")[0][0], std::to_string(aufgaben));
    if (neu_erstellt) {
      // The old store is kept beside the new one, under a dated name that the console names.
      EXPECT_TRUE(std::regex_match(alter_stand, std::regex(R"(progress-\d{4}-\d{2}-\d{2}-\d{6}\.db)"))) << alter_stand;
      EXPECT_EQ(aus.zeilen()[1], "Bisheriger Fortschritt wird als '" + alter_stand + "' aufbewahrt");
      EXPECT_EQ(db_zeilen(t.pfad / alter_stand, "SELECT count(*) FROM aufgaben")[0][0], std::to_string(zeilen));
      // A store without rows has no row 1 to read.
      if (zeilen > 0) {
        EXPECT_EQ(db_zeilen(t.pfad / alter_stand, "SELECT eingabe FROM aufgaben WHERE aufgaben_nr = 1")[0][0], "gespeichert");
      }
    } else {
      EXPECT_EQ(alter_stand, "unberührt");
    }
    // Nothing is carried over by task number: with 2 rows against 3 tasks, tasks 1 and 2 also go
    // back to "start", in memory and in the new store.
    for (int i = 0; i < aufgaben; ++i) {
      EXPECT_EQ(b.aufgabe(i + 1)["text-nutzereingabe"], neu_erstellt ? "start" : "gespeichert");
      EXPECT_EQ(b.aufgabe(i + 1)["verstanden"], "None");
      EXPECT_EQ(store_wert(t.pfad, "eingabe", i + 1), neu_erstellt ? "start" : "gespeichert");
    }
  }
}

TEST(ProgressStore, BrokenStoreFailsToLoadAndStaysUntouched) {
  mitschrift aus;
  {
    temp_ordner t;
    schreibe(t.pfad / "progress.db", "kein SQLite");
    kurs_inhalt a = inhalt(drei_aufgaben());
    EXPECT_ANY_THROW(progress_laden(aus.k, t.pfad.string(), a));
    EXPECT_EQ(lies(t.pfad / "progress.db"), "kein SQLite");
  }
  {
    temp_ordner t;
    // A valid database this time, but its table has only two columns. It holds 0 rows against 3
    // tasks, a mismatch that would otherwise lead to a new store; here loading must throw and
    // leave the table with its two columns.
    sqlite3* db = nullptr;
    sqlite3_open((t.pfad / "progress.db").string().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE aufgaben (aufgaben_nr INTEGER PRIMARY KEY, sql_code TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    kurs_inhalt a = inhalt(drei_aufgaben());
    EXPECT_ANY_THROW(progress_laden(aus.k, t.pfad.string(), a));
    EXPECT_EQ(db_zeilen(t.pfad / "progress.db", "SELECT count(*) FROM pragma_table_info('aufgaben')")[0][0], "2");
  }
}

TEST(ProgressStore, UpdateNeverCreatesAStoreAndRefusesValuesWithoutTextForm) {
  temp_ordner t;
  EXPECT_ANY_THROW(progress_db_updaten(t.pfad.string(), fortschritt_spalte::eingabe, "x", 1));
  EXPECT_FALSE(fs::exists(t.pfad / "progress.db"));

  mitschrift aus;
  kurs_inhalt a = inhalt(drei_aufgaben());
  progress_db_erzeugen(aus.k, t.pfad.string(), a);
  // The last number is 2^64 - 1, beyond SQLite's largest integer, 2^63 - 1. After each refusal the
  // row must still hold the "None" from creation.
  for (const json& w : {json::array({1}), json::object(), json(18446744073709551615ull)}) {
    EXPECT_ANY_THROW(progress_db_updaten(t.pfad.string(), fortschritt_spalte::eingabe, w, 1)) << w.dump();
    EXPECT_EQ(store_wert(t.pfad, "eingabe", 1), "None");
  }
  // Updates do not go through the text forms used at creation: true is stored as "1", not "True".
  progress_db_updaten(t.pfad.string(), fortschritt_spalte::eingabe, true, 1);
  EXPECT_EQ(store_wert(t.pfad, "eingabe", 1), "1");
  progress_db_updaten(t.pfad.string(), fortschritt_spalte::eingabe, 2.5, 1);
  EXPECT_EQ(store_wert(t.pfad, "eingabe", 1), "2.5");
}
