// The video route: downloads from the open course's vid folder, byte ranges, conditional
// requests, and every way of reaching a file outside that folder.
#include "kurs_fixture.h"

#include <gtest/gtest.h>

namespace {

// The byte at offset i is 'a' + i % 26, so a slice cut at a wrong offset shows in the comparison
// unless it is off by a multiple of 26. Offset 990, for instance, must begin with 'c', because 990
// % 26 is 2.
std::string muster(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Members are built in the order they stand here: the temporary folder first, since the working
// directory and the course folder are made from its path, and the film before the constructor body
// writes it to disk. Destruction runs backwards, so the runner is gone before the folder is.
struct video_kurs {
  temp_ordner basis;
  arbeitsordner cwd{basis.pfad};
  test_runner r;
  fs::path ordner = kurs_anlegen(basis.pfad, "kurs1");
  std::string film = muster(1000);
  video_kurs() {
    schreibe(ordner / "vid" / "film.mp4", film);
    schreibe(ordner / "vid" / "sub" / "b.webm", "webm");
    schreibe(ordner / "vid" / "leer.ogg", "");
    schreibe(ordner / "vid" / pfad_aus_utf8("Übung 1.pdf"), "pdf");
    schreibe(ordner / "geheim.txt", "geheim");
    // Relative targets count from the link's own folder: "raus" leads to geheim.txt one level
    // above vid, "basis" to the whole temporary tree, and only "drin.mp4" stays inside. Without
    // links the first two names simply do not exist, so their 404 expectation holds there as well.
    if (verweise_moeglich()) {
      fs::create_symlink("../geheim.txt", ordner / "vid" / "raus");
      fs::create_symlink(basis.pfad, ordner / "vid" / "basis");
      fs::create_symlink("film.mp4", ordner / "vid" / "drin.mp4");
    }
    if (kurs_oeffnen(r, "kurs1")->status != 200) throw std::runtime_error("course did not open");
  }
  httplib::Result get(const std::string& pfad, const httplib::Headers& h = {}) const {
    return r.client().Get(pfad.c_str(), h);
  }
};

}  // namespace

TEST(VideoRoute, SendsFilesAsDownloads) {
  video_kurs v;
  struct fall {
    const char* pfad;
    std::string inhalt;
    const char* typ;
    const char* anhang;
  };
  // A path with ".." is served as long as it ends up inside vid, and a link is offered under its
  // own name, not its target's. In the plain filename each of the two UTF-8 bytes of the umlaut
  // becomes an underscore. The literal is split after \x9C because the following "b" would be read
  // as another hex digit.
  const fall faelle[] = {
      {"/film.mp4", v.film, "video/mp4", "attachment; filename=\"film.mp4\""},
      {"/sub/b.webm", "webm", "video/webm", "attachment; filename=\"b.webm\""},
      {"/sub/../film.mp4", v.film, "video/mp4", "attachment; filename=\"film.mp4\""},
      {"/drin.mp4", v.film, "video/mp4", "attachment; filename=\"drin.mp4\""},
      {"/leer.ogg", "", "video/ogg", "attachment; filename=\"leer.ogg\""},
      // The client percent-decodes header values, so the encoded name arrives decoded.
      {"/%C3%9Cbung%201.pdf", "pdf", "application/pdf",
       "attachment; filename=\"__bung 1.pdf\"; filename*=UTF-8''\xC3\x9C" "bung 1.pdf"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.pfad);
    if (!verweise_moeglich() && std::string(f.pfad) == "/drin.mp4") continue;  // a link, see kein_verweis
    auto res = v.get(f.pfad);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, f.inhalt);
    EXPECT_EQ(res->get_header_value("Content-Type"), f.typ);
    EXPECT_EQ(res->get_header_value("Content-Disposition"), f.anhang);
    EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(f.inhalt.size()));
  }
  // Written after the course was opened, so the file must be found at request time.
  schreibe(v.ordner / "vid" / "x.unbekannt", "?");
  EXPECT_EQ(v.get("/x.unbekannt")->get_header_value("Content-Type"), "application/octet-stream");
}

TEST(VideoRoute, NothingOutsideTheVidFolder) {
  video_kurs v;
  // Encoded slashes and backslashes must be judged after decoding, and the %00 must not cut the
  // name down to the existing film.mp4. "/sub" is a folder, which is not sent either.
  const char* const pfade[] = {
      "/../geheim.txt",    "/..%2fgeheim.txt", "/..%5Cgeheim.txt",  "/sub/../../geheim.txt", "/sub%5C..%5C..%5Cgeheim.txt",
      "/%2Fetc%2Fpasswd",  "/%5Cetc%5Cpasswd", "/raus",             "/basis/kurs1/geheim.txt",
      "/sub",              "/fehlt.mp4",       "/query",            "/film.mp4%00.txt",
  };
  for (const char* p : pfade) {
    auto res = v.get(p);
    ASSERT_TRUE(res) << p;
    EXPECT_EQ(res->status, 404) << p;
    // Several of the requested paths contain this word too, so an error body that repeats the path
    // would also fail here.
    EXPECT_EQ(res->body.find("geheim"), std::string::npos) << p;
  }
  // Static files stay with the static folder, even when vid has a file of that name.
  schreibe(v.ordner / "vid" / "static" / "app.css", "aus vid");
  EXPECT_NE(v.get("/static/app.css")->body, "aus vid");
  EXPECT_EQ(v.get("/static/fehlt.css")->status, 404);
}

