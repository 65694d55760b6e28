// Requests bound to the course their page was rendered for: the "ordner" key on every save and
// on "/query", what the runner refuses with 409 and leaves untouched, the folder references
// GET "/kurs" accepts, and the headers that keep other sites and the browser's history out.
#include "kurs_fixture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Two course folders in one base folder; "kurs2" is the one opened last.
struct zwei_kurse {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  fs::path eins = kurs_anlegen(basis.pfad, "kurs1");
  fs::path zwei = kurs_anlegen(basis.pfad, "kurs2");
  zwei_kurse() {
    for (const char* k : {"kurs1", "kurs2"}) {
      auto res = kurs_oeffnen(r, k);
      if (!res || res->status != 200) throw std::runtime_error("course did not open");
    }
  }
  // Every saved column of every task of one course's store, to see that nothing changed.
  static std::vector<std::vector<std::string>> stand(const fs::path& ordner) {
    return db_zeilen(ordner / "progress.db", "SELECT * FROM aufgaben ORDER BY aufgaben_nr");
  }
};

// One request of each route that works on the open course, aimed at task 2 (the quiz task,
// so that the multiple-choice save has its solutions).
struct anfrage {
  const char* pfad;
  json body;
};
const anfrage anfragen[] = {
    {"/aufgaben-status-aendern", {{"aufgaben_nr", 2}, {"aufgabe_verstanden", true}}},
    {"/text-speichern", {{"aufgaben_nr", 2}, {"text", "T"}}},
    {"/quiz-eingabe-speichern", {{"aufgaben_nr", 2}, {"quiz-eingabe", "Q"}}},
    {"/mc-quiz-speichern", {{"aufgaben_nr", 2}, {"geklickte-antworten", "[\"a\"]"}}},
    {"/erd-speichern", {{"aufgaben_nr", 2}, {"mermaid-code", "erDiagram"}}},
    {"/notizen-speichern", {{"aufgaben_nr", 2}, {"notizen", "N"}}},
    {"/query", {{"aufgaben_nr", 1}, {"sql", "CREATE TABLE neu (x); SELECT * FROM kunde"}}},
};
void PrintTo(const anfrage& a, std::ostream* os) { *os << a.pfad; }

json mit(json body, const json& ordner) {
  body["ordner"] = ordner;
  return body;
}

}  // namespace

// Each route is a case of its own, so that ctest can run them side by side.
struct CourseBindingRoute : ::testing::TestWithParam<anfrage> {};

TEST_P(CourseBindingRoute, ARequestForAnotherCourseChangesNothing) {
  const anfrage& a = GetParam();
  // Values of "ordner" that do not name the open course "kurs2": the earlier course, another
  // spelling of the same folder, and keys of the wrong kind.
  const json fremde[] = {"kurs1", "./kurs2", "kurs2/", "", nullptr, 2, json::array({"kurs2"})};
  for (const auto& ordner : fremde) {
    SCOPED_TRACE(std::string(a.pfad) + " with ordner " + ordner.dump());
    zwei_kurse u;
    auto eins = zwei_kurse::stand(u.eins);
    auto zwei = zwei_kurse::stand(u.zwei);
    json aufgaben = json::array();
    u.r.k.zustand.inhalt.fuer_jede([&](int64_t, const json& t) { aufgaben.push_back(t); });
    u.r.aus.leeren();

    auto res = u.r.post(a.pfad, mit(a.body, ordner));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409);
    json antwort = json::parse(res->body);
    EXPECT_EQ(antwort.size(), 2u);
    EXPECT_EQ(antwort.at("success"), false);
    EXPECT_TRUE(antwort.at("fehler").is_string() && !antwort["fehler"].get<std::string>().empty());
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");

    EXPECT_EQ(zwei_kurse::stand(u.eins), eins);
    EXPECT_EQ(zwei_kurse::stand(u.zwei), zwei);
    json nachher = json::array();
    u.r.k.zustand.inhalt.fuer_jede([&](int64_t, const json& t) { nachher.push_back(t); });
    EXPECT_EQ(nachher, aufgaben);
    EXPECT_TRUE(u.r.aus.zeilen().empty()) << u.r.aus.text();  // no statement echoed, nothing run
    EXPECT_TRUE(db_zeilen(u.zwei / "kurs.db", "SELECT name FROM sqlite_master WHERE name = 'neu'").empty());
  }
}

