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
// Nor does SQL reach files beside its own database: the connection's guard (its authorizer)
// refuses ATTACH, DETACH and VACUUM INTO, which would open or create a database file under any
// name SQL chooses, another course's progress store included. And no value grows past what the
// statement runner could keep: a text, BLOB or row is bounded by `sqlite_laengen_grenze`, and
// all that SQLite holds in the process by `sqlite_speicher_grenze`.
//
// Handles are move-only and close on destruction; closing a connection with a transaction open
// rolls it back. A handle belongs to one thread at a time.
#pragma once

#include "frame/fehler.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

// The most one text or BLOB, and the record of one row, may take inside SQLite
// (SQLITE_LIMIT_LENGTH). It is the statement runner's bound of kept rows: a bigger value could
// never be kept, so SQLite need not build it first.
inline constexpr int sqlite_laengen_grenze = 256 << 20;
// The most SQLite may allocate in the whole process at once, every connection together (its
// hard heap limit): one value at its largest and the copy a function makes of it. Beyond it an
// allocation fails with SQLITE_NOMEM, so a row of several huge values fails before it is built.
// Being shared, it also fails another thread's SQLite work while one statement holds most of it;
// everything our own code and a sound course run on SQLite takes a few megabytes.
inline constexpr std::int64_t sqlite_speicher_grenze = std::int64_t{512} << 20;

// A caller's own look at what SQLite authorizes on a connection, with the arguments of an
// authorizer; it sees only the actions the guard allows and cannot refuse any (the statement
// runner counts writes through it).
using sqlite_beobachter = void (*)(void* daten, int aktion, const char* a, const char* b, const char* db,
                                   const char* ausloeser);

class sqlite_verbindung {
 public:
  sqlite_verbindung() = default;
  ~sqlite_verbindung() { schliessen(); }
  sqlite_verbindung(sqlite_verbindung&& o) noexcept
      : db_(std::exchange(o.db_, nullptr)), wache_(std::move(o.wache_)) {}
  sqlite_verbindung& operator=(sqlite_verbindung&& o) noexcept {
    if (this != &o) {
      schliessen();
      db_ = std::exchange(o.db_, nullptr);
      wache_ = std::move(o.wache_);
    }
    return *this;
  }
  sqlite_verbindung(const sqlite_verbindung&) = delete;
  sqlite_verbindung& operator=(const sqlite_verbindung&) = delete;

  sqlite3* get() const { return db_; }
  void schliessen() {
    if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
    wache_.reset();
  }

  // Hands every action the guard allows on this connection to `f` with `daten`, from now on;
  // nullptr stops it. Never replace the authorizer itself: that would take the guard away.
  void beobachten(sqlite_beobachter f, void* daten);

 private:
  friend int sqlite_oeffnen(const std::string& pfad, int flags, sqlite_verbindung& v);
  // What the guard knows of its connection. On the heap, so that SQLite's pointer to it stays
  // valid when the handle moves.
  struct wache {
    sqlite3* db = nullptr;
    sqlite_beobachter beobachter = nullptr;
    void* daten = nullptr;
    bool vacuum_kopie = false;  // the one ATTACH of a running VACUUM was just let through
  };
  // The authorizer, with a `wache` as its data.
  static int wache_pruefen(void* w, int aktion, const char* a, const char* b, const char* db, const char* ausloeser);

  sqlite3* db_ = nullptr;
  std::unique_ptr<wache> wache_;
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

// The message for the failure `rc` on `db`: SQLite's text for the connection, or for the code
// alone when there is none (`db` null). A statement the guard refused gets instead a German
// text that says what is refused and why; the guard is the only authorizer that refuses, so
// SQLITE_AUTH always means its refusal.
std::string sqlite_meldung(sqlite3* db, int rc);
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
