// A course passed on as a zip and taken in again: CRC-32, the zip writer (read back by a small
// reader of this file, not by the code under test), the builder's "/kurs-weitergeben" with the
// learner's files and the runner's database left out, and "/kurs-importieren" of both programs
// with the names it must refuse.
#include "kurs/db_stand.h"
#include "frame/pruefsumme.h"
#include "frame/zip_schreiben.h"
#include "runner/urstand.h"
#include "support/test_hilfen.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Reads n bytes as a little-endian number, starting at the highest byte: the bytes 34 12 give
// 0x12, then 0x1234. n may be at most 4, the width of v. at() throws beyond the end, so a
// truncated archive fails the test instead of yielding stray memory.
std::uint32_t le(const std::string& s, size_t pos, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s.at(pos + i));
  return v;
}

// The header fields come from the central directory, the bytes from behind the local header. daten
// is the file's content only while methode is 0 (stored), since nothing here decompresses.
struct zip_datei {
  std::uint32_t flags = 0, methode = 0, crc = 0;
  std::string daten;
};

// Every entry of the archive by its name, found through the central directory and read at its
// local header, as an unpacking program reads it.
std::map<std::string, zip_datei> zip_auslesen(const std::string& z) {
  // Searched from the back because the end record stands last, while stored file data may contain
  // the same four bytes further up.
  size_t ende = z.rfind(std::string("PK\x05\x06", 4));
  EXPECT_NE(ende, std::string::npos);
  // EXPECT_NE only records the failure, so this return is what keeps the offsets below from being
  // computed from npos.
  if (ende == std::string::npos) return {};
  const std::uint32_t zahl = le(z, ende + 10, 2), anfang = le(z, ende + 16, 4);
  // Start plus size of the directory must meet the end record exactly, with no gap and no overlap.
  EXPECT_EQ(ende, anfang + le(z, ende + 12, 4));
  std::map<std::string, zip_datei> alle;
  size_t pos = anfang;
  for (std::uint32_t i = 0; i < zahl; ++i) {
    EXPECT_EQ(le(z, pos, 4), 0x02014b50u);
    zip_datei d{le(z, pos + 8, 2), le(z, pos + 10, 2), le(z, pos + 16, 4), {}};
    // Offset 20 holds the compressed size, which is the number of bytes to cut out of the archive.
    const std::uint32_t groesse = le(z, pos + 20, 4), n = le(z, pos + 28, 2), versatz = le(z, pos + 42, 4);
    std::string name = z.substr(pos + 46, n);
    // A directory header has 46 fixed bytes, then name, extra field and comment. "Übung/" has 7
    // bytes in UTF-8, so without the other two the next header follows 53 bytes on.
    pos += 46 + n + le(z, pos + 30, 2) + le(z, pos + 32, 2);
    EXPECT_EQ(le(z, versatz, 4), 0x04034b50u) << name;
    // The checksum must stand in the local header too; a zero there with the value in a trailing
    // data descriptor would fail for any file whose CRC is not 0.
    EXPECT_EQ(le(z, versatz + 14, 4), d.crc) << name;
    EXPECT_EQ(z.substr(versatz + 30, le(z, versatz + 26, 2)), name);
    // The data start is computed from the local header's own name and extra lengths, because its
    // extra field may differ from the one in the directory.
    d.daten = z.substr(versatz + 30 + le(z, versatz + 26, 2) + le(z, versatz + 28, 2), groesse);
    // A name occurring twice would overwrite its first entry here, so the map does not reveal
    // duplicates.
    alle[name] = d;
  }
  return alle;
}

std::uint32_t crc_von(std::string_view s) {
  crc32_summe c;
  c.dazu(s);
  return c.wert();
}

// The names come in the map's byte order, not in archive order, so expected lists must be written
// sorted that way.
std::vector<std::string> namen(const std::map<std::string, zip_datei>& z) {
  std::vector<std::string> n;
  for (const auto& [name, d] : z) n.push_back(name);
  return n;
}

}  // namespace