TEST(VideoRoute, ByteRanges) {
  video_kurs v;
  struct fall {
    const char* range;
    int status;
    const char* content_range;  // "" when none is expected
    size_t von, laenge;
  };
  // An end past the file is cut to its last byte, so 995-2000 gives 5 bytes, and a suffix longer
  // than the file gives all of it, still as 206. A start at or after 1000 and a suffix of zero
  // cannot be met. Several ranges at once are answered with the whole file.
  const fall faelle[] = {
      {"bytes=0-99", 206, "bytes 0-99/1000", 0, 100},
      {"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
      {"bytes=-10", 206, "bytes 990-999/1000", 990, 10},
      {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
      {"bytes=995-2000", 206, "bytes 995-999/1000", 995, 5},
      {"bytes=999-999", 206, "bytes 999-999/1000", 999, 1},
      {"bytes=1000-", 416, "bytes */1000", 0, 0},
      {"bytes=5000-6000", 416, "bytes */1000", 0, 0},
      {"bytes=-0", 416, "bytes */1000", 0, 0},
      {"bytes=0-1, 5-6", 200, "", 0, 1000},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.range);
    auto res = v.get("/film.mp4", {{"Range", f.range}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, f.status);
    // A missing header reads as an empty string, so "" in the table demands that none was sent.
    EXPECT_EQ(res->get_header_value("Content-Range"), f.content_range);
    if (f.status != 416) {
      EXPECT_EQ(res->body, v.film.substr(f.von, f.laenge));
    }
  }
  // An empty file has no byte 0, so even the widest range fails.
  EXPECT_EQ(v.get("/leer.ogg", {{"Range", "bytes=0-"}})->status, 416);
  // A range on a missing file is still a 404.
  EXPECT_EQ(v.get("/fehlt.mp4", {{"Range", "bytes=100-200"}})->status, 404);
}

TEST(VideoRoute, ConditionalRequests) {
  video_kurs v;
  auto voll = v.get("/film.mp4");
  std::string etag = voll->get_header_value("ETag");
  std::string datum = voll->get_header_value("Last-Modified");
  ASSERT_FALSE(etag.empty());
  ASSERT_EQ(datum.size(), 29u) << datum;  // "Sun, 06 Nov 1994 08:49:37 GMT"

  struct fall {
    httplib::Headers kopf;
    int status;
  };
  // The tag outranks the date: "anders" together with a matching date gives 200, though that date
  // alone gives 304. A weak tag inside a list still matches, and an unreadable date is ignored.
  // If-Range works the other way round: a match keeps the range, a mismatch sends the whole file.
  const fall faelle[] = {
      {{{"If-None-Match", etag}}, 304},
      {{{"If-None-Match", "\"x\", W/" + etag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", "\"anders\""}}, 200},
      {{{"If-None-Match", "\"anders\""}, {"If-Modified-Since", datum}}, 200},
      {{{"If-Modified-Since", datum}}, 304},
      {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
      {{{"If-Modified-Since", "gestern"}}, 200},
      {{{"Range", "bytes=0-9"}, {"If-Range", etag}}, 206},
      {{{"Range", "bytes=0-9"}, {"If-Range", datum}}, 206},
      {{{"Range", "bytes=0-9"}, {"If-Range", "\"alt\""}}, 200},
  };
  for (const auto& f : faelle) {
    auto res = v.get("/film.mp4", f.kopf);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, f.status) << f.kopf.begin()->first << ": " << f.kopf.begin()->second;
    if (f.status == 304) {
      EXPECT_TRUE(res->body.empty());
      EXPECT_EQ(res->get_header_value("ETag"), etag);
    }
  }

  // A changed file has a new tag.
  schreibe(v.ordner / "vid" / "film.mp4", muster(1001));
  // The new content is one byte longer, so the two versions differ in size even when both were
  // written within the same second.
  EXPECT_EQ(v.get("/film.mp4", {{"If-None-Match", etag}})->status, 200);
}

TEST(VideoRoute, BeforeAnyCourseTheProgramsOwnVidFolder) {
  temp_ordner basis, programm;
  arbeitsordner cwd(basis.pfad);
  test_runner r;
  r.k.platt.programm_ordner = programm.pfad;  // set before the first request
  // The same path is asked before and after the file exists, so the first 404 must not be
  // remembered. The working directory is a different folder and holds no such file.
  EXPECT_EQ(r.client().Get("/intro.mp4")->status, 404);
  schreibe(programm.pfad / "vid" / "intro.mp4", "intro");
  auto res = r.client().Get("/intro.mp4");
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "intro");
}
