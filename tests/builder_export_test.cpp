/*
 * Posts requests to a builder's save routes in a temporary working folder and compares both the
 * answers and the bytes left on disk. A course-data save sets the course name held in the
 * builder's state, and later script, database and video saves write below that course's folder, so
 * most tests begin with one. The tests keep three outcomes apart: success, a refusal answered with
 * `success: false`, and a fault answered with a 4xx or 500 status. After refusals and faults they
 * list the folders as well, so that a partly written or temporary file would show up as an extra
 * entry.
 */
#include "builder/base64.h"
#include "kurs/kursdatei.h"
#include "support/dialog_attrappe.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Smallest course the tests use. Empty `db` and `skript` leave it to the save to fill in both
// names, while non-empty ones are sent as given. The name "Kurs Ä" is what the start page is
// searched for later.
json kursdaten(const std::string& db = "", const std::string& skript = "") {
  return json{{"kurs-name", "Kurs Ä"}, {"db-name", db}, {"sql-skript", skript}, {"levels", json::array()},
              {"custom-css", ""}, {"sql-hilfe", nullptr}, {"erd-hilfe", nullptr}};
}

// Compared with the whole parsed answer, so an additional key in it would fail the test too.
const json wahr = {{"success", true}};
const json falsch = {{"success", false}};

// Names of the entries of a folder, sorted.
std::vector<std::string> eintraege(const fs::path& p) {
  // directory_iterator gives no fixed order, hence the sort. It compares bytes: ".versteckt" comes
  // before "a.mp4", and "K.sql" before "daten.db.bak", because capitals precede small letters.
  // Expected lists must be written in that order.
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(p)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// `hier` is initialised from `basis.pfad`, so `basis` has to be declared first. Members are
// destroyed in reverse order, which means the folder outlives the object that works in it.
struct export_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};
};

}  // namespace

TEST_F(export_test, StandardnamenDerKursdatei) {
  test_builder b;
  struct fall {
    std::string db, skript, db_geschrieben, skript_geschrieben;
  };
  // An empty database name is derived from the script name. A script name of more than four
  // characters gives up its part from ".sql" on: "backup.sqlite" becomes "backup.db", and
  // "schema", with nothing to cut, becomes "schema.db". The match respects case, so "shop.SQL"
  // becomes "shop.SQL.db". Names of four characters, such as "a.sq" or ".sql", fall back to the
  // course name. A database name that is given is kept and has no influence on the script name.
  const std::vector<fall> tabelle = {
      {"", "shop.sql", "shop.db", "shop.sql"},
      {"", "", "Kurs1.db", "Kurs1.sql"},
      {"", "schema", "schema.db", "schema"},
      {"", "backup.sqlite", "backup.db", "backup.sqlite"},
      {"", "a.sq", "Kurs1.db", "a.sq"},
      {"", ".sql", "Kurs1.db", ".sql"},
      {"", "shop.SQL", "shop.SQL.db", "shop.SQL"},
      {"shop.db", "", "shop.db", "Kurs1.sql"},
      {"shop.db", "shop.sql", "shop.db", "shop.sql"},
      {"", "äöü.", "Kurs1.db", "äöü."},  // four characters, though seven bytes
  };
  // The rows share one builder and one course file, so each save must also replace the names
  // written by the row before.
  for (const auto& f : tabelle) {
    SCOPED_TRACE(f.db + " | " + f.skript);
    EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten(f.db, f.skript)}, {"dateiname", "Kurs1"}})), wahr);
    json geschrieben = kursdatei_lesen(basis.pfad / "Kurs1" / "Kurs1.json");
    EXPECT_EQ(geschrieben["db-name"], f.db_geschrieben);
    EXPECT_EQ(geschrieben["sql-skript"], f.skript_geschrieben);
  }
}

