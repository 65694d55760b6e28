/*
 * Checks how ER diagram text is read, compared and judged, using tables of small diagrams with the
 * exact outcome expected for each. Text goes through er_lesen, which either yields an er_diagramm
 * or throws er_lesefehler with a message for the learner. Two parsed diagrams then go to
 * er_vergleichen, model first, which returns one German sentence per difference and an empty list
 * when they agree. er_linien_hinweise needs just one diagram and sets its line styles against its
 * keys. The tests share only constant text, so they can run in any order.
 */
#include "kurs/er_diagramm.h"

#include <gtest/gtest.h>

namespace {

// The model most comparisons run against. Several expected messages quote its names, so renaming
// an entity or attribute here means changing those sentences as well.
const char* const muster = R"(erDiagram
    KUNDE {
        int kunden_nr PK
        string name
    }
    BESTELLUNG {
        int bestell_nr PK
        int kunden_nr FK
        date datum
    }
    KUNDE ||--o{ BESTELLUNG : gibt_auf
)";

// The order of the arguments matters: m is the model and e the learner's diagram. Swapped, "fehlt"
// and "kommt in der Musterlösung nicht vor" would trade places. A read error in either text
// escapes as an exception and fails the calling test.
std::vector<std::string> vergleich(const std::string& m, const std::string& e) {
  return er_vergleichen(er_lesen(m), er_lesen(e));
}

// Lists what must not count as a difference: order, letter case, attribute types, labels,
// comments, and which side a relationship is written from. Blanks inside a name drop out, so "KUN
// DE" is KUNDE, and two blocks for one entity add up. A repeated PK counts once, and an additional
// UK draws no message.
TEST(ErDiagramm, GleicheDiagrammeAndersGeschrieben) {
  struct fall {
    const char* name;
    const char* text;
  };
  const fall faelle[] = {
      {"reihenfolge, kleinschreibung, gedrehte Beziehung, andere Typen und Beschriftung",
       "erDiagram\n"
       "  bestellung }o--|| kunde : \"wird aufgegeben von\"\n"
       "  bestellung { integer KUNDEN_NR fk \"verweist\"\n  DATE Datum\n  integer Bestell_Nr PK }\n"
       "  kunde { text NAME\n int Kunden_Nr PK }\n"},
      {"Wortform, Kommentare, Kopf, Richtung, getrennte Blöcke, Leerzeichen im Namen",
       "---\ntitle: Shop\n---\n%% ein Kommentar\nerDiagram\n  direction LR\n"
       "  \"KUN DE\" only one to zero or many BESTELLUNG : gibt_auf\n"
       "  KUNDE { int kunden_nr PK }\n  KUNDE { string name }\n"
       "  BESTELLUNG[\"Bestellung\"] {\n int bestell_nr PK %% Schlüssel\n int kunden_nr FK\n date datum\n }\r\n"},
      {"Marken andersherum geschrieben", "erDiagram\nKUNDE { int kunden_nr PK\n string name }\n"
       "BESTELLUNG { int bestell_nr PK\n int kunden_nr FK\n date datum }\nBESTELLUNG o{--|| KUNDE : x"},
      {"Schlüsselmarken mit Komma und doppelt",
       "erDiagram\nKUNDE ||--o{ BESTELLUNG : x\nKUNDE { int kunden_nr PK, PK\n string name }\n"
       "BESTELLUNG { int bestell_nr PK\n int kunden_nr FK,UK\n date datum }"},
  };
  for (const auto& f : faelle) EXPECT_EQ(vergleich(muster, f.text), std::vector<std::string>{}) << f.name;
  // The same object is passed for both parameters here, whereas vergleich hands over two
  // separately parsed ones.
  er_diagramm d = er_lesen(muster);
  EXPECT_EQ(er_vergleichen(d, d), std::vector<std::string>{}) << "one diagram as model and input";
}

TEST(ErDiagramm, JedeArtVonUnterschied) {
  struct fall {
    const char* name;
    std::string m, e;
    // The complete list in the order it is returned, since vectors compare element by element.
    // Differences in entities come before those in relationships, and attribute messages are
    // grouped by entity.
    std::vector<std::string> erwartet;
  };
  // Same entities and attributes as muster but no relationship, so using it on either side leaves
  // the relationship as the sole difference.
  const std::string ohne_beziehung =
      "erDiagram\nKUNDE { int kunden_nr PK\n string name }\nBESTELLUNG { int bestell_nr PK\n int kunden_nr FK\n date datum }";
  // Messages name a pair alphabetically, whatever the writing order: PERSON ||--o{ FILM becomes
  // „FILM“ und „PERSON“. Cardinalities are matched by entity, not by side: in B }|--o| A the o|
  // belongs to A, which the model gives ||, and the }| to B, which the model gives o{. A
  // self-relationship has no names to tell its ends apart, so both cardinalities share one
  // sentence. A missing entity is reported without its attributes.
  const fall faelle[] = {
      {"Entität fehlt, zu viel", "erDiagram\nA ||--o{ B : x", "erDiagram\nA ||--o{ C : x",
       {"Die Entität „B“ fehlt.", "Die Entität „C“ kommt in der Musterlösung nicht vor.",
        "Die Beziehung zwischen „A“ und „B“ fehlt.", "Die Beziehung zwischen „A“ und „C“ kommt in der Musterlösung nicht vor."}},
      {"Attribut fehlt, zu viel", muster,
       "erDiagram\nKUNDE { int kunden_nr PK\n string name\n int alter }\nBESTELLUNG { int bestell_nr PK\n int kunden_nr FK }\n"
       "KUNDE ||--o{ BESTELLUNG : x",
       {"„KUNDE“: Das Attribut „alter“ kommt in der Musterlösung nicht vor.", "„BESTELLUNG“: Das Attribut „datum“ fehlt."}},
      {"PK und FK fehlen oder sind zu viel", muster,
       "erDiagram\nkunde { int kunden_nr\n string name PK }\nBESTELLUNG { int bestell_nr PK, FK\n int kunden_nr\n date datum }\n"
       "KUNDE ||--o{ BESTELLUNG : x",
       {"„kunde“: „kunden_nr“ sollte als Primärschlüssel (PK) markiert sein.",
        "„kunde“: „name“ ist als Primärschlüssel (PK) markiert, in der Musterlösung aber nicht.",
        "„BESTELLUNG“: „bestell_nr“ ist als Fremdschlüssel (FK) markiert, in der Musterlösung aber nicht.",
        "„BESTELLUNG“: „kunden_nr“ sollte als Fremdschlüssel (FK) markiert sein."}},
      {"Beziehung fehlt", muster, ohne_beziehung, {"Die Beziehung zwischen „BESTELLUNG“ und „KUNDE“ fehlt."}},
      {"Beziehung zu viel", ohne_beziehung, muster,
       {"Die Beziehung zwischen „BESTELLUNG“ und „KUNDE“ kommt in der Musterlösung nicht vor."}},
      {"Kardinalität an beiden Enden", "erDiagram\nA ||--o{ B : x", "erDiagram\nB }|--o| A : x",
       {"Beziehung „A“ – „B“: Auf der Seite von „A“ steht „keins oder eins“, in der Musterlösung „genau eins“.",
        "Beziehung „A“ – „B“: Auf der Seite von „B“ steht „eins oder mehrere“, in der Musterlösung „keins oder mehrere“."}},
      {"identifizierend oder nicht", "erDiagram\nA ||--o{ B : x", "erDiagram\nA ||..o{ B : x",
       {"Beziehung „A“ – „B“: Die Musterlösung zeichnet sie identifizierend (durchgezogene Linie --)."}},
      {"zweite Beziehung zwischen denselben Entitäten fehlt",
       "erDiagram\nPERSON ||--o{ FILM : spielt_in\nPERSON ||--o{ FILM : fuehrt_regie", "erDiagram\nFILM }o--|| PERSON : x",
       {"Zwischen „FILM“ und „PERSON“ fehlt eine weitere Beziehung."}},
      {"Beziehung einer Entität mit sich selbst", "erDiagram\nMITARBEITER |o--o{ MITARBEITER : leitet",
       "erDiagram\nMITARBEITER |o--|{ MITARBEITER : leitet",
       {"Beziehung „MITARBEITER“ – „MITARBEITER“: Die Kardinalitäten sind „keins oder eins“ und „eins oder mehrere“, "
        "in der Musterlösung „keins oder eins“ und „keins oder mehrere“."}},
      {"leeres Diagramm gegen das Muster", "erDiagram\nA { int id PK }", "erDiagram\n", {"Die Entität „A“ fehlt."}},
  };
  for (const auto& f : faelle) EXPECT_EQ(vergleich(f.m, f.e), f.erwartet) << f.name;
}

TEST(ErDiagramm, KeinErDiagramm) {
  struct fall {
    const char* text;
    const char* meldung;
  };
  // Line numbers count from 1, and a text without content gets a message without one. An unclosed
  // block or header is reported at the line that opens it, not where the text ends. The keyword
  // erDiagram is case-sensitive, unlike entity names.
  const fall faelle[] = {
      {"", "Der Text ist leer. Ein ER-Diagramm beginnt mit der Zeile „erDiagram“."},
      {"  \n%% nur ein Kommentar\n", "Der Text ist leer. Ein ER-Diagramm beginnt mit der Zeile „erDiagram“."},
      {"graph TD\n  A --> B", "Zeile 1: Ein ER-Diagramm beginnt mit der Zeile „erDiagram“ (genau so geschrieben)."},
      {"erdiagram\nA ||--o{ B : x", "Zeile 1: Ein ER-Diagramm beginnt mit der Zeile „erDiagram“ (genau so geschrieben)."},
      {"erDiagram\n  A ||--x{ B : y", "Zeile 2: Die Kardinalität „x{“ gibt es nicht; rechts stehen o|, ||, o{ oder |{."},
      {"erDiagram\n  A |x--o{ B : y", "Zeile 2: Die Kardinalität „|x“ gibt es nicht; links stehen |o, ||, }o oder }|."},
      {"erDiagram\n  A ||->o{ B : y",
       "Zeile 2: Zwischen den Kardinalitäten steht -- (identifizierend) oder .. (nicht identifizierend). "
       "Eine Beziehung hat die Form „A ||--o{ B : beschriftung“."},
      {"erDiagram\n  A ||--o{ : y",
       "Zeile 2: Der Beziehung fehlt die zweite Entität. Eine Beziehung hat die Form „A ||--o{ B : beschriftung“."},
      {"erDiagram\n  A {\n    int id PK\n", "Zeile 2: Zur „{“ von „A“ fehlt die schließende „}“."},
      {"erDiagram\n  A {\n    int\n  }",
       "Zeile 3: Beim Attribut „int“ von „A“ fehlt der Name; ein Attribut hat die Form „typ name“, etwa „int kunden_nr PK“."},
      {"erDiagram\n  A { int id PK \"offen }", "Zeile 2: Ein Anführungszeichen \" wird nicht geschlossen."},
      {"erDiagram\n  A ||--o{ B : x\n  => C",
       "Zeile 3: Hier wird der Name einer Entität erwartet, nicht „=“."},
      {"erDiagram\n  A B", "Zeile 2: Eine Beziehung hat die Form „A ||--o{ B : beschriftung“."},
      {"erDiagram\n  A one to many B : x",
       "Zeile 2: Nach „A“ folgt weder ein Attributblock { … } noch eine Beziehung. "
       "Eine Beziehung hat die Form „A ||--o{ B : beschriftung“."},
      {"---\ntitle: x\nerDiagram\n", "Zeile 1: Der Kopf „---“ wird nicht mit „---“ geschlossen."},
  };
  for (const auto& f : faelle) {
    try {
      er_lesen(f.text);
      // Reached only if er_lesen accepts the text. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "gelesen: " << f.text;
    } catch (const er_lesefehler& e) {
      // Wrapping what() in a std::string makes this compare characters; two char pointers would be
      // compared by address.
      EXPECT_EQ(std::string(e.what()), f.meldung) << f.text;
    }
  }
}

TEST(ErDiagramm, LiestWasDieZeichnungBraucht) {
  er_diagramm d = er_lesen(
      "erDiagram\n  KUNDE ||--o{ BESTELLUNG : \"gibt auf\"\n  BESTELLUNG }|..|| ARTIKEL : enthält\n"
      "  ARTIKEL { varchar(20) nr PK \"Artikelnummer\"\n string[] farben }");
  // Entities are stored in order of first mention, even when that is in a relationship, so ARTIKEL
  // sits at index 2. The size is asserted first because the next lines index into the vector.
  ASSERT_EQ(d.entitaeten.size(), 3u);
  EXPECT_EQ(d.entitaeten[2].name, "ARTIKEL");
  ASSERT_EQ(d.entitaeten[2].attribute.size(), 2u);
  EXPECT_EQ(d.entitaeten[2].attribute[0].typ, "varchar(20)");
  EXPECT_TRUE(d.entitaeten[2].attribute[0].pk);
  EXPECT_EQ(d.entitaeten[2].attribute[1].typ, "string[]");
  ASSERT_EQ(d.beziehungen.size(), 2u);
  EXPECT_EQ(d.beziehungen[0].beschriftung, "gibt auf");
  EXPECT_EQ(d.beziehungen[1].beschriftung, "enthält");
  // Left and right follow the text as written: in BESTELLUNG }|..|| ARTIKEL the }| is karte_links
  // and the || is karte_rechts.
  EXPECT_EQ(d.beziehungen[1].karte_links, er_kardinalitaet::eins_oder_mehr);
  EXPECT_EQ(d.beziehungen[1].karte_rechts, er_kardinalitaet::genau_eins);
  EXPECT_FALSE(d.beziehungen[1].identifizierend);
  // Lowercasing has to cover umlauts as well as ASCII, and spaces and tabs vanish at the ends and
  // inside.
  EXPECT_EQ(er_name_schluessel(" Äpfel Nr "), "äpfelnr");
  EXPECT_EQ(er_name_schluessel("ÄPFEL\tNR"), "äpfelnr");
}

}  // namespace

