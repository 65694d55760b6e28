// The runner's diagram check and progress report, and the builder's reading of a course folder
// for its class overview, over HTTP on a course written by the test.
#include "kurs_fixture.h"

#include <gtest/gtest.h>

namespace {

// The model that the learners' diagrams are compared with. Its relation label `gibt_auf` also
// serves as a marker: it must not turn up in an answer of the runner's check.
const char* const modell = "erDiagram\n  KUNDE ||--o{ BESTELLUNG : gibt_auf\n  KUNDE { int nr PK\n string name }\n";

// The example course with a model diagram on task 1 and a broken one on task 4.
json kurs_mit_muster() {
  // Tasks are numbered through all levels: the first level holds tasks 1 to 3, so the first task
  // of the second level is number 4.
  json k = beispiel_kurs();
  k["levels"][0]["aufgaben"][0]["erd-loesung"] = modell;
  k["levels"][1]["aufgaben"][0]["erd-loesung"] = "erDiagram\n  A ||--x{ B : y";
  return k;
}

// A runner with "kurs1" open and "kurs2" beside it. The order of the members matters: the base
// folder, the working directory in it, the runner, then the courses, all of which exist when the
// constructor opens the first one. It throws on failure, since a fatal gtest assertion cannot be
// used in a constructor.
struct bericht_kurs {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  fs::path ordner = kurs_anlegen(basis.pfad, "kurs1", kurs_mit_muster());
  fs::path anderer = kurs_anlegen(basis.pfad, "kurs2");
  bericht_kurs() {
    auto res = kurs_oeffnen(r, "kurs1");
    if (!res || res->status != 200) throw std::runtime_error("course did not open");
  }
  // Posts and checks the status, then gives the parsed body for 200 and 409. Any other status
  // gives JSON null, so callers that expect 500 look at the status alone.
  json antwort(const std::string& pfad, const json& body, int status = 200) {
    auto res = r.post(pfad, body);
    if (!res) throw std::runtime_error("no answer");
    EXPECT_EQ(res->status, status) << pfad << " " << body.dump();
    return res->status == 200 || res->status == 409 ? json::parse(res->body) : json();
  }
};

// Encodes an SVG as a base64 data URI, the form in which the report request carries drawings.
// Three bytes make 24 bits, cut into four groups of six: "<sv" is 3C 73 76, which gives 15, 7, 13,
// 54 and so "PHN2".
std::string bild(const std::string& svg) {
  static const char* zeichen = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string aus = "data:image/svg+xml;base64,";
  size_t i = 0;
  for (; i + 2 < svg.size(); i += 3) {
    // The casts to `uint8_t` keep a byte above 127 from being sign-extended into the bits of its
    // neighbours.
    uint32_t n = (uint8_t(svg[i]) << 16) | (uint8_t(svg[i + 1]) << 8) | uint8_t(svg[i + 2]);
    for (int s = 18; s >= 0; s -= 6) aus += zeichen[(n >> s) & 63];
  }
  // One or two bytes are left over. They are filled up with zero bits and padded to four
  // characters: a lone "M" becomes "TQ==", while two bytes give three characters and one "=".
  if (i < svg.size()) {
    uint32_t n = uint8_t(svg[i]) << 16 | (i + 1 < svg.size() ? uint8_t(svg[i + 1]) << 8 : 0);
    aus += zeichen[(n >> 18) & 63];
    aus += zeichen[(n >> 12) & 63];
    aus += i + 1 < svg.size() ? zeichen[(n >> 6) & 63] : '=';
    aus += '=';
  }
  return aus;
}

}  // namespace