TEST_F(export_test, KursdateiImSchreibformatUndLaufzeitListetDenKurs) {
  test_builder b;
  // "zuerst" stands in front and "db-name" after "sql-skript", so a writer that sorted its keys
  // would be noticed. The empty object checks that `{}` stays on one line.
  json daten = {{"zuerst", 1}, {"kurs-name", "Übung"}, {"sql-skript", ""}, {"db-name", ""}, {"leer", json::object()}};
  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "Kurs1"}})), wahr);
  EXPECT_TRUE(fs::is_directory(basis.pfad / "Kurs1" / "vid"));
  std::string text = lies(basis.pfad / "Kurs1" / "Kurs1.json");
  // The format is pinned byte for byte: four spaces of indentation, "Ü" as plain UTF-8 instead of
  // an escape, the default names filled in at their old positions, and no line break at the end.
  EXPECT_EQ(text,
            "{\n    \"zuerst\": 1,\n    \"kurs-name\": \"Übung\",\n    \"sql-skript\": \"Kurs1.sql\",\n"
            "    \"db-name\": \"Kurs1.db\",\n    \"leer\": {}\n}");

  // The runner works in the same temporary folder and has to find the course just written, which
  // ties the builder's output to what the runner reads.
  test_runner r;
  auto seite = r.client().Get("/");
  ASSERT_TRUE(seite);
  EXPECT_EQ(seite->status, 200);
  EXPECT_NE(seite->body.find("Übung"), std::string::npos);
}

TEST_F(export_test, DateienLandenImKursordner) {
  test_builder b;
  // Before the first course-data save there is no course folder part.
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "SELECT 1;"}, {"name", "vorab.sql"}})), wahr);
  // With no course name in the state yet, the script lands directly in the base folder.
  EXPECT_EQ(lies(basis.pfad / "vorab.sql"), "SELECT 1;");

  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", "K"}})), wahr);
  fs::path k = basis.pfad / "K";
  // These two files come from no export. They are planted here so that the checks further down can
  // tell whether a later save removes or overwrites them.
  schreibe(k / "progress.db", "fortschritt");
  schreibe(k / "vid" / "alt.mp4", "alt");

  // The name "x" contains no ".sql", so the script is stored under the course name as K.sql.
  // "kurs.sqlite" below does contain it and is kept unchanged.
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "CREATE TABLE t(a);\nINSERT INTO t VALUES(1);\n"}, {"name", "x"}})), wahr);
  EXPECT_EQ(lies(k / "K.sql"), "CREATE TABLE t(a);\nINSERT INTO t VALUES(1);\n");
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "-- b"}, {"name", "kurs.sqlite"}})), wahr);
  EXPECT_EQ(lies(k / "kurs.sqlite"), "-- b");

  // Since 7 and 256 share no factor, i * 7 runs through all 256 byte values, zero included, before
  // it repeats. 70000 is 3 * 23333 + 1, so the encoded text ends in a group padded with "==".
  std::string db(70000, '\0');
  for (size_t i = 0; i < db.size(); ++i) db[i] = static_cast<char>(i * 7);
  EXPECT_EQ(antwort(b.post("/db-datei-speichern", {{"base64", daten_url(db)}, {"name", "daten.db.bak"}})), wahr);
  EXPECT_EQ(lies(k / "daten.db.bak"), db);
  // Here the name precedes the data, while the save above sends it after, so neither order may
  // matter. "daten" has no ".db" in it and therefore becomes K.db; "daten.db.bak" was kept.
  EXPECT_EQ(antwort(b.post("/db-datei-speichern", {{"name", "daten"}, {"base64", "data:image/png;base64," + base64_kodieren("xy")}})), wahr);
  EXPECT_EQ(lies(k / "K.db"), "xy");

  // Empty texts write nothing and need no name.
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", ""}})), wahr);
  EXPECT_EQ(antwort(b.post("/db-datei-speichern", {{"base64", ""}})), wahr);

  // An empty string and a data URL without payload differ: the first is skipped, the second writes
  // an empty file, here leer.mp4. Text without the base64 mark is skipped as well, which is why
  // alt.mp4 must keep its content.
  json videos = json::array({
      {{"name", "a.mp4"}, {"base64", daten_url("video a")}},
      {{"base64", ""}},                                   // skipped, needs no name
      {{"name", "alt.mp4"}, {"base64", "ohne Marke"}},    // skipped: the old file stays
      {{"name", "leer.mp4"}, {"base64", std::string(data_url_praefix)}},
      {{"name", ".versteckt"}, {"base64", daten_url("v")}},
  });
  EXPECT_EQ(antwort(b.post("/videos-speichern", {{"videos", videos}})), wahr);
  EXPECT_EQ(lies(k / "vid" / "a.mp4"), "video a");
  EXPECT_EQ(lies(k / "vid" / "alt.mp4"), "alt");
  EXPECT_EQ(lies(k / "vid" / "leer.mp4"), "");
  EXPECT_EQ(lies(k / "vid" / ".versteckt"), "v");
  EXPECT_EQ(eintraege(k / "vid"), (std::vector<std::string>{".versteckt", "a.mp4", "alt.mp4", "leer.mp4"}));

  // A second export replaces in place and leaves the rest alone.
  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten("neu.db")}, {"dateiname", "K"}})), wahr);
  // Only the entry in the course file changes. The listing below still shows K.db, so a new
  // database name does not rename the file saved earlier.
  EXPECT_EQ(kursdatei_lesen(k / "K.json")["db-name"], "neu.db");
  EXPECT_EQ(lies(k / "progress.db"), "fortschritt");
  EXPECT_EQ(eintraege(k), (std::vector<std::string>{"K.db", "K.json", "K.sql", "daten.db.bak", "kurs.sqlite", "progress.db", "vid"}));
}

