// The file replacement of this system as the export uses it: a new file, a replaced one with
// a name of any letters, a writer that fails half-way, a folder in the target's place; no
// temporary file is left behind.
#include "frame/datei_ersetzen.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(DateiErsetzenPlattform, ErsetztGanzUndLaesstNichtsLiegen) {
  temp_ordner t;
  fs::path ziel = t.pfad / pfad_aus_utf8("Übung.json");
  datei_ersetzen(ziel, "erste Fassung, länger als die zweite");
  datei_ersetzen(ziel, "zweite");
  EXPECT_EQ(lies(ziel), "zweite");

  EXPECT_THROW(datei_ersetzen(ziel, [](neue_datei& d) {
                 d.schreiben("halb");
                 throw std::runtime_error("abgebrochen");
               }),
               std::runtime_error);
  EXPECT_EQ(lies(ziel), "zweite");

  fs::create_directory(t.pfad / "ordner");
  EXPECT_THROW(datei_ersetzen(t.pfad / "ordner", "x"), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(t.pfad / "ordner"));
  EXPECT_THROW(datei_ersetzen(t.pfad / "fehlt" / "k.json", "x"), std::runtime_error);

  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(t.pfad)) namen.push_back(utf8_aus_pfad(e.path().filename()));
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::string>{"ordner", "Übung.json"}));
}