// The builder warns where a model's line style says otherwise than its keys: the mistake the
// course's own ER help would mark wrong.
TEST(ErDiagramm, LinienartGegenDieSchluessel) {
  // BESTELLUNG has its own id and kunde_id is merely FK, so its line to KUNDE should be dotted. In
  // POSITION both foreign keys are part of the primary key, so its lines should be solid.
  const std::string entitaeten =
      "    KUNDE {\n        int id PK\n    }\n"
      "    BESTELLUNG {\n        int id PK\n        int kunde_id FK\n    }\n"
      "    POSITION {\n        int bestellung_id PK, FK\n        int produkt_id PK, FK\n    }\n"
      "    PRODUKT {\n        int id PK\n    }\n";
  struct fall {
    std::string name, beziehungen;
    std::vector<std::string> teile;  // one per expected warning
  };
  // Only one-to-many relationships whose entities have attributes are judged. A warning names the
  // "one" side first, so BESTELLUNG }o--|| KUNDE is still reported as KUNDE und BESTELLUNG.
  const std::vector<fall> faelle = {
      {"stimmig", "    KUNDE ||..o{ BESTELLUNG : gibt\n    BESTELLUNG ||--|{ POSITION : hat\n    PRODUKT ||--o{ POSITION : in\n", {}},
      {"eigener Schlüssel mit --", "    KUNDE ||--o{ BESTELLUNG : gibt\n", {"KUNDE und BESTELLUNG ist mit „--“"}},
      {"geerbter Schlüssel mit ..", "    PRODUKT ||..o{ POSITION : in\n    BESTELLUNG ||--|{ POSITION : hat\n", {"PRODUKT und POSITION ist mit „..“"}},
      {"Kind links geschrieben", "    BESTELLUNG }o--|| KUNDE : von\n", {"KUNDE und BESTELLUNG ist mit „--“"}},
      {"viele zu vielen zählt nicht", "    KUNDE }o--o{ PRODUKT : mag\n", {}},
      {"eins zu eins zählt nicht", "    KUNDE ||--|| BESTELLUNG : x\n", {}},
      {"ohne Attribute zählt nicht", "    LAGER ||--o{ REGAL : hat\n", {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto h = er_linien_hinweise(er_lesen("erDiagram\n" + f.beziehungen + entitaeten));
    // Must stop the test on a mismatch, because the loop below uses the index of h for f.teile
    // too.
    ASSERT_EQ(h.size(), f.teile.size()) << (h.empty() ? "" : h[0]);
    for (size_t i = 0; i < h.size(); ++i) EXPECT_NE(h[i].find(f.teile[i]), std::string::npos) << h[i];
  }
  // A key named after the parent's own key counts as the parent's.
  auto h = er_linien_hinweise(er_lesen(
      "erDiagram\n    FAHRZEUG ||--o{ FAHRT : macht\n    MITARBEITER ||..o{ FAHRT : faehrt\n"
      "    FAHRZEUG {\n        string kennzeichen PK\n    }\n    MITARBEITER {\n        int id PK\n    }\n"
      "    FAHRT {\n        string kennzeichen PK, FK\n        int nr PK\n        int fahrer_id FK\n    }\n"));
  // kennzeichen is PK and FK in FAHRT and matches FAHRZEUG's key, which justifies the solid line.
  // It must not be credited to MITARBEITER, whose dotted line fits fahrer_id, a foreign key
  // outside the primary key.
  EXPECT_TRUE(h.empty()) << (h.empty() ? "" : h[0]);
}
