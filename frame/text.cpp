/*
 * Handles UTF-8 byte by byte and builds the small text helpers on top of it. The validity rules
 * live in one strict decoder, utf8_zeichen_lesen: utf8_gueltig walks a whole text with it, and
 * leerraum_entfernen applies it from both ends. Counting and appending do no checks of their own
 * and rely on the caller for valid input. Nothing is kept between calls.
 */
#include "frame/text.h"

#include <cstdint>
#include <random>

// `i` must be less than s.size(), as the first byte is read unchecked. On a return of 0, `cp` may
// already hold a partial value.
size_t utf8_zeichen_lesen(std::string_view s, size_t i, char32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t n;
  char32_t min;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte sequences begin at 0xC2.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char f = b(i + k);
    if ((f & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (f & 0x3F);
  }
  // Catches what the lead byte lets through: E0 80 80 decodes to 0, below the 0x800 that needs
  // three bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool utf8_gueltig(std::string_view s) {
  size_t i = 0;
  char32_t cp;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = utf8_zeichen_lesen(s, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t utf8_laenge(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void utf8_anhaengen(std::string& aus, char32_t cp) {
  if (cp < 0x80) {
    aus += static_cast<char>(cp);
  } else if (cp < 0x800) {
    aus += static_cast<char>(0xC0 | (cp >> 6));
    aus += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    aus += static_cast<char>(0xE0 | (cp >> 12));
    aus += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    aus += static_cast<char>(0xF0 | (cp >> 18));
    aus += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    aus += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool ist_leerraum(char32_t c) {
  // Unicode white space: the bidi classes WS, B and S and the category Zs.
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {
// Length in bytes of the code point that ends at `ende` (exclusive), for valid UTF-8.
size_t laenge_davor(std::string_view s, size_t ende) {
  // `ende` must be above 0, or the subtraction wraps around.
  size_t k = ende - 1;
  while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
  return ende - k;
}
}  // namespace

std::string_view leerraum_entfernen(std::string_view s) {
  size_t a = 0;
  char32_t cp;
  while (a < s.size()) {
    size_t n = utf8_zeichen_lesen(s, a, cp);
    if (n == 0 || !ist_leerraum(cp)) break;
    a += n;
  }
  size_t e = s.size();
  while (e > a) {
    size_t n = laenge_davor(s, e);
    // In invalid text the step back may cross stray continuation bytes; the decoded length then
    // differs from `n` and trimming stops there.
    if (utf8_zeichen_lesen(s, e - n, cp) != n || !ist_leerraum(cp)) break;
    e -= n;
  }
  // The result points into the caller's text and must not outlive it.
  return s.substr(a, e - a);
}

std::string zeilenende(const std::string& system) { return system == "windows" ? "\r\n" : "\n"; }

std::string klein(std::string_view t) {
  std::string r(t);
  // Bytes of multi-byte characters lie outside A to Z, so UTF-8 stays intact.
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool endet_mit(std::string_view t, std::string_view e) {
  return t.size() >= e.size() && t.substr(t.size() - e.size()) == e;
}

std::string zufall_hex() {
  std::random_device rd;
  // The generator is local, so concurrent calls share no state.
  std::mt19937_64 g((uint64_t(rd()) << 32) ^ rd());
  static const char* const hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 2; ++i) {
    uint64_t v = g();
    for (int k = 0; k < 16; ++k) s += hex[(v >> (4 * k)) & 0xF];
  }
  return s;
}

std::string dauer_text(std::chrono::milliseconds d) {
  long long ms = d.count();
  // Only whole seconds are shortened: 10000 gives "10 Sekunden", 1500 stays "1500 Millisekunden".
  if (ms % 1000 == 0) {
    long long s = ms / 1000;
    return std::to_string(s) + (s == 1 ? " Sekunde" : " Sekunden");
  }
  return std::to_string(ms) + " Millisekunden";
}
