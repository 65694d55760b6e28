/*
 * Decodes the inside of a JSON string literal whose bytes come in pieces that may be cut anywhere,
 * even within an escape or a UTF-8 sequence. While nothing is begun, lesen hands plain runs on
 * unchanged; otherwise it takes one byte at a time and keeps what is unfinished in members, where
 * the next call goes on. Four hex digits go to einheit_fertig, which holds a high surrogate back
 * until its low half arrives. After the closing quote or a fault, nothing more is decoded until
 * neu.
 */
#include "builder/json_string.h"

#include "frame/text.h"

#include <cstring>

namespace {

// The first position from `i` on that holds a byte a JSON string treats specially (quote,
// backslash, control, non-ASCII), eight bytes at a time.
size_t gewoehnlich_bis(std::string_view s, size_t i) {
  constexpr uint64_t eins = 0x0101010101010101ull, hoch = 0x8080808080808080ull;
  while (i + 8 <= s.size()) {
    uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    uint64_t q = v ^ (eins * '"'), b = v ^ (eins * '\\');
    // Each term sets a byte's top bit for one case: non-ASCII, below 0x20, quote, backslash. The
    // loop stops at the start of the block with the hit, or with fewer than eight bytes left, so
    // the caller must still test the byte at the result.
    if ((v | ((v - eins * 0x20) & ~v) | ((q - eins) & ~q) | ((b - eins) & ~b)) & hoch) break;
    i += 8;
  }
  return i;
}

int hex_wert(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the UTF-8 sequence that lead byte `c` opens, 0 when it opens none.
size_t utf8_folge(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

}  // namespace

void json_string_dekodierer::neu() {
  // hoch_, einheit_ and ziffern_ may keep old values, since each is set again before it is read.
  lage_ = stand::innen;
  esc_ = escape::keins;
  erwarte_tief_ = false;
  utf8_.clear();
  utf8_soll_ = 0;
}

size_t json_string_dekodierer::scheitern(size_t ende) {
  lage_ = stand::fehler;
  return ende;
}

void json_string_dekodierer::code_punkt(char32_t cp) {
  std::string s;
  utf8_anhaengen(s, cp);
  aus_(s);
}

bool json_string_dekodierer::einheit_fertig() {
  uint32_t u = einheit_;
  if (erwarte_tief_) {
    if (u < 0xDC00 || u > 0xDFFF) return false;
    erwarte_tief_ = false;
    // For D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    code_punkt(0x10000 + ((hoch_ - 0xD800) << 10) + (u - 0xDC00));
  } else if (u >= 0xD800 && u <= 0xDBFF) {
    hoch_ = u;
    erwarte_tief_ = true;
  } else if (u >= 0xDC00 && u <= 0xDFFF) {
    return false;
  } else {
    code_punkt(u);
  }
  return true;
}

size_t json_string_dekodierer::lesen(std::string_view s, size_t i) {
  const size_t n = s.size();
  if (lage_ != stand::innen) return n;
  size_t a = i;  // start of the plain run not yet passed on
  auto lauf_weitergeben = [&] {
    if (i > a) aus_(s.substr(a, i - a));
  };
  while (i < n) {
    if (frei()) {
      i = gewoehnlich_bis(s, i);
      if (i >= n) break;
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      lauf_weitergeben();
      a = ++i;
      if (c == '"') {
        lage_ = stand::fertig;
        return i;
      }
      if (c == '\\') {
        esc_ = escape::nach_backslash;
      } else if (c < 0x20) {
        return scheitern(n);
      } else {
        utf8_soll_ = utf8_folge(c);
        if (!utf8_soll_) return scheitern(n);
        utf8_.assign(1, static_cast<char>(c));
      }
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    a = ++i;
    if (utf8_soll_) {
      if ((c & 0xC0) != 0x80) return scheitern(n);
      utf8_ += static_cast<char>(c);
      if (utf8_.size() == utf8_soll_) {
        char32_t cp;
        // The lead byte alone does not rule out overlong forms or encoded surrogates, so the whole
        // sequence is decoded before it is passed on.
        if (utf8_zeichen_lesen(utf8_, 0, cp) != utf8_soll_) return scheitern(n);
        aus_(utf8_);
        utf8_soll_ = 0;
      }
    } else if (esc_ == escape::keins) {  // after a high surrogate: its low half must follow
      if (c != '\\') return scheitern(n);
      esc_ = escape::nach_backslash;
    } else if (esc_ == escape::nach_backslash) {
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
        case 'u':
          esc_ = escape::hex;
          einheit_ = 0;
          ziffern_ = 0;
          continue;
        default: return scheitern(n);
      }
      // A short escape such as \n cannot be the low half that a high surrogate waits for.
      if (erwarte_tief_) return scheitern(n);
      esc_ = escape::keins;
      aus_(std::string_view(&kurz, 1));
    } else {
      int v = hex_wert(c);
      if (v < 0) return scheitern(n);
      einheit_ = einheit_ << 4 | static_cast<uint32_t>(v);
      if (++ziffern_ == 4) {
        esc_ = escape::keins;
        if (!einheit_fertig()) return scheitern(n);
      }
    }
  }
  // The plain run ends with the piece, because `s` need not outlive this call.
  lauf_weitergeben();
  return i;
}
