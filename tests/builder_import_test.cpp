#include "builder/base64.h"
#include "kurs/kursdatei.h"
#include "support/dialog_attrappe.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Makes bytes that are the same on each run and include zero and high values. With saat 3, byte 0
// is 3, byte 1 is 134 and byte 127 is 0; the xor with i >> 7 changes the pattern from one stretch
// of 128 bytes to the next.
std::string binaer(size_t n, unsigned saat) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + saat) ^ (i >> 7));
  return s;
}

// Member order counts: hier is built from basis.pfad, so basis has to come first, and on
// destruction hier goes before the folder does.
struct import_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};

  httplib::Result laden(test_builder& b, const json& body) { return b.post("/ordnerdaten-laden", body); }
};

}  // namespace

TEST_F(import_test, ExportUndImportGebenAllesUnveraendertZurueck) {
  test_builder b;
  json daten = {{"kurs-name", "Kurs Ä 😀"}, {"db-name", "k.db"}, {"sql-skript", "k.sql"},
                {"levels", {{{"aufgaben", {{{"x", "\u0001\"\\"}}}}}}}, {"extra", 1.5}};
  std::string db = binaer(200001, 3), v1 = binaer(100000, 5), v2 = "";
  ASSERT_EQ(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "K"}})->status, 200);
  ASSERT_EQ(b.post("/sql-skript-speichern", {{"text", "CREATE TABLE t(a);\nSELECT 'ä';\n"}, {"name", "k.sql"}})->status, 200);
  ASSERT_EQ(b.post("/db-datei-speichern", {{"base64", daten_url(db)}, {"name", "k.db"}})->status, 200);
  ASSERT_EQ(b.post("/videos-speichern", {{"videos", {{{"name", "eins.mp4"}, {"base64", daten_url(v1)}}, {{"name", "leer.mp4"}, {"base64", daten_url(v2)}}}}})->status, 200);

  b.aus.leeren();
  auto r = laden(b, {{"ordner_name", "K"}});
  json a = antwort(r);
  EXPECT_EQ(a["success"], true);
  EXPECT_EQ(a["kurs-daten"], daten);
  EXPECT_EQ(a["sql-skript"], "k.sql");
  EXPECT_EQ(a["sql-skript-text"], "CREATE TABLE t(a);\nSELECT 'ä';\n");
  EXPECT_EQ(a["db-name"], "k.db");
  EXPECT_EQ(a["db-base64"], daten_url(db));
  EXPECT_EQ(r->body, json_text(a));  // exactly the compact writer's text, keys in order
  EXPECT_EQ(b.aus.zeilen(), (std::vector<std::string>{"Laden aus Ordner: K", "Ordner K", "Laden aus JSON-Datei: K.json",
                                                      "Laden aus SQL-Skript: k.sql", "Laden aus SQLite-Datei: k.db"}));
  EXPECT_EQ(b.k.zustand.ordner, "K");

  auto rv = b.client().Get("/videos-laden");
  json va = antwort(rv);
  EXPECT_EQ(rv->body, json_text(va));
  ASSERT_EQ(va["video-daten"].size(), 2u);
  std::map<std::string, std::string> videos;
  for (const auto& v : va["video-daten"]) {
    EXPECT_EQ(v.begin().key(), "name");
    videos[v["name"]] = v["base64"];
  }
  EXPECT_EQ(videos["eins.mp4"], daten_url(v1));
  EXPECT_EQ(videos["leer.mp4"], std::string(data_url_praefix));

  // What the import hands out, sent back unchanged, writes the same bytes again.
  fs::remove_all(basis.pfad / "K" / "vid");
  fs::remove(basis.pfad / "K" / "k.db");
  ASSERT_EQ(b.post("/kurs-daten-speichern", {{"daten", a["kurs-daten"]}, {"dateiname", "K"}})->status, 200);
  ASSERT_EQ(b.post("/db-datei-speichern", {{"base64", a["db-base64"]}, {"name", a["db-name"]}})->status, 200);
  ASSERT_EQ(b.post("/videos-speichern", {{"videos", va["video-daten"]}})->status, 200);
  EXPECT_EQ(lies(basis.pfad / "K" / "k.db"), db);
  EXPECT_EQ(lies(basis.pfad / "K" / "vid" / "eins.mp4"), v1);
  EXPECT_EQ(lies(basis.pfad / "K" / "vid" / "leer.mp4"), "");
}

