// The six save routes through the real server: task-number rules, values, and what a save
// leaves in memory and in the store.
#include "kurs_fixture.h"

#include <gtest/gtest.h>

namespace {

struct speicher_kurs {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  fs::path ordner = kurs_anlegen(basis.pfad, "kurs1");
  speicher_kurs() {
    auto res = kurs_oeffnen(r, "kurs1");
    if (!res || res->status != 200) throw std::runtime_error("course did not open");
  }
  json& aufgabe(int nr) { return r.k.zustand.inhalt.aufgabe(nr); }
};

struct route {
  const char* pfad;
  const char* wert_key;
  const char* aufgaben_key;
  const char* spalte;
  bool umwandlung;  // takes the whole-number conversion instead of a JSON integer
};

const route routen[] = {
    {"/aufgaben-status-aendern", "aufgabe_verstanden", "verstanden", "verstanden", false},
    {"/text-speichern", "text", "text-nutzereingabe", "eingabe", true},
    {"/quiz-eingabe-speichern", "quiz-eingabe", "quiz-nutzereingabe", "quiz_eingabe", true},
    {"/mc-quiz-speichern", "geklickte-antworten", "mc-antworten", "mc_antworten", true},
    {"/erd-speichern", "mermaid-code", "erd-nutzereingabe", "erd", false},
    {"/notizen-speichern", "notizen", "notizen", "notizen", false},
};
void PrintTo(const route& r, std::ostream* os) { *os << r.pfad; }

}  // namespace

// Each route is a case of its own, so that ctest can run them side by side.
struct SaveRoute : ::testing::TestWithParam<route> {};

