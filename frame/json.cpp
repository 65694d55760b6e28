#include "frame/json.h"

#include "frame/text.h"

#include <httplib.h>

#include <charconv>
#include <cmath>

namespace {

const char* const hex = "0123456789abcdef";

void u_escape(std::string& aus, unsigned v) {
  aus += "\\u";
  aus += hex[(v >> 12) & 0xF];
  aus += hex[(v >> 8) & 0xF];
  aus += hex[(v >> 4) & 0xF];
  aus += hex[v & 0xF];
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

void json_string_anhaengen(std::string& aus, std::string_view text) {
  aus += '"';
  size_t i = 0;
  while (i < text.size()) {
    // Plain characters go in runs: large answers are mostly those, and one append per
    // character cost more than everything else in writing them.
    size_t lauf = i;
    while (lauf < text.size()) {
      unsigned char c = static_cast<unsigned char>(text[lauf]);
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
      ++lauf;
    }
    if (lauf > i) {
      aus.append(text.data() + i, lauf - i);
      i = lauf;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      aus += '\\';
      aus += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      if (const char* kurz = json_kurzes_escape(c)) aus += kurz;
      else u_escape(aus, c);
      ++i;
      continue;
    }
    char32_t cp;
    size_t n = utf8_zeichen_lesen(text, i, cp);
    if (n == 0) {  // a byte that starts no valid sequence
      u_escape(aus, 0xFFFD);
      ++i;
      continue;
    }
    if (cp > 0xFFFF) {
      char32_t v = cp - 0x10000;
      u_escape(aus, 0xD800 + (v >> 10));
      u_escape(aus, 0xDC00 + (v & 0x3FF));
    } else {
      u_escape(aus, cp);
    }
    i += n;
  }
  aus += '"';
}

void json_zahl_anhaengen(std::string& aus, double wert) {
  if (std::isnan(wert)) {
    aus += "null";
    return;
  }
  if (std::isinf(wert)) {
    aus += wert > 0 ? "1e999" : "-1e999";
    return;
  }
  char puffer[64];
  auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
  std::string_view s(puffer, ende - puffer);
  // An exponent of at least two digits with its sign, the common form: 1e-05, 1e+16.
  size_t e = s.find('e');
  if (e == std::string_view::npos) {
    aus += s;
    if (s.find('.') == std::string_view::npos) aus += ".0";
    return;
  }
  aus += s.substr(0, e + 1);
  std::string_view exp = s.substr(e + 1);
  char vorzeichen = '+';
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) {
    vorzeichen = exp[0];
    exp.remove_prefix(1);
  }
  aus += vorzeichen;
  if (exp.size() < 2) aus += '0';
  aus += exp;
}

void json_anhaengen(std::string& aus, const json& wert) {
  switch (wert.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      aus += "null";
      break;
    case json::value_t::boolean:
      aus += wert.get<bool>() ? "true" : "false";
      break;
    case json::value_t::number_integer:
      aus += std::to_string(wert.get<std::int64_t>());
      break;
    case json::value_t::number_unsigned:
      aus += std::to_string(wert.get<std::uint64_t>());
      break;
    case json::value_t::number_float:
      json_zahl_anhaengen(aus, wert.get<double>());
      break;
    case json::value_t::string:
      json_string_anhaengen(aus, wert.get_ref<const std::string&>());
      break;
    case json::value_t::binary:
      binaer_ohne_form();
    case json::value_t::array: {
      aus += '[';
      bool erst = true;
      for (const auto& e : wert) {
        if (!erst) aus += ", ";
        erst = false;
        json_anhaengen(aus, e);
      }
      aus += ']';
      break;
    }
    case json::value_t::object: {
      aus += '{';
      bool erst = true;
      for (const auto& [k, v] : wert.items()) {
        if (!erst) aus += ", ";
        erst = false;
        json_string_anhaengen(aus, k);
        aus += ": ";
        json_anhaengen(aus, v);
      }
      aus += '}';
      break;
    }
  }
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

bool json_zu_tief(std::string_view text) {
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
  if (json_zu_tief(text)) return std::nullopt;
  ganzzahl_sucher s;
  s.schluessel = schluessel;
  if (!json::sax_parse(text, &s)) return std::nullopt;
  return s.ziffern;
}

void json_antwort(httplib::Response& res, const json& wert) {
  res.status = 200;
  res.set_content(json_text(wert), "application/json");
}
