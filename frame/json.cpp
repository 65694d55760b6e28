#include "frame/json.h"

#include "frame/text.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

const char* const hex = "0123456789abcdef";

// Bytes that go into a string literal as they are: space to tilde, quote and backslash excepted.
bool schlicht(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

// The same for eight bytes at once, as one word: most texts are made of such bytes only.
bool acht_schlicht(std::uint64_t w) {
  constexpr std::uint64_t eins = 0x0101010101010101ULL, hoch = 0x8080808080808080ULL;
  auto null_byte = [&](std::uint64_t v) { return (v - eins) & ~v & hoch; };
  // A byte of 0x80 or more, or (when there is none, so nothing carries) one of 0x7F.
  std::uint64_t falsch = (w | (w + eins)) & hoch;
  falsch |= (w - eins * 0x20) & ~w & hoch;  // a byte below 0x20
  falsch |= null_byte(w ^ (eins * '"')) | null_byte(w ^ (eins * '\\'));
  return falsch == 0;
}

char* u_escape(char* p, unsigned v) {
  *p++ = '\\';
  *p++ = 'u';
  *p++ = hex[(v >> 12) & 0xF];
  *p++ = hex[(v >> 8) & 0xF];
  *p++ = hex[(v >> 4) & 0xF];
  *p++ = hex[v & 0xF];
  return p;
}

// Room for every double's text: to_chars writes at most 24 characters, ".0" and a padded
// exponent add at most two.
constexpr std::size_t zahl_platz = 32;

char* zahl_allgemein(char* p, double wert) {
  char puffer[64];
  auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
  std::string_view s(puffer, ende - puffer);
  auto kopieren = [&](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  };
  // An exponent of at least two digits with its sign, the common form: 1e-05, 1e+16.
  size_t e = s.find('e');
  if (e == std::string_view::npos) {
    kopieren(s);
    if (s.find('.') == std::string_view::npos) kopieren(".0");
    return p;
  }
  kopieren(s.substr(0, e + 1));
  std::string_view exp = s.substr(e + 1);
  char vorzeichen = '+';
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) {
    vorzeichen = exp[0];
    exp.remove_prefix(1);
  }
  *p++ = vorzeichen;
  if (exp.size() < 2) *p++ = '0';
  kopieren(exp);
  return p;
}

// The usual values of a course, such as 1.25, 0.1 or 1999.0, without the general algorithm,
// which costs some hundred instructions per value. For |wert| in [0.001, 2^50) the shortest
// decimal that reads back to `wert` has the fewest places after the point, k, for which
// m = rint(|wert| * 10^k) gives m / 10^k == |wert|: with |wert| * 10^k below 2^50 the values
// that read back to |wert|, scaled by 10^k, lie within 1/8 of the product and the product
// within 1/16 of its exact value, so no k is passed over, and the division of two exact
// doubles rounds as reading the decimal does. In that range the plain form is never longer
// than the one with an exponent, except for whole values with many trailing zeros, which the
// general way writes (1e+06). Null when the value is not covered.
char* zahl_kurz(char* p, double wert) {
  static constexpr double zehn[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                    1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  constexpr double grenze = 1125899906842624.0;  // 2^50
  const double a = std::fabs(wert);
  if (!(a >= 1e-3 && a < grenze)) return nullptr;
  for (std::size_t k = 0; k < std::size(zehn); ++k) {
    const double s = a * zehn[k];
    if (s >= grenze) return nullptr;
    const double m = std::rint(s);
    if (m / zehn[k] != a) continue;
    char ziffern[24];
    auto [ende, fehler] = std::to_chars(ziffern, ziffern + sizeof ziffern, static_cast<std::uint64_t>(m));
    const std::size_t n = static_cast<std::size_t>(ende - ziffern);
    if (k == 0) {
      std::size_t sig = n;
      while (sig > 1 && ziffern[sig - 1] == '0') --sig;
      if (n > sig + (sig > 1 ? 1 : 0) + 4) return nullptr;  // "d.ddde+XX" is shorter
    }
    if (wert < 0) *p++ = '-';
    if (k == 0) {
      std::memcpy(p, ziffern, n);
      p += n;
      *p++ = '.';
      *p++ = '0';
    } else if (n <= k) {
      *p++ = '0';
      *p++ = '.';
      for (std::size_t z = n; z < k; ++z) *p++ = '0';
      std::memcpy(p, ziffern, n);
      p += n;
    } else {
      std::memcpy(p, ziffern, n - k);
      p += n - k;
      *p++ = '.';
      std::memcpy(p, ziffern + (n - k), k);
      p += k;
    }
    return p;
  }
  return nullptr;
}

char* zahl_schreiben(char* p, double wert, bool allgemein) {
  auto kopieren = [&](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    return p + t.size();
  };
  if (std::isnan(wert)) return kopieren("null");
  if (std::isinf(wert)) return kopieren(wert > 0 ? "1e999" : "-1e999");
  if (wert == 0) return kopieren(std::signbit(wert) ? "-0.0" : "0.0");
  if (!allgemein)
    if (char* e = zahl_kurz(p, wert)) return e;
  return zahl_allgemein(p, wert);
}

}  // namespace