// The page's order: the folder first (names checked, nothing of the course written), then every
// file, the course file last. Until that last save an earlier export stays whole and byte for
// byte, so a cancelled export leaves learners the course as it was, or none at all.
TEST_F(export_test, KursdateiZuletztLaesstDenVorigenExportBisDahinStehen) {
  test_builder b;
  fs::path k = basis.pfad / "K";
  // Uses the ordinary course-data route with `nur_ordner` set, so the names are checked and the
  // folder is made, but no course file is written.
  auto nur_ordner = [&](const json& daten, const std::string& name) {
    return antwort(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", name}, {"nur_ordner", true}}));
  };

  // A first export, cut off after its script: a folder without a course file, which no list
  // of course folders shows.
  EXPECT_EQ(nur_ordner(kursdaten("", "K.sql"), "K"), wahr);
  // The folder-only request already sets the course name. The script save that follows depends on
  // it to land in K.
  EXPECT_EQ(b.k.zustand.kurs_name, "K");
  EXPECT_EQ(eintraege(k), (std::vector<std::string>{"vid"}));
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "CREATE TABLE t(a);"}, {"name", "K.sql"}})), wahr);
  EXPECT_EQ(eintraege(k), (std::vector<std::string>{"K.sql", "vid"}));
  test_runner r;
  EXPECT_EQ(r.client().Get("/")->body.find("Kurs Ä"), std::string::npos);

  // Completed, then a second export that names a new video and is cut off before it.
  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten("", "K.sql")}, {"dateiname", "K"}})), wahr);
  // Kept as raw text, not parsed, because the later comparisons are meant to catch any changed
  // byte.
  std::string vorher = lies(k / "K.json");
  json neu = kursdaten("", "K.sql");
  // The nested braces build [{"aufgaben": [{"videos": ["neu.mp4"]}]}]: one level with one task
  // that names a video not yet uploaded.
  neu["levels"] = {{{"aufgaben", {{{"videos", {"neu.mp4"}}}}}}};
  EXPECT_EQ(nur_ordner(neu, "K"), wahr);
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "CREATE TABLE t(a, b);"}, {"name", "K.sql"}})), wahr);
  EXPECT_EQ(lies(k / "K.json"), vorher);
  EXPECT_NE(r.client().Get("/")->body.find("Kurs Ä"), std::string::npos);

  // The first request refuses what the last would refuse, before anything changes.
  json fremd = kursdaten("../x.db");
  // One bad path inside the course data and two bad folder names. A refusal must leave the course
  // name at "K", otherwise the next file save would go to a different folder.
  for (const auto& [daten, name] : std::vector<std::pair<json, std::string>>{{fremd, "K"}, {kursdaten(), "../aus"}, {kursdaten(), "K?"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(nur_ordner(daten, name), falsch);
    EXPECT_EQ(b.k.zustand.kurs_name, "K");
  }
  EXPECT_EQ(eintraege(basis.pfad), (std::vector<std::string>{"K"}));
  EXPECT_EQ(lies(k / "K.json"), vorher);
}

TEST_F(export_test, NamenAusDerAnfrageSindEinzelneKomponenten) {
  test_builder b;
  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", "K"}})), wahr);
  auto vorher = eintraege(basis.pfad);
  // The last name needs its explicit length of 8, since building a string from the bare literal
  // would stop at the zero byte and leave "nul".
  for (const std::string& name : std::vector<std::string>{"../aus", "a/b", "a\\b", "/abs", "..", ".", "", std::string("nul\0.mp4", 8)}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", name}})), falsch);
    EXPECT_EQ(b.k.zustand.kurs_name, "K");
    // A valid video comes first on purpose. The names have to be checked before anything is
    // written, or gut.mp4 would remain in the folder of a refused request.
    json videos = {{{"name", "gut.mp4"}, {"base64", daten_url("x")}}, {{"name", name}, {"base64", daten_url("x")}}};
    EXPECT_EQ(antwort(b.post("/videos-speichern", {{"videos", videos}})), falsch);
  }
  // The list is shorter because a suffix is added, without which the route would use the course
  // name instead. These four still hold a separator afterwards, whereas ".." would turn into the
  // harmless component "...sql".
  for (std::string name : {"../aus", "a/b", "a\\b", "/abs"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "x"}, {"name", name + ".sql"}})), falsch);
    EXPECT_EQ(antwort(b.post("/db-datei-speichern", {{"base64", daten_url("x")}, {"name", name + ".db"}})), falsch);
  }
  EXPECT_EQ(eintraege(basis.pfad), vorher);
  EXPECT_EQ(eintraege(basis.pfad / "K"), (std::vector<std::string>{"K.json", "vid"}));
  EXPECT_TRUE(fs::is_empty(basis.pfad / "K" / "vid"));  // no video of a refused request, no leftovers
  // Seen from the course folder, "../aus.sql" would land in the base folder, which the listing
  // covers. Seen from the base folder it would land one level higher, which is looked at here.
  EXPECT_FALSE(fs::exists(basis.pfad.parent_path() / "aus.sql"));
}