TEST_P(SaveRoute, TaskNumberRules) {
  const route& rt = GetParam();
  // The number as sent, the task it must reach (0: refused with 500) on a converting route and
  // on a JSON-integer route. The course has five tasks; task 2 is the one with quiz solutions.
  struct fall {
    json nr;
    int umwandelnd, ganzzahlig;
  };
  const fall faelle[] = {
      {2, 2, 2},         {2.9, 2, 0},      {-0.5, 0, 0},     {"2", 2, 0},      {" +2 ", 2, 0},
      {"2.0", 0, 0},     {"zwei", 0, 0},   {"", 0, 0},       {nullptr, 0, 0},  {json::array({2}), 0, 0},
      {true, 0, 0},      {0, 0, 0},        {-1, 0, 0},       {6, 0, 0},        {"6", 0, 0},
      {18446744073709551615ull, 0, 0},     {"99999999999999999999", 0, 0},   {1e300, 0, 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(rt.pfad) + " with " + f.nr.dump());
    speicher_kurs k;
    int ziel = rt.umwandlung ? f.umwandelnd : f.ganzzahlig;
    auto res = k.r.post(rt.pfad, {{"aufgaben_nr", f.nr}, {rt.wert_key, "neu"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, ziel ? 200 : 500);
    for (int nr = 1; nr <= 5; ++nr) {
      bool getroffen = nr == ziel;
      EXPECT_EQ(k.aufgabe(nr).value(rt.aufgaben_key, json()) == "neu", getroffen) << "task " << nr;
      EXPECT_EQ(speicher_wert(k.ordner, rt.spalte, nr) == "neu", getroffen) << "task " << nr;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, SaveRoute, ::testing::ValuesIn(routen),
                         [](const ::testing::TestParamInfo<route>& i) { return std::string(i.param.spalte); });

TEST(SaveRoutes, MissingKeysNullBodiesAndNoOpenCourse) {
  for (const auto& rt : routen) {
    SCOPED_TRACE(rt.pfad);
    speicher_kurs k;
    EXPECT_EQ(k.r.post(rt.pfad, {{"aufgaben_nr", 1}})->status, 500);
    EXPECT_EQ(k.r.post(rt.pfad, {{rt.wert_key, "x"}})->status, 500);
    EXPECT_EQ(k.r.post(rt.pfad, json::array({1, "x"}))->status, 500);
    auto res = k.r.post(rt.pfad, nullptr);
    if (std::string(rt.pfad) == "/mc-quiz-speichern") {
      EXPECT_EQ(res->status, 500);
    } else {
      EXPECT_EQ(res->status, 200);
      EXPECT_EQ(res->body, R"({"success": true})");
    }
    for (int nr = 1; nr <= 5; ++nr) EXPECT_NE(speicher_wert(k.ordner, rt.spalte, nr), "x");
  }

  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  test_runner r;
  for (const auto& rt : routen) EXPECT_EQ(r.post(rt.pfad, {{"aufgaben_nr", 1}, {rt.wert_key, "x"}})->status, 500);
  EXPECT_TRUE(fs::is_empty(basis.pfad));
}

TEST(SaveRoutes, ValuesInMemoryAndStore) {
  speicher_kurs k;
  // The understood mark is stored and kept as its text form.
  const std::pair<json, std::string> marken[] = {{true, "True"}, {false, "False"}, {nullptr, "None"}, {"ja", "ja"}};
  for (const auto& [wert, text] : marken) {
    ASSERT_EQ(k.r.post("/aufgaben-status-aendern", {{"aufgaben_nr", 3}, {"aufgabe_verstanden", wert}})->status, 200);
    EXPECT_EQ(k.aufgabe(3)["verstanden"], text);
    EXPECT_EQ(speicher_wert(k.ordner, "verstanden", 3), text);
  }

  // Other values go in as received; the TEXT column makes text of numbers and truth values.
  const std::pair<json, std::string> werte[] = {{"Ä\nb", "Ä\nb"}, {nullptr, "NULL"}, {12, "12"}, {true, "1"}};
  for (const auto& [wert, gespeichert] : werte) {
    ASSERT_EQ(k.r.post("/notizen-speichern", {{"aufgaben_nr", 1}, {"notizen", wert}})->status, 200);
    EXPECT_EQ(k.aufgabe(1)["notizen"], wert);
    EXPECT_EQ(speicher_wert(k.ordner, "notizen", 1), gespeichert);
  }

  // A list has no place in the store: 500 after the task record took it; the row stays.
  EXPECT_EQ(k.r.post("/text-speichern", {{"aufgaben_nr", 1}, {"text", json::array({"a"})}})->status, 500);
  EXPECT_EQ(k.aufgabe(1)["text-nutzereingabe"], json::array({"a"}));
  EXPECT_EQ(speicher_wert(k.ordner, "eingabe", 1), "");
}

TEST(SaveRoutes, WholeNumbersBeyondSqliteIntegersAsWritten) {
  // The value as it stands in the request text, and what the store's column then holds ("":
  // refused with 500 after the task record took the value; the row stays as it was).
  struct fall {
    const char* wert;
    const char* gespeichert;
  };
  const fall faelle[] = {
      {"1180591620717411303424", ""},
      {"-1180591620717411303424", ""},
      {"9223372036854775808", ""},
      {"-9223372036854775809", ""},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"1180591620717411303424.0", "1.18059162071741e+21"},
      {"1e30", "1.0e+30"},
  };
  for (const auto& rt : routen) {
    if (std::string(rt.pfad) == "/aufgaben-status-aendern") continue;
    for (const auto& f : faelle) {
      SCOPED_TRACE(std::string(rt.pfad) + " with " + f.wert);
      speicher_kurs k;
      const int nr = 2;  // the task with quiz solutions, so that every route can answer
      std::string text = std::string(R"({"aufgaben_nr": 2, ")") + rt.wert_key + "\": " + f.wert + "}";
      std::string vorher = speicher_wert(k.ordner, rt.spalte, nr);
      auto res = k.r.client().Post(rt.pfad, text, "application/json");
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, *f.gespeichert ? 200 : 500);
      EXPECT_TRUE(k.aufgabe(nr)[rt.aufgaben_key].is_number());
      EXPECT_EQ(speicher_wert(k.ordner, rt.spalte, nr), *f.gespeichert ? f.gespeichert : vorher);
    }
  }

  speicher_kurs k;
  // Such a number elsewhere in the body is nobody's business.
  auto res = k.r.client().Post("/text-speichern", R"({"aufgaben_nr": 1, "text": "x", "mehr": 1180591620717411303424})",
                               "application/json");
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(speicher_wert(k.ordner, "eingabe", 1), "x");
  // The understood mark stores the text form, which for a whole number is its digits.
  res = k.r.client().Post("/aufgaben-status-aendern", R"({"aufgaben_nr": 1, "aufgabe_verstanden": -1180591620717411303424})",
                          "application/json");
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(k.aufgabe(1)["verstanden"], "-1180591620717411303424");
  EXPECT_EQ(speicher_wert(k.ordner, "verstanden", 1), "-1180591620717411303424");
}

TEST(SaveRoutes, MultipleChoiceAnswersWithTheSolutions) {
  speicher_kurs k;
  auto res = k.r.post("/mc-quiz-speichern", {{"aufgaben_nr", "2"}, {"geklickte-antworten", "[\"b\"]"}});
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"success": true, "lsg": ["a"]})");

  // A task without solutions fails only after the save.
  res = k.r.post("/mc-quiz-speichern", {{"aufgaben_nr", 3}, {"geklickte-antworten", "x"}});
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(k.aufgabe(3)["mc-antworten"], "x");
  EXPECT_EQ(speicher_wert(k.ordner, "mc_antworten", 3), "x");
}