TEST_P(CourseBindingRoute, TheOpenCourseAndBodiesWithoutTheKeyAreServedAsBefore) {
  const anfrage& a = GetParam();
  for (bool mit_ordner : {true, false}) {
    SCOPED_TRACE(std::string(a.pfad) + (mit_ordner ? " with ordner" : " without ordner"));
    zwei_kurse u;
    auto eins = zwei_kurse::stand(u.eins);
    auto res = u.r.post(a.pfad, mit_ordner ? mit(a.body, "kurs2") : a.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json::parse(res->body).at("success"), true);
    EXPECT_NE(zwei_kurse::stand(u.zwei), zwei_kurse::stand(u.eins)) << "the save reached kurs2";
    EXPECT_EQ(zwei_kurse::stand(u.eins), eins);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, CourseBindingRoute, ::testing::ValuesIn(anfragen),
                         [](const ::testing::TestParamInfo<anfrage>& i) {
                           std::string name;
                           for (const char* c = i.param.pfad + 1; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(CourseBinding, NoCourseOpenYet) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  kurs_anlegen(basis.pfad, "kurs1");
  test_runner r;
  // A page left over from before a restart: its course is not the open one.
  auto res = r.post("/text-speichern", {{"aufgaben_nr", 1}, {"text", "T"}, {"ordner", "kurs1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409);
  EXPECT_FALSE(fs::exists(basis.pfad / "kurs1" / "progress.db"));
  // Without the key the rule for a runner with no course holds: no task, status 500.
  EXPECT_EQ(r.post("/text-speichern", {{"aufgaben_nr", 1}, {"text", "T"}})->status, 500);
}

TEST(CourseBinding, TheCoursePageCarriesItsReferenceAndIsNeverCached) {
  zwei_kurse u;
  auto res = kurs_oeffnen(u.r, "kurs1");
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(seiten_attribut(res->body, "ordner"), "kurs1");
  EXPECT_EQ(u.r.k.zustand.kurs->ordner_ref, "kurs1");
}

TEST(CourseBinding, OnlyFolderReferencesOfTheBaseFolderOpen) {
  zwei_kurse u;
  const std::string basis_kurs = (u.basis.pfad / "kurs1").string();
  // Each refused reference answers 404 and leaves the open course "kurs2" as it was.
  for (const std::string& ref : {std::string(".."), std::string("."), std::string("kurs1/vid"), std::string("../kurs1"),
                                std::string("kurs1/../kurs2"), basis_kurs, std::string("kurs1\\x"),
                                std::string("ku\0rs1", 6), std::string("")}) {
    SCOPED_TRACE(ref);
    auto res = kurs_oeffnen(u.r, ref);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(u.r.k.zustand.kurs->ordner_ref, "kurs2");
    EXPECT_EQ(u.r.k.zustand.kurs->ordner_name, utf8_aus_pfad(u.basis.pfad) + "/kurs2");
    EXPECT_EQ(u.r.k.zustand.inhalt.anzahl(), 5u);
  }

  // A bare name of a folder that does not exist still fails as it always has.
  EXPECT_EQ(kurs_oeffnen(u.r, "fehlt")->status, 500);
}

TEST(CourseBinding, PackagedMacOsTakesTheBaseFolderJoinedWithAName) {
  temp_ordner basis;
  arbeitsordner cwd(basis.pfad);
  kurs_anlegen(basis.pfad, "kurs1");
  test_runner r("darwin");
  r.k.platt.gepackt = true;
  r.k.platt.programm_ordner = basis.pfad;  // the base folder of a packaged application
  const std::string voll = (basis.pfad / "kurs1").string();
  // The runner under test follows the rules of "darwin", where an absolute path begins with "/".
  if (voll.front() != '/') GTEST_SKIP() << "absolute Pfade beginnen hier mit einem Laufwerk";
  ASSERT_EQ(kurs_oeffnen(r, voll)->status, 200);
  EXPECT_EQ(r.k.zustand.kurs->ordner_ref, voll);
  EXPECT_EQ(r.post("/notizen-speichern", {{"aufgaben_nr", 1}, {"notizen", "N"}, {"ordner", voll}})->status, 200);
  EXPECT_EQ(r.post("/notizen-speichern", {{"aufgaben_nr", 1}, {"notizen", "N"}, {"ordner", "kurs1"}})->status, 409);
  EXPECT_EQ(kurs_oeffnen(r, (basis.pfad / "kurs1" / "vid").string())->status, 404);
  EXPECT_EQ(kurs_oeffnen(r, (basis.pfad.parent_path() / "kurs1").string())->status, 404);
}