// The course file names its files inside its own folder only: the builder never writes a
// course file that the runner would refuse.
TEST_F(export_test, KursdateiNenntNurDateienImKursordner) {
  test_builder b;
  // Starts from fresh course data on each call, so a case differs from a valid course in just one
  // key.
  auto mit = [](const char* key, json wert) {
    json d = kursdaten();
    d[key] = std::move(wert);
    return d;
  };
  json video = kursdaten();
  video["levels"] = {{{"aufgaben", {{{"videos", {"../x.mp4"}}}}}}};
  for (const json& daten : {mit("db-name", "/abs/x.db"), mit("db-name", "../x.db"), mit("sql-skript", "a/b.sql"),
                            mit("sql-skript", "..\\b.sql"), video}) {
    SCOPED_TRACE(daten.dump());
    EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "K"}})), falsch);
    // No save has succeeded on this builder, so the name is still empty and no course folder may
    // exist either.
    EXPECT_EQ(b.k.zustand.kurs_name, "");
    EXPECT_TRUE(eintraege(basis.pfad).empty());
  }
}

// Unlike a refused name, which is answered normally with `success: false`, data that cannot be
// decoded or has the wrong shape ends in status 500.
TEST_F(export_test, FehlerAntwortenMit500UndSchreibenNichts) {
  test_builder b;
  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", "K"}})), wahr);
  fs::path vid = basis.pfad / "K" / "vid";
  auto status = [&](const std::string& pfad, const json& body) { return b.post(pfad, body)->status; };

  // Three data characters without "=" break off inside a group.
  EXPECT_EQ(status("/db-datei-speichern", {{"base64", "data:;base64,QUJ"}, {"name", "k.db"}}), 500);
  // The decoder may have produced bytes before it met the fault, but none of them may appear under
  // the final name.
  EXPECT_FALSE(fs::exists(basis.pfad / "K" / "k.db"));
  // QUJD alone would decode to "ABC"; the character outside ASCII after it still makes the whole
  // text invalid.
  EXPECT_EQ(status("/db-datei-speichern", {{"base64", "data:;base64,QUJDä"}, {"name", "k.db"}}), 500);
  EXPECT_EQ(status("/db-datei-speichern", {{"base64", 5}, {"name", "k.db"}}), 500);
  EXPECT_EQ(status("/db-datei-speichern", {{"base64", daten_url("x")}}), 500);  // no name
  EXPECT_EQ(status("/db-datei-speichern", nullptr), 500);

  // Videos before a fault stay written; the faulty one and those after it are not.
  json videos = json::array({{{"name", "1.mp4"}, {"base64", daten_url("eins")}},
                             {{"name", "2.mp4"}, {"base64", "data:;base64,QQ="}},
                             {{"name", "3.mp4"}, {"base64", daten_url("drei")}}});
  // "QQ=" has two data characters and only one of the two "=" it needs, so the second video fails.
  // This differs from a bad name, which stops the request before its first video is written.
  EXPECT_EQ(status("/videos-speichern", {{"videos", videos}}), 500);
  EXPECT_EQ(eintraege(vid), (std::vector<std::string>{"1.mp4"}));
  EXPECT_EQ(status("/videos-speichern", {{"videos", json::array({"kein Objekt"})}}), 500);
  EXPECT_EQ(status("/videos-speichern", {{"videos", json::array({{{"base64", daten_url("x")}}})}}), 500);
  EXPECT_EQ(status("/videos-speichern", {{"videos", "keine Liste"}}), 500);
  EXPECT_EQ(status("/kurs-daten-speichern", {{"daten", {{"db-name", ""}}}, {"dateiname", "K"}}), 500);

  // The body rules of every JSON route hold for the streamed ones too.
  auto c = b.client();
  // A wrong content type gives 415, a body that is not valid JSON gives 400. The bodies are, in
  // turn, cut off inside a string, preceded by a byte order mark, and then hold an unknown escape,
  // a lone surrogate and a byte that is not UTF-8.
  for (std::string pfad : {"/db-datei-speichern", "/videos-speichern"}) {
    EXPECT_EQ(c.Post(pfad.c_str(), "{}", "text/plain")->status, 415);
    EXPECT_EQ(c.Post(pfad.c_str(), "{\"base64\": \"QUJD", "application/json")->status, 400);
    EXPECT_EQ(c.Post(pfad.c_str(), "\xEF\xBB\xBF{}", "application/json")->status, 400);
    EXPECT_EQ(c.Post(pfad.c_str(), "{\"base64\": \"\\x\", \"name\": \"k.db\"}", "application/json")->status, 400);
    EXPECT_EQ(c.Post(pfad.c_str(), "{\"base64\": \"\\ud800\", \"name\": \"k.db\"}", "application/json")->status, 400);
    EXPECT_EQ(c.Post(pfad.c_str(), "{\"base64\": \"\xff\", \"name\": \"k.db\"}", "application/json")->status, 400);
  }
  // Escapes inside a data URL are read as JSON reads them.
  EXPECT_EQ(c.Post("/db-datei-speichern", "{\"name\": \"e.db\", \"base64\": \"data:\\/x;base64\\u002cQU\\u004aD\"}", "application/json")->status, 200);
  EXPECT_EQ(lies(basis.pfad / "K" / "e.db"), "ABC");
  // Duplicate keys: the last one counts, as for every other route.
  EXPECT_EQ(c.Post("/db-datei-speichern", "{\"name\": \"d.db\", \"base64\": \"" + daten_url("erst") + "\", \"base64\": \"" + daten_url("zwei") + "\"}", "application/json")->status, 200);
  // The first value is a complete, valid data URL, so its decoded bytes must be discarded when the
  // key turns up again.
  EXPECT_EQ(lies(basis.pfad / "K" / "d.db"), "zwei");
  EXPECT_EQ(eintraege(vid), (std::vector<std::string>{"1.mp4"}));
  EXPECT_EQ(eintraege(basis.pfad / "K"), (std::vector<std::string>{"K.json", "d.db", "e.db", "vid"}));
}