TEST(DiagrammPruefen, AntwortenJeFall) {
  bericht_kurs u;
  struct fall {
    const char* name;
    json body;
    json erwartet;
  };
  // The first case swaps the sides of the relation, changes upper and lower case, the order of the
  // attributes, the label and the type word, and is still equal. A learner's text that cannot be
  // read is a successful check with one difference; a missing or broken model is a failed check
  // with "fehler".
  const fall faelle[] = {
      {"gleich, anders geschrieben",
       {{"aufgaben_nr", 1}, {"erd", "erDiagram\nbestellung }o--|| Kunde : x\nkunde { text Name\n int NR pk }"}},
       {{"success", true}, {"unterschiede", json::array()}, {"gleich", true}}},
      {"ein Unterschied",
       {{"aufgaben_nr", 1}, {"erd", "erDiagram\nKUNDE ||--o{ BESTELLUNG : x\nKUNDE { int nr\n string name }"}},
       {{"success", true},
        {"unterschiede", {"„KUNDE“: „nr“ sollte als Primärschlüssel (PK) markiert sein."}},
        {"gleich", false}}},
      {"kein ER-Diagramm", {{"aufgaben_nr", 1}, {"erd", "SELECT 1"}},
       {{"success", true},
        {"unterschiede",
         {"Dein Text ist noch kein lesbares ER-Diagramm. Zeile 1: Ein ER-Diagramm beginnt mit der Zeile „erDiagram“ "
          "(genau so geschrieben)."}},
        {"gleich", false}}},
      {"ohne Musterdiagramm", {{"aufgaben_nr", 2}, {"erd", "erDiagram"}},
       {{"success", false}, {"fehler", "Zu dieser Aufgabe gibt es kein Musterdiagramm."}}},
      {"fehlerhaftes Musterdiagramm", {{"aufgaben_nr", 4}, {"erd", "erDiagram"}},
       {{"success", false},
        {"fehler",
         "Das Musterdiagramm dieser Aufgabe ist fehlerhaft (Zeile 2: Die Kardinalität „x{“ gibt es nicht; rechts stehen o|, "
         "||, o{ oder |{.). Bitte sag der Person Bescheid, die den Kurs erstellt hat."}}},
  };
  for (const auto& f : faelle) {
    json a = u.antwort("/diagramm-pruefen", f.body);
    EXPECT_EQ(a, f.erwartet) << f.name;
    EXPECT_EQ(a.dump().find("gibt_auf"), std::string::npos) << "the model's text stays on the server: " << f.name;
  }

  // Two wrong answers to task 1 came after the equal one, so a later wrong answer does not take
  // the mark back.
  EXPECT_EQ(db_zeilen(u.ordner / "progress.db", "SELECT aufgaben_nr FROM geloest"),
            (std::vector<std::vector<std::string>>{{"1"}}))
      << "an equal diagram solves its task";

  // Without "erd" the saved diagram is judged.
  u.antwort("/erd-speichern", {{"aufgaben_nr", 1}, {"mermaid-code", modell}});
  // No "erd" in the body: the diagram saved just before is equal to the model.
  EXPECT_EQ(u.antwort("/diagramm-pruefen", {{"aufgaben_nr", 1}})["gleich"], true);

  // A page of another course, a task that does not exist, a task number that is text.
  json fremd = u.antwort("/diagramm-pruefen", {{"aufgaben_nr", 1}, {"erd", modell}, {"ordner", "kurs2"}}, 409);
  EXPECT_EQ(fremd["success"], false);
  // Naming the open course is accepted, so the 409 above comes from the other course and not from
  // the field itself.
  EXPECT_EQ(u.antwort("/diagramm-pruefen", {{"aufgaben_nr", 1}, {"erd", modell}, {"ordner", "kurs1"}})["gleich"], true);
  // The course has five tasks, so 6 is the first number past the end.
  u.antwort("/diagramm-pruefen", {{"aufgaben_nr", 6}, {"erd", modell}}, 500);
  u.antwort("/diagramm-pruefen", {{"aufgaben_nr", "1"}, {"erd", modell}}, 500);
}

