/*
 * Opens SQLite connections with risky features switched off, and words the messages for failures.
 * A connection is handed out as usable only after each setting has succeeded.
 */
#include "sql/connection.h"

#include "frame/datei_oeffnen.h"
#include "frame/pfad.h"

#include <filesystem>

namespace fs = std::filesystem;

void db_nebendateien_entfernen(const fs::path& db) {
  std::error_code ec;
  // A journal or WAL left beside a replaced database could be applied to the new file. Missing
  // files are no error.
  for (const char* endung : {"-journal", "-wal", "-shm"}) fs::remove(pfad_aus_utf8(utf8_aus_pfad(db) + endung), ec);
}

int sqlite_oeffnen(const std::string& pfad, int flags, sqlite_verbindung& v) {
  v.schliessen();
  // A FIFO or device under a database's name would block the first read for good.
  if (pfad != ":memory:" && !pfad.empty() && (flags & SQLITE_OPEN_MEMORY) == 0 && !gewoehnlich_oder_frei(pfad))
    return SQLITE_CANTOPEN;
  int rc = sqlite3_open_v2(pfad.c_str(), &v.db_, flags, nullptr);
  // The handle may stay set here, so sqlite_meldung can still read its text; after versagt it is
  // closed and only the code's general text remains.
  if (rc != SQLITE_OK) return rc;
  sqlite3* db = v.db_;
  // Starts at neither 0 nor 1, and the expected values alternate 0, 1, 0, so a value left from the
  // previous call never passes.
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
  // The option above covers only the C interface; this call also turns off the SQL function
  // load_extension().
  if ((rc = sqlite3_enable_load_extension(db, 0)) != SQLITE_OK) return versagt(rc);
  return SQLITE_OK;
}

std::string sqlite_meldung(const sqlite_verbindung& v, int rc) {
  return v.get() ? sqlite3_errmsg(v.get()) : sqlite3_errstr(rc);
}

std::string kursdatenbank_fehlt_meldung(const std::string& db_name) {
  return "Die Kursdatenbank \"" + utf8_aus_pfad(pfad_aus_utf8(db_name).filename()) +
         "\" fehlt. Öffne den Kurs neu, dann wird sie neu aufgebaut.";
}

kursdatenbank_fehlt::kursdatenbank_fehlt(const std::string& db_name)
    : server_fehler(kursdatenbank_fehlt_meldung(db_name)) {}