TEST_F(import_test, WindowsSkriptMitCrLfKommtMitLfZurueck) {
  dialog_attrappe d;
  test_builder b("windows");
  b.k.platt.dialog = d.dialog();
  ASSERT_EQ(b.post("/kurs-daten-speichern", {{"daten", {{"db-name", ""}, {"sql-skript", ""}}}, {"dateiname", "W"}})->status, 200);
  ASSERT_EQ(b.post("/sql-skript-speichern", {{"text", "a\nb\n"}, {"name", ""}})->status, 200);
  EXPECT_EQ(lies(basis.pfad / "W" / "W.sql"), "a\r\nb\r\n");
  schreibe(basis.pfad / "W" / "W.sql", "a\r\nb\rc\n");

  // The Windows way: pick the course folder itself, then load without a name.
  d.antwort = (basis.pfad / "W").string();
  EXPECT_EQ(antwort(b.client().Get("/ordner-auswahl"))["success"], true);
  json a = antwort(laden(b, json::object()));
  EXPECT_EQ(a["sql-skript-text"], "a\nb\nc\n");
  EXPECT_EQ(a["kurs-daten"], (json{{"db-name", "W.db"}, {"sql-skript", "W.sql"}}));
}

// A folder without a loadable course is an ordinary answer, 200 with success false. The cases
// differ in the reason, which shows in the printed lines.
TEST_F(import_test, KeinKursImOrdner) {
  test_builder b;
  fs::create_directory(basis.pfad / "leer");
  schreibe(basis.pfad / "zwei" / "a.json", "{}");
  fs::create_directory(basis.pfad / "zwei" / "b.json");  // folders count too
  // The ending is compared with its case, so a.JSON does not count as a course file.
  schreibe(basis.pfad / "gross" / "a.JSON", "{}");
  // Parses, but an empty object is no course: the load stops without a failure line, hence three
  // lines and not four.
  schreibe(basis.pfad / "nichts" / "k.json", "{}");
  // The JSON behind the byte order mark is complete, so the mark alone makes the file unreadable
  // and brings the fourth line.
  schreibe(basis.pfad / "bom" / "k.json", "\xEF\xBB\xBF{\"sql-skript\": \"\", \"db-name\": \"\"}");
  schreibe(basis.pfad / "kaputt" / "k.json", "{\"a\": ");
  struct fall {
    std::string ordner, zeile;
    size_t zeilen;  // a file that cannot be read adds its failure after the line naming it
  };
  // The first two lines name the folder in each case. For the folder that does not exist the text
  // is empty, which leaves the wording of its third line unchecked.
  for (const fall& f : std::vector<fall>{{"leer", "Keine JSON-Datei im Ordner gefunden.", 3},
                                         {"gross", "Keine JSON-Datei im Ordner gefunden.", 3},
                                         {"zwei", "Mehr als eine JSON-Datei im Ordner gefunden.", 3},
                                         {"nichts", "Laden aus JSON-Datei: k.json", 3},
                                         {"bom", "Laden aus JSON-Datei: k.json", 4},
                                         {"kaputt", "Laden aus JSON-Datei: k.json", 4},
                                         {"fehlt", "", 3}}) {
    SCOPED_TRACE(f.ordner);
    b.aus.leeren();
    EXPECT_EQ(antwort(laden(b, {{"ordner_name", f.ordner}})), (json{{"success", false}}));
    auto z = b.aus.zeilen();
    // Has to stop the test on a mismatch, as the lines are indexed next.
    ASSERT_EQ(z.size(), f.zeilen);
    EXPECT_EQ(z[0], "Laden aus Ordner: " + f.ordner);
    EXPECT_EQ(z[1], "Ordner " + f.ordner);
    if (!f.zeile.empty()) {
      EXPECT_EQ(z[2], f.zeile);
    }
    EXPECT_EQ(b.k.zustand.ordner, f.ordner);  // the requested folder stays, loaded or not
  }

  // A cancelled folder dialog leaves the empty path, which cannot be listed.
  b.k.zustand.ordner = "";
  // Null and the empty string end alike here, and neither puts another path into the state.
  EXPECT_EQ(antwort(laden(b, {{"ordner_name", nullptr}})), (json{{"success", false}}));
  EXPECT_EQ(antwort(laden(b, {{"ordner_name", ""}})), (json{{"success", false}}));
  EXPECT_EQ(b.k.zustand.ordner, "");
}

