/*
 * Checks on real files that `datei_ersetzen` puts the whole new content in place or leaves the
 * target as it was. The tests write through the string form and the callback form, read the target
 * back, and list the folder at the end to see that nothing else was left in it.
 */
#include "frame/datei_ersetzen.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>


namespace {

// Sorted, as a directory iterator promises no order.
std::vector<std::string> eintraege(const fs::path& p) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(p)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

}  // namespace

TEST(DateiErsetzen, SchreibtNeuUndErsetztGanz) {
  temp_ordner t;
  fs::path ziel = t.pfad / "k.json";
  datei_ersetzen(ziel, "erste Fassung, länger als die zweite");
  EXPECT_EQ(lies(ziel), "erste Fassung, länger als die zweite");
  datei_ersetzen(ziel, "zweite");
  EXPECT_EQ(lies(ziel), "zweite");
  // `leeren` drops what was written so far, so the result holds just the two later pieces.
  datei_ersetzen(ziel, [](neue_datei& d) {
    d.schreiben("verworfen");
    d.leeren();
    d.schreiben("neu ");
    d.schreiben("begonnen");
  });
  EXPECT_EQ(lies(ziel), "neu begonnen");
  EXPECT_EQ(eintraege(t.pfad), std::vector<std::string>{"k.json"});
}

TEST(DateiErsetzen, LinkAmZielWirdErsetztNichtDurchschrieben) {
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  temp_ordner t, anderswo;
  fs::path fremd = anderswo.pfad / "fremd.txt";
  schreibe(fremd, "gehört jemand anderem");
  fs::create_symlink(fremd, t.pfad / "k.json");
  fs::create_symlink(anderswo.pfad / "fehlt.txt", t.pfad / "k.sql");  // dangling

  datei_ersetzen(t.pfad / "k.json", "neu");
  datei_ersetzen(t.pfad / "k.sql", "neu");
  for (const char* name : {"k.json", "k.sql"}) {
    // `symlink_status` does not follow links, so a link still in place fails here even if it leads
    // to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t.pfad / name))) << name;
    EXPECT_EQ(lies(t.pfad / name), "neu");
  }
  EXPECT_EQ(lies(fremd), "gehört jemand anderem");
  // Writing through the dangling link would have created "fehlt.txt" here.
  EXPECT_EQ(eintraege(anderswo.pfad), std::vector<std::string>{"fremd.txt"});
}

TEST(DateiErsetzen, FehlschlagLaesstDieAlteDatei) {
  temp_ordner t;
  fs::path ziel = t.pfad / "k.json";
  const std::string alt = "{\"alt\": true}";
  schreibe(ziel, alt);

  // A writer that throws half-way.
  EXPECT_THROW(datei_ersetzen(ziel, [](neue_datei& d) {
                 d.schreiben("{\"neu\": ");
                 throw std::runtime_error("abgebrochen");
               }),
               std::runtime_error);
  EXPECT_EQ(lies(ziel), alt);

  // A disk that fills up (where a file size limit can stand in for it).
  if (dateigroesse_grenze::moeglich()) {
    bool geworfen = false;
    try {
      // The limit of 4096 bytes is well below the 32768 to be written. The guard lives inside the
      // try block, so the checks after it run outside its scope.
      dateigroesse_grenze g(4096);
      datei_ersetzen(ziel, std::string(32 * 1024, 'x'));
    } catch (const std::runtime_error& e) {
      geworfen = true;
      // Errno 27 is EFBIG, the error for a file that grows past its limit.
      EXPECT_NE(std::string(e.what()).find("[Errno 27]"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(geworfen);
    EXPECT_EQ(lies(ziel), alt);
  }

  // A folder in place of the target.
  fs::create_directory(t.pfad / "ordner");
  EXPECT_THROW(datei_ersetzen(t.pfad / "ordner", "x"), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(t.pfad / "ordner"));
  // A folder that does not exist.
  EXPECT_THROW(datei_ersetzen(t.pfad / "fehlt" / "k.json", "x"), std::runtime_error);

  EXPECT_EQ(eintraege(t.pfad), (std::vector<std::string>{"k.json", "ordner"}));  // no temporary file left
}
