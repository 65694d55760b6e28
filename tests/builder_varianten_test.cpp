// The check of a course's datasets against typical mistakes, over HTTP as the builder's page
// asks for it: "/pruefen" names each variant its data accepts and counts them per task, and the
// trial run does the same for one task on request.
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

namespace {

// Two datasets with no price of exactly 2, so that `preis <= 2` and `preis < 2` cannot be told
// apart; `mit_zwei` adds such a row to both.
json varianten_kurs(bool mit_zwei) {
  const std::string zwei = mit_zwei ? "2.0" : "2.5";
  json aufgaben = json::array({
      {{"titel", ""}, {"sql-nutzereingabe", ""}, {"sql-test", true}, {"sql-typ", "SELECT"},
       {"sql-loesung", "SELECT name FROM p WHERE preis <= 2"}, {"pruefung", {{"reihenfolge", "egal"}}}},
      {{"titel", ""}, {"sql-nutzereingabe", ""}, {"sql-test", true}, {"sql-typ", "UPDATE"},
       {"sql-loesung", "UPDATE p SET preis = preis + 10 WHERE preis < 2"},
       {"test-abfrage", mit_zwei ? "SELECT (SELECT COUNT(*) FROM p WHERE preis < 2) = 0 AND (SELECT COUNT(*) FROM p WHERE preis = 2) = 1"
                                 : "SELECT COUNT(*) = 0 FROM p WHERE preis < 2"}},
  });
  return {{"kurs_name", "Varianten"}, {"skript_name", "Varianten.sql"}, {"db_name", "Varianten.db"},
          {"skript", "CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT, preis REAL);\n"
                     "INSERT INTO p VALUES (1, 'A', 1.5), (2, 'B', " + zwei + "), (3, 'C', 3.5);\n"},
          {"pruef_skript", "CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT, preis REAL);\n"
                           "INSERT INTO p VALUES (1, 'D', " + zwei + "), (2, 'E', 3.0), (3, 'F', 1.25);\n"},
          {"aufgaben", aufgaben}};
}

json varianten_hinweise(const json& a) {
  json v = json::array();
  for (const auto& h : a.at("hinweise"))
    if (h.value("variante", false)) v.push_back(h);
  return v;
}

struct varianten_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};
  test_builder b;
};

}  // namespace

TEST_F(varianten_test, PruefenNenntWasDieDatenNichtUnterscheiden) {
  json a = antwort(b.post("/pruefen", varianten_kurs(false)));
  EXPECT_EQ(a["fehler"], json::array()) << a.dump(2);
  EXPECT_EQ(a["varianten"], json::parse(R"([{"aufgaben_nr": 1, "zahl": 2, "nicht_erkannt": 1},
                                            {"aufgaben_nr": 2, "zahl": 1, "nicht_erkannt": 1}])"));
  EXPECT_EQ(varianten_hinweise(a), json::parse(R"([
    {"text": "Aufgabe 1: Keine Zeile hat preis = 2: `preis < 2` wird ebenso akzeptiert.", "ort": {"art": "aufgabe", "aufgaben_nr": 1}, "variante": true},
    {"text": "Aufgabe 2: Keine Zeile hat preis = 2: `preis <= 2` wird ebenso akzeptiert.", "ort": {"art": "aufgabe", "aufgaben_nr": 2}, "variante": true}])"));

  // A row on the boundary in both datasets tells every variant apart, the one written out too.
  a = antwort(b.post("/pruefen", varianten_kurs(true)));
  EXPECT_EQ(a["fehler"], json::array()) << a.dump(2);
  EXPECT_EQ(a["varianten"], json::parse(R"([{"aufgaben_nr": 1, "zahl": 2, "nicht_erkannt": 0},
                                            {"aufgaben_nr": 2, "zahl": 1, "nicht_erkannt": 0}])"));
  EXPECT_EQ(varianten_hinweise(a), json::array());
}

TEST_F(varianten_test, AusgeschriebenNurMitZweitemDatensatz) {
  // Where the solution gives the same rows on both datasets, the rows written out pass: said
  // once, by the warning about the datasets, and counted.
  json body = varianten_kurs(true);
  body["pruef_skript"] = body["skript"];
  json a = antwort(b.post("/pruefen", body));
  EXPECT_EQ(a["varianten"][0], json::parse(R"({"aufgaben_nr": 1, "zahl": 2, "nicht_erkannt": 1})"));
  EXPECT_EQ(varianten_hinweise(a), json::array()) << a.dump(2);

  // Without a second dataset they pass by their making: not a variant then.
  body.erase("pruef_skript");
  a = antwort(b.post("/pruefen", body));
  EXPECT_EQ(a["varianten"][0], json::parse(R"({"aufgaben_nr": 1, "zahl": 1, "nicht_erkannt": 0})"));
  EXPECT_EQ(varianten_hinweise(a), json::array());
  // A request may leave the check out.
  body["varianten"] = false;
  a = antwort(b.post("/pruefen", body));
  EXPECT_EQ(a["varianten"], json::array());
  EXPECT_EQ(varianten_hinweise(a), json::array());
}

TEST_F(varianten_test, ProbelaufPrueftDieVariantenAufWunsch) {
  json body = varianten_kurs(false);
  body["aufgaben_nr"] = 2;
  body["sql"] = "UPDATE p SET preis = preis + 10 WHERE preis < 2";
  json a = antwort(b.post("/probelauf", body));
  EXPECT_FALSE(a.contains("varianten"));
  EXPECT_EQ(a["test"]["erfolgreich"], true);

  body["varianten"] = true;
  a = antwort(b.post("/probelauf", body));
  EXPECT_EQ(a["varianten"], json::parse(R"({"zahl": 1, "nicht_erkannt": ["Keine Zeile hat preis = 2: `preis <= 2` wird ebenso akzeptiert."]})"));
  // The variants ran on copies: the learner's UPDATE found the rows as the script left them.
  EXPECT_EQ(a["test"]["erfolgreich"], true);
  EXPECT_EQ(a["ergebnis"]["fehlermeldung"], nullptr);
}
