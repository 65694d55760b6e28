#include "sql/skript.h"

#include "sql/sqlite_verbindung.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// Skips blanks and comments, which SQLite also passes over between statements, so the line
// reported is the statement's own and not that of a comment above it.
size_t anfang_suchen(std::string_view s, size_t i) {
  // Blanks and comments may alternate, so the search repeats until neither is found. A comment
  // that is never closed swallows the rest and yields the end of the text.
  for (;;) {
    while (i < s.size() && std::strchr(" \t\r\n\f\v", s[i]) && s[i] != '\0') ++i;
    if (s.compare(i, 2, "--") == 0) {
      size_t nl = s.find('\n', i);
      i = nl == std::string_view::npos ? s.size() : nl + 1;
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t ende = s.find("*/", i + 2);
      i = ende == std::string_view::npos ? s.size() : ende + 2;
    } else {
      return i;
    }
  }
}

// Cuts at the first semicolon, even one inside a string literal, so the result is meant for
// display only.
std::string auszug(std::string_view s, size_t von) {
  size_t bis = s.find(';', von);
  std::string_view t = s.substr(von, bis == std::string_view::npos ? std::string_view::npos : bis - von + 1);
  constexpr size_t hoechstens = 300;
  if (t.size() <= hoechstens) return std::string(t);
  // `n` is the first byte left out. If it lies inside a character, it moves back to that
  // character's lead byte, so the whole character is dropped.
  size_t n = hoechstens;
  while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 characters
  return std::string(t.substr(0, n)) + " …";
}

struct frist {
  std::chrono::steady_clock::time_point ende = std::chrono::steady_clock::time_point::max();
  const skript_stand* stand = nullptr;
  bool abgebrochen() const { return stand && stand->abgebrochen.load(std::memory_order_relaxed); }
};

skript_fehler abbruch_fehler(int nummer, int zeile, std::string anweisung) {
  skript_fehler f{nummer, zeile, std::move(anweisung), "abgebrochen", SQLITE_INTERRUPT};
  f.abgebrochen = true;
  return f;
}

int frist_pruefen(void* p) {
  const frist& f = *static_cast<frist*>(p);
  return f.abgebrochen() || std::chrono::steady_clock::now() >= f.ende ? 1 : 0;
}

// Where the statement that begins at `von` ends: after the ";" at which SQLite sees it
// complete, or at the end of the text. `pruef` is a copy of the text that is NUL-terminated
// for each look and mended after. Only a ";" outside strings, quoted names and comments is
// looked at, so a long string full of them costs one pass, not one look each.
size_t anweisung_ende(std::string_view s, std::string& pruef, size_t von) {
  size_t i = von;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      size_t zu = s.find(c == '[' ? ']' : c, i + 1);
      i = zu == std::string_view::npos ? s.size() : zu + 1;
    } else if (s.compare(i, 2, "--") == 0) {
      size_t nl = s.find('\n', i);
      i = nl == std::string_view::npos ? s.size() : nl + 1;
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t zu = s.find("*/", i + 2);
      i = zu == std::string_view::npos ? s.size() : zu + 2;
    } else if (c == ';') {
      char danach = pruef[i + 1];
      pruef[i + 1] = '\0';
      bool ende = sqlite3_complete(pruef.data() + von) != 0;  // a trigger's body holds ";" too
      pruef[i + 1] = danach;
      if (ende) return i + 1;
      ++i;
    } else {
      ++i;
    }
  }
  return s.size();
}

}  // namespace

int anweisungen_zaehlen(std::string_view skript) {
  std::string_view lesbar = skript.substr(0, skript.find('\0'));
  std::string pruef(lesbar);
  int zahl = 0;
  for (size_t pos = anfang_suchen(lesbar, 0); pos < lesbar.size(); pos = anfang_suchen(lesbar, pos)) {
    size_t ende = anweisung_ende(lesbar, pruef, pos);
    if (!(ende == pos + 1 && lesbar[pos] == ';')) ++zahl;
    pos = ende;
  }
  return zahl;
}

int skript_bau_oeffnen(const std::string& db_pfad, bool fremdschluessel, sqlite_verbindung& db) {
  int rc = sqlite_oeffnen(db_pfad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
  // Not journal_mode OFF: without a journal a failing statement could not be rolled back and
  // would leave half of itself.
  for (const char* pragma : {"PRAGMA synchronous = OFF", "PRAGMA journal_mode = MEMORY"})
    if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), pragma, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && fremdschluessel) rc = sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  return rc;
}

