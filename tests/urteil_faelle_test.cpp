// The verdicts of the case table that the builder's browser test also runs through the trial
// run: both must give what the runner's checker gives.
#include "sql/sql_testen.h"
#include "sql/skript.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(Falltabelle, UrteileWieInDerTabelle) {
  std::ifstream ein(fs::path(SOURCE_DIR) / "tests" / "faelle" / "urteile.json");
  ASSERT_TRUE(ein);
  json tabelle = json::parse(ein);
  mitschrift aus;
  int faelle = 0;
  for (const auto& a : tabelle.at("aufgaben")) {
    for (const auto& f : a.at("faelle")) {
      SCOPED_TRACE(a.at("titel").get<std::string>() + ": " + f.at("sql").get<std::string>());
      temp_ordner ordner;
      std::string db = (ordner.pfad / "kurs.db").string();
      ASSERT_FALSE(skript_ausfuehren(db, tabelle.at("skript").get<std::string>()));
      anweisungs_ergebnis lerner = sql_ausfuehren(aus.k, f.at("sql").get<std::string>(), db, false);
      const json& aufgabe = a.at("aufgabe");
      json test = test_verlangt(aufgabe) ? sql_testen(aus.k, db, aufgabe, lerner) : json(nullptr);
      EXPECT_EQ(test, f.at("test"));
      ++faelle;
    }
  }
  EXPECT_GT(faelle, 0);
}
