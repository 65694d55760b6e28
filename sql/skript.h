// Running a course's SQL script the way a course database is first built from it: SQLite reads
// the whole text as one script, statement after statement on one connection, and stops at the
// first failure. Both programs build through here, the runner its course database and the
// builder its scratch databases, so an author sees the failure a learner's runner would meet,
// with the statement and the line it starts on.
//
// Keeps no state; safe from any thread. The caller owns the database file. A run may be
// followed and ended from another thread through its `skript_stand`.
#pragma once

#include "sql/sqlite_verbindung.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct skript_fehler {
  int nummer = 0;         // the failing statement, counted from 1 in script order
  int zeile = 0;          // the line the statement starts on, counted from 1
  std::string anweisung;  // its text (cut short when long)
  std::string meldung;    // SQLite's message
  int rc = SQLITE_ERROR;  // SQLite's result code of the failure
  bool abgebrochen = false;  // ended through `skript_stand::abbrechen`, not by the script
};

// What a running script shows another thread, and how that thread ends it. The run sets
// `gesamt` to the script's statement count before the first one and `erledigt` after each;
// `abbrechen` ends it before its next statement, or within the running one at SQLite's next
// progress call. Every member is atomic: readers never wait for the run.
struct skript_stand {
  std::atomic<int> erledigt{0};
  std::atomic<int> gesamt{0};
  std::atomic<bool> abgebrochen{false};
  void abbrechen() { abgebrochen.store(true, std::memory_order_relaxed); }
};

// The statements SQLite will find in `skript`, counted the way `skript_ausfuehren` counts
// them (a lone ";" and comments are none), in one pass over the text.
int anweisungen_zaehlen(std::string_view skript);

// The bound of every build of a database from a course's script: the runner's course database,
// its second dataset and the reset's rebuild, and the builder's scratch builds, so that an author
// meets the bound a learner's runner would. A script that never ends (an endless recursive
// insert) would otherwise hold the runner state, and with it every other request, for ever. A
// real script of 20,000 lines took about 12 s on the development machine, so the bound leaves room for slower
// machines.
inline constexpr std::chrono::milliseconds aufbau_frist{60'000};

// How every database is built from a script: the runner's course database, its second dataset
// and the reset's rebuild, the builder's scratch databases. A build does not wait for the disk
// at each statement (20,000 INSERT lines were 20,000 syncs, twelve seconds): its connection runs
// with syncs off and its journal in memory. A failing statement is still rolled back from that
// journal, so it leaves nothing of itself, and what completed before it stays. What a build cut
// short leaves (the process killed, the power gone) may be no database at all, so a build must
// run in a new file of its own that nothing takes for a database until the build is through;
// `skript_bau_sichern` then puts the finished file on disk with one sync, before the caller
// renames it into place.
//
// Opens `db_pfad` (created when missing) for a build, with foreign keys on when asked.
int skript_bau_oeffnen(const std::string& db_pfad, bool fremdschluessel, sqlite_verbindung& db);
// Ends a build on its connection: rolls back a transaction that a failing script left open, then
// syncs the file once. Returns SQLite's result code.
int skript_bau_sichern(sqlite3* db);

// Builds `db_pfad` from `skript` as above and commits a transaction the script left open. `zeit`
// bounds the whole run when set; the script is then interrupted with "interrupted". Returns the
// failure, or nothing when every statement ran. With `stand`, the run reports there, and a
// cancel ends it as a failure with `abgebrochen` set, like a statement that fails there.
std::optional<skript_fehler> skript_ausfuehren(const std::string& db_pfad, std::string_view skript,
                                               std::optional<std::chrono::milliseconds> zeit = std::nullopt,
                                               bool fremdschluessel = false, skript_stand* stand = nullptr);
// The same on a connection the caller opened (and set up, foreign keys for instance).
std::optional<skript_fehler> skript_ausfuehren(sqlite3* db, std::string_view skript,
                                               std::optional<std::chrono::milliseconds> zeit = std::nullopt,
                                               skript_stand* stand = nullptr);
