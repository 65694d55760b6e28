/*
 * Reads a JSON request body as it arrives and diverts the strings at one given path into temporary
 * files, so that large data URLs never sit in memory whole. The reading thread gathers blocks and
 * a second thread feeds them to `zerleger`, which copies the rest of the body and leaves a short
 * mark for each diverted string. After the join, that shortened text is parsed as ordinary JSON.
 * strom_body::strom then leads from a mark in the parsed value to its decoded file, which
 * uebernehmen moves into place or the destructor deletes.
 */
#include "builder/streamed_body.h"

#include "frame/body.h"
#include "frame/pfad.h"
#include "frame/text.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Decoded bytes are written in pieces of this size: large enough for few system calls, small
// enough that a video never sits in memory.
constexpr size_t schreib_stueck = 1 << 20;

std::string errno_text(int e, const fs::path& p) {
  return "[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + utf8_aus_pfad(p) + "'";
}

std::FILE* oeffnen(const fs::path& p, std::FILE* alt = nullptr) { return datei_oeffnen(p, "wb", alt); }

// One open container. For an object, `schluessel` is the key read last and `erwartet_schluessel`
// tells whether the next string is a key or a value; an array leaves both unused.
struct rahmen {
  bool objekt = false;
  bool erwartet_schluessel = false;
  std::string schluessel;
};

// What the next byte belongs to: structure, a copied string, a copied key that is also collected
// for matching, a diverted string, or a rejected body whose remaining bytes are ignored.
enum class modus { normal, text, schluessel, strom, verworfen };

// A state machine over the body's bytes. All its state lives in members, because a block may end
// anywhere, even inside an escape or a UTF-8 character. It holds references to the path, the
// folder and the body, which must outlive it.
struct zerleger {
  zerleger(const std::vector<std::string>& p, const fs::path& t, strom_body& b) : pfad(p), teil_ordner(t), body(b) {}

  const std::vector<std::string>& pfad;
  const fs::path& teil_ordner;
  strom_body& body;

  std::string rest;             // the body with marks in place of the diverted strings
  std::vector<rahmen> stapel;   // open containers, as deep as `pfad` reaches
  size_t tiefer = 0;            // open containers below that, which can hold no diverted string
  modus m = modus::normal;
  bool escape = false;
  std::string schluessel_roh;

  strom_wert* aktuell = nullptr;
  int esc = 0;  // 0: none, 1: after a backslash, 2: in the hex digits of \u
  uint32_t einheit = 0;
  int ziffern = 0;
  uint32_t hoch = 0;
  bool erwarte_tief = false;  // a high surrogate was read; its low half must follow
  std::string utf8;
  size_t utf8_soll = 0;

  // Final: no later byte leaves this mode. Must run before `body.werte` is cleared, since
  // `aktuell` points into an element of it.
  void verwerfen() {
    m = modus::verworfen;
    if (aktuell && aktuell->datei) {
      std::fclose(aktuell->datei);
      aktuell->datei = nullptr;
    }
  }

  // True when a string starting now is a value at the wanted path. "*" stands for any array
  // element, other entries for an object key. With the path {"a", "*", "b"}, the body
  // {"a":[{"b":"x"}]} has three open containers at "x": key a, array, key b, so "x" is diverted.
  // The last test keeps a key at that depth from being taken for a value.
  bool passt() const {
    if (tiefer || stapel.size() != pfad.size()) return false;
    for (size_t i = 0; i < pfad.size(); ++i) {
      const rahmen& r = stapel[i];
      if (r.objekt ? (pfad[i] == "*" || r.schluessel != pfad[i]) : pfad[i] != "*") return false;
    }
    return !stapel.empty() && !(stapel.back().objekt && stapel.back().erwartet_schluessel);
  }

