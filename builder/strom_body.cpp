#include "builder/strom_body.h"

#include "builder/json_string.h"
#include "frame/json_body.h"
#include "frame/pfad.h"
#include "frame/fehler.h"
#include "frame/text.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Decoded bytes are written in pieces of this size: large enough for few system calls, small
// enough that a video never sits in memory.
constexpr size_t schreib_stueck = 1 << 20;

struct rahmen {
  bool objekt = false;
  bool erwartet_schluessel = false;
  std::string schluessel;
};

enum class modus { normal, text, schluessel, strom, verworfen };

// The body's structure, followed as far as `pfad` reaches; a string at the place `pfad` names
// goes through the string decoder into a data URL decoder, everything else into `rest` as it
// came. Not the whole JSON grammar: what it lets through, the JSON library reads at the end.
struct zerleger {
  zerleger(const std::vector<std::string>& p, const fs::path& t, strom_body& b)
      : pfad(p), teil_ordner(t), body(b), dekodierer([this](std::string_view teil) { zufuehren(teil); }) {}

  const std::vector<std::string>& pfad;
  const fs::path& teil_ordner;
  strom_body& body;

  std::string rest;             // the body with marks in place of the diverted strings
  std::vector<rahmen> stapel;   // open containers, as deep as `pfad` reaches
  size_t tiefer = 0;            // open containers below that, which can hold no diverted string
  modus m = modus::normal;
  bool nach_backslash = false;  // in a string copied as it is, the byte before was a backslash
  std::string schluessel_roh;

  strom_wert* aktuell = nullptr;  // the diverted string being read
  json_string_dekodierer dekodierer;

  void verwerfen() {
    m = modus::verworfen;
    if (aktuell) aktuell->datei.reset();
  }

  bool passt() const {
    if (tiefer || stapel.size() != pfad.size()) return false;
    for (size_t i = 0; i < pfad.size(); ++i) {
      const rahmen& r = stapel[i];
      if (r.objekt ? (pfad[i] == "*" || r.schluessel != pfad[i]) : pfad[i] != "*") return false;
    }
    return !stapel.empty() && !(stapel.back().objekt && stapel.back().erwartet_schluessel);
  }

  // Runs one step of the file work. A failure ends the file (its bytes are still decoded and
  // checked) and keeps the reason for the route.
  template <class F>
  static void datei_schritt(strom_wert& w, F schritt) {
    if (!w.datei) return;
    try {
      schritt(*w.datei);
    } catch (const std::exception& e) {
      w.schreibfehler = e.what();
      w.datei.reset();
    }
  }

  void schreiben(strom_wert& w) {
    std::string& aus = w.dekodierer.aus;
    if (!aus.empty()) datei_schritt(w, [&](neue_datei& d) {
      d.schreiben(aus);
      w.geschrieben = true;
    });
    aus.clear();
  }

  void zufuehren(std::string_view teil) {
    strom_wert& w = *aktuell;
    w.dekodierer.weiter(teil);
    if (w.dekodierer.neu_begonnen) {
      w.dekodierer.neu_begonnen = false;
      if (w.geschrieben) datei_schritt(w, [](neue_datei& d) { d.leeren(); });
      w.geschrieben = false;
    }
    if (w.dekodierer.aus.size() >= schreib_stueck) schreiben(w);
  }

  void strom_beginnen() {
    auto w = std::make_unique<strom_wert>();
    w->dekodierer.aus.reserve(schreib_stueck + schreib_stueck / 4);
    try {
      w->datei = std::make_unique<neue_datei>(teil_ordner);
    } catch (const std::exception& e) {
      w->schreibfehler = e.what();
    }
    aktuell = w.get();
    body.werte.push_back(std::move(w));
    dekodierer.neu();
    m = modus::strom;
  }

  void strom_beenden() {
    strom_wert& w = *aktuell;
    schreiben(w);
    // Finished files are closed: a request may name more videos than the process has handles.
    datei_schritt(w, [](neue_datei& d) { d.abschliessen(); });
    w.laenge = w.dekodierer.laenge;
    w.hat_base64 = w.dekodierer.hat_base64;
    w.dekodiert = w.dekodierer.gueltig();
    w.fehler = w.dekodierer.fehler();
    rest += "\"\\u0000" + body.kennung + ":" + std::to_string(body.werte.size() - 1) + "\"";
    aktuell = nullptr;
    m = modus::normal;
  }

  size_t strom_fressen(std::string_view s, size_t i) {
    i = dekodierer.lesen(s, i);
    if (dekodierer.lage() == json_string_dekodierer::stand::fertig) strom_beenden();
    else if (dekodierer.lage() == json_string_dekodierer::stand::fehler) verwerfen();
    return i;
  }

  void schluessel_fertig() {
    auto k = json_lesen("\"" + schluessel_roh + "\"");
    // A key that is no JSON string leaves the body invalid anyway; it must match nothing.
    if (!stapel.empty() && !tiefer) stapel.back().schluessel = k && k->is_string() ? k->get<std::string>() : std::string("\x01");
    schluessel_roh.clear();
  }

