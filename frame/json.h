// JSON in both programs: the one value type, and the compact answer text.
//
// Every route builds its answer as a `json` (key order kept) and hands it to `json_antwort`.
// The answer text is one line with ", " and ": " separators and pure ASCII: every character
// outside space..tilde is a lower-case \u escape (surrogate pairs beyond U+FFFF). Floats are
// written in their shortest form that reads back to the same double, whole values with ".0".
// Non-finite floats have no JSON form: +inf and -inf go out as 1e999 and -1e999 (valid JSON
// that every common reader turns back into the infinity), NaN as null. A string that is not
// valid UTF-8 gets U+FFFD for each bad byte instead of failing. A binary value (an SQLite BLOB)
// has no JSON form at all: writing one throws `json_ohne_form`, a server_fehler.
// Pure functions; safe from any thread.
#pragma once

#include "frame/fehler.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

using json = nlohmann::ordered_json;

struct json_ohne_form : server_fehler {
  using server_fehler::server_fehler;
};

// Throws the json_ohne_form of a binary value, for writers of their own.
[[noreturn]] void binaer_ohne_form();

// Appends the compact ASCII text of `wert` to `aus`.
void json_anhaengen(std::string& aus, const json& wert);
std::string json_text(const json& wert);
// Appends one string literal (with quotes) in the compact ASCII form.
void json_string_anhaengen(std::string& aus, std::string_view text);
// The two-character escape of a line feed, carriage return, tab, backspace or form feed
// ("\\n" ...); null for every other byte. Both string writers use it.
const char* json_kurzes_escape(unsigned char c);
// Appends a double in the answer form described above.
void json_zahl_anhaengen(std::string& aus, double wert);
// The same text by the general way alone, which json_zahl_anhaengen takes for every value its
// quicker way does not cover; for tests that hold the two against each other.
void json_zahl_allgemein_anhaengen(std::string& aus, double wert);

// Writes the same text as the functions above at the end of `ziel`, through a pointer into
// room made ahead: appending piece by piece checks the capacity and calls out for every comma
// and quote, which for a result of thousands of values cost more than the values themselves.
// The room grows with what was written; `fertig` (or the destructor) cuts `ziel` to the text.
// Nothing else may change `ziel` while the writer lives.
class json_schreiber {
 public:
  explicit json_schreiber(std::string& ziel);
  ~json_schreiber() { fertig(); }
  json_schreiber(const json_schreiber&) = delete;
  json_schreiber& operator=(const json_schreiber&) = delete;

  void roh(char c) { *platz(1) = c, ++p_; }
  void roh(std::string_view text) {
    char* p = platz(text.size());
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p_ += text.size();
  }
  // Makes room for `n` more bytes now, for a caller that knows about how many follow.
  void vorsorgen(std::size_t n) { platz(n); }
  void ganzzahl(std::int64_t wert);
  void zahl(double wert);
  void string(std::string_view text);
  void wert(const json& w);
  // Cuts `ziel` to the text written; writing may go on after it.
  void fertig();

 private:
  // At least `n` bytes of room at p_.
  char* platz(std::size_t n) {
    if (static_cast<std::size_t>(ende_ - p_) < n) wachsen(n);
    return p_;
  }
  void wachsen(std::size_t n);
  void string_rest(std::string_view text, std::size_t i);

  std::string& ziel_;
  std::size_t anfang_;
  char* p_;
  char* ende_;
};

// Deepest nesting of lists and objects that the reader accepts. Copying and writing a value
// recurse once per level, so a far deeper text from outside would exhaust a thread's stack and
// end the whole process; no course or page comes anywhere near this depth. Every value either
// program holds came through json_lesen or was built by our own code, a few levels around such
// values at most, which is what keeps the recursive writers (json_schreiber::wert, the course
// file's writer) and the library's copies within a stack.
inline constexpr size_t json_max_tiefe = 1000;

// Why json_lesen gave nothing: nested deeper than json_max_tiefe, or else not JSON, with the
// reader's message.
struct json_lesefehler {
  bool zu_tief = false;
  std::string meldung;
};

// The one reader of JSON text in both programs: request bodies, course files, the keys of the
// builder's streamed bodies and the values read back from a progress store all come through it.
// Nothing when `text` is not one JSON value or nests deeper than json_max_tiefe (brackets inside
// strings do not count; the depth is found in one cheap pass before parsing); `fehler`, when
// given, then says why.
std::optional<json> json_lesen(std::string_view text, json_lesefehler* fehler = nullptr);

// The reader keeps a whole number beyond 2^64 only as a float, and one in 2^63..2^64 as an
// unsigned number, so what was written is no longer known from the value. When the member
// `schluessel` of the object in `text` (the last of that name, the one the reader keeps) is a
// whole number written without fraction or exponent outside -2^63..2^63-1 (SQLite's integers),
// this gives its digits as written, sign included; nothing otherwise, also for text that is not
// JSON. One more pass over the text: callers ask only when the value is such a number.
std::optional<std::string> ganzzahl_jenseits_int64(std::string_view text, std::string_view schluessel);

// Null, false, a number equal to zero, empty text, an empty list or an empty object: the
// values that count as "nothing given" wherever a course file's value decides.
bool json_leer(const json& w);

// Status 200, application/json, body `json_text(wert)`.
void json_antwort(httplib::Response& res, const json& wert);