TEST_F(import_test, FehlendeTeileLadenLeer) {
  test_builder b;
  fs::path k = basis.pfad / "K";
  // The course file itself is good, so the load succeeds. Files it names that do not exist come
  // back with empty name and content, while kurs-daten keeps the names as written.
  schreibe(k / "K.json", "{\"sql-skript\": \"fehlt.sql\", \"db-name\": \"fehlt.db\"}");
  json a = antwort(laden(b, {{"ordner_name", "K"}}));
  EXPECT_EQ(a, (json{{"success", true}, {"kurs-daten", {{"sql-skript", "fehlt.sql"}, {"db-name", "fehlt.db"}}},
                     {"sql-skript", ""}, {"sql-skript-text", ""}, {"db-name", ""}, {"db-base64", ""}}));
  auto z = b.aus.zeilen();
  // A missing file gets no attempt line, so its notice follows directly on the three lines for
  // folder and course file.
  EXPECT_EQ(z.at(3), "SQL-Skript 'fehlt.sql' nicht im Projektordner gefunden.");
  EXPECT_EQ(z.at(4), "DB-Datei 'fehlt.db' nicht im Projektordner gefunden.");

  // Empty names lead to the course folder itself, which is no file; bad UTF-8 is refused.
  schreibe(k / "K.json", "{\"sql-skript\": \"\", \"db-name\": \"\"}");
  b.aus.leeren();
  a = antwort(laden(b, {{"ordner_name", "K"}}));
  EXPECT_EQ(a["sql-skript"], "");
  EXPECT_EQ(a["db-base64"], "");
  z = b.aus.zeilen();
  // Three lines for folder and course file, then three for each part: the attempt, the failure and
  // the notice. 3 + 2 * 3 = 9; the wording of the failures in z[4] and z[7] is left open.
  ASSERT_EQ(z.size(), 9u);
  EXPECT_EQ(z[3], "Laden aus SQL-Skript: ");
  EXPECT_EQ(z[5], "SQL-Skript '' nicht im Projektordner gefunden.");
  EXPECT_EQ(z[6], "Laden aus SQLite-Datei: ");
  EXPECT_EQ(z[8], "DB-Datei '' nicht im Projektordner gefunden.");

  // A number as db-name does not fail the load; it is turned into text, and '7' appears in the
  // notice.
  schreibe(k / "K.json", "{\"sql-skript\": \"s.sql\", \"db-name\": 7}");
  // The script exists but is not valid UTF-8, and ends in the same notice as a script that is
  // missing.
  schreibe(k / "s.sql", "\xff\xfe");
  b.aus.leeren();
  a = antwort(laden(b, {{"ordner_name", "K"}}));
  EXPECT_EQ(a["sql-skript-text"], "");
  z = b.aus.zeilen();
  EXPECT_EQ(z.at(5), "SQL-Skript 's.sql' nicht im Projektordner gefunden.");
  EXPECT_EQ(z.back(), "DB-Datei '7' nicht im Projektordner gefunden.");
}

