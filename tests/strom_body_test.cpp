// The streamed body reader of the builder's big uploads, with no server: bodies handed over one
// byte at a time and gathered into blocks of every size from one byte to the whole body, so that
// each state of the reader (inside a key, an escape, a \u unit, a surrogate pair, a UTF-8
// sequence, a data URL's mark) meets a block boundary. Every block size must give what the
// whole body in one block gives, and that must be what the table expects.
#include "builder/base64.h"
#include "builder/strom_body.h"
#include "support/dateien.h"

#include <gtest/gtest.h>

namespace {

// What a read gave: its outcome and answer, and the body with each diverted string replaced by
// what the route learns of it (the decoded bytes as base64, to keep the JSON printable).
struct gelesener_koerper {
  body_lage lage;
  int status;
  std::string antwort;
  json wert;
  bool operator==(const gelesener_koerper&) const = default;
};

// The decoded bytes are read after moving them into place in `ordner`, as a route would.
json beschreibung(const strom_body& b, const json& v, const fs::path& ordner) {
  if (strom_wert* w = b.strom(v)) {
    json d = {{"laenge", w->laenge}, {"base64", w->hat_base64}, {"dekodiert", w->dekodiert}};
    if (w->dekodiert) {
      w->uebernehmen(ordner / "ziel");
      d["bytes"] = base64_kodieren(lies(ordner / "ziel"));
      fs::remove(ordner / "ziel");
    } else {
      d["grund_genannt"] = !w->fehler.empty();
    }
    return d;
  }
  if (!v.is_structured()) return v;
  json kopie = v;
  for (auto& [k, wert] : kopie.items()) wert = beschreibung(b, wert, ordner);
  return kopie;
}

gelesener_koerper koerper_lesen(const fs::path& ordner, const std::string& text, const std::vector<std::string>& pfad, size_t block,
              const char* typ = "application/json") {
  httplib::Request req;
  req.set_header("Content-Type", typ);
  httplib::ContentReader leser(
      [&](const httplib::ContentReceiver& empfang) {
        for (size_t i = 0; i < text.size(); ++i)
          if (!empfang(text.data() + i, 1)) return false;
        return true;
      },
      nullptr);
  strom_body b;
  httplib::Response res;
  body_lage lage = strom_body_lesen(req, leser, pfad, ordner, b, res, block);
  return {lage, res.status, res.body, lage == body_lage::gelesen ? beschreibung(b, b.wert, ordner) : json()};
}

const std::vector<std::string> db_pfad = {"base64"};
const std::vector<std::string> video_pfad = {"videos", "*", "base64"};

json roh(std::string_view bytes) { return base64_kodieren(bytes); }

json ok(size_t laenge, std::string_view bytes, bool mit_base64 = false) {
  return {{"laenge", laenge}, {"base64", mit_base64}, {"dekodiert", true}, {"bytes", roh(bytes)}};
}

struct fall {
  const char* name;
  std::vector<std::string> pfad;
  std::string text;
  json erwartet;  // the body as the route sees it; null: not JSON (400)
};

}  // namespace

