// Running a course's SQL script the way a course database is first built from it: SQLite reads
// the whole text as one script, statement after statement on one connection, and stops at the
// first failure. Both programs build through here, the runner its course database and the
// builder its scratch databases, so an author sees the failure a learner's runner would meet,
// with the statement and the line it starts on.
//
// Keeps no state; safe from any thread. The caller owns the database file.
#pragma once

#include <sqlite3.h>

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
};

// The bound of every build of a database from a course's script: the runner's course database,
// its second dataset and the reset's rebuild, and the builder's scratch builds, so that an author
// meets the bound a learner's runner would. A script that never ends (an endless recursive
// insert) would otherwise hold the runner state, and with it every other request, for ever. A
// real script of 20,000 lines took about 12 s on the development machine, so the bound leaves room for slower
// machines.
inline constexpr std::chrono::milliseconds aufbau_frist{60'000};

// Runs `skript` against `db_pfad` (created when missing) and commits a transaction the script
// left open. `zeit` bounds the whole run when set; the script is then interrupted with
// "interrupted". Returns the failure, or nothing when every statement ran.
std::optional<skript_fehler> skript_ausfuehren(const std::string& db_pfad, std::string_view skript,
                                               std::optional<std::chrono::milliseconds> zeit = std::nullopt);
// The same on a connection the caller opened (and set up, foreign keys for instance).
std::optional<skript_fehler> skript_ausfuehren(sqlite3* db, std::string_view skript,
                                               std::optional<std::chrono::milliseconds> zeit = std::nullopt);
