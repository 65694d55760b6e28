// The runner's own cache in a course folder: the hidden folder `.urstand/`, with the copy of a
// shipped database that the reset brings back, the second dataset's databases, and a record of
// the course database. The course page calls it at each opening, the reset and "/query" after
// they changed the database; all under the runner-state mutex.
//
// Everything in `.urstand` is the runner's: a folder, a file or a link that someone else put
// there is never followed. `.urstand` itself is made a folder of its own when it is not one (a
// link is removed as an entry, never what it points to), every file there is written by
// replacing it (frame/datei_ersetzen.h), and a file is read back only when it is a regular file
// and no link.
//
// Which database is the shipped one. The record `<db file>.stand` holds the mark of the copy for
// the reset, when the course shipped its database (none when the runner built it from the
// script), and the mark of the database as the runner last left it: after a build, a reset, a
// copy, and each run that wrote to it. A mark is a file's size, its time of change and SQLite's
// 100-byte header (db_merkmal below), read without reading the file: a file written since, by
// the runner or by anything else, has another time of change, and a database put in its place
// another time or size or header, so the runner takes the new mark at once after its own writes
// and every other mark tells of a change from outside. Content hashes (frame/pruefsumme.h),
// which the record held before, cost a read of the whole database at every opening and every
// writing run (seconds for a database of 500 MB); a record that still holds them is read by
// them once. What marks give up: a database whose content did not change but whose time did
// (a course folder copied without its files' times) counts as put there from outside.
// The learner changes the database only through the runner, so at an opening a database that
// matches neither mark was put there from outside, as when a learner takes over a new version
// of the course with its new database file: that file is then the shipped one, its copy
// replaces the old and a line says so. A database the runner built keeps the record's word, so
// losing `progress.db` no longer makes the learner's database the shipped one. Without a record
// (a folder the runner never opened, or one from before the record) the earlier rule holds: a
// database that meets an opening before any progress store is shipped; with a progress store,
// a copy there from earlier is kept, else the reset builds from the script.
//
// The second dataset's database is built again only when its script changed: its record
// `<name>.db.stand` holds the content hash of the script it was built from (and of the foreign
// key setting) and the mark of the database as built, which nothing writes to afterwards; a
// database that no longer has that mark (or is a link) is built again too.
#pragma once

#include "frame/konsole.h"
#include "kurs/db_stand.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Makes `.urstand` of the course folder a folder and returns its path; a link or a file in its
// place is removed first, with a line. Throws when there is no folder afterwards.
std::filesystem::path urstand_ordner(konsole& aus, const std::string& ordner_name);

// At an opening, once the database `db_name` is there: `gebaut` when this opening built it,
// `erstes_oeffnen` when the course folder holds no progress store yet. Makes the copy and the
// record as above. Prints what goes wrong and never throws: the course opens either way.
void urstand_oeffnen(konsole& aus, const std::string& ordner_name, const std::string& db_name, bool gebaut,
                     bool erstes_oeffnen);

// For the reset: the copy of the shipped database, when the record names one and the copy is
// still that file; otherwise nothing (with a line when a copy was there but is not that file,
// or something went wrong), and the reset builds from the script.
std::optional<std::filesystem::path> urstand_fassung(konsole& aus, const std::string& ordner_name,
                                                     const std::string& db_name);

// After the runner changed the database: records it as the runner left it. Prints what goes
// wrong and never throws.
void db_zuletzt_merken(konsole& aus, const std::string& ordner_name, const std::string& db_name);

// The second dataset's database `db` of the course folder: whether it is still what a build
// from the script `skript_hash` stands for (see above); and, after a build, recording that it is.
// `skript_hash` is pruef_skript_hash of the script's text. The record is written by replacing,
// and read only when it is a regular file; prints what goes wrong and never throws.
std::string pruef_skript_hash(std::string_view skript, bool fremdschluessel);
bool pruef_db_aktuell(const std::filesystem::path& db, const std::string& skript_hash);
void pruef_db_merken(konsole& aus, const std::filesystem::path& db, const std::string& skript_hash);