TEST_F(export_test, AbgebrochenerUploadHinterlaesstKeineDatei) {
  test_builder b;
  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", "K"}})), wahr);
  schreibe(basis.pfad / "K" / "vid" / "v.mp4", "alt");
  // 3 MiB of video become 4 MiB of base64, so cutting the body in half breaks it off well inside
  // the video's data.
  std::string body = json_text({{"videos", {{{"name", "v.mp4"}, {"base64", daten_url(std::string(3 << 20, 'v'))}}}}});

  // The header announces the full length although only half is sent; that is how the server can
  // tell that the request is incomplete.
  std::string kopf = "POST /videos-speichern HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(b.server->port) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  std::string teil = kopf + body.substr(0, body.size() / 2);
  ASSERT_TRUE(abgebrochen_senden(b.server->port, teil));

  // The next save still works. The broken request ends by itself, on its own worker: the two
  // may take the state mutex in either order, so its end is waited for.
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", ""}})), wahr);
  // More than one entry means that something besides v.mp4 is still lying there. The loop gives up
  // after 500 * 10 ms, about five seconds, and the checks below then report what is left.
  for (int i = 0; i < 500 && eintraege(basis.pfad / "K" / "vid").size() > 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(lies(basis.pfad / "K" / "vid" / "v.mp4"), "alt");
  EXPECT_EQ(eintraege(basis.pfad / "K" / "vid"), (std::vector<std::string>{"v.mp4"}));
}

// The four save routes, each writing `inhalt` into its own file of course K.
void alle_speichern(test_builder& b, const std::string& inhalt, std::vector<int>& status) {
  // Clearing first lets a caller reuse one vector. The course data must be saved first, because
  // that sets the course K into whose folder the other three write.
  status.clear();
  json daten = kursdaten("K.db", "K.sql");
  // Putting `inhalt` into the course name makes the course file change, and grow, along with the
  // other three files.
  daten["kurs-name"] = inhalt;
  status.push_back(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "K"}})->status);
  status.push_back(b.post("/sql-skript-speichern", {{"text", inhalt}, {"name", "K.sql"}})->status);
  status.push_back(b.post("/db-datei-speichern", {{"base64", daten_url(inhalt)}, {"name", "K.db"}})->status);
  status.push_back(b.post("/videos-speichern", {{"videos", {{{"name", "v.mp4"}, {"base64", daten_url(inhalt)}}}}})->status);
}