// Names in the course file that lead out of the course folder are not read: the page gets
// neither the file nor its text, but the refusal in words.
TEST_F(import_test, NamenAusDemKursordnerHinausWerdenAbgelehnt) {
  temp_ordner anderswo;
  // The text is a marker: the answers are searched for it further down.
  schreibe(anderswo.pfad / "passwd", "GEHEIM");
  test_builder b;
  fs::path k = basis.pfad / "K";
  const std::string aussen = (anderswo.pfad / "passwd").string();
  struct fall {
    json kurs;
    std::string link;  // "s.sql" made a link to the outside file first
  };
  // Covers an absolute path, paths with separators and a plain name that is a link. sub/x.db would
  // stay inside the course folder and is refused all the same.
  const fall faelle[] = {
      {{{"sql-skript", aussen}, {"db-name", aussen}}, ""},
      {{{"sql-skript", "../K2/s.sql"}, {"db-name", "sub/x.db"}}, ""},
      {{{"sql-skript", "s.sql"}, {"db-name", "s.sql"}}, aussen},
  };
  for (const auto& f : faelle) {
    if (!f.link.empty() && !verweise_moeglich()) continue;  // see kein_verweis
    SCOPED_TRACE(f.kurs.dump());
    // Clears the folder so that a file or link from the case before cannot affect this one.
    fs::remove_all(k);
    schreibe(k / "K.json", f.kurs.dump());
    if (!f.link.empty()) fs::create_symlink(f.link, k / "s.sql");
    b.aus.leeren();
    auto r = laden(b, {{"ordner_name", "K"}});
    json a = antwort(r);
    EXPECT_EQ(a["success"], true);
    EXPECT_EQ(a["kurs-daten"], f.kurs);
    EXPECT_EQ(a["sql-skript"], "");
    EXPECT_EQ(a["sql-skript-text"], "");
    EXPECT_EQ(a["db-name"], "");
    EXPECT_EQ(a["db-base64"], "");
    ASSERT_EQ(a["abgelehnt"].size(), 2u);
    EXPECT_NE(a["abgelehnt"][0].get<std::string>().find("SQL-Skript"), std::string::npos);
    EXPECT_NE(a["abgelehnt"][1].get<std::string>().find("Datenbankdatei"), std::string::npos);
    EXPECT_EQ(r->body.find("GEHEIM"), std::string::npos);
    // A database travels as base64, so the marker is searched in that form too; its six bytes
    // encode to eight characters without padding.
    EXPECT_EQ(r->body.find(base64_kodieren("GEHEIM")), std::string::npos);
    auto z = b.aus.zeilen();
    // One refusal per name takes the place of the attempt lines, 3 + 2 = 5, in the same words as
    // the page gets.
    ASSERT_EQ(z.size(), 5u);
    EXPECT_EQ(z[3], a["abgelehnt"][0]);
    EXPECT_EQ(z[4], a["abgelehnt"][1]);
  }

  // Videos that are links out of the course folder stay behind, and so does a vid that is one.
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  fs::remove_all(k);
  schreibe(k / "vid" / "gut.mp4", "V");
  fs::create_symlink(aussen, k / "vid" / "raus.mp4");
  // A link whose target stays inside the folder is followed, so drin.mp4 is listed beside gut.mp4.
  fs::create_symlink("gut.mp4", k / "vid" / "drin.mp4");
  // Set by hand, since K has no course file at this point and a load would find no course.
  b.k.zustand.ordner = "K";
  b.aus.leeren();
  json v = antwort(b.client().Get("/videos-laden"));
  std::vector<std::string> namen;
  for (const auto& e : v["video-daten"]) namen.push_back(e["name"]);
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::string>{"drin.mp4", "gut.mp4"}));
  EXPECT_EQ(b.aus.zeilen().size(), 2u);
  fs::remove_all(k / "vid");
  fs::create_directory_symlink(anderswo.pfad, k / "vid");
  v = antwort(b.client().Get("/videos-laden"));
  EXPECT_TRUE(v["video-daten"].empty());
}

TEST_F(import_test, UngueltigeKursdatenGeben500) {
  test_builder b;
  // Each text parses as JSON. Four are no object and two lack one of the two names a course needs;
  // that gives 500, whereas text that does not parse gives success false.
  for (std::string inhalt : {"[]", "\"\"", "3", "null", "{\"db-name\": \"x\"}", "{\"sql-skript\": \"x\"}"}) {
    SCOPED_TRACE(inhalt);
    schreibe(basis.pfad / "K" / "K.json", inhalt);
    EXPECT_EQ(laden(b, {{"ordner_name", "K"}})->status, 500);
  }
  EXPECT_EQ(laden(b, nullptr)->status, 500);
  EXPECT_EQ(laden(b, json::array())->status, 500);
  // A course file holding {} is no course.
  schreibe(basis.pfad / "K" / "K.json", "{}");
  b.aus.leeren();
  EXPECT_EQ(antwort(laden(b, {{"ordner_name", "K"}})), (json{{"success", false}}));
  EXPECT_EQ(b.aus.zeilen().size(), 3u);  // neither script nor database was looked for
}

