// Opening a course: reading its course file into a course record, and building the course
// database from the course's SQL script when its file is missing. Called by the course page
// and the database reset under the runner-state mutex; neither function touches the runner
// state itself.
//
// Neither prints: what went wrong comes back in the value, and the caller prints it. A value
// rather than a thrown kind, because every caller handles it on the spot and goes on: the
// course page prints why the course is not loadable before the request fails, a build that
// did not go through is told and the opening or reset carries on or answers.
#pragma once

#include "frame/json.h"
#include "frame/plattform.h"
#include "kurs/kurs_inhalt.h"
#include "sql/skript.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The course record. `geladen` false is the empty record: the course is not loadable and every other field
// but `fehler` is empty.
struct kurs_datensatz {
  bool geladen = false;
  // Why the course is not loadable, a console line; empty for a loaded course and for a course
  // file that holds an empty value.
  std::string fehler;
  json kurs_name;
  json db_erklaerung;
  json lizenztext;
  std::string kursdatei;    // the folder reference joined with the course file's own name
  std::string db_name;      // the folder reference joined with the course file's db-name
  std::string db_datei;     // the course file's own db-name
  std::string sql_skript;   // the folder reference joined with the course file's sql-skript
  std::string pruef_skript; // likewise for pruef-skript, empty when the course has none
  kurs_inhalt inhalt;
  std::string custom_css;   // line feeds removed
  json sql_hilfe;
  json erd_hilfe;
  bool fremdschluessel = false;  // the course file's "fremdschluessel" is true
  bool transaktionen = false;    // the course file's "transaktionen" is true
};

// Reads the course file of the folder `ordner_ref` (a bare name is taken relative to the
// working directory): the first entry whose name ends in ".json". Multiple-choice tasks get a
// freshly shuffled `quiz-antwort-liste`. When the course is not loadable, returns the empty
// record with the failure in `fehler`; a course file that holds an empty value gives the empty
// record without one.
kurs_datensatz kurs_daten_laden(const plattform& p, const std::string& ordner_ref);

// What a build of a course database reports: whether it went through, and the console lines
// of what went wrong, in order (none when the script ran without fault). `danach` is a failure
// after the script ran (the built file could not take the database's name): the caller prints
// the lines first and then rethrows it, so they are not lost and come before its text.
struct db_bau {
  bool fertig = true;
  std::vector<std::string> meldungen;
  std::exception_ptr danach;
  // The script ran out of its time; then `fertig` is false too.
  bool frist_um = false;
};

// The line a caller prints just before db_erzeugen: a long script runs a while, and the
// console shows work as it happens.
inline constexpr std::string_view db_bau_ansage = "DB wird erstellt...";

// Creates the database at `db_pfad` and runs the script at `skript_pfad` in it as one script.
// A missing or unreadable script leaves an empty database, a failing statement the work done
// before it; both are only reported. A database that cannot be opened throws.
//
// The build happens in a new file beside the database (its name, ".im-aufbau." and a random
// part, so that two runners building at once each have their own) that takes the database's
// name only once the script is through, replacing a database, or a link, that is there. So a
// build cut short (the disk full, a failing read or write) leaves no half-built database that
// would be taken for the learner's: the next opening builds it again. Such a build is not
// `fertig`, and its last line says so. A build file that a killed process left is removed by a
// later build once it is an hour old.
// A script still running after `frist` is interrupted, and the build counts as cut short, with
// a line of its own that names the statement it was in.
// `fremdschluessel` turns foreign keys on for the script's connection, as for every other
// connection to the course's database.
db_bau db_erzeugen(const std::string& db_pfad, const std::string& skript_pfad, bool fremdschluessel = false,
                   std::chrono::milliseconds frist = aufbau_frist);

// Where the course keeps the database of its second dataset, built from `pruef_skript`, and the
// scratch copy of it that checks which write work on: beside the untouched copy below, out of
// the learner's view.
std::filesystem::path pruef_db_pfad(const std::string& ordner_name, const std::string& pruef_skript);
std::filesystem::path pruef_arbeit_pfad(const std::string& ordner_name, const std::string& pruef_skript);

// Copies `von` over `nach` through a new file beside `nach` (frame/datei_ersetzen.h), so `nach`
// is whole at every moment and a link at `nach` is replaced, never written through; removes the
// journal files of the old `nach`, which must not be applied to the new one. `von` is opened as
// lesen_oeffnen opens. Throws on failure, leaving `nach` as it was.
void db_datei_ersetzen(const std::filesystem::path& von, const std::filesystem::path& nach);