  void fressen(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
      switch (m) {
        case modus::verworfen:
          return;
        case modus::strom:
          i = strom_fressen(s, i);
          break;
        case modus::text:
        case modus::schluessel: {
          size_t a = i;
          while (i < n) {
            char c = s[i];
            if (nach_backslash) nach_backslash = false;
            else if (c == '\\') nach_backslash = true;
            else if (c == '"') break;
            ++i;
          }
          rest.append(s.substr(a, i - a));
          if (m == modus::schluessel) schluessel_roh.append(s.substr(a, i - a));
          if (i < n) {
            rest += '"';
            ++i;
            if (m == modus::schluessel) schluessel_fertig();
            m = modus::normal;
          }
          break;
        }
        case modus::normal: {
          char c = s[i++];
          switch (c) {
            case '{':
            case '[':
              if (tiefer || stapel.size() == pfad.size()) ++tiefer;
              else stapel.push_back(rahmen{c == '{', c == '{', {}});
              rest += c;
              break;
            case '}':
            case ']':
              if (tiefer) --tiefer;
              else if (!stapel.empty()) stapel.pop_back();
              rest += c;
              break;
            case ':':
              if (!tiefer && !stapel.empty() && stapel.back().objekt) stapel.back().erwartet_schluessel = false;
              rest += c;
              break;
            case ',':
              if (!tiefer && !stapel.empty() && stapel.back().objekt) stapel.back().erwartet_schluessel = true;
              rest += c;
              break;
            case '"':
              if (passt()) {
                strom_beginnen();
              } else {
                bool schluessel = !tiefer && !stapel.empty() && stapel.back().objekt && stapel.back().erwartet_schluessel;
                m = schluessel ? modus::schluessel : modus::text;
                nach_backslash = false;
                rest += c;
              }
              break;
            default:
              rest += c;
          }
          break;
        }
      }
    }
  }
};

}  // namespace

void strom_wert::uebernehmen(const fs::path& ziel) {
  if (!schreibfehler.empty()) throw server_fehler(schreibfehler);
  if (!datei) throw std::logic_error("strom_wert: keine Datei");
  datei->ersetzen(ziel);
  datei.reset();
}

strom_wert* strom_body::strom(const json& v) const {
  if (!v.is_string()) return nullptr;
  const std::string& s = v.get_ref<const std::string&>();
  std::string marke = std::string(1, '\0') + kennung + ":";
  if (s.compare(0, marke.size(), marke) != 0) return nullptr;
  size_t i = std::stoul(s.substr(marke.size()));
  return i < werte.size() ? werte[i].get() : nullptr;
}

body_lage strom_body_lesen(const httplib::Request& req, const httplib::ContentReader& leser,
                           const std::vector<std::string>& pfad, const fs::path& teil_ordner,
                           strom_body& body, httplib::Response& res, size_t block) {
  if (!json_medientyp_pruefen(req, res)) return body_lage::falscher_medientyp;
  body.kennung = zufall_hex();
  zerleger z(pfad, teil_ordner, body);

  // The server hands the body over in small pieces on this thread; decoding them here would add
  // the decoding time to the transfer time. So pieces are gathered into blocks that a second
  // thread decodes while the next ones arrive. A few blocks in flight bound the memory.
  constexpr size_t tiefe = 4;
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> voll;
  std::vector<std::string> frei;
  bool ende = false, abbruch = false;
  std::exception_ptr fehler;
  std::thread arbeiter([&] {
    try {
      for (;;) {
        std::string b;
        {
          std::unique_lock l(m);
          cv.wait(l, [&] { return !voll.empty() || ende || abbruch; });
          if (abbruch || voll.empty()) return;
          b = std::move(voll.front());
          voll.pop_front();
        }
        cv.notify_all();
        z.fressen(b);
        b.clear();
        std::lock_guard l(m);
        frei.push_back(std::move(b));
      }
    } catch (...) {
      std::lock_guard l(m);
      fehler = std::current_exception();
      abbruch = true;
      cv.notify_all();
    }
  });
  std::string aktuell;
  aktuell.reserve(block);
  bool vollstaendig = leser([&](const char* daten, size_t n) {
    aktuell.append(daten, n);
    if (aktuell.size() < block) return true;
    std::unique_lock l(m);
    cv.wait(l, [&] { return voll.size() < tiefe || abbruch; });
    if (abbruch) return false;
    voll.push_back(std::move(aktuell));
    if (frei.empty()) {
      aktuell = std::string();
      aktuell.reserve(block);
    } else {
      aktuell = std::move(frei.back());
      frei.pop_back();
    }
    cv.notify_all();
    return true;
  });
  {
    std::lock_guard l(m);
    if (vollstaendig && !abbruch) voll.push_back(std::move(aktuell));
    else abbruch = true;
    ende = true;
  }
  cv.notify_all();
  arbeiter.join();
  if (fehler) {
    z.verwerfen();
    body.werte.clear();
    std::rethrow_exception(fehler);
  }
  if (!vollstaendig) {
    z.verwerfen();
    body.werte.clear();
    res.status = 400;
    return body_lage::abgebrochen;
  }
  // An open diverted string, or one that broke, leaves no text to read.
  std::optional<json> wert;
  if (z.m == modus::normal || z.m == modus::text) wert = json_text_lesen(z.rest, res);
  else kein_json_antworten(res);
  if (!wert) {
    z.verwerfen();
    body.werte.clear();
    return body_lage::kein_json;
  }
  body.wert = std::move(*wert);
  return body_lage::gelesen;
}