TEST_F(import_test, VideosLaden) {
  test_builder b;
  b.k.zustand.ordner = "K";
  // Without a vid folder the answer is an empty list and nothing is printed; an empty vid gives
  // the same answer but prints its line.
  fs::create_directory(basis.pfad / "K");
  json leer = {{"success", true}, {"video-daten", json::array()}};
  EXPECT_EQ(antwort(b.client().Get("/videos-laden")), leer);
  EXPECT_TRUE(b.aus.zeilen().empty());

  fs::create_directory(basis.pfad / "K" / "vid");
  EXPECT_EQ(antwort(b.client().Get("/videos-laden")), leer);
  EXPECT_EQ(b.aus.zeilen(), (std::vector<std::string>{"Videos laden..."}));

  // Names with a leading dot are not filtered out: this file is one of the two counted below.
  schreibe(basis.pfad / "K" / "vid" / ".punkt", "p");
  schreibe(basis.pfad / "K" / "vid" / pfad_aus_utf8("ü.mp4"), "u");
  auto r = b.client().Get("/videos-laden");
  json a = antwort(r);
  EXPECT_EQ(a["video-daten"].size(), 2u);
  EXPECT_EQ(r->body, json_text(a));
  EXPECT_NE(r->body.find("\"\\u00fc.mp4\""), std::string::npos);

  // The answer's length is announced, so a browser that accepts compression gets it as is.
  auto gz = b.client().Get("/videos-laden", {{"Accept-Encoding", "gzip, br"}});
  EXPECT_EQ(gz->get_header_value("Content-Encoding"), "");

  fs::create_directory(basis.pfad / "K" / "vid" / "unter");
  EXPECT_EQ(b.client().Get("/videos-laden")->status, 500);
  // Taken away so that the next 500 comes from vid being a plain file and not from the subfolder.
  fs::remove(basis.pfad / "K" / "vid" / "unter");
  fs::remove_all(basis.pfad / "K" / "vid");
  schreibe(basis.pfad / "K" / "vid", "kein Ordner");
  EXPECT_EQ(b.client().Get("/videos-laden")->status, 500);

  // The state mutex is free again after each streamed answer.
  std::unique_lock l(b.k.zustand.mutex, std::try_to_lock);
  EXPECT_TRUE(l.owns_lock());
}

// A client that reads "/videos-laden" slowly: it takes the first piece, then waits until it is
// let go, and reads the rest.
struct langsamer_leser {
  std::promise<void> angefangen;
  std::mutex m;
  std::condition_variable cv;
  bool weiter = false;
  size_t empfangen = 0;
  bool ganz = false;  // the whole answer arrived
  std::thread faden;
  explicit langsamer_leser(const test_builder& b) {
    faden = std::thread([this, &b] {
      ganz = static_cast<bool>(b.client().Get("/videos-laden", [this](const char*, size_t n) {
        if (empfangen == 0) {
          angefangen.set_value();
          std::unique_lock l(m);
          cv.wait(l, [this] { return weiter; });
        }
        empfangen += n;
        return true;
      }));
    });
    angefangen.get_future().wait();
  }
  void loslassen() {
    {
      std::lock_guard l(m);
      weiter = true;
    }
    cv.notify_all();
    faden.join();
  }
};

