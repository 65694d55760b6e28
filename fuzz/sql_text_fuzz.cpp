// Comment-line removal and splitting of learner SQL on arbitrary bytes. The removal may only
// drop lines: what it keeps are whole lines of the input, in their order, each passing the
// keep rule, and a line that passes is never dropped. The pieces of the split are never empty,
// hold no ";", carry no white space at either end, are numbered in increasing order, and each
// is the trimmed text between the semicolons that its number names.
#include "frame/text.h"
#include "sql/sql_runner.h"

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
  if (kern.starts_with("--")) return false;
  std::size_t n = 0;
  char32_t cp;
  for (std::size_t i = 0; i < kern.size() && n < 2; ++n) i += utf8_zeichen_lesen(kern, i, cp);
  return n >= 2;
}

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
  std::vector<std::string_view> teile = schneiden(ein, ';');
  std::size_t naechster = 0;  // index into teile of the first part not yet matched
  for (const sql_stueck& s : sql_aufteilen(ein)) {
    if (s.text.empty() || s.text.find(';') != std::string::npos) __builtin_trap();
    if (leerraum_entfernen(s.text) != s.text) __builtin_trap();
    if (s.nummer < 1 || static_cast<std::size_t>(s.nummer) > teile.size()) __builtin_trap();
    std::size_t i = static_cast<std::size_t>(s.nummer) - 1;
    if (i < naechster) __builtin_trap();
    // Every part skipped on the way is empty once trimmed.
    for (; naechster < i; ++naechster)
      if (!leerraum_entfernen(teile[naechster]).empty()) __builtin_trap();
    if (leerraum_entfernen(teile[i]) != s.text) __builtin_trap();
    naechster = i + 1;
  }
  for (; naechster < teile.size(); ++naechster)
    if (!leerraum_entfernen(teile[naechster]).empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view ein(reinterpret_cast<const char*>(data), size);
  entfernen_pruefen(ein);
  aufteilen_pruefen(ein);
  aufteilen_pruefen(kommentarzeilen_entfernen(ein));
  return 0;
}
