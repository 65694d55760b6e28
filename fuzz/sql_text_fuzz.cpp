// Comment-line removal and splitting of learner SQL on arbitrary bytes. The removal may only
// drop lines: what it keeps are whole lines of the input, in their order, each passing the
// keep rule, and a line that passes is never dropped. The pieces of the split are never empty,
// carry no white space at either end, and are numbered in increasing order; laid side by side
// with the cutting ";" and the white space between, they give back the input; each piece but
// the last is a complete statement for SQLite with its ";", and none is complete at an
// earlier ";" of its own.
#include "frame/text.h"
#include "sql/sql_ausfuehren.h"

#include <sqlite3.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> schneiden(std::string_view text, char an) {
  std::vector<std::string_view> teile;
  std::size_t pos = 0;
  while (true) {
    std::size_t ende = text.find(an, pos);
    teile.push_back(text.substr(pos, ende == std::string_view::npos ? std::string_view::npos : ende - pos));
    if (ende == std::string_view::npos) return teile;
    pos = ende + 1;
  }
}

// Learner SQL arrives through JSON and course files, so it is valid UTF-8; for other bytes
// only the shape of the result is checked.
bool behalten(std::string_view zeile) {
  std::string_view kern = leerraum_entfernen(zeile);
  return !kern.empty() && !kern.starts_with("--");
}

// SQLite's verdict on a text; a NUL reads as a blank, as in the runner.
bool vollstaendig(std::string_view text) {
  std::string t(text);
  std::replace(t.begin(), t.end(), '\0', ' ');
  return sqlite3_complete(t.c_str()) != 0;
}

bool nur_leerraum(std::string_view t) { return leerraum_entfernen(t).empty(); }

void entfernen_pruefen(std::string_view ein) {
  std::string aus = kommentarzeilen_entfernen(ein);
  if (!aus.empty() && aus.back() != '\n') __builtin_trap();
  std::vector<std::string_view> behaltene = schneiden(aus, '\n');
  behaltene.pop_back();  // after the last "\n"
  bool gueltig = utf8_gueltig(ein);
  std::size_t k = 0;
  for (std::string_view zeile : schneiden(ein, '\n')) {
    if (gueltig ? !behalten(zeile) : (k >= behaltene.size() || behaltene[k] != zeile)) continue;
    if (k >= behaltene.size() || behaltene[k] != zeile) __builtin_trap();
    ++k;
  }
  if (k != behaltene.size()) __builtin_trap();
  // Nothing kept is dropped a second time.
  if (kommentarzeilen_entfernen(aus) != aus) __builtin_trap();
}

void aufteilen_pruefen(std::string_view ein) {
  std::vector<sql_stueck> stuecke = sql_aufteilen(ein);
  std::size_t pos = 0;  // start of the next segment
  int segment = 0;      // segments passed so far
  // Passes one segment that trims to nothing and ends at a ";".
  auto leeres_segment = [&] {
    std::size_t semi = ein.find(';', pos);
    if (semi == std::string_view::npos || !nur_leerraum(ein.substr(pos, semi - pos))) __builtin_trap();
    pos = semi + 1;
    ++segment;
  };
  for (std::size_t k = 0; k < stuecke.size(); ++k) {
    const sql_stueck& s = stuecke[k];
    if (s.text.empty() || leerraum_entfernen(s.text) != s.text) __builtin_trap();
    if (s.nummer <= segment) __builtin_trap();
    while (segment + 1 < s.nummer) leeres_segment();
    std::string_view rest = ein.substr(pos);
    std::size_t anfang = pos + static_cast<std::size_t>(leerraum_entfernen(rest).data() - rest.data());
    if (ein.substr(anfang, s.text.size()) != s.text) __builtin_trap();
    std::size_t q = anfang + s.text.size();
    std::size_t semi = ein.find(';', q);
    bool letztes = semi == std::string_view::npos;
    if (!nur_leerraum(ein.substr(q, letztes ? std::string_view::npos : semi - q))) __builtin_trap();
    // Cut only where SQLite sees the end of a statement, and at the first such place.
    if (!letztes && !vollstaendig(ein.substr(pos, semi + 1 - pos))) __builtin_trap();
    // The first few ";" of the piece suffice; each look costs the length of the piece.
    int blicke = 0;
    for (std::size_t i = s.text.find(';'); i != std::string::npos && blicke < 64; i = s.text.find(';', i + 1), ++blicke)
      if (vollstaendig(ein.substr(pos, anfang - pos + i + 1))) __builtin_trap();
    pos = letztes ? ein.size() : semi + 1;
    ++segment;
  }
  // What follows the last piece is empty segments only.
  while (pos < ein.size()) {
    std::size_t semi = ein.find(';', pos);
    if (!nur_leerraum(ein.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos)))
      __builtin_trap();
    if (semi == std::string_view::npos) break;
    if (!vollstaendig(ein.substr(pos, semi + 1 - pos))) __builtin_trap();
    pos = semi + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view ein(reinterpret_cast<const char*>(data), size);
  entfernen_pruefen(ein);
  aufteilen_pruefen(ein);
  aufteilen_pruefen(kommentarzeilen_entfernen(ein));
  return 0;
}