TEST(Fortschrittsbericht, SchreibtEineEigenstaendigeDatei) {
  bericht_kurs u;
  // The angle brackets and quotes here, and the ampersand in the text below, are there to show the
  // escaping in the report.
  u.antwort("/query", {{"aufgaben_nr", 1}, {"sql", "SELECT name FROM kunde WHERE name < '<z>'"}});
  u.antwort("/text-speichern", {{"aufgaben_nr", 1}, {"text", "weil & darum"}});
  // The ticked answers travel as a string that holds JSON; the report's data turn it back into a
  // list.
  u.antwort("/mc-quiz-speichern", {{"aufgaben_nr", 2}, {"geklickte-antworten", "[\"a\",\"c\"]"}});
  u.antwort("/erd-speichern", {{"aufgaben_nr", 1}, {"mermaid-code", modell}});
  u.antwort("/notizen-speichern", {{"aufgaben_nr", 3}, {"notizen", "meine Notiz"}});
  const std::string gut = bild("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>KUNDE</text></svg>");
  const std::string datei = (u.ordner / "fortschritt-bericht.html").string();

  // The data alone first, as the page asks for it to draw the diagrams: nothing is written.
  json entwurf = u.antwort("/bericht-speichern", {{"ordner", "kurs1"}, {"nur_daten", true}});
  EXPECT_FALSE(fs::exists(datei));
  const json& a1 = entwurf["bericht"]["levels"][0]["aufgaben"][0];
  // Answers are saved for this task, but no check has passed yet.
  EXPECT_EQ(a1["geloest"], false);
  EXPECT_EQ(a1["text"], "weil & darum");
  EXPECT_EQ(a1["sql"], "SELECT name FROM kunde WHERE name < '<z>'");
  EXPECT_EQ(a1["erd"], modell);
  EXPECT_FALSE(a1.contains("notizen"));
  EXPECT_EQ(entwurf["bericht"]["levels"][0]["aufgaben"][1]["mc"], json::parse(R"(["a", "c"])"));
  // Only tasks that nothing judges tell whether they were answered.
  EXPECT_FALSE(a1.contains("beantwortet"));
  EXPECT_FALSE(entwurf["bericht"]["levels"][0]["aufgaben"][1].contains("beantwortet"));
  // Task 3 has a saved note and no answer, so a note does not count as one.
  EXPECT_EQ(entwurf["bericht"]["levels"][0]["aufgaben"][2]["beantwortet"], false);

  // The two rounds differ only in the notes flag, and the second one writes over the file of the
  // first.
  for (bool notizen : {false, true}) {
    SCOPED_TRACE(notizen ? "mit Notizen" : "ohne Notizen");
    // The name has blanks around it and angle brackets in it: the report shows it trimmed and
    // escaped. Drawings are keyed by the task number as text.
    json a = u.antwort("/bericht-speichern", {{"ordner", "kurs1"},
                                              {"lernender", " <Anna> "},
                                              {"notizen", notizen},
                                              {"zeichnungen", {{"1", gut}, {"4", "data:text/html;base64,PHNjcmlwdD4="}}}});
    ASSERT_EQ(a["success"], true);
    EXPECT_EQ(a["datei"], "fortschritt-bericht.html");
    std::string html = a["html"];
    // The answer carries the same HTML that was written to disk.
    EXPECT_EQ(lies(datei), html);
    EXPECT_NE(html.find("<h1>Übungskurs</h1>"), std::string::npos);
    EXPECT_NE(html.find("von <strong>&lt;Anna&gt;</strong>"), std::string::npos);
    EXPECT_NE(html.find("WHERE name &lt; &apos;&lt;z&gt;&apos;"), std::string::npos) << "SQL escaped";
    EXPECT_NE(html.find("weil &amp; darum"), std::string::npos);
    EXPECT_NE(html.find("<li>a</li><li>c</li>"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"" + gut + "\""), std::string::npos);
    // The drawing for task 4 is not an SVG image: it is dropped, and the report is written all the
    // same.
    EXPECT_EQ(html.find("data:text/html"), std::string::npos) << "only SVG drawings";
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // Compared with the flag, so this demands the note in one round and its absence in the other.
    EXPECT_EQ(html.find("meine Notiz") != std::string::npos, notizen) << "notes only when asked for";
    // The five tasks split into three that are judged and two open ones, and the two groups are
    // counted apart.
    EXPECT_NE(html.find("0 von 3 Aufgaben gelöst · 0 von 2 offenen Fragen beantwortet"), std::string::npos)
        << "a store without marks has none solved";
  }

  // Solved marks, the free quiz answered (the unjudged SQL task still holds only what it
  // started with); a course that is not the open one; a course never opened, without a store.
  u.antwort("/diagramm-pruefen", {{"aufgaben_nr", 1}, {"erd", modell}});
  u.antwort("/quiz-eingabe-speichern", {{"aufgaben_nr", 3}, {"quiz-eingabe", "weil"}});
  // The answers for "kurs1" have to be saved before this, as those requests name no folder and
  // concern the open course.
  kurs_oeffnen(u.r, "kurs2");
  // Stands for a course without a store. `fs::remove` merely returns false if there is no file.
  fs::remove(u.anderer / "progress.db");
  std::string ohne_store = u.antwort("/bericht-speichern", {{"ordner", "kurs2"}})["html"];
  // Without a store the sum gives just the number of tasks, and a task's state is a dash instead
  // of "nicht gelöst".
  EXPECT_NE(ohne_store.find("<p class=\"summe\">5 Aufgaben</p>"), std::string::npos);
  EXPECT_NE(ohne_store.find("stand-offen\">–"), std::string::npos);
  std::string html = u.antwort("/bericht-speichern", {{"ordner", "kurs1"}})["html"];
  // Both counts rose from 0 to 1: the equal diagram solved task 1, and the quiz text answered task
  // 3.
  EXPECT_NE(html.find("1 von 3 Aufgaben gelöst · 1 von 2 offenen Fragen beantwortet"), std::string::npos);
  EXPECT_NE(html.find("stand-ja\">✓ gelöst"), std::string::npos);
  EXPECT_NE(html.find("stand-nein\">nicht gelöst"), std::string::npos);
  EXPECT_NE(html.find("stand-ja\">✓ beantwortet"), std::string::npos);
  EXPECT_NE(html.find("stand-offen\">noch nicht beantwortet"), std::string::npos);

  // Only course folders of the base folder.
  for (const char* ref : {"..", "kurs1/vid", "/tmp", "fehlt"}) {
    json a = u.antwort("/bericht-speichern", {{"ordner", ref}});
    EXPECT_EQ(a["success"], false) << ref;
  }
  // A ".." taken from a course folder would have put the report here.
  EXPECT_FALSE(fs::exists(u.basis.pfad / "fortschritt-bericht.html"));
}

