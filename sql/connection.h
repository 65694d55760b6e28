// The one way this code base opens an SQLite connection, and the handles that close what it
// opened. Every connection, to a course database or to a progress store, goes through
// `sqlite_oeffnen`, so the safety settings below hold for all SQL that runs, the learner's, a
// course author's script and our own.
//
// A course file and its script come from outside: the settings keep SQL from reaching into the
// process. The FTS3 tokenizer function, which the system's SQLite enables, hands out and takes
// raw function pointers (a script could make the process jump anywhere); defensive mode refuses
// writes that corrupt a database file by design (writable_schema and the like); extension
// loading stays off, so no SQL loads a shared library.
//
// Handles are move-only and close on destruction; closing a connection with a transaction open
// rolls it back. A handle belongs to one thread at a time.
#pragma once

#include "frame/error.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

class sqlite_verbindung {
 public:
  sqlite_verbindung() = default;
  ~sqlite_verbindung() { schliessen(); }
  sqlite_verbindung(sqlite_verbindung&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
  sqlite_verbindung& operator=(sqlite_verbindung&& o) noexcept {
    if (this != &o) {
      schliessen();
      db_ = std::exchange(o.db_, nullptr);
    }
    return *this;
  }
  sqlite_verbindung(const sqlite_verbindung&) = delete;
  sqlite_verbindung& operator=(const sqlite_verbindung&) = delete;

  sqlite3* get() const { return db_; }
  void schliessen() {
    if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
  }

 private:
  friend int sqlite_oeffnen(const std::string& pfad, int flags, sqlite_verbindung& v);
  sqlite3* db_ = nullptr;
};

// Opens `pfad` with the sqlite3_open_v2 `flags` into `v` (closing what `v` held) and applies the
// safety settings. Returns SQLITE_OK, or the failure's code; after a failure `v` may still hold a
// connection that serves only to report the error (`sqlite_meldung`). A setting that cannot be
// applied fails the opening, so no connection ever runs without them.
int sqlite_oeffnen(const std::string& pfad, int flags, sqlite_verbindung& v);

// Removes the journal files SQLite keeps beside the database file `db` (links among them as
// entries, never what they point to): before a new file takes that name, since SQLite would
// apply an old hot journal to it. Missing ones are no failure.
void db_nebendateien_entfernen(const std::filesystem::path& db);

// The message for `rc` on `v`: SQLite's text for the connection, or for the code alone when
// there is no connection.
std::string sqlite_meldung(const sqlite_verbindung& v, int rc);

// A prepared statement, finalized on destruction.
class sqlite_anweisung {
 public:
  sqlite_anweisung() = default;
  ~sqlite_anweisung() { sqlite3_finalize(s_); }
  sqlite_anweisung(sqlite_anweisung&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  sqlite_anweisung& operator=(sqlite_anweisung&& o) noexcept {
    if (this != &o) {
      sqlite3_finalize(s_);
      s_ = std::exchange(o.s_, nullptr);
    }
    return *this;
  }
  sqlite_anweisung(const sqlite_anweisung&) = delete;
  sqlite_anweisung& operator=(const sqlite_anweisung&) = delete;

  sqlite3_stmt* get() const { return s_; }
  // For sqlite3_prepare_v2's out parameter; finalizes what was held.
  sqlite3_stmt** ziel() {
    sqlite3_finalize(std::exchange(s_, nullptr));
    return &s_;
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// A course database is never created by the work on it (the learner's SQL, the check, the
// schema listing): a missing one is this failure, with a message fit for the learner, and the
// next opening of the course builds it. Only the empty name keeps its private temporary
// database.
struct kursdatenbank_fehlt : server_fehler {
  explicit kursdatenbank_fehlt(const std::string& db_name);
};
// The message, with the database's file name.
std::string kursdatenbank_fehlt_meldung(const std::string& db_name);
