// The quoting of error texts on arbitrary messages. The literal holds printable characters
// only (as UTF-8), escapes exactly what the quoting rules name and nothing else, and for a
// message that is valid UTF-8 reads back to the message. A byte that is not valid UTF-8 is
// shown as \xHH, the same as the code point of that value, so there only the form is checked.
#include "frame/text.h"
#include "sql/fehlertext.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<char32_t> hex_lesen(std::string_view s, std::size_t& i, int stellen) {
  if (i + static_cast<std::size_t>(stellen) > s.size()) return std::nullopt;
  char32_t wert = 0;
  for (int k = 0; k < stellen; ++k) {
    char c = s[i++];
    int z;
    if (c >= '0' && c <= '9')
      z = c - '0';
    else if (c >= 'a' && c <= 'f')
      z = c - 'a' + 10;
    else
      return std::nullopt;  // upper case or not a digit
    wert = (wert << 4) | static_cast<char32_t>(z);
  }
  return wert;
}

// Reads the literal back; traps on anything the quoting must not produce.
std::string zurueck(std::string_view z, bool gueltig) {
  if (z.size() < 2) __builtin_trap();
  char quote = z.front();
  if ((quote != '\'' && quote != '"') || z.back() != quote) __builtin_trap();
  std::string_view innen = z.substr(1, z.size() - 2);
  std::string aus;
  std::size_t i = 0;
  while (i < innen.size()) {
    unsigned char c = static_cast<unsigned char>(innen[i]);
    if (c == static_cast<unsigned char>(quote)) __builtin_trap();  // an unescaped closing quote
    if (c != '\\') {
      char32_t cp;
      std::size_t n = utf8_zeichen_lesen(innen, i, cp);
      if (n == 0 || !druckbar(cp)) __builtin_trap();
      aus.append(innen.substr(i, n));
      i += n;
      continue;
    }
    if (++i >= innen.size()) __builtin_trap();
    char art = innen[i++];
    std::optional<char32_t> cp;
    switch (art) {
      case '\\': aus += '\\'; continue;
      case '\'':
        if (quote != '\'') __builtin_trap();  // inside double quotes nothing needs it
        aus += '\'';
        continue;
      case 't': aus += '\t'; continue;
      case 'n': aus += '\n'; continue;
      case 'r': aus += '\r'; continue;
      case 'x': cp = hex_lesen(innen, i, 2); break;
      case 'u': cp = hex_lesen(innen, i, 4); break;
      case 'U': cp = hex_lesen(innen, i, 8); break;
      default: __builtin_trap();
    }
    if (!cp) __builtin_trap();
    // The shortest form that fits, and only for what may not be shown as it is.
    if ((art == 'u' && *cp <= 0xFF) || (art == 'U' && *cp <= 0xFFFF) || *cp > 0x10FFFF) __builtin_trap();
    if (*cp == '\t' || *cp == '\n' || *cp == '\r') __builtin_trap();
    if (gueltig && druckbar(*cp)) __builtin_trap();
    if (gueltig)
      utf8_anhaengen(aus, *cp);
    else
      aus += '?';
  }
  return aus;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view m(reinterpret_cast<const char*>(data), size);
  bool gueltig = utf8_gueltig(m);
  std::string z = meldung_zitieren(m);
  bool einfach = m.find('\'') != std::string_view::npos, doppelt = m.find('"') != std::string_view::npos;
  if (z.front() != ((einfach && !doppelt) ? '"' : '\'')) __builtin_trap();
  std::string gelesen = zurueck(z, gueltig);
  if (gueltig && gelesen != m) __builtin_trap();
  if (fehlertext(SQLITE_ERROR, m) != "OperationalError(" + z + ")") __builtin_trap();
  return 0;
}