TEST(Fortschrittsbericht, TiefVerschachtelteAntwortBleibtText) {
  // The page's own text for ticked answers, read back as a list for the report: nested far
  // deeper than any reader here takes, it stays the text it is, in both programs.
  bericht_kurs u;
  // As many closing brackets as opening ones, so the text is well-formed JSON and depth alone
  // stands in the way of reading it as a list.
  const std::string tief = std::string(300000, '[') + std::string(300000, ']');
  u.antwort("/mc-quiz-speichern", {{"aufgaben_nr", 2}, {"geklickte-antworten", tief}});
  EXPECT_EQ(u.antwort("/bericht-speichern", {{"ordner", "kurs1"}, {"nur_daten", true}})["bericht"]["levels"][0]
                     ["aufgaben"][1]["mc"],
            tief);
  json datei = u.antwort("/bericht-speichern", {{"ordner", "kurs1"}});
  EXPECT_EQ(datei["success"], true);
  // A run of 1000 brackets is enough to show that the text reached the report.
  EXPECT_NE(datei["html"].get<std::string>().find(std::string(1000, '[')), std::string::npos);

  // `u` still holds the working directory, so the builder starts in the same base folder and reads
  // the store that the runner wrote.
  test_builder b;
  auto res = b.post("/fortschritt-laden", {{"ordner", "kurs1"}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body)["bericht"]["levels"][0]["aufgaben"][1]["mc"], tief);
}

TEST(Klassenuebersicht, LiestKursordnerOhneNotizen) {
  temp_ordner basis;
  fs::path ordner = kurs_anlegen(basis.pfad, "anna", kurs_mit_muster());
  {
    // Runner and working directory end with this block, so the builder below works from what is
    // left on disk.
    arbeitsordner cwd{basis.pfad};
    test_runner r;
    ASSERT_EQ(kurs_oeffnen(r, "anna")->status, 200);
    r.post("/query", {{"aufgaben_nr", 1}, {"sql", "SELECT * FROM kunde"}});
    r.post("/notizen-speichern", {{"aufgaben_nr", 1}, {"notizen", "geheim"}});
  }
  // A folder without a course file, for the refusals at the end.
  schreibe(basis.pfad / "leer" / "x.txt", "");
  arbeitsordner cwd{basis.pfad};
  test_builder b;
  auto res = b.post("/fortschritt-laden", {{"ordner", "anna"}});
  ASSERT_TRUE(res);
  json a = json::parse(res->body);
  ASSERT_EQ(a["success"], true);
  EXPECT_EQ(a["bericht"]["kurs"], "Übungskurs");
  EXPECT_EQ(a["bericht"]["fortschritt_gespeichert"], true);
  EXPECT_EQ(a["bericht"]["levels"][0]["aufgaben"][0]["sql"], "SELECT * FROM kunde");
  // Searched in the raw body, so neither the note nor a key for it may appear anywhere in the
  // answer.
  EXPECT_EQ(res->body.find("geheim"), std::string::npos);
  EXPECT_EQ(res->body.find("notizen"), std::string::npos);
  for (const char* name : {"..", "anna/vid", "leer", "fehlt"}) {
    auto r2 = b.post("/fortschritt-laden", {{"ordner", name}});
    ASSERT_TRUE(r2);
    EXPECT_EQ(json::parse(r2->body)["success"], false) << name;
  }
}