  // Empties the decoder's output even when there is no file to write to: after a failure the rest
  // of the string is still read, but its bytes are dropped and the error waits in `schreibfehler`.
  void schreiben(strom_wert& w) {
    std::string& aus = w.dekodierer.aus;
    if (w.datei && !aus.empty()) {
      if (std::fwrite(aus.data(), 1, aus.size(), w.datei) != aus.size()) {
        w.schreibfehler = errno_text(errno, w.teil);
        std::fclose(w.datei);
        w.datei = nullptr;
      } else {
        w.geschrieben = true;
      }
    }
    aus.clear();
  }

  void zufuehren(std::string_view teil) {
    strom_wert& w = *aktuell;
    w.dekodierer.weiter(teil);
    if (w.dekodierer.neu_begonnen) {
      w.dekodierer.neu_begonnen = false;
      // When the decoder starts over, bytes already on disk belong to the abandoned start;
      // reopening with "wb" truncates them away.
      if (w.geschrieben && w.datei) {
        w.datei = oeffnen(w.teil, w.datei);
        if (!w.datei) w.schreibfehler = errno_text(errno, w.teil);
      }
      w.geschrieben = false;
    }
    if (w.dekodierer.aus.size() >= schreib_stueck) schreiben(w);
  }

  void strom_beginnen() {
    auto w = std::make_unique<strom_wert>();
    w->dekodierer.aus.reserve(schreib_stueck + schreib_stueck / 4);
    std::error_code ec;
    do {
      // symlink_status does not follow links, so a name held by a dangling link counts as taken as
      // well.
      w->teil = teil_ordner / (".teil-" + zufall_hex() + ".tmp");
    } while (fs::exists(fs::symlink_status(w->teil, ec)));
    w->datei = oeffnen(w->teil);
    if (!w->datei) {
      w->schreibfehler = errno_text(errno, w->teil);
      // With no file opened there is nothing for the destructor to delete. Reading goes on without
      // a file.
      w->teil.clear();
    }
    // The pointer stays valid while `werte` grows, because the vector moves only the unique_ptrs.
    aktuell = w.get();
    body.werte.push_back(std::move(w));
    esc = 0;
    erwarte_tief = false;
    utf8.clear();
    utf8_soll = 0;
    m = modus::strom;
  }

  void strom_beenden() {
    strom_wert& w = *aktuell;
    schreiben(w);
    if (w.datei) {
      // fclose flushes buffered bytes and can be the first call to report a full disk; an earlier
      // error takes precedence.
      if (std::fclose(w.datei) != 0 && w.schreibfehler.empty()) w.schreibfehler = errno_text(errno, w.teil);
      w.datei = nullptr;
    }
    w.laenge = w.dekodierer.laenge;
    w.hat_base64 = w.dekodierer.hat_base64;
    w.dekodiert = w.dekodierer.gueltig();
    w.fehler = w.dekodierer.fehler();
    rest += "\"\\u0000" + body.kennung + ":" + std::to_string(body.werte.size() - 1) + "\"";
    aktuell = nullptr;
    m = modus::normal;
  }

  void code_punkt(char32_t cp) {
    std::string s;
    utf8_anhaengen(s, cp);
    zufuehren(s);
  }

  // The JSON string escape rules; returns false for text that is not JSON.
  bool einheit_fertig() {
    uint32_t u = einheit;
    if (erwarte_tief) {
      if (u < 0xDC00 || u > 0xDFFF) return false;
      erwarte_tief = false;
      // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code_punkt(0x10000 + ((hoch - 0xD800) << 10) + (u - 0xDC00));
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      hoch = u;
      erwarte_tief = true;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    } else {
      code_punkt(u);
    }
    return true;
  }

