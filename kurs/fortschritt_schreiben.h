// The progress store: "progress.db" in a course folder, table `aufgaben`, one row per task
// number, holding everything the learner typed or chose. The task records of the runner state
// mirror it; every save sets the record's key and the row's column together.
//
// Every operation takes the course folder and knows nothing of the runner state; its callers
// hold the runner-state mutex, so that two saves never interleave. Each operation opens its
// own connection and closes it before returning, with the store's settings and bounds
// (kurs/fortschritt_speicher.h); values are always bound as parameters.
// Failures throw server_fehler (frame/fehler.h) with SQLite's message.
#pragma once

#include "frame/konsole.h"
#include "frame/json.h"
#include "kurs/kurs_inhalt.h"
#include "kurs/fortschritt_speicher.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The text form of a value before it is stored: text unchanged, null (and a missing key) "None",
// true "True", false "False", whole numbers their decimal digits. Fractions get their shortest
// round-trip digits, lists and objects their compact JSON text.
std::string text_form(const json& wert);
// As text_form, for a key of a record that may be missing.
std::string text_form(const json& datensatz, const char* key);

// Makes "progress.db" in `ordner` with one row per task (and their ids in a course with ids);
// changes no task record.
void fortschritt_db_erzeugen(konsole& aus, const std::string& ordner, const kurs_inhalt& inhalt);

// The new-store defaults: `verstanden` keeps a non-empty value of the task's own, else "None";
// `notizen` likewise, else "".
void neue_speicher_vorgaben(kurs_inhalt& inhalt);

// What loading tells besides the task records: the name the old store was moved aside under
// ("" when nothing was moved, or when every row of it followed its task), the solved marks, and
// whether the rows followed their tasks' ids.
struct geladener_stand {
  std::string alter_stand;
  std::vector<int64_t> geloest;
  bool gefolgt = false;
};

// Merges the stored input into the task records. A store whose row count differs from the
// task count, or that is not of the runner's shape (fortschritt_form_passt), is created anew,
// with the new-store defaults applied; the old one is first moved aside as
// "progress-YYYY-MM-DD-HHMMSS.db" (local time; "-2", "-3" ... added when that name is taken), so
// the learner's earlier answers stay on disk, with a console line naming the file. A file that
// SQLite cannot read, or a read that runs out of time, throws and leaves the file as it is.
// Fills `stand` when given (the marks read on the same connection).
//
// A course whose tasks all carry distinct ids (aufgaben_ids, kurs/fortschritt_speicher.h) keeps
// them beside the rows. A store without ids whose count fits keeps its rows by position and
// gets the ids; one whose ids are not the course's, in order, is moved aside just the same, but
// the new store takes over each row, its solved mark and its writes by id: from the old store,
// or else from the stores moved aside before (newest first), so that a task removed and added
// again gets its input back. Other tasks start as in a new store.
void progress_laden(konsole& aus, const std::string& ordner, kurs_inhalt& inhalt, geladener_stand* stand = nullptr);

// The newest store moved aside that the course could take back as it is, or "": for a course
// with ids one without ids whose row count fits (rows with ids follow by themselves), otherwise
// one whose row count fits. Reads only.
std::string frueherer_stand(const std::string& ordner, const kurs_inhalt& inhalt);

// Makes the store moved aside as `name` the course's store again; the current one is moved
// aside first, so nothing is lost. The next loading reads it. Throws server_fehler when
// `name` is not a store that frueherer_stand would offer.
void frueheren_stand_holen(konsole& aus, const std::string& ordner, const kurs_inhalt& inhalt, const std::string& name);

// Sets one column of the row `aufgaben_nr` in the store of `ordner`. A missing store is not
// created: an empty file would make every later opening of the course fail.
void fortschritt_db_schreiben(const std::string& ordner, fortschritt_spalte spalte, const json& wert, int64_t aufgaben_nr);

// The solved marks live in a table of their own in the store, `geloest` (aufgaben_nr INTEGER
// PRIMARY KEY), made by the first mark, so the table `aufgaben` stays as it is and older
// stores keep working. A re-created store starts without marks.
//
// Marks or unmarks a task in the store of `ordner`.
void geloest_setzen(const std::string& ordner, int64_t aufgaben_nr, bool geloest);

// The learner's writes per change task, which the second dataset replays in order (sql/sql_testen.h,
// zweiter_datensatz): they live beside the course database for as long as it does, through a
// reload of the page and a restart of the runner, so they are kept in the store, in a table of
// their own, `aenderungen` (aufgaben_nr, sql; rows in the order they ran), made by the first
// write. The reset and a build of the course database forget them all.
//
// Bounded per task: at most `aenderungen_grenze` pieces of `aenderungen_bytes` together. A write
// beyond the bound is not kept; a row whose sql is NULL then says that the writes are no longer
// all known, and the replay judges nothing until they are forgotten.
inline constexpr std::size_t aenderungen_grenze = 100;
inline constexpr std::size_t aenderungen_bytes = 256 * 1024;

// Appends `neue` to the writes of task `aufgaben_nr` and returns all of them, in order; nothing
// when they are not all known. A missing store keeps nothing and knows nothing.
std::optional<std::vector<std::string>> aenderungen_anhaengen(const std::string& ordner, int64_t aufgaben_nr,
                                                              const std::vector<std::string>& neue);
// Forgets the writes of every task; a store without any, or no store, is left as it is.
void aenderungen_vergessen(const std::string& ordner);
// The marked task numbers within 1..n, counted, for the course list: reads only, creates
// nothing, and a store that is missing or cannot be read counts as none solved.
size_t geloest_zaehlen(const std::string& ordner, size_t n);