TEST(StreamedBody, EveryBlockSizeGivesTheWholeBodysResult) {
  const std::string url = "data:application/octet-stream;base64,";
  const std::vector<fall> faelle = {
      {"plain data URL beside other keys", db_pfad,
       R"({"name": "kurs.db", "base64": ")" + url + R"(AAECAw==", "n": [1, 2.5, null]})",
       {{"name", "kurs.db"}, {"base64", ok(url.size() + 8, std::string("\0\1\2\3", 4), true)}, {"n", {1, 2.5, nullptr}}}},
      {"escapes inside the diverted string", db_pfad, R"({"base64": "data:application\/octet-stream;base64,QU\u004aD\n"})",
       {{"base64", ok(url.size() + 5, "ABC", true)}}},
      {"mark split by an escape, payload after the last mark", db_pfad,
       R"({"base64": "base64,////base\u00364,QUJD"})", {{"base64", ok(22, "ABC", true)}}},
      {"UTF-8 and a surrogate pair: decoded, then refused by base64", db_pfad,
       "{\"base64\": \"\xC3\xA4\xE2\x82\xAC\\ud83d\\ude00\xF0\x9F\x98\x80\"}",
       {{"base64", {{"laenge", 2 + 3 + 4 + 4}, {"base64", false}, {"dekodiert", false}, {"grund_genannt", true}}}}},
      {"key written with escapes still names the place", db_pfad, R"({"base\u0036\u0034": "QUJD"})",
       {{"base64", ok(4, "ABC")}}},
      {"brackets and quotes inside other strings", db_pfad,
       R"({"a": "{[\"]}\\", "b": {"base64": "nicht hier"}, "base64": "QUJD", "c": "[\\\"{"})",
       {{"a", "{[\"]}\\"}, {"b", {{"base64", "nicht hier"}}}, {"base64", ok(4, "ABC")}, {"c", "[\\\"{"}}},
      {"videos: every element of the list, nothing deeper or elsewhere", video_pfad,
       R"({"videos": [{"name": "a.mp4", "base64": "QUJD"}, {"base64": "AA=="}, [{"base64": "x"}]],)"
       R"( "base64": "QUJD", "x": {"videos": [{"base64": "y"}]}})",
       {{"videos", {{{"name", "a.mp4"}, {"base64", ok(4, "ABC")}}, {{"base64", ok(4, std::string(1, '\0'))}},
                    {{{"base64", "x"}}}}},
        {"base64", "QUJD"},
        {"x", {{"videos", {{{"base64", "y"}}}}}}}},
      {"the same key twice: the last wins", db_pfad, R"({"base64": "AA==", "base64": "QUJD"})",
       {{"base64", ok(4, "ABC")}}},
      {"byte-order mark", db_pfad, "\xEF\xBB\xBF{\"base64\": \"QUJD\"}", nullptr},
      {"NUL byte after the object", db_pfad, std::string("{\"base64\": \"QUJD\"}\0 x", 21), nullptr},
      {"diverted string never closed", db_pfad, R"({"base64": "QUJD)", nullptr},
      {"unknown escape", db_pfad, R"({"base64": "QU\qJD"})", nullptr},
      {"raw control character", db_pfad, "{\"base64\": \"QU\tJD\"}", nullptr},
      {"low surrogate alone", db_pfad, R"({"base64": "\udc00"})", nullptr},
      {"high surrogate without its low half", db_pfad, R"({"base64": "\ud83dx"})", nullptr},
      {"high surrogate before a short escape", db_pfad, R"({"base64": "\ud83d\n"})", nullptr},
      {"byte that opens no UTF-8 sequence", db_pfad, "{\"base64\": \"\xFF\"}", nullptr},
      {"UTF-8 sequence cut short", db_pfad, "{\"base64\": \"\xE2\x82\"}", nullptr},
      {"encoded surrogate in UTF-8", db_pfad, "{\"base64\": \"\xED\xA0\x80\"}", nullptr},
      {"broken text after the diverted string", db_pfad, R"({"base64": "QUJD"} x)", nullptr},
      {"bad escape in a string that is not diverted", db_pfad, R"({"name": "\x", "base64": "QUJD"})", nullptr},
  };
  temp_ordner ordner;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    gelesener_koerper ganz = koerper_lesen(ordner.pfad, f.text, f.pfad, f.text.size() + 1);
    if (f.erwartet.is_null()) {
      EXPECT_EQ(ganz.lage, body_lage::kein_json);
      EXPECT_EQ(ganz.status, 400);
      EXPECT_EQ(ganz.antwort, "Der Inhalt der Anfrage ist kein gültiges JSON.");
    } else {
      ASSERT_EQ(ganz.lage, body_lage::gelesen) << ganz.antwort;
      EXPECT_EQ(ganz.wert, f.erwartet);
    }
    for (size_t block = 1; block <= f.text.size(); ++block)
      ASSERT_EQ(koerper_lesen(ordner.pfad, f.text, f.pfad, block), ganz) << "block of " << block << " bytes";
    // No temporary file outlives its read.
    EXPECT_TRUE(fs::is_empty(ordner.pfad));
  }
}

TEST(StreamedBody, OtherMediaTypeIsRefusedBeforeReading) {
  temp_ordner ordner;
  gelesener_koerper g = koerper_lesen(ordner.pfad, R"({"base64": "QUJD"})", db_pfad, 4, "text/plain");
  EXPECT_EQ(g.lage, body_lage::falscher_medientyp);
  EXPECT_EQ(g.status, 415);
  EXPECT_EQ(g.antwort, "Die Anfrage muss JSON senden (application/json).");
}