TEST(SaveRoutes, SavedInputComesBackAtTheNextOpening) {
  speicher_kurs k;
  auto speichern = [&](const char* pfad, int nr, const char* key, json wert) {
    ASSERT_EQ(k.r.post(pfad, {{"aufgaben_nr", nr}, {key, std::move(wert)}})->status, 200) << pfad;
  };
  speichern("/text-speichern", 1, "text", "Antwort");
  speichern("/erd-speichern", 1, "mermaid-code", "erDiagram");
  speichern("/text-speichern", 5, "text", "ohne Schlüssel");  // task 5 takes no text
  speichern("/mc-quiz-speichern", 2, "geklickte-antworten", "[0]");
  speichern("/quiz-eingabe-speichern", 3, "quiz-eingabe", "Weil.");
  speichern("/quiz-eingabe-speichern", 2, "quiz-eingabe", "nicht frei");  // a multiple-choice task
  speichern("/aufgaben-status-aendern", 4, "aufgabe_verstanden", true);
  speichern("/notizen-speichern", 4, "notizen", nullptr);

  auto res = kurs_oeffnen(k.r, "kurs1");
  ASSERT_EQ(res->status, 200);
  json levels = seiten_json(res->body, "levels");
  const json& a1 = levels[0]["aufgaben"][0];
  const json& a2 = levels[0]["aufgaben"][1];
  const json& a3 = levels[0]["aufgaben"][2];
  const json& a4 = levels[1]["aufgaben"][0];
  const json& a5 = levels[1]["aufgaben"][1];
  EXPECT_EQ(a1["text-nutzereingabe"], "Antwort");
  EXPECT_EQ(a1["erd-nutzereingabe"], "erDiagram");
  EXPECT_FALSE(a5.contains("text-nutzereingabe"));
  EXPECT_EQ(a5["sql-nutzereingabe"], "None");  // the course file's null, stored as its text form
  EXPECT_EQ(a2["mc-antworten"], "[0]");
  EXPECT_FALSE(a2.contains("quiz-nutzereingabe"));
  EXPECT_EQ(a3["quiz-nutzereingabe"], "Weil.");
  EXPECT_EQ(a3["verstanden"], "None");  // the course file's "True" counted at the first opening only
  EXPECT_EQ(a3["notizen"], "");
  EXPECT_EQ(a4["verstanden"], "True");
  EXPECT_TRUE(a4["notizen"].is_null());
}