  // The first position from `i` on that holds a byte a JSON string treats specially (quote,
  // backslash, control, non-ASCII), eight bytes at a time: a data URL is almost all plain.
  static size_t gewoehnlich_bis(std::string_view s, size_t i) {
    constexpr uint64_t eins = 0x0101010101010101ull, hoch = 0x8080808080808080ull;
    while (i + 8 <= s.size()) {
      uint64_t v;
      std::memcpy(&v, s.data() + i, 8);
      uint64_t q = v ^ (eins * '"'), b = v ^ (eins * '\\');
      // Each term sets a byte's high bit on a hit: non-ASCII, below 0x20, quote, backslash. A
      // borrow can mark a neighbouring byte as well, but only next to a real hit, so the test for
      // the whole block stays exact. `i` stops at the block's start, and the caller finds the byte
      // itself.
      if ((v | ((v - eins * 0x20) & ~v) | ((q - eins) & ~q) | ((b - eins) & ~b)) & hoch) break;
      i += 8;
    }
    return i;
  }

  // Consumes a diverted string from `i` and returns the position after its closing quote, or the
  // end of the block. Plain bytes from `a` to `i` are passed on as one span, while escapes and
  // multi-byte characters go through members and may continue in the next block.
  size_t strom_fressen(std::string_view s, size_t i) {
    const size_t n = s.size();
    size_t a = i;
    auto spanne = [&] {
      if (i > a) zufuehren(s.substr(a, i - a));
    };
    while (i < n) {
      if (esc == 0 && utf8_soll == 0 && !erwarte_tief) i = gewoehnlich_bis(s, i);
      if (i >= n) break;
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (esc == 0 && utf8_soll == 0 && !erwarte_tief) {
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
          ++i;
          continue;
        }
        spanne();
        ++i;
        a = i;
        if (c == '"') {
          strom_beenden();
          return i;
        }
        if (c == '\\') {
          esc = 1;
        } else if (c < 0x20) {
          verwerfen();
          return n;
        } else {
          // The lead byte gives the length. C0, C1 and everything from F5 up start no valid
          // character and reject the body.
          utf8_soll = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
          if (!utf8_soll) {
            verwerfen();
            return n;
          }
          utf8.assign(1, static_cast<char>(c));
        }
        continue;
      }
      ++i;
      a = i;
      if (utf8_soll) {
        utf8 += static_cast<char>(c);
        if ((c & 0xC0) != 0x80) {
          verwerfen();
          return n;
        }
        if (utf8.size() == utf8_soll) {
          char32_t cp;
          // The lead byte and continuation bits alone would let through overlong forms such as E0
          // 80 80, so the complete character is decoded once more.
          if (utf8_zeichen_lesen(utf8, 0, cp) != utf8_soll) {
            verwerfen();
            return n;
          }
          zufuehren(utf8);
          utf8_soll = 0;
        }
      } else if (esc == 0) {  // a low surrogate must follow as "\u...."
        if (c != '\\') {
          verwerfen();
          return n;
        }
        esc = 1;
      } else if (esc == 1) {
        char kurz = 0;
        switch (c) {
          case '"': kurz = '"'; break;
          case '\\': kurz = '\\'; break;
          case '/': kurz = '/'; break;
          case 'b': kurz = '\b'; break;
          case 'f': kurz = '\f'; break;
          case 'n': kurz = '\n'; break;
          case 'r': kurz = '\r'; break;
          case 't': kurz = '\t'; break;
          case 'u': break;
          default: verwerfen(); return n;
        }
        if (c == 'u') {
          esc = 2;
          einheit = 0;
          ziffern = 0;
        } else {
          if (erwarte_tief) {
            verwerfen();
            return n;
          }
          esc = 0;
          zufuehren(std::string_view(&kurz, 1));
        }
      } else {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) {
          verwerfen();
          return n;
        }
        einheit = einheit << 4 | static_cast<uint32_t>(v);
        if (++ziffern == 4) {
          esc = 0;
          if (!einheit_fertig()) {
            verwerfen();
            return n;
          }
        }
      }
    }
    // Hands over the open span before the block's memory is reused.
    spanne();
    return i;
  }

  void schluessel_fertig() {
    json k = json::parse("\"" + schluessel_roh + "\"", nullptr, false);
    // A key that is no JSON string leaves the body invalid anyway; it must match nothing.
    if (!stapel.empty() && !tiefer) stapel.back().schluessel = k.is_string() ? k.get<std::string>() : std::string("\x01");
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
            // The byte after a backslash is skipped unseen, so \" does not end the string. Whether
            // the escape is valid is left to the parse of `rest`.
            if (escape) escape = false;
            else if (c == '\\') escape = true;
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
              // Containers deeper than the path are only counted, so deep nesting does not grow
              // the stack. Mismatched brackets go unnoticed here but are copied to `rest`, where
              // the parse fails on them.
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
                escape = false;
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

const char* const text_plain = "text/plain; charset=utf-8";

}  // namespace