TEST(kurs_zip, Crc32BekannteWerteAuchStueckweise) {
  struct fall {
    std::string text;
    std::uint32_t crc;
  };
  const std::vector<fall> tabelle = {
      {"", 0},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& f : tabelle) EXPECT_EQ(crc_von(f.text), f.crc) << f.text;
  std::string lang;
  // The factor 7 is odd, so any 256 bytes in a row contain every byte value once.
  for (int i = 0; i < 1000; ++i) lang += static_cast<char>(i * 7 + 3);
  // Wherever the text is cut, the sum must carry its state over to the second call. The cuts
  // include a first piece of one byte and, with 999 of 1000, a last piece of one byte.
  for (size_t schnitt : {size_t(1), size_t(7), size_t(8), size_t(999)}) {
    crc32_summe c;
    c.dazu(std::string_view(lang).substr(0, schnitt));
    c.dazu(std::string_view(lang).substr(schnitt));
    EXPECT_EQ(c.wert(), crc_von(lang)) << schnitt;
  }
}

TEST(kurs_zip, GespeicherteEintraegeMitPruefsummeUndUtf8Namen) {
  temp_ordner t;
  schreibe(t.pfad / "a.sql", "CREATE TABLE t (x);\n");
  schreibe(t.pfad / "leer", "");
  std::string binaer;
  // The pattern repeats after 251 bytes, which divides no power of two. A block of 4096 bytes lost
  // or written twice would shift the rest by 80 places in the pattern and show in the comparison.
  for (int i = 0; i < 300000; ++i) binaer += static_cast<char>(i % 251);
  schreibe(t.pfad / "v.webm", binaer);
  const std::vector<zip_eintrag> eintraege = {
      {"Übung/", {}}, {"Übung/ä.sql", t.pfad / "a.sql"}, {"Übung/leer", t.pfad / "leer"}, {"Übung/vid/v.webm", t.pfad / "v.webm"}};
  datei_ersetzen(t.pfad / "k.zip", [&](neue_datei& n) { zip_schreiben(n, eintraege); });

  auto z = zip_auslesen(lies(t.pfad / "k.zip"));
  // "ä.sql" comes last because ä starts with the byte 0xC3, above all ASCII letters. This check
  // must precede the [] lookups below, which would add a missing name to the map.
  EXPECT_EQ(namen(z), (std::vector<std::string>{"Übung/", "Übung/leer", "Übung/vid/v.webm", "Übung/ä.sql"}));
  EXPECT_EQ(z["Übung/ä.sql"].daten, "CREATE TABLE t (x);\n");
  EXPECT_EQ(z["Übung/vid/v.webm"].daten, binaer);
  for (const auto& [name, d] : z) {
    EXPECT_EQ(d.methode, 0u) << name;
    // Bit 11 declares the name to be UTF-8; without it an unpacking program may read the umlauts
    // in an old code page.
    EXPECT_EQ(d.flags & 0x800, 0x800u) << name;
    EXPECT_EQ(d.crc, crc_von(d.daten)) << name;
  }
}

