// The runner's record of a course database, read by the runner (runner/urstand.h, which writes
// it and says what it is for) and by the builder when it passes a course on: whether the
// database in a course folder is the one its author shipped, or one the runner built from the
// script, or one a learner has changed since. The record `.urstand/<db file>.stand` holds the
// mark of the reset's copy of a shipped database (none when the runner built it) and the mark
// of the database as the runner last left it. Plain functions on the files named; the callers
// hold their program's state mutex.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What shows without reading the whole file that a run changed a database file: its size, its
// time of change and SQLite's header, whose change counter every write moves in a rollback
// journal (VACUUM and REINDEX commit no transaction that a commit hook would see). A missing
// file gives the empty mark.
struct db_merkmal {
  std::uintmax_t groesse = 0;
  long long zeit = 0;  // of the last change, in nanoseconds (frame/datei_oeffnen.h)
  std::array<char, 100> kopf{};
  bool operator==(const db_merkmal&) const = default;
  // The mark as the record keeps it.
  std::string text() const;
};
db_merkmal db_merkmal_lesen(const std::string& db_name);
// The same for a path; throws what opening the file throws.
db_merkmal db_merkmal_von(const std::filesystem::path& datei);

struct db_stand {
  std::optional<std::string> mitgeliefert;  // the mark of the reset's copy of a shipped database
  std::string zuletzt;                      // the mark of the database as the runner left it
  bool operator==(const db_stand&) const = default;
};

// Where the course keeps an untouched copy of a database that came with it, for the reset:
// `.urstand/<file name of db_name>`, a hidden folder in the course folder, which neither the
// course list nor course loading looks into (they read only entries ending in ".json").
std::filesystem::path urstand_pfad(const std::string& ordner_name, const std::string& db_name);
// The record beside that copy.
std::filesystem::path db_stand_pfad(const std::string& ordner_name, const std::string& db_name);
// A record that is no regular file of its own, or not one that the runner wrote, is none.
std::optional<db_stand> db_stand_lesen(const std::filesystem::path& p);
// The record's text, as the runner writes it.
std::string db_stand_text(const db_stand& s);

// A file as a record's entries are compared with it: by its mark, or, for an entry from before
// marks (a content hash, frame/pruefsumme.h), by its content hash, read at most once.
struct db_vergleich {
  std::filesystem::path datei;
  std::string merkmal;
  std::optional<std::string> hash;

  // Throws what opening the file throws.
  explicit db_vergleich(std::filesystem::path p);
  bool ist(const std::optional<std::string>& eintrag);
};

// True when a record's entry is a content hash, as records held them before marks.
bool ist_hash(const std::string& eintrag);

// The database `db_name` of the course folder as its author shipped it, for passing the course
// on without anything of its learners: the file itself when no record speaks of it (the runner
// never opened the course), when it is the shipped one, or when it was put there from outside
// since (a new export); the reset's copy when a learner changed the shipped database (the
// database itself when that copy is gone); nothing when the runner built it from the script,
// or when no regular file is there.
std::optional<std::filesystem::path> mitgelieferte_db(const std::string& ordner_name, const std::string& db_name);
