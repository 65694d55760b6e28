/*
 * Builds error text of the form class('message') from a result code and a message. The overload
 * taking a code looks up the class name and hands on to the one taking text, which lets
 * meldung_zitieren write the literal. That function walks the message once, ASCII byte by byte and
 * the rest by whole UTF-8 sequences, with druckbar deciding which decoded characters are escaped.
 */
#include "sql/fehlertext.h"

#include "frame/text.h"

#include <sqlite3.h>
#include <utf8proc.h>

std::string_view fehlerklasse(int code) {
  // Extended codes keep the primary one in the low byte: SQLITE_CONSTRAINT_UNIQUE, 2067, masks to
  // 19, SQLITE_CONSTRAINT.
  switch (code & 0xFF) {
    case SQLITE_ERROR:
    case SQLITE_PERM:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA:
      return "OperationalError";
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
      return "IntegrityError";
    case SQLITE_INTERNAL:
    case SQLITE_NOTFOUND:
      return "InternalError";
    case SQLITE_TOOBIG:
      return "DataError";
    case SQLITE_MISUSE:
      return "ProgrammingError";
    // SQLITE_NOMEM and SQLITE_CORRUPT, among others, end here.
    default:
      return "DatabaseError";
  }
}

bool druckbar(char32_t cp) {
  // The blank is itself in category Zs, so it must pass before the switch; U+00A0 is still
  // refused.
  if (cp == 0x20) return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_ZS:
      return false;
    default:
      return true;
  }
}

namespace {

void hex_escape(std::string& aus, char art, unsigned long wert, int stellen) {
  static const char* const hex = "0123456789abcdef";
  aus += '\\';
  aus += art;
  // Highest digit first; digits beyond `stellen` would be lost, so the caller picks a sufficient
  // width.
  for (int i = stellen - 1; i >= 0; --i) aus += hex[(wert >> (4 * i)) & 0xF];
}

void code_point_escape(std::string& aus, char32_t cp) {
  if (cp <= 0xFF)
    hex_escape(aus, 'x', cp, 2);
  else if (cp <= 0xFFFF)
    hex_escape(aus, 'u', cp, 4);
  else
    hex_escape(aus, 'U', cp, 8);
}

}  // namespace

std::string meldung_zitieren(std::string_view m) {
  bool einfach = m.find('\'') != std::string_view::npos;
  bool doppelt = m.find('"') != std::string_view::npos;
  char quote = (einfach && !doppelt) ? '"' : '\'';

  std::string aus;
  aus.reserve(m.size() + 2);
  aus += quote;
  size_t i = 0;
  while (i < m.size()) {
    unsigned char c = static_cast<unsigned char>(m[i]);
    if (c < 0x80) {
      ++i;
      // Only the enclosing quote needs a backslash; the other kind passes unchanged.
      if (c == '\\' || c == static_cast<unsigned char>(quote)) {
        aus += '\\';
        aus += static_cast<char>(c);
      } else if (c == '\t') {
        aus += "\\t";
      } else if (c == '\n') {
        aus += "\\n";
      } else if (c == '\r') {
        aus += "\\r";
      } else if (c < 0x20 || c == 0x7F) {
        hex_escape(aus, 'x', c, 2);
      } else {
        aus += static_cast<char>(c);
      }
      continue;
    }
    char32_t cp;
    size_t n = utf8_zeichen_lesen(m, i, cp);
    if (n == 0) {
      // A byte that starts no valid sequence has no character to show; its value still helps.
      hex_escape(aus, 'x', c, 2);
      // Moving on by one byte lets the next one start a valid sequence.
      ++i;
      continue;
    }
    if (druckbar(cp))
      aus.append(m.substr(i, n));
    else
      code_point_escape(aus, cp);
    i += n;
  }
  aus += quote;
  return aus;
}

std::string fehlertext(std::string_view klasse, std::string_view meldung) {
  std::string aus(klasse);
  aus += '(';
  aus += meldung_zitieren(meldung);
  aus += ')';
  return aus;
}

std::string fehlertext(int sqlite_code, std::string_view meldung) {
  return fehlertext(fehlerklasse(sqlite_code), meldung);
}