TEST(kurs_zip, UeberVierGigabyteWirdNichtsGeschrieben) {
  temp_ordner t;
  {
    // resize_file works only on an existing file, so an empty one is created first.
    std::FILE* f = datei_oeffnen(t.pfad / "gross.webm", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::error_code ec;
  fs::resize_file(t.pfad / "gross.webm", zip_grenze, ec);  // sparse where the system allows it
  if (ec) GTEST_SKIP() << ec.message();
  // The exception has to come through datei_ersetzen with its type intact, and the target must not
  // appear under its final name.
  EXPECT_THROW(datei_ersetzen(t.pfad / "k.zip", [&](neue_datei& n) { zip_schreiben(n, {{"k/gross.webm", t.pfad / "gross.webm"}}); }),
               zip_zu_gross);
  EXPECT_FALSE(fs::exists(t.pfad / "k.zip"));
}

namespace {

// Gives each test a fresh base folder as working directory, which is why relative paths such as
// "Kurs/k.db" reach the files written below basis.pfad. basis must be declared before hier, which
// is built from it and destroyed first.
struct weitergabe_test : ::testing::Test {
  temp_ordner basis;
  arbeitsordner hier{basis.pfad};

  // The course "Kurs" as an export writes it, with a script and a video, and what a learner's
  // runner leaves beside it.
  void kurs_mit_lernstand(test_builder& b) {
    json daten = {{"kurs-name", "Kurs"}, {"db-name", "k.db"}, {"sql-skript", "k.sql"}, {"levels", json::array()}};
    // Saving through the builder's own route creates Kurs/Kurs.json. A failing ASSERT leaves only
    // this helper; the calling test would carry on.
    ASSERT_EQ(antwort(b.post("/kurs-daten-speichern", {{"daten", daten}, {"dateiname", "Kurs"}})), (json{{"success", true}}));
    schreibe(basis.pfad / "Kurs" / "k.sql", "CREATE TABLE t (x);\n");
    schreibe(basis.pfad / "Kurs" / "vid" / "a.webm", "video");
    for (const char* lerner : {"progress.db", "progress.db-journal", "progress-2024-01-02-030405.db",
                               "progress-2024-01-02-030405-2.db", "fortschritt-bericht.html", ".teil-1234.tmp",
                               "k.db-journal"})
      schreibe(basis.pfad / "Kurs" / lerner, "vom Lernenden");
  }

  std::map<std::string, zip_datei> weitergeben(test_builder& b) {
    // The request names no course, so kurs_mit_lernstand has to run first. The zip is placed
    // beside the course folder, not in it, and a repeated call replaces it.
    json a = antwort(b.post("/kurs-weitergeben", json::object()));
    EXPECT_EQ(a["success"], true) << a.dump();
    EXPECT_EQ(a["pfad"], utf8_aus_pfad(fs::absolute(basis.pfad / "Kurs.zip").lexically_normal()));
    return zip_auslesen(lies(basis.pfad / "Kurs.zip"));
  }
};

}  // namespace

// Which database goes with the course follows the runner's record: the one it built from the
// script stays, the shipped one goes as shipped, even after the learner changed it.
TEST_F(weitergabe_test, OhneLernerdateienUndMitDerMitgeliefertenDatenbank) {
  test_builder b;
  kurs_mit_lernstand(b);
  mitschrift aus;
  // Sorted by bytes like the result of namen(): the capital K of "Kurs.json" comes before the
  // small k of "k.sql".
  const std::vector<std::string> kurs_dateien = {"Kurs/", "Kurs/Kurs.json", "Kurs/k.sql", "Kurs/vid/", "Kurs/vid/a.webm"};
  struct fall {
    const char* name;
    std::function<void()> runner;  // what the runner did with k.db
    std::string db_im_zip;         // "" when the zip holds no k.db
  };
  const std::vector<fall> tabelle = {
      {"vom Kursspieler gebaut",
       [&] {
         schreibe(basis.pfad / "Kurs" / "k.db", "gebaut");
         // The first flag tells the runner's record that k.db was built from the script; the
         // shipped case below passes false.
         urstand_oeffnen(aus.k, "Kurs", "Kurs/k.db", true, true);
       },
       ""},
      {"mitgeliefert, vom Lernenden geändert",
       [&] {
         schreibe(basis.pfad / "Kurs" / "k.db", "mitgeliefert");
         // Must run while k.db still has its shipped content, because that content is what the zip
         // has to contain after the learner's change. db_zuletzt_merken then records the changed
         // file as the last known state.
         urstand_oeffnen(aus.k, "Kurs", "Kurs/k.db", false, true);
         schreibe(basis.pfad / "Kurs" / "k.db", "mitgeliefert und geändert");
         db_zuletzt_merken(aus.k, "Kurs", "Kurs/k.db");
       },
       "mitgeliefert"},
      {"vom Kursspieler gebaut, dann neu exportiert",
       [&] {
         schreibe(basis.pfad / "Kurs" / "k.db", "gebaut");
         urstand_oeffnen(aus.k, "Kurs", "Kurs/k.db", true, true);
         // Here the file is replaced without db_zuletzt_merken, so the record no longer matches it
         // and the new database counts as the author's.
         fs::remove(basis.pfad / "Kurs" / "k.db");
         schreibe(basis.pfad / "Kurs" / "k.db", "neu vom Autor, länger als zuvor");
       },
       "neu vom Autor, länger als zuvor"},
      {"nie im Kursspieler geöffnet", [&] { schreibe(basis.pfad / "Kurs" / "k.db", "vom Autor"); }, "vom Autor"},
  };
  for (const auto& f : tabelle) {
    SCOPED_TRACE(f.name);
    // Drops the record of the previous case, which would otherwise decide about this case's k.db.
    fs::remove_all(basis.pfad / "Kurs" / ".urstand");
    f.runner();
    auto z = weitergeben(b);
    std::vector<std::string> erwartet = kurs_dateien;
    // Position 2 lies between "Kurs/Kurs.json" and "Kurs/k.sql", where byte order puts
    // "Kurs/k.db".
    if (!f.db_im_zip.empty()) erwartet.insert(erwartet.begin() + 2, "Kurs/k.db");
    EXPECT_EQ(namen(z), erwartet);
    if (!f.db_im_zip.empty()) {
      EXPECT_EQ(z["Kurs/k.db"].daten, f.db_im_zip);
    }
    EXPECT_EQ(z["Kurs/vid/a.webm"].daten, "video");
  }
  // The last case never opened the course in the runner, so the folder is made here to have it
  // reported; an existing one is no error.
  fs::create_directory(basis.pfad / "Kurs" / ".urstand");
  json a = antwort(b.post("/kurs-weitergeben", json::object()));
  // The answer lists what was left out by names relative to the course folder, without "Kurs/".
  std::vector<std::string> ausgelassen = a["ausgelassen"];
  for (const char* n : {"progress.db", "progress-2024-01-02-030405-2.db", "fortschritt-bericht.html", ".urstand", "k.db-journal"})
    EXPECT_NE(std::find(ausgelassen.begin(), ausgelassen.end(), n), ausgelassen.end()) << n;
}

TEST_F(weitergabe_test, VerweiseWerdenNichtMitgegeben) {
  if (!verweise_moeglich()) GTEST_SKIP() << kein_verweis;
  test_builder b;
  kurs_mit_lernstand(b);
  schreibe(basis.pfad / "geheim.txt", "nicht für andere");
  // The link has a video's name inside the course, but its target lies outside the folder.
  fs::create_symlink(basis.pfad / "geheim.txt", basis.pfad / "Kurs" / "vid" / "b.webm");
  auto z = weitergeben(b);
  EXPECT_EQ(z.count("Kurs/vid/b.webm"), 0u);
  // Entries are stored uncompressed, so a plain text search would find the target's content under
  // whatever name it had been packed.
  for (const auto& [name, d] : z) EXPECT_EQ(d.daten.find("nicht für andere"), std::string::npos) << name;
}

TEST_F(weitergabe_test, OhneExportiertenKursEineMeldung) {
  test_builder b;
  schreibe(basis.pfad / "leer" / "nichts.txt", "");
  json a = antwort(b.post("/kurs-weitergeben", json::object()));
  EXPECT_EQ(a["success"], false);
  EXPECT_TRUE(a["fehler"].is_string());
  // A path built from an empty course name would come out as ".zip".
  EXPECT_FALSE(fs::exists(basis.pfad / ".zip"));
}

namespace {

// A body of "/kurs-importieren": each file as name length, name, data length, data.
std::string paket(const std::vector<std::pair<std::string, std::string>>& dateien) {
  std::string s;
  // The counterpart of le(): lowest byte first, so 12 in four bytes is 0C 00 00 00. The 64-bit
  // parameter keeps the shift by 56 for the eighth byte defined.
  auto zahl = [&](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  for (const auto& [name, daten] : dateien) {
    zahl(name.size(), 4);
    s += name;
    zahl(daten.size(), 8);
    s += daten;
  }
  return s;
}

// Lists files and folders at every depth, hidden ones included, so a forgotten working folder of
// an import would show up too.
std::vector<std::string> eintraege_von(const fs::path& p) {
  std::vector<std::string> n;
  for (const auto& e : fs::recursive_directory_iterator(p)) n.push_back(fs::relative(e.path(), p).generic_string());
  std::sort(n.begin(), n.end());
  return n;
}

}  // namespace

// The program checks every name itself: a page of its own reads the archive, but anything
// that may send the body could send any name.
TEST_F(weitergabe_test, ImportNimmtNurKursordnerMitGueltigenNamen) {
  const std::string kursdatei = R"({"kurs-name": "Neu", "db-name": "", "sql-skript": "", "levels": []})";
  struct fall {
    const char* name;
    std::string body;
    std::string fehler_teil;  // "" when the import succeeds
  };
  // From "aus dem Ordner hinaus" to "zwei Ordner" the bad name follows a valid Neu/Neu.json, so a
  // refusal must also undo what came before it. The two spellings of ä differ in case and in
  // Unicode composition and would be one file on some systems. The cut at 30 falls after 4 + 12 +
  // 8 bytes of lengths and name, 6 bytes into the content.
  const std::vector<fall> tabelle = {
      {"ein Kursordner", paket({{"Neu/", ""}, {"Neu/Neu.json", kursdatei}, {"Neu/vid/a.webm", "video"}, {"Neu/vid/leer", ""}}), ""},
      {"aus dem Ordner hinaus", paket({{"Neu/Neu.json", kursdatei}, {"Neu/../boese.txt", "x"}}), "„..“"},
      {"umgekehrter Schrägstrich", paket({{"Neu/Neu.json", kursdatei}, {"Neu/vid\\a.webm", "x"}}), "\\"},
      {"leerer Teil", paket({{"Neu/Neu.json", kursdatei}, {"Neu//a", "x"}}), "ist leer"},
      {"Gerätename", paket({{"Neu/Neu.json", kursdatei}, {"Neu/CON.txt", "x"}}), "Gerät"},
      {"Doppelpunkt", paket({{"Neu/Neu.json", kursdatei}, {"Neu/c:x", "x"}}), "„:“"},
      {"zwei Ordner", paket({{"Neu/Neu.json", kursdatei}, {"Anders/x.sql", "x"}}), "mehr als einen Ordner"},
      {"Datei ohne Ordner", paket({{"Neu.json", kursdatei}}), "in keinem Kursordner"},
      {"zweimal derselbe Name", paket({{"Neu/Neu.json", kursdatei}, {"Neu/Neu.json", kursdatei}}), "zweimal"},
      {"Namen, die nur die Schreibweise trennt", paket({{"Neu/Neu.json", kursdatei}, {"Neu/vid/Ä.webm", "a"}, {"Neu/vid/a\u0308.WEBM", "b"}}), "Schreibweise"},
      {"ohne Kursdatei", paket({{"Neu/a.sql", "x"}}), "genau eine Kursdatei"},
      {"bricht mitten in einer Datei ab", paket({{"Neu/Neu.json", kursdatei}}).substr(0, 30), "mitten in einer Datei"},
      {"leer", "", "leer"},
  };
  for (const char* programm : {"runner", "builder"}) {
    for (const auto& f : tabelle) {
      SCOPED_TRACE(std::string(programm) + ": " + f.name);
      // The successful case leaves "Neu" behind; without this the next refusal would not find an
      // empty base folder, and the builder's import would meet an existing course.
      fs::remove_all(basis.pfad / "Neu");
      std::unique_ptr<test_runner> r;
      std::unique_ptr<test_builder> b;
      if (std::string(programm) == "runner") r = std::make_unique<test_runner>();
      else b = std::make_unique<test_builder>();
      httplib::Client c = r ? r->client() : b->client();
      json a = antwort(c.Post("/kurs-importieren", f.body, "application/octet-stream"));
      if (f.fehler_teil.empty()) {
        EXPECT_EQ(a, (json{{"success", true}, {"ordner", "Neu"}}));
        // "Neu/vid" exists although the body has no entry for it, so parent folders are created
        // from the file names.
        EXPECT_EQ(eintraege_von(basis.pfad), (std::vector<std::string>{"Neu", "Neu/Neu.json", "Neu/vid", "Neu/vid/a.webm", "Neu/vid/leer"}));
        EXPECT_EQ(lies(basis.pfad / "Neu" / "vid" / "a.webm"), "video");
        // Imported once, the folder stays as it is: an import never replaces a course folder.
        schreibe(basis.pfad / "Neu" / "progress.db", "Fortschritt");
        json zweimal = antwort(c.Post("/kurs-importieren", f.body, "application/octet-stream"));
        EXPECT_EQ(zweimal["success"], false);
        EXPECT_NE(zweimal["fehler"].get<std::string>().find("schon"), std::string::npos);
        EXPECT_EQ(lies(basis.pfad / "Neu" / "progress.db"), "Fortschritt");
      } else {
        EXPECT_EQ(a["success"], false);
        EXPECT_NE(a.value("fehler", std::string()).find(f.fehler_teil), std::string::npos) << a.dump();
        // A refused import leaves nothing at all, not even a hidden working folder.
        EXPECT_EQ(eintraege_von(basis.pfad), std::vector<std::string>{});
      }
    }
  }
}

// A killed import leaves its hidden folder; the next import removes it once it is a day old,
// and leaves a younger one (another import may be writing it).
TEST_F(weitergabe_test, ImportRaeumtAlteZwischenordnerAuf) {
  schreibe(basis.pfad / ".import-alt" / "Neu" / "vid" / "gross.webm", "halb");
  fs::create_directories(basis.pfad / ".import-jung" / "Neu");
  std::error_code ec;
  // Has to come after the files are written, since creating an entry in a folder renews its time.
  // 25 hours is just past the one-day limit.
  fs::last_write_time(basis.pfad / ".import-alt", fs::file_time_type::clock::now() - std::chrono::hours(25), ec);
  // The C++ library of the Windows build cannot set a folder's time (it opens folders as files).
  if (ec) GTEST_SKIP() << "cannot age a folder here: " << ec.message();
  test_runner r;
  json a = antwort(r.client().Post("/kurs-importieren", paket({{"Neu/Neu.json", "{}"}}), "application/octet-stream"));
  EXPECT_EQ(a["success"], true) << a.dump();
  EXPECT_FALSE(fs::exists(basis.pfad / ".import-alt"));
  EXPECT_TRUE(fs::exists(basis.pfad / ".import-jung" / "Neu"));
}

TEST_F(weitergabe_test, ImportVerlangtDateienVonDerEigenenSeite) {
  test_runner r;
  test_builder b;
  const std::string body = paket({{"Neu/Neu.json", "{}"}});
  for (const test_server* s : {r.server.get(), b.server.get()}) {
    httplib::Client k = s->client();
    // Only application/octet-stream is accepted. A form on a foreign page can send
    // multipart/form-data without a preflight request, but not this type.
    auto als_json = k.Post("/kurs-importieren", body, "application/json");
    ASSERT_TRUE(als_json);
    EXPECT_EQ(als_json->status, 415);
    auto als_formular = k.Post("/kurs-importieren", body, "multipart/form-data; boundary=x");
    ASSERT_TRUE(als_formular);
    EXPECT_EQ(als_formular->status, 415);
    // The content type is right this time, so the 403 can only stem from the header, which
    // browsers set themselves and page scripts cannot change.
    auto fremd = k.Post("/kurs-importieren", httplib::Headers{{"Sec-Fetch-Site", "cross-site"}}, body, "application/octet-stream");
    ASSERT_TRUE(fremd);
    EXPECT_EQ(fremd->status, 403);
  }
  EXPECT_EQ(eintraege_von(basis.pfad), std::vector<std::string>{});
}