// A client that reads a large streamed answer slowly holds up no other route: the state mutex is
// free while the answer flows, and the other route answers before the stream ends. A file that
// gets shorter meanwhile cuts the answer short, and a line on stderr names the route and file.
TEST_F(import_test, LangsamerLeserHaeltKeineAndereRouteAuf) {
  test_builder b;
  b.k.zustand.ordner = "K";
  fs::create_directories(basis.pfad / "K" / "vid");
  const fs::path video = basis.pfad / "K" / "vid" / "gross.mp4";
  const size_t groesse = 24 << 20;  // far more than the sockets' buffers take
  schreibe(video, std::string(groesse, 'v'));

  {
    langsamer_leser leser(b);
    // The bound is only a way out should the route wait for the reader.
    httplib::Client c = b.client();
    c.set_read_timeout(30, 0);
    auto r = c.Post("/ordnerdaten-laden", "{}", "application/json");
    EXPECT_TRUE(r && r->status == 200 && r->body == R"({"success": false})");
    leser.loslassen();
    EXPECT_TRUE(leser.ganz);
    EXPECT_GT(leser.empfangen, base64_laenge(groesse));
  }
  {
    langsamer_leser leser(b);
    testing::internal::CaptureStderr();
    fs::resize_file(video, 1 << 20);
    leser.loslassen();
    const std::string fehler = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(leser.ganz);
    EXPECT_EQ(fehler, "Fehler bei GET /videos-laden: '" + utf8_aus_pfad(fs::path("K") / "vid" / "gross.mp4") +
                          "' wurde beim Senden kürzer oder ließ sich nicht lesen\n");
  }
}

// The second dataset's script goes out and comes back like the first; its keys appear in the
// load's answer only for a course that names one.
TEST_F(import_test, PruefskriptHinUndZurueck) {
  test_builder b;
  json daten = {{"kurs-name", "P"}, {"db-name", "p.db"}, {"sql-skript", "p.sql"}, {"pruef-skript", "p-pruef.sql"}, {"levels", json::array()}};
  ASSERT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "P"}}))["success"], true);
  ASSERT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "CREATE TABLE t(a);\n"}, {"name", "p.sql"}}))["success"], true);
  ASSERT_EQ(antwort(b.post("/pruef-skript-speichern", {{"text", "CREATE TABLE t(a);\nINSERT INTO t VALUES (2);\n"}, {"name", "p-pruef.sql"}}))["success"], true);
  // Refused are the empty name, one without the .sql ending, paths, a Windows device name, and
  // P.sql, which differs from the course's own p.sql in case alone and would be the same file on
  // some file systems.
  for (const std::string name : {"", "p-pruef", "../x.sql", "P.sql", "a/b.sql", "CON.sql"})
    EXPECT_EQ(antwort(b.post("/pruef-skript-speichern", {{"text", "x"}, {"name", name}}))["success"], false) << name;
  EXPECT_EQ(lies(basis.pfad / "P" / "p-pruef.sql"), "CREATE TABLE t(a);\nINSERT INTO t VALUES (2);\n");

  b.aus.leeren();
  auto r = laden(b, {{"ordner_name", "P"}});
  json a = antwort(r);
  std::vector<std::string> keys;
  for (const auto& [k, v] : a.items()) keys.push_back(k);
  // The second script's keys sit between db-name and db-base64, which stays last.
  EXPECT_EQ(keys, (std::vector<std::string>{"success", "kurs-daten", "sql-skript", "sql-skript-text", "db-name", "pruef-skript",
                                            "pruef-skript-text", "db-base64"}));
  EXPECT_EQ(a["pruef-skript-text"], "CREATE TABLE t(a);\nINSERT INTO t VALUES (2);\n");
  EXPECT_EQ(r->body, json_text(a));
  EXPECT_EQ(b.aus.zeilen().at(5), "Laden aus Prüfskript: p-pruef.sql");

  // A name that leads out of the folder is refused as the first script's would be; a missing file is said.
  daten["pruef-skript"] = "../P/p-pruef.sql";
  // The path leads back to the very file saved above, yet is refused for its form; the first
  // script still loads, hence a single refusal.
  schreibe(basis.pfad / "P" / "P.json", json_text(daten));
  a = antwort(laden(b, {{"ordner_name", "P"}}));
  EXPECT_EQ(a["pruef-skript"], "");
  EXPECT_EQ(a["abgelehnt"].size(), 1u);
  daten["pruef-skript"] = "fehlt.sql";
  schreibe(basis.pfad / "P" / "P.json", json_text(daten));
  b.aus.leeren();
  a = antwort(laden(b, {{"ordner_name", "P"}}));
  EXPECT_EQ(a["pruef-skript-text"], "");
  EXPECT_EQ(b.aus.zeilen().back(), "Prüfskript 'fehlt.sql' nicht im Projektordner gefunden.");
}
