// The course content on its own: numbering through the levels, the range, and records that
// stay the content's own when it is copied or moved.
#include "kurs/kurs_inhalt.h"

#include "frame/fehler.h"

#include <gtest/gtest.h>


namespace {

// Three levels, the middle one empty: tasks 1 and 2 in the first, 3 in the last.
json drei_level() {
  return json::parse(R"([{"aufgaben": [{"t": 1}, {"t": 2}]}, {"aufgaben": []}, {"titel": "x", "aufgaben": [{"t": 3}]}])");
}

}  // namespace

TEST(CourseContent, NumbersRunThroughTheLevelsAndNothingElseIsATask) {
  kurs_inhalt k(drei_level());
  ASSERT_EQ(k.anzahl(), 3u);
  for (int64_t nr = 1; nr <= 3; ++nr) EXPECT_EQ(k.aufgabe(nr)["t"], nr);
  EXPECT_EQ(&k.aufgabe(3), &k.levels()[2]["aufgaben"][0]);
  for (int64_t nr : {int64_t{0}, int64_t{-1}, int64_t{4}, INT64_MAX, INT64_MIN}) EXPECT_THROW(k.aufgabe(nr), server_fehler) << nr;
  EXPECT_EQ(kurs_inhalt().anzahl(), 0u);
  EXPECT_EQ(kurs_inhalt().levels(), json::array());
  EXPECT_THROW(kurs_inhalt().aufgabe(1), server_fehler);
  std::vector<int64_t> gesehen;
  k.fuer_jede([&](int64_t nr, json& a) {
    EXPECT_EQ(a["t"], nr);
    gesehen.push_back(nr);
  });
  EXPECT_EQ(gesehen, (std::vector<int64_t>{1, 2, 3}));
}

TEST(CourseContent, CopiesAndMovesKeepTheirOwnRecords) {
  kurs_inhalt a(drei_level());
  kurs_inhalt b = a;
  b.aufgabe(2)["neu"] = true;
  EXPECT_FALSE(a.aufgabe(2).contains("neu"));
  EXPECT_EQ(b.levels()[0]["aufgaben"][1]["neu"], true);
  kurs_inhalt c = std::move(b);
  EXPECT_EQ(c.aufgabe(2)["neu"], true);
  a = c;
  EXPECT_EQ(&a.aufgabe(3), &a.levels()[2]["aufgaben"][0]);
  EXPECT_EQ(a.aufgabe(2)["neu"], true);
}

TEST(CourseContent, RefusesLevelsWithoutTaskLists) {
  for (const char* text : {"{}", "[1]", R"([{"aufgaben": {}}])", R"([{"x": []}])", R"([{"aufgaben": []}, null])"})
    EXPECT_THROW(kurs_inhalt(json::parse(text)), server_fehler) << text;
}