strom_wert::~strom_wert() {
  // Close before removing: Windows does not delete a file that is still open this way.
  if (datei) std::fclose(datei);
  std::error_code ec;
  if (!teil.empty()) fs::remove(teil, ec);
}

void strom_wert::uebernehmen(const fs::path& ziel) {
  if (!schreibfehler.empty()) throw std::runtime_error(schreibfehler);
  // `teil` is cleared only after the rename succeeds, so a failed one still leaves the temporary
  // file to the destructor. A rename cannot cross file systems, so the temporary folder must be on
  // the target's. Decoding errors are not checked here; the caller has to look at `dekodiert`.
  fs::rename(teil, ziel);
  teil.clear();
}

// Returns null for a value that carries no mark of this body. The result belongs to `werte` and
// lives no longer than the body.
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
                           strom_body& body, httplib::Response& res) {
  if (!json_medientyp(req.get_header_value("Content-Type"))) {
    res.status = 415;
    res.set_content("Die Anfrage muss JSON senden (application/json).", text_plain);
    return body_lage::falscher_medientyp;
  }
  body.kennung = zufall_hex();
  zerleger z(pfad, teil_ordner, body);

  // The server hands the body over in small pieces on this thread; decoding them here would add
  // the decoding time to the transfer time. So pieces are gathered into blocks that a second
  // thread decodes while the next ones arrive. A few blocks in flight bound the memory.
  constexpr size_t block = 1 << 20, tiefe = 4;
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
          // An end with blocks still queued goes on until the queue is empty; an abort drops them.
          if (abbruch || voll.empty()) return;
          b = std::move(voll.front());
          voll.pop_front();
        }
        cv.notify_all();
        z.fressen(b);
        b.clear();
        std::lock_guard l(m);
        // The emptied buffer goes back to the reader, which saves allocating a new block each
        // time.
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
    // Returning false makes the reader stop, so a failure in the worker also shows up as an
    // incomplete body.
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
    // The last block is usually shorter and may be empty. It skips the limit of `tiefe`, since
    // nothing follows it.
    if (vollstaendig && !abbruch) voll.push_back(std::move(aktuell));
    else abbruch = true;
    ende = true;
  }
  cv.notify_all();
  // From here on `z`, `body` and `fehler` belong to this thread alone.
  arbeiter.join();
  // Tested before `vollstaendig`, otherwise the worker's exception would be reported as an aborted
  // transfer.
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
  // A body that ends inside a diverted string or a key, or was rejected, is refused without a
  // parse.
  bool ok = z.m == modus::normal || z.m == modus::text;  // an open text fails the parse below
  // A byte-order mark is not JSON text; the reader would skip it silently.
  if (ok && z.rest.compare(0, 3, "\xEF\xBB\xBF") == 0) ok = false;
  if (ok && json_zu_tief(z.rest)) ok = false;
  // With exceptions off, invalid text yields a discarded value, which the next test turns into the
  // 400 answer.
  if (ok) body.wert = json::parse(z.rest, nullptr, false);
  if (!ok || body.wert.is_discarded()) {
    z.verwerfen();
    body.werte.clear();
    res.status = 400;
    res.set_content("Der Inhalt der Anfrage ist kein gültiges JSON.", text_plain);
    return body_lage::kein_json;
  }
  return body_lage::gelesen;
}