void binaer_ohne_form() { throw json_ohne_form("Ein BLOB-Wert hat keine JSON-Form und kann nicht gesendet werden"); }

const char* json_kurzes_escape(unsigned char c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\b': return "\\b";
    case '\f': return "\\f";
    default: return nullptr;
  }
}

json_schreiber::json_schreiber(std::string& ziel) : ziel_(ziel), anfang_(ziel.size()) {
  p_ = ende_ = ziel_.data() + ziel_.size();
}

void json_schreiber::wachsen(std::size_t n) {
  const std::size_t pos = static_cast<std::size_t>(p_ - ziel_.data());
  // As much again as this writer has written, so that a long text grows a few dozen times and
  // one short value costs only its own room.
  ziel_.resize(pos + std::max(n, pos - anfang_));
  p_ = ziel_.data() + pos;
  ende_ = ziel_.data() + ziel_.size();
}

void json_schreiber::fertig() {
  ziel_.resize(static_cast<std::size_t>(p_ - ziel_.data()));
  p_ = ende_ = ziel_.data() + ziel_.size();
}

void json_schreiber::ganzzahl(std::int64_t wert) {
  char* p = platz(20);
  p_ = std::to_chars(p, p + 20, wert).ptr;
}

void json_schreiber::zahl(double wert) { p_ = zahl_schreiben(platz(zahl_platz), wert, false); }

void json_schreiber::string(std::string_view text) {
  // Room for the text as it is, which is what it takes unless a character needs an escape.
  const std::size_t n = text.size();
  char* p = platz(n + 2);
  *p++ = '"';
  const char* s = text.data();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (!acht_schlicht(w)) break;
    std::memcpy(p, &w, 8);
    p += 8;
  }
  for (; i < n && schlicht(static_cast<unsigned char>(s[i])); ++i) *p++ = s[i];
  p_ = p;
  if (i < n) string_rest(text, i);
  roh('"');
}

void json_schreiber::string_rest(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    // Plain characters go in runs, between the escapes.
    size_t lauf = i;
    while (lauf < text.size() && schlicht(static_cast<unsigned char>(text[lauf]))) ++lauf;
    if (lauf > i) {
      roh(text.substr(i, lauf - i));
      i = lauf;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    char* p = platz(12);
    if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = static_cast<char>(c);
      ++i;
    } else if (c < 0x80) {
      if (const char* kurz = json_kurzes_escape(c)) {
        *p++ = kurz[0];
        *p++ = kurz[1];
      } else {
        p = u_escape(p, c);
      }
      ++i;
    } else {
      char32_t cp;
      size_t n = utf8_zeichen_lesen(text, i, cp);
      if (n == 0) {  // a byte that starts no valid sequence
        p = u_escape(p, 0xFFFD);
        ++i;
      } else {
        if (cp > 0xFFFF) {
          char32_t v = cp - 0x10000;
          p = u_escape(p, 0xD800 + (v >> 10));
          p = u_escape(p, 0xDC00 + (v & 0x3FF));
        } else {
          p = u_escape(p, cp);
        }
        i += n;
      }
    }
    p_ = p;
  }
}

// Recurses once per level: bounded, since every value comes from json_lesen or our own code.
void json_schreiber::wert(const json& w) {
  switch (w.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      roh("null");
      break;
    case json::value_t::boolean:
      roh(w.get<bool>() ? "true" : "false");
      break;
    case json::value_t::number_integer:
      ganzzahl(w.get<std::int64_t>());
      break;
    case json::value_t::number_unsigned: {
      char* p = platz(20);
      p_ = std::to_chars(p, p + 20, w.get<std::uint64_t>()).ptr;
      break;
    }
    case json::value_t::number_float:
      zahl(w.get<double>());
      break;
    case json::value_t::string:
      string(w.get_ref<const std::string&>());
      break;
    case json::value_t::binary:
      binaer_ohne_form();
    case json::value_t::array: {
      roh('[');
      bool erst = true;
      for (const auto& e : w) {
        if (!erst) roh(", ");
        erst = false;
        wert(e);
      }
      roh(']');
      break;
    }
    case json::value_t::object: {
      roh('{');
      bool erst = true;
      for (const auto& [k, v] : w.items()) {
        if (!erst) roh(", ");
        erst = false;
        string(k);
        roh(": ");
        wert(v);
      }
      roh('}');
      break;
    }
  }
}