// Paths relative to the course folder, in the order in which alle_speichern calls the routes.
const std::vector<std::string> geschriebene = {"K.json", "K.sql", "K.db", "vid/v.mp4"};

TEST_F(export_test, LinkAmZielWirdErsetztNichtDurchschrieben) {
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  test_builder b;
  EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", "K"}})), wahr);
  temp_ordner anderswo;
  fs::path k = basis.pfad / "K";
  for (const auto& name : geschriebene) {
    // `filename()` drops the "vid/" part, so the four outside files lie side by side in a flat
    // folder.
    fs::path fremd = anderswo.pfad / fs::path(name).filename();
    schreibe(fremd, "gehört nicht zum Kurs");
    // create_symlink fails if the path exists, and K.json does after the first save. Removing a
    // file that is not there is no error.
    fs::remove(k / name);
    fs::create_symlink(fremd, k / name);
  }
  std::vector<int> status;
  alle_speichern(b, "neu", status);
  EXPECT_EQ(status, (std::vector<int>{200, 200, 200, 200}));
  for (const auto& name : geschriebene) {
    SCOPED_TRACE(name);
    // symlink_status looks at the entry itself. Checking the path directly would follow a
    // surviving link and report its target as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(k / name)));
    EXPECT_EQ(lies(anderswo.pfad / fs::path(name).filename()), "gehört nicht zum Kurs");
  }
  EXPECT_EQ(lies(k / "K.sql"), "neu");
  EXPECT_EQ(lies(k / "K.db"), "neu");
  EXPECT_EQ(kursdatei_lesen(k / "K.json")["kurs-name"], "neu");
}

TEST_F(export_test, FehlgeschlagenesSchreibenLaesstDieAlteDatei) {
  if (!dateigroesse_grenze::moeglich()) GTEST_SKIP() << "dieses System begrenzt die Dateigröße eines Prozesses nicht";
  test_builder b;
  std::vector<int> status;
  alle_speichern(b, "alt", status);
  ASSERT_EQ(status, (std::vector<int>{200, 200, 200, 200}));
  fs::path k = basis.pfad / "K";
  std::vector<std::string> vorher;
  for (const auto& name : geschriebene) vorher.push_back(lies(k / name));
  {
    // Every file would be larger than the disk allows; each route fails, none touches the old file.
    dateigroesse_grenze g(8192);
    // The content is 64 KiB against a limit of 8192 bytes, and as the course name it pushes the
    // course file over the limit too. The enclosing block lifts the limit before the results are
    // compared.
    alle_speichern(b, std::string(64 * 1024, 'n'), status);
  }
  EXPECT_EQ(status, (std::vector<int>{500, 500, 500, 500}));
  for (size_t i = 0; i < geschriebene.size(); ++i) EXPECT_EQ(lies(k / geschriebene[i]), vorher[i]) << geschriebene[i];
  EXPECT_EQ(eintraege(k), (std::vector<std::string>{"K.db", "K.json", "K.sql", "vid"}));  // no temporary file left
  EXPECT_EQ(eintraege(k / "vid"), std::vector<std::string>{"v.mp4"});
}

