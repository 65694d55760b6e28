/*
 * Checks how course files are found, read and written, each test in its own temporary folder.
 * Finding goes by the name alone, so a folder ending in .json is listed, and it is the reader that
 * refuses it with an exception. Writing turns the same JSON into text with the line ends of the
 * named platform, and the last test closes the circle by reading a Windows file back.
 */
#include "kurs/kursdatei.h"
#include "support/dateien.h"

#include <gtest/gtest.h>

TEST(CourseFile, FindsEntriesWithExactSuffix) {
  temp_ordner t;
  schreibe(t.pfad / "kurs.json", "{}");
  schreibe(t.pfad / "GROSS.JSON", "{}");
  schreibe(t.pfad / "notes.json.bak", "{}");
  fs::create_directory(t.pfad / "ordner.json");
  auto namen = json_eintraege(t.pfad);
  // A directory is listed in no fixed order, so the names are sorted before comparing.
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::string>{"kurs.json", "ordner.json"}));
}

TEST(CourseFile, ReaderRejectsWhatIsNoCourseFile) {
  temp_ordner t;
  struct fall {
    std::string inhalt;
    bool lesbar;
  };
  const fall faelle[] = {
      {R"({"kurs-name": "SQL"})", true},
      {"{\r\n  \"a\": 1\r\n}", true},                 // CR LF line ends are fine
      {"\xEF\xBB\xBF{\"a\": 1}", false},               // byte-order mark
      {"{\"a\": \"\xFF\"}", false},                    // not UTF-8
      {"{\"a\": ", false},                             // not JSON
      {"[1, 2]", false},                               // not an object
      {"\"text\"", false},
      {"{\"a\": " + std::string(20000, '[') + std::string(20000, ']') + "}", false},  // would exhaust the stack
      {"{\"a\": \"" + std::string(20000, '[') + "\"}", true},  // brackets in a string are text
  };
  for (const auto& f : faelle) {
    schreibe(t.pfad / "k.json", f.inhalt);
    if (f.lesbar) {
      EXPECT_NO_THROW(kursdatei_lesen(t.pfad / "k.json")) << f.inhalt;
    } else {
      EXPECT_THROW(kursdatei_lesen(t.pfad / "k.json"), std::exception) << f.inhalt;
    }
  }
  fs::create_directory(t.pfad / "ordner.json");
  EXPECT_THROW(kursdatei_lesen(t.pfad / "ordner.json"), std::exception);
  EXPECT_THROW(kursdatei_lesen(t.pfad / "fehlt.json"), std::exception);
}

TEST(CourseFile, WriteFormat) {
  // Keys must keep this order when written, with "zahl" ahead of "n". The escaped slash is read as
  // a plain one and written without its backslash.
  json daten = json::parse(R"({"kurs-name": "Datenbänke", "levels": [{"aufgaben": [], "x": {}}],
    "zahl": 1.5, "n": null, "ok": true, "ctl": "a\u0001\t\"\\/"})");
  const std::string erwartet =
      "{\n"
      "    \"kurs-name\": \"Datenbänke\",\n"
      "    \"levels\": [\n"
      "        {\n"
      "            \"aufgaben\": [],\n"
      "            \"x\": {}\n"
      "        }\n"
      "    ],\n"
      "    \"zahl\": 1.5,\n"
      "    \"n\": null,\n"
      "    \"ok\": true,\n"
      "    \"ctl\": \"a\\u0001\\t\\\"\\\\/\"\n"
      "}";
  EXPECT_EQ(kursdatei_text(daten, "linux"), erwartet);

  std::string windows = erwartet;
  // Stepping on by 2 skips the "\r\n" just inserted; otherwise the search would find the same "\n"
  // again and never end.
  for (size_t p = 0; (p = windows.find('\n', p)) != std::string::npos; p += 2) windows.replace(p, 1, "\r\n");
  EXPECT_EQ(kursdatei_text(daten, "windows"), windows);
  EXPECT_EQ(kursdatei_text(json::object(), "linux"), "{}");

  // What the builder writes on Windows reads back everywhere.
  temp_ordner t;
  kursdatei_schreiben(t.pfad / "k.json", daten, "windows");
  EXPECT_EQ(kursdatei_lesen(t.pfad / "k.json"), daten);
}