void json_string_anhaengen(std::string& aus, std::string_view text) {
  json_schreiber s(aus);
  s.string(text);
}

void json_zahl_anhaengen(std::string& aus, double wert) {
  json_schreiber s(aus);
  s.zahl(wert);
}

void json_zahl_allgemein_anhaengen(std::string& aus, double wert) {
  char puffer[zahl_platz];
  aus.append(puffer, zahl_schreiben(puffer, wert, true));
}

void json_anhaengen(std::string& aus, const json& wert) {
  json_schreiber s(aus);
  s.wert(wert);
}

std::string json_text(const json& wert) {
  std::string aus;
  json_anhaengen(aus, wert);
  return aus;
}

bool json_leer(const json& w) {
  switch (w.type()) {
    case json::value_t::null: return true;
    case json::value_t::boolean: return !w.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return w.get<double>() == 0.0;
    case json::value_t::string:
    case json::value_t::array:
    case json::value_t::object: return w.empty();
    default: return false;
  }
}

namespace {

// Whether `text` opens more than json_max_tiefe lists or objects inside each other.
bool zu_tief(std::string_view text) {
  size_t tiefe = 0;
  bool in_string = false, escape = false;
  for (char c : text) {
    if (in_string) {
      if (escape) escape = false;
      else if (c == '\\') escape = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++tiefe > json_max_tiefe) return true;
    } else if ((c == ']' || c == '}') && tiefe > 0) {
      --tiefe;
    }
  }
  return false;
}

}  // namespace

std::optional<json> json_lesen(std::string_view text, json_lesefehler* fehler) {
  if (zu_tief(text)) {
    if (fehler) *fehler = {true, {}};
    return std::nullopt;
  }
  if (!fehler) {
    json wert = json::parse(text, nullptr, false);
    if (wert.is_discarded()) return std::nullopt;
    return wert;
  }
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    *fehler = {false, e.what()};
    return std::nullopt;
  }
}

namespace {

// Follows the top level of an object and notes what its member `schluessel` holds.
struct ganzzahl_sucher : nlohmann::json_sax<json> {
  std::string_view schluessel;
  size_t tiefe = 0;
  bool getroffen = false;  // the member being read is `schluessel`
  std::optional<std::string> ziffern;

  bool wert(std::optional<std::string> z = std::nullopt) {
    if (tiefe == 1 && getroffen) ziffern = std::move(z);
    return true;
  }
  bool null() override { return wert(); }
  bool boolean(bool) override { return wert(); }
  bool number_integer(number_integer_t) override { return wert(); }
  bool number_unsigned(number_unsigned_t n) override {
    if (n <= static_cast<number_unsigned_t>(INT64_MAX)) return wert();
    return wert(std::to_string(n));
  }
  bool number_float(number_float_t, const string_t& s) override {
    if (s.find_first_of(".eE") != std::string::npos) return wert();
    return wert(s);
  }
  bool string(string_t&) override { return wert(); }
  bool binary(binary_t&) override { return wert(); }
  bool start_object(std::size_t) override {
    wert();
    ++tiefe;
    return true;
  }
  bool key(string_t& k) override {
    if (tiefe == 1) getroffen = k == schluessel;
    return true;
  }
  bool end_object() override {
    --tiefe;
    return true;
  }
  bool start_array(std::size_t) override {
    wert();
    ++tiefe;
    return true;
  }
  bool end_array() override {
    --tiefe;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::optional<std::string> ganzzahl_jenseits_int64(std::string_view text, std::string_view schluessel) {
  // The same bound as json_lesen's; this reader builds no value, it only follows the text.
  if (zu_tief(text)) return std::nullopt;
  ganzzahl_sucher s;
  s.schluessel = schluessel;
  if (!json::sax_parse(text, &s)) return std::nullopt;
  return s.ziffern;
}

void json_antwort(httplib::Response& res, const json& wert) {
  res.status = 200;
  res.set_content(json_text(wert), "application/json");
}
