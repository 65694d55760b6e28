/*
 * Reads and writes course files as JSON. Reading goes from raw bytes through the checks of
 * `json_aus_text` to a parsed value, of which `kursdatei_lesen` accepts only an object. Writing
 * builds the whole text in memory with the layout of `schreiben`, then puts it out in one call.
 */
#include "frame/course_file.h"

#include "frame/pfad.h"
#include "frame/text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Names come in whatever order the folder gives them, and entries are not filtered by kind: a
// folder named "x.json" is listed too.
std::vector<std::string> json_eintraege(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner)) {
    std::string n = utf8_aus_pfad(e.path().filename());
    if (endet_mit(n, ".json")) namen.push_back(n);
  }
  return namen;
}

std::string datei_lesen(const fs::path& datei) {
  std::error_code ec;
  // Checked first because some systems let a stream open a folder and fail only at the read.
  if (fs::is_directory(datei, ec))
    throw std::runtime_error("[Errno 21] Is a directory: '" + utf8_aus_pfad(datei) + "'");
  std::ifstream in(datei, std::ios::binary);
  if (!in) {
    int e = errno;
    throw std::runtime_error("[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + utf8_aus_pfad(datei) + "'");
  }
  std::string inhalt;
  in.seekg(0, std::ios::end);
  auto groesse = in.tellg();
  if (groesse > 0) {
    inhalt.resize(static_cast<size_t>(groesse));
    in.seekg(0);
    in.read(inhalt.data(), groesse);
  }
  if (in.bad()) throw std::runtime_error("Datei kann nicht gelesen werden: '" + utf8_aus_pfad(datei) + "'");
  return inhalt;
}

json json_aus_text(std::string_view text, const std::string& name) {
  if (!utf8_gueltig(text)) throw std::runtime_error("'" + name + "' ist kein gültiger UTF-8-Text");
  // The mark is itself valid UTF-8, so the check above lets it pass.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    throw std::runtime_error("'" + name + "' beginnt mit einer Byte-Reihenfolge-Markierung (BOM)");
  // Must come before the parse, which would otherwise work through the deep nesting first.
  if (json_zu_tief(text))
    throw std::runtime_error("'" + name + "' ist zu tief verschachtelt (mehr als " + std::to_string(json_max_tiefe) +
                             " Ebenen)");
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    throw std::runtime_error(e.what());
  }
}

json json_datei_lesen(const fs::path& datei) { return json_aus_text(datei_lesen(datei), utf8_aus_pfad(datei)); }

json kursdatei_lesen(const fs::path& datei) {
  json wert = json_datei_lesen(datei);
  if (!wert.is_object())
    throw std::runtime_error("'" + utf8_aus_pfad(datei) + "' enthält kein JSON-Objekt");
  return wert;
}

namespace {

// Appends `s` in quotes, escaping only what JSON requires; UTF-8 letters stay as they are.
void string_roh(std::string& aus, const std::string& s) {
  static const char* const hex = "0123456789abcdef";
  aus += '"';
  // Unsigned matters: as a signed char, a byte such as 0xC3 would be negative, pass the test below
  // 0x20 and index `hex` out of range.
  for (unsigned char c : s) {
    switch (c) {
      case '"': aus += "\\\""; break;
      case '\\': aus += "\\\\"; break;
      case '\n': aus += "\\n"; break;
      case '\r': aus += "\\r"; break;
      case '\t': aus += "\\t"; break;
      case '\b': aus += "\\b"; break;
      case '\f': aus += "\\f"; break;
      default:
        if (c < 0x20) {
          aus += "\\u00";
          aus += hex[c >> 4];
          aus += hex[c & 0xF];
        } else {
          aus += static_cast<char>(c);
        }
    }
  }
  aus += '"';
}

// Appends `w` at the current position; the caller has already indented that line. Members stand
// one per line, four spaces per level: in {"a": [1]} the key gets 4 spaces, the 1 gets 8 and the
// closing bracket 4 again.
void schreiben(std::string& aus, const json& w, int tiefe, const std::string& nl) {
  auto einzug = [&](int t) { aus.append(static_cast<size_t>(t) * 4, ' '); };
  if (w.is_object()) {
    if (w.empty()) {
      aus += "{}";
      return;
    }
    aus += '{';
    bool erst = true;
    for (const auto& [k, v] : w.items()) {
      if (!erst) aus += ',';
      erst = false;
      aus += nl;
      einzug(tiefe + 1);
      string_roh(aus, k);
      aus += ": ";
      schreiben(aus, v, tiefe + 1, nl);
    }
    aus += nl;
    einzug(tiefe);
    aus += '}';
  } else if (w.is_array()) {
    if (w.empty()) {
      aus += "[]";
      return;
    }
    aus += '[';
    bool erst = true;
    for (const auto& v : w) {
      if (!erst) aus += ',';
      erst = false;
      aus += nl;
      einzug(tiefe + 1);
      schreiben(aus, v, tiefe + 1, nl);
    }
    aus += nl;
    einzug(tiefe);
    aus += ']';
  } else if (w.is_string()) {
    string_roh(aus, w.get_ref<const std::string&>());
  } else {
    json_anhaengen(aus, w);
  }
}

}  // namespace

// The text ends with the last bracket, without a line ending after it.
std::string kursdatei_text(const json& daten, const std::string& system) {
  std::string aus;
  schreiben(aus, daten, 0, zeilenende(system));
  return aus;
}

void datei_schreiben(const fs::path& datei, std::string_view inhalt) {
  // Binary, so that the line endings already chosen for `system` are not translated again.
  std::ofstream out(datei, std::ios::binary | std::ios::trunc);
  if (!out) {
    int e = errno;
    throw std::runtime_error("[Errno " + std::to_string(e) + "] " + std::strerror(e) + ": '" + utf8_aus_pfad(datei) + "'");
  }
  out.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
  // Buffered bytes may fail only when flushed here; the destructor would hide that, so the stream
  // is closed before it is tested.
  out.close();
  if (!out) throw std::runtime_error("Datei kann nicht geschrieben werden: '" + utf8_aus_pfad(datei) + "'");
}

void kursdatei_schreiben(const fs::path& datei, const json& daten, const std::string& system) {
  datei_schreiben(datei, kursdatei_text(daten, system));
}