int skript_bau_sichern(sqlite3* db) {
  // The rollback writes the pages back from the journal in memory; the sync must come after it.
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_file* datei = nullptr;
  int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &datei);
  if (rc != SQLITE_OK) return rc;
  // A database without a file of its own (in memory, or a temporary one never written) has
  // nothing to sync.
  if (!datei || !datei->pMethods) return SQLITE_OK;
  return datei->pMethods->xSync(datei, SQLITE_SYNC_FULL);
}

std::optional<skript_fehler> skript_ausfuehren(const std::string& db_pfad, std::string_view skript,
                                               std::optional<std::chrono::milliseconds> zeit, bool fremdschluessel,
                                               skript_stand* stand) {
  sqlite_verbindung db;
  int rc = skript_bau_oeffnen(db_pfad, fremdschluessel, db);
  if (rc != SQLITE_OK) return skript_fehler{0, 0, "", sqlite_meldung(db, rc), rc};
  auto fehler = skript_ausfuehren(db.get(), skript, zeit, stand);
  rc = skript_bau_sichern(db.get());
  if (!fehler && rc != SQLITE_OK) return skript_fehler{0, 0, "", sqlite_meldung(db, rc), rc};
  return fehler;
}

std::optional<skript_fehler> skript_ausfuehren(sqlite3* db, std::string_view skript,
                                               std::optional<std::chrono::milliseconds> zeit, skript_stand* stand) {
  int rc = SQLITE_OK;
  frist f{};
  f.stand = stand;
  if (zeit) f.ende = std::chrono::steady_clock::now() + *zeit;
  if (zeit || stand) sqlite3_progress_handler(db, 1000, frist_pruefen, &f);
  // The handler points at `f`, which ends with this call.
  struct abmelden {
    sqlite3* db;
    bool an;
    ~abmelden() {
      if (an) sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
  } abmeldung{db, zeit.has_value() || stand};
  if (stand) {
    stand->erledigt.store(0, std::memory_order_relaxed);
    stand->gesamt.store(anweisungen_zaehlen(skript), std::memory_order_relaxed);
  }

  auto zeile_bei = [&](size_t pos) { return 1 + static_cast<int>(std::count(skript.begin(), skript.begin() + pos, '\n')); };
  // SQLite would stop reading at a NUL and take the rest for the end of the script.
  size_t nul = skript.find('\0');
  // Handed to SQLite with its closing NUL: a text that does not end in one is copied by SQLite
  // at every statement, the whole rest of the script each time (20,000 lines took twice as long).
  const std::string text(skript.substr(0, nul));
  std::string_view lesbar = text;
  size_t pos = 0;
  int nummer = 0;
  for (;;) {
    pos = anfang_suchen(lesbar, pos);
    if (pos >= lesbar.size()) break;
    ++nummer;
    if (f.abgebrochen()) return abbruch_fehler(nummer, zeile_bei(pos), auszug(lesbar, pos));
    sqlite_anweisung st;
    const char* rest = nullptr;
    const char* beginn = lesbar.data() + pos;
    rc = sqlite3_prepare_v2(db, beginn, static_cast<int>(lesbar.size() - pos + 1), st.ziel(), &rest);
    if (rc == SQLITE_OK && st.get()) {
      while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_INTERRUPT && f.abgebrochen()) return abbruch_fehler(nummer, zeile_bei(pos), auszug(lesbar, pos));
    if (rc != SQLITE_OK) return skript_fehler{nummer, zeile_bei(pos), auszug(lesbar, pos), sqlite_meldung(db, rc), rc};
    if (!st.get()) --nummer;  // a lone ";" is no statement
    else if (stand) stand->erledigt.store(nummer, std::memory_order_relaxed);
    size_t weiter = rest ? static_cast<size_t>(rest - lesbar.data()) : lesbar.size();
    if (weiter <= pos) break;
    pos = weiter;
  }
  if (nul != std::string_view::npos)
    return skript_fehler{nummer + 1, zeile_bei(nul), "", "Das Skript enthält ein NUL-Zeichen (Zeichencode 0).", SQLITE_ERROR};
  if (!sqlite3_get_autocommit(db)) {
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return skript_fehler{nummer, zeile_bei(pos), "COMMIT", sqlite_meldung(db, rc), rc};
  }
  return std::nullopt;
}
