/*
 * Walks the base folder for course folders, parses the one JSON file in each, and turns JSON
 * values back into text. The scan lists a folder's candidates, reads the single match through the
 * same object check other callers use, and passes the result to a callback. Writing runs the other
 * way: a recursive writer appends to one string, which is complete before the target file is
 * touched. No state is kept between calls.
 */
#include "kurs/kursdatei.h"

#include "frame/datei_ersetzen.h"
#include "frame/pfad.h"
#include "frame/fehler.h"
#include "frame/text.h"

#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

std::vector<std::string> json_eintraege(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner)) {
    std::string n = utf8_aus_pfad(e.path().filename());
    if (endet_mit(n, ".json")) namen.push_back(n);
  }
  return namen;
}

void kursordner_lesen(const plattform& p, const std::function<void(const std::string& ref, json daten)>& gefunden,
                      const std::function<void(const std::string& ref, const std::exception&)>& fehler) {
  const fs::path basis = basis_ordner(p);
  // Otherwise the reference is the bare folder name, and the reads below resolve it against the
  // working directory, which must then be the base folder.
  const bool absolut = p.system == "darwin" && p.gepackt;
  for (const auto& e : fs::directory_iterator(basis)) {
    std::error_code ec;
    // With the error code, an entry whose status cannot be read, such as a dangling link, is
    // skipped without reaching fehler.
    if (!fs::is_directory(e.path(), ec)) continue;  // follows links to folders
    std::string name = utf8_aus_pfad(e.path().filename());
    std::string ref = absolut ? utf8_aus_pfad(basis / e.path().filename()) : name;
    json daten;
    try {
      auto namen = json_eintraege(pfad_aus_utf8(ref));
      // None or several is no error: the folder is passed over silently.
      if (namen.size() != 1) continue;
      daten = kursdatei_lesen(pfad_aus_utf8(ref) / pfad_aus_utf8(namen.front()));
    } catch (const std::exception& f) {
      if (!fehler) throw;
      fehler(ref, f);
      continue;
    }
    // Outside the try, so an exception from the callback ends the scan instead of being reported
    // as an unreadable course.
    gefunden(ref, std::move(daten));
  }
}

json kursdatei_lesen(const fs::path& datei) {
  json wert = json_datei_lesen(datei);
  if (!wert.is_object())
    throw server_fehler("'" + utf8_aus_pfad(datei) + "' enthält kein JSON-Objekt");
  return wert;
}

namespace {

void string_roh(std::string& aus, const std::string& s) {
  static const char* const hex = "0123456789abcdef";
  aus += '"';
  // Unsigned, because a negative char from a UTF-8 byte of 0x80 or more would pass the control
  // test below and index hex out of range.
  for (unsigned char c : s) {
    switch (c) {
      case '"': aus += "\\\""; break;
      case '\\': aus += "\\\\"; break;
      default:
        if (const char* kurz = json_kurzes_escape(c)) {
          aus += kurz;
        } else if (c < 0x20) {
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

// Recurses once per level: bounded, since every value comes from json_lesen or our own code.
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
      // The comma goes before every member but the first, so none trails.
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

std::string kursdatei_text(const json& daten, const std::string& system) {
  std::string aus;
  // Depth 0 puts the outer closing bracket at the margin; in {"a": [1]} the key gets 4 spaces and
  // the 1 gets 8.
  schreiben(aus, daten, 0, zeilenende(system));
  return aus;
}

void kursdatei_schreiben(const fs::path& datei, const json& daten, const std::string& system) {
  datei_ersetzen(datei, kursdatei_text(daten, system));
}