TEST_F(export_test, FehlenderKursordnerGibt500) {
  test_builder b;
  // Setting the state directly imitates a course whose folder is gone, which the routes have to
  // report instead of creating it.
  b.k.zustand.kurs_name = "fehlt";
  EXPECT_EQ(b.post("/sql-skript-speichern", {{"text", "x"}, {"name", "a.sql"}})->status, 500);
  EXPECT_EQ(b.post("/db-datei-speichern", {{"base64", daten_url("x")}, {"name", "a.db"}})->status, 500);
  EXPECT_EQ(b.post("/videos-speichern", {{"videos", {{{"name", "a"}, {"base64", daten_url("x")}}}}})->status, 500);
  EXPECT_EQ(antwort(b.post("/videos-speichern", {{"videos", {{{"base64", ""}}}}})), wahr);  // nothing to write
  schreibe(basis.pfad / "Datei", "");
  // A plain file occupies the name the course folder would need; the save must fail and leave that
  // file in place.
  EXPECT_EQ(b.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", "Datei"}})->status, 500);
  EXPECT_EQ(lies(basis.pfad / "Datei"), "");
}

TEST_F(export_test, WindowsBehaeltGewaehltenOrdnerUndSchreibtCrLf) {
  temp_ordner anderswo;
  dialog_attrappe d;
  d.antwort = anderswo.pfad.string();
  test_builder b("windows");
  b.k.platt.dialog = d.dialog();

  EXPECT_EQ(antwort(b.client().Get("/ordner-auswahl")), wahr);
  EXPECT_EQ(b.k.zustand.ordner, anderswo.pfad.string());
  for (int i = 0; i < 2; ++i)  // the choice holds for every save, not only the first
    EXPECT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", {{"a", {1}}, {"db-name", ""}, {"sql-skript", ""}}}, {"dateiname", "W"}})), wahr);
  fs::path k = anderswo.pfad / "W";
  // On Windows each line break of the course file is CR LF, and still none follows the closing
  // brace. The two empty names are filled from the folder name W.
  EXPECT_EQ(lies(k / "W.json"), "{\r\n    \"a\": [\r\n        1\r\n    ],\r\n    \"db-name\": \"W.db\",\r\n    \"sql-skript\": \"W.sql\"\r\n}");
  EXPECT_EQ(antwort(b.post("/sql-skript-speichern", {{"text", "a\nb\n"}, {"name", ""}})), wahr);
  // The script's line feeds are converted in the same way, and its empty name becomes W.sql.
  EXPECT_EQ(lies(k / "W.sql"), "a\r\nb\r\n");
  EXPECT_FALSE(fs::exists(basis.pfad / "W"));
  // On Windows a colon would open a drive part or a data stream.
  EXPECT_EQ(antwort(b.post("/videos-speichern", {{"videos", {{{"name", "v.mp4:strom"}, {"base64", daten_url("x")}}}}})), falsch);

  // On other systems every course-data save goes back to the base folder.
  test_builder l("linux");
  // Puts a foreign folder into the state beforehand, so the save has something to reset; the
  // course must then appear under the base folder, with plain LF.
  l.k.zustand.ordner = anderswo.pfad.string();
  EXPECT_EQ(antwort(l.post("/kurs-daten-speichern", {{"daten", kursdaten()}, {"dateiname", "L"}})), wahr);
  EXPECT_EQ(l.k.zustand.ordner, basis.pfad.string());
  EXPECT_TRUE(fs::exists(basis.pfad / "L" / "L.json"));
  EXPECT_EQ(lies(basis.pfad / "L" / "L.json").find('\r'), std::string::npos);
}
