#include "sql/sqlite_verbindung.h"

#include "frame/datei_oeffnen.h"
#include "frame/pfad.h"

#include <filesystem>

namespace {

// The number of databases SQL may attach beside main and temp: none. Plain VACUUM attaches a
// temporary copy of its own the same way, so the guard lifts this to one for just that ATTACH;
// were the guard ever gone, every ATTACH would still fail here.
constexpr int angehaengt_hoechstens = 0;

// Whether a statement of `db` is being stepped: an ATTACH prepared meanwhile is one that
// SQLite's own work runs (VACUUM's), never the learner's or a script's, whose statements are
// prepared one after the other on a connection at rest.
bool anweisung_laeuft(sqlite3* db) {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
    if (sqlite3_stmt_busy(s)) return true;
  return false;
}

}  // namespace

int sqlite_verbindung::wache_pruefen(void* p, int aktion, const char* a, const char* b, const char* db,
                                     const char* ausloeser) {
  auto* w = static_cast<wache*>(p);
  if (w->vacuum_kopie) {
    // The ATTACH let through below has run by the time SQLite asks again (the limit counts only
    // while an ATTACH runs), so the limit goes back to none.
    sqlite3_limit(w->db, SQLITE_LIMIT_ATTACHED, angehaengt_hoechstens);
    w->vacuum_kopie = false;
  }
  if (aktion == SQLITE_DETACH) return SQLITE_DENY;
  if (aktion == SQLITE_ATTACH) {
    // VACUUM INTO names its target file here, and plain VACUUM the empty name of a temporary
    // database that SQLite removes again: only that one is let through.
    if (!a || *a != '\0' || !anweisung_laeuft(w->db)) return SQLITE_DENY;
    sqlite3_limit(w->db, SQLITE_LIMIT_ATTACHED, 1);
    w->vacuum_kopie = true;
  }
  if (w->beobachter) w->beobachter(w->daten, aktion, a, b, db, ausloeser);
  return SQLITE_OK;
}

void sqlite_verbindung::beobachten(sqlite_beobachter f, void* daten) {
  if (!wache_) return;
  wache_->beobachter = f;
  wache_->daten = daten;
}

namespace fs = std::filesystem;

void db_nebendateien_entfernen(const fs::path& db) {
  std::error_code ec;
  for (const char* endung : {"-journal", "-wal", "-shm"}) fs::remove(pfad_aus_utf8(utf8_aus_pfad(db) + endung), ec);
}

int sqlite_oeffnen(const std::string& pfad, int flags, sqlite_verbindung& v) {
  v.schliessen();
  // A FIFO or device under a database's name would block the first read for good.
  if (pfad != ":memory:" && !pfad.empty() && (flags & SQLITE_OPEN_MEMORY) == 0 && !gewoehnlich_oder_frei(pfad))
    return SQLITE_CANTOPEN;
  int rc = sqlite3_open_v2(pfad.c_str(), &v.db_, flags, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3* db = v.db_;
  int an = -1;
  auto versagt = [&](int code) {
    v.schliessen();
    return code;
  };
  // Each setting is read back: a library that ignored one must not be used quietly.
  if ((rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, &an)) != SQLITE_OK) return versagt(rc);
  if (an != 0) return versagt(SQLITE_ERROR);
  if ((rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &an)) != SQLITE_OK) return versagt(rc);
  if (an != 1) return versagt(SQLITE_ERROR);
  if ((rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &an)) != SQLITE_OK) return versagt(rc);
  if (an != 0) return versagt(SQLITE_ERROR);
  if ((rc = sqlite3_enable_load_extension(db, 0)) != SQLITE_OK) return versagt(rc);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, angehaengt_hoechstens);
  if (sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1) != angehaengt_hoechstens) return versagt(SQLITE_ERROR);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, sqlite_laengen_grenze);
  if (sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1) != sqlite_laengen_grenze) return versagt(SQLITE_ERROR);
  // Process-wide, and set at every opening: SQL may lower it (PRAGMA hard_heap_limit), and the
  // next connection puts it back. Without SQLite's memory statistics it would not be enforced.
  sqlite3_hard_heap_limit64(sqlite_speicher_grenze);
  sqlite3_soft_heap_limit64(sqlite_speicher_grenze);
  if (sqlite3_hard_heap_limit64(-1) != sqlite_speicher_grenze || sqlite3_memory_used() <= 0) return versagt(SQLITE_ERROR);
  v.wache_ = std::make_unique<sqlite_verbindung::wache>();
  v.wache_->db = db;
  if ((rc = sqlite3_set_authorizer(db, sqlite_verbindung::wache_pruefen, v.wache_.get())) != SQLITE_OK) return versagt(rc);
  return SQLITE_OK;
}

std::string sqlite_meldung(sqlite3* db, int rc) {
  if ((rc & 0xFF) == SQLITE_AUTH)
    return "Anweisungen mit ATTACH, DETACH oder VACUUM INTO werden nicht ausgeführt: Das SQL eines Kurses arbeitet "
           "nur mit der Datenbank des Kurses und legt keine anderen Dateien an.";
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

std::string sqlite_meldung(const sqlite_verbindung& v, int rc) { return sqlite_meldung(v.get(), rc); }

std::string kursdatenbank_fehlt_meldung(const std::string& db_name) {
  return "Die Kursdatenbank \"" + utf8_aus_pfad(pfad_aus_utf8(db_name).filename()) +
         "\" fehlt. Öffne den Kurs neu, dann wird sie neu aufgebaut.";
}

kursdatenbank_fehlt::kursdatenbank_fehlt(const std::string& db_name)
    : server_fehler(kursdatenbank_fehlt_meldung(db_name)) {}