TEST(Klassenuebersicht, ProbeDesMusterdiagrammsImBaukasten) {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_builder b;
  struct fall {
    json body;
    json erwartet;
  };
  // The request brings its own model in "erd-loesung", so no course folder is needed. The second
  // case leaves out an entity, an attribute and the relation, and gets one difference for each, in
  // that order.
  const fall faelle[] = {
      {{{"erd-loesung", modell}, {"erd", "erDiagram\nBESTELLUNG }o--|| KUNDE : x\nKUNDE { int NR PK\n string name }"}},
       {{"success", true}, {"unterschiede", json::array()}, {"gleich", true}}},
      {{{"erd-loesung", modell}, {"erd", "erDiagram\nKUNDE { int nr PK }"}},
       {{"success", true},
        {"unterschiede",
         {"Die Entität „BESTELLUNG“ fehlt.", "„KUNDE“: Das Attribut „name“ fehlt.",
          "Die Beziehung zwischen „BESTELLUNG“ und „KUNDE“ fehlt."}},
        {"gleich", false}}},
      {{{"erd-loesung", "flowchart"}, {"erd", "erDiagram"}},
       {{"success", false},
        {"fehler", "Das Musterdiagramm ist fehlerhaft: Zeile 1: Ein ER-Diagramm beginnt mit der Zeile „erDiagram“ "
                   "(genau so geschrieben)."}}},
  };
  for (const auto& f : faelle) {
    auto res = b.post("/diagramm-pruefen", f.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body), f.erwartet) << f.body.dump();
  }
  // Unlike the runner, the builder does not fall back on a saved diagram: a request without "erd"
  // fails.
  auto res = b.post("/diagramm-pruefen", {{"erd-loesung", modell}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
}

TEST(Klassenuebersicht, FremderSpeicherOhneEndeWirdAbgelehnt) {
  // A handed-in store whose `aufgaben` is a view: one that sorts endless rows (its temporary
  // files once filled the disk) and one that never yields a row. The class overview shows the
  // folder without stored progress, the runner moves the store aside and opens the course;
  // neither runs the view, so neither writes much or holds much memory.
  const std::string zeilen =
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS aufgaben_nr, '' AS sql_code, "
      "'' AS eingabe, '' AS erd, '' AS quiz_eingabe, '' AS mc_antworten, 'None' AS verstanden, '' AS notizen FROM r";
  // The sort has to collect all rows before it can give the first. The filter matches none, as n
  // starts at 1 and only grows, so a read would search on without end.
  for (const std::string& rest : {std::string(" ORDER BY n"), std::string(" WHERE n < 0")}) {
    SCOPED_TRACE(rest);
    temp_ordner basis;
    fs::path ordner = kurs_anlegen(basis.pfad, "anna");
    sqlite3* db = nullptr;
    // Writes the store directly through SQLite. Creating a view does not run its query, so this
    // step ends at once.
    sqlite3_open((ordner / "progress.db").string().c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db, ("CREATE VIEW aufgaben AS " + zeilen + rest).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    arbeitsordner cwd{basis.pfad};
    std::optional<dateigroesse_grenze> grenze;
    // Caps a file at 32 MiB, so a view that did run would hit the limit instead of filling the
    // disk. The optional keeps the guard until the end of the round, and stays empty where no
    // limit can be set.
    if (dateigroesse_grenze::moeglich()) grenze.emplace(32u << 20);
    // Passing 1 resets the peak to the current use, so the reading at the end covers this round
    // and not the tests before it.
    sqlite3_memory_highwater(1);

    test_builder b;
    auto res = b.post("/fortschritt-laden", {{"ordner", "anna"}});
    ASSERT_TRUE(res);
    json a = json::parse(res->body);
    EXPECT_EQ(a["success"], true);
    EXPECT_EQ(a["bericht"]["fortschritt_gespeichert"], false);

    // Comes after the builder's request, because opening the course moves the store away that the
    // builder has to meet.
    test_runner r;
    auto seite = kurs_oeffnen(r, "anna");
    ASSERT_TRUE(seite);
    EXPECT_EQ(seite->status, 200);
    // The page names the file that the old store was moved to, which must still be in the course
    // folder.
    std::string alter_stand = seiten_attribut(seite->body, "alter-stand");
    EXPECT_TRUE(fs::exists(ordner / alter_stand)) << alter_stand;
    // The new store has a row for each of the five tasks.
    EXPECT_EQ(db_zeilen(ordner / "progress.db", "SELECT count(*) FROM aufgaben")[0][0], "5");
    // 16 MiB as the peak for both programs together, far below what collecting endless rows would
    // take.
    EXPECT_LT(sqlite3_memory_highwater(0), 16 << 20);
  }
}
