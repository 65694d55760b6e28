// The builder's streamed body reader against the JSON library, with random cuts.
//
// The first input byte chooses what is read: even, the inside of one JSON string through the
// string decoder alone; odd, the rest as a whole request body through the streamed reader,
// diverting the database's or the videos' data URLs. The second byte sets the sizes of the
// pieces (and, for bodies, of the blocks) in which the text arrives.
//
// String decoder: where it ends the string, the library must read the same literal to the
// same bytes; where it finds a fault or no end, the library must refuse the text closed by a
// quote. Body: read when and only when the library (with the body rules) reads it, and then
// the same value, with each diverted string decoded on disk as its data URL decodes.
#include "builder/base64.h"
#include "builder/json_string.h"
#include "builder/strom_body.h"
#include "frame/json_body.h"
#include "frame/datei_lesen.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void pruefen(bool ok) {
  if (!ok) std::abort();
}

// Piece lengths from 1 to `groesste`, a different one each step.
struct schnitte {
  size_t groesste, zustand;
  size_t naechste() {
    zustand = zustand * 1103515245 + 12345;
    return 1 + (zustand >> 8) % groesste;
  }
};

void string_pruefen(std::string_view innen, schnitte s) {
  std::string text(innen);
  text += '"';
  std::string aus;
  json_string_dekodierer d([&](std::string_view t) { aus += t; });
  size_t ende = 0;
  for (size_t a = 0; a < text.size() && d.lage() == json_string_dekodierer::stand::innen;) {
    size_t n = std::min(s.naechste(), text.size() - a);
    size_t nach = d.lesen(std::string_view(text).substr(0, a + n), a);
    if (d.lage() == json_string_dekodierer::stand::fertig) ende = nach;
    a += n;
  }
  if (d.lage() == json_string_dekodierer::stand::fertig) {
    json j = json::parse("\"" + text.substr(0, ende), nullptr, false);
    pruefen(j.is_string() && j.get_ref<const std::string&>() == aus);
  } else {
    pruefen(json::parse("\"" + text, nullptr, false).is_discarded());
  }
}

// The value the route would see, each diverted string checked against its data URL and put
// back as the text the library read for it.
void strom_ersetzen(const strom_body& b, json& streng, json& v, const fs::path& ordner) {
  if (strom_wert* w = b.strom(v)) {
    pruefen(streng.is_string());
    const std::string& s = streng.get_ref<const std::string&>();
    pruefen(w->laenge == s.size());
    pruefen(w->hat_base64 == (s.find("base64") != std::string::npos));
    std::string bytes;
    bool gueltig = true;
    try {
      bytes = data_url_dekodieren(s);
    } catch (const base64_fehler&) {
      gueltig = false;
    }
    pruefen(w->dekodiert == gueltig);
    if (gueltig && w->schreibfehler.empty()) {
      w->uebernehmen(ordner / "ziel");
      pruefen(datei_lesen(ordner / "ziel") == bytes);
    }
    v = streng;
    return;
  }
  if (!v.is_structured() || v.type() != streng.type() || v.size() != streng.size()) return;
  if (v.is_object()) {
    for (auto& [k, wert] : v.items())
      if (streng.contains(k)) strom_ersetzen(b, streng[k], wert, ordner);
  } else {
    for (size_t i = 0; i < v.size(); ++i) strom_ersetzen(b, streng[i], v[i], ordner);
  }
}

void body_pruefen(std::string_view text, schnitte s, size_t block, bool videos) {
  // One folder for the temporary files of every run, removed when the fuzzer ends.
  static const struct teil_ordner {
    fs::path pfad = fs::temp_directory_path() / ("streamed-body-fuzz-" + std::to_string(getpid()));
    teil_ordner() { fs::create_directories(pfad); }
    ~teil_ordner() {
      std::error_code ec;
      fs::remove_all(pfad, ec);
    }
  } ordner;
  httplib::Request req;
  req.set_header("Content-Type", "application/json");
  httplib::ContentReader leser(
      [&](const httplib::ContentReceiver& empfang) {
        for (size_t a = 0; a < text.size();) {
          size_t n = std::min(s.naechste(), text.size() - a);
          if (!empfang(text.data() + a, n)) return false;
          a += n;
        }
        return true;
      },
      nullptr);
  std::vector<std::string> pfad = videos ? std::vector<std::string>{"videos", "*", "base64"}
                                         : std::vector<std::string>{"base64"};
  strom_body b;
  httplib::Response res, res_streng;
  body_lage lage = strom_body_lesen(req, leser, pfad, ordner.pfad, b, res, block);
  auto streng = json_text_lesen(text, res_streng);
  pruefen((lage == body_lage::gelesen) == streng.has_value());
  if (!streng) {
    pruefen(res.status == res_streng.status && res.body == res_streng.body);
    return;
  }
  json wert = b.wert;
  strom_ersetzen(b, *streng, wert, ordner.pfad);
  pruefen(wert == *streng);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  if (groesse < 2) return 0;
  std::string_view text(reinterpret_cast<const char*>(daten) + 2, groesse - 2);
  schnitte s{size_t(daten[1] % 16) + 1, daten[1]};
  if (daten[0] % 2 == 0) string_pruefen(text, s);
  else body_pruefen(text, s, size_t(daten[0] >> 1) + 1, daten[0] & 2);
  return 0;
}
