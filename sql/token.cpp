/*
 * Walks the text once from left to right and picks the token's kind from the current byte and the
 * one after it. The first matching branch wins, so two-byte operators, comments and x'..' are
 * tested before the single characters and names they begin with. Small helpers find where a quoted
 * token or a number ends, and the loop goes on from there. Tokens hold offsets and no text, so the
 * two comparisons at the end need the very text that was cut.
 */
#include "sql/token.h"

namespace {

bool ist_leer(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool ist_ziffer(unsigned char c) { return c >= '0' && c <= '9'; }
bool ist_hex(unsigned char c) { return ist_ziffer(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// SQLite takes every byte from 0x80 up as part of a name, so UTF-8 names need no decoding.
bool ist_namenszeichen(unsigned char c) {
  // Digits and $ pass as well, since they may continue a name; sql_tokens handles a leading digit
  // or $ before it asks this.
  return ist_ziffer(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}

// The end of a quoted token that began at `i` with `zu` closing it; a doubled `zu` is one
// character of it. npos when it is never closed.
std::size_t zitat_ende(std::string_view s, std::size_t i, char zu) {
  for (std::size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != zu) continue;
    // 'it''s' from i = 0: the quotes at 3 and 4 are stepped over as a pair, the one at 6 closes,
    // and 7 is returned. Brackets have no such doubling, so [a]] ends after its first ].
    if (j + 1 < s.size() && s[j + 1] == zu && zu != ']') {
      ++j;
      continue;
    }
    return j + 1;
  }
  return std::string_view::npos;
}

std::size_t zahl_ende(std::string_view s, std::size_t i) {
  auto n = s.size();
  // Without a hex digit behind it, 0x is no prefix: for 0xg the other branch reads the 0, and the
  // name loop below then takes xg into the same token.
  if (s[i] == '0' && i + 2 < n && (s[i + 1] == 'x' || s[i + 1] == 'X') && ist_hex(static_cast<unsigned char>(s[i + 2]))) {
    i += 2;
    while (i < n && (ist_hex(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
  } else {
    while (i < n && (ist_ziffer(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
    if (i < n && s[i] == '.') {
      ++i;
      while (i < n && (ist_ziffer(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
      // j looks ahead so that i moves on just when a digit follows: 1e+5 is one token, while for
      // 1e+x the name loop takes the e and the + starts its own token.
      if (j < n && ist_ziffer(static_cast<unsigned char>(s[j]))) {
        i = j;
        while (i < n && ist_ziffer(static_cast<unsigned char>(s[i]))) ++i;
      }
    }
  }
  // SQLite refuses a number run into a name (12abc); it stays one token here, which prepare refuses.
  while (i < n && ist_namenszeichen(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Raises a alone to upper case, so b must come in upper case already; bytes outside a to z have to
// match exactly.
bool gleich_ohne_fall(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<sql_token> sql_tokens(std::string_view s) {
  std::vector<sql_token> aus;
  const std::size_t n = s.size();
  std::size_t i = 0;
  // i must move forward here, or the loop would not end; the branches below all pass an end beyond
  // i.
  auto token = [&](token_art art, std::size_t ende) {
    aus.push_back({art, i, ende});
    i = ende;
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const char naechstes = i + 1 < n ? s[i + 1] : '\0';
    if (ist_leer(c)) {
      ++i;
    } else if (c == '-' && naechstes == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && naechstes == '*') {
      std::size_t e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? n : e + 2;
    } else if (c == '-' && naechstes == '>') {
      token(token_art::zeichen, i + 2 < n && s[i + 2] == '>' ? i + 3 : i + 2);
    } else if (c == '<' && (naechstes == '=' || naechstes == '>' || naechstes == '<')) {
      token(token_art::zeichen, i + 2);
    } else if (c == '>' && (naechstes == '=' || naechstes == '>')) {
      token(token_art::zeichen, i + 2);
    } else if ((c == '=' && naechstes == '=') || (c == '|' && naechstes == '|') || (c == '!' && naechstes == '=')) {
      token(token_art::zeichen, i + 2);
    } else if (c == '!') {
      token(token_art::unbekannt, i + 1);
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      std::size_t e = zitat_ende(s, i, c == '[' ? ']' : static_cast<char>(c));
      if (e == std::string_view::npos) token(token_art::unbekannt, n);
      else token(c == '\'' ? token_art::text : token_art::name_zitiert, e);
    } else if ((c == 'x' || c == 'X') && naechstes == '\'') {
      std::size_t e = zitat_ende(s, i + 1, '\'');
      if (e == std::string_view::npos) token(token_art::unbekannt, n);
      else token(token_art::blob, e);
    } else if (ist_ziffer(c) || (c == '.' && i + 1 < n && ist_ziffer(static_cast<unsigned char>(naechstes)))) {
      token(token_art::zahl, zahl_ende(s, i));
    } else if (c == '?') {
      std::size_t e = i + 1;
      while (e < n && ist_ziffer(static_cast<unsigned char>(s[e]))) ++e;
      token(token_art::parameter, e);
    } else if (c == ':' || c == '@' || c == '$' || c == '#') {
      std::size_t e = i + 1;
      while (e < n && ist_namenszeichen(static_cast<unsigned char>(s[e]))) ++e;
      token(e > i + 1 ? token_art::parameter : token_art::unbekannt, e);
    } else if (ist_namenszeichen(c)) {
      std::size_t e = i + 1;
      while (e < n && ist_namenszeichen(static_cast<unsigned char>(s[e]))) ++e;
      token(token_art::name, e);
    } else if (std::string_view("(),;.+-*/%<>=&|~").find(static_cast<char>(c)) != std::string_view::npos) {
      token(token_art::zeichen, i + 1);
    } else {
      token(token_art::unbekannt, i + 1);
    }
  }
  return aus;
}

bool ist_wort(std::string_view sql, const sql_token& t, std::string_view wort) {
  return t.art == token_art::name && gleich_ohne_fall(sql.substr(t.anfang, t.ende - t.anfang), wort);
}

bool ist_zeichen(std::string_view sql, const sql_token& t, std::string_view z) {
  return t.art == token_art::zeichen && sql.substr(t.anfang, t.ende - t.anfang) == z;
}
