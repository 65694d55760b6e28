// Connections to a progress store ("progress.db" in a course folder), its statements and the
// reads of it, for both programs: the runner's writes (kurs/fortschritt_schreiben.h) work
// through them, and so does the report reader (kurs/fortschritt_lesen.h) behind the runner's
// report and the builder's class overview; nothing else opens a store. A store may come from someone else, in a course folder handed on or
// handed in, so:
//
// - every connection to a store runs with triggers and views switched off, so nothing of the
//   store's own schema runs, whatever its schema table claims, and with a time bound counted
//   from its opening;
// - a store is read only after `fortschritt_form_passt` found it of the shape the runner makes;
// - every read takes at most the rows asked for, so no sort and no list grows with the file.
//
// A connection belongs to one thread and one operation; the callers hold their program's state
// mutex. Failures of SQLite throw server_fehler (frame/fehler.h) with SQLite's message.
#pragma once

#include "frame/json.h"
#include "sql/sqlite_verbindung.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The seven columns of table `aufgaben` besides `aufgaben_nr`, the ones a save may write. An
// enumeration, so that no text from a request can ever become a column name in a statement.
enum class fortschritt_spalte { sql_code, eingabe, erd, quiz_eingabe, mc_antworten, verstanden, notizen };
inline constexpr std::size_t fortschritt_spalten = 7;
const char* spalten_name(fortschritt_spalte s);

// How long one operation on a store may run: its reads and writes take milliseconds, and the
// busy wait for another program's lock (5 s) fits in as well.
inline constexpr std::chrono::milliseconds fortschritt_zeit{10000};

// An open connection to a store, with the store's settings applied. Neither copied nor moved:
// SQLite holds a pointer to its clock.
class fortschritt_verbindung {
 public:
  // Opens `pfad` (UTF-8) through sqlite_oeffnen with the sqlite3_open_v2 `flags`. Throws
  // server_fehler "message: 'pfad'" when it cannot be opened or a setting does not hold.
  fortschritt_verbindung(const std::string& pfad, int flags, std::chrono::milliseconds zeit = fortschritt_zeit);
  fortschritt_verbindung(const fortschritt_verbindung&) = delete;
  fortschritt_verbindung& operator=(const fortschritt_verbindung&) = delete;

  sqlite3* get() const { return v_.get(); }

  // Runs statements without parameters or rows (a transaction's BEGIN, a CREATE TABLE).
  void ausfuehren(const char* sql);

 private:
  std::chrono::steady_clock::time_point frist_;
  sqlite_verbindung v_;  // after frist_, so that it closes before the clock goes
};

// One statement on a store's connection, for the reads here and the runner's writes
// (kurs/fortschritt_schreiben.h) alike: every step that SQLite refuses throws server_fehler
// with SQLite's message, and values are only ever bound as parameters.
class fortschritt_anweisung {
 public:
  fortschritt_anweisung(sqlite3* db, const std::string& sql);

  void zahl(int i, std::int64_t n);
  void text(int i, const std::string& s);
  void null(int i);
  // A request value as it arrived; the column's TEXT affinity turns numbers into text. A value
  // without a column form (a list, an object, a number beyond 64 bits) throws.
  void wert(int i, const json& w);

  // True for a row, false when the statement is done.
  bool schritt();
  // Back to before the first step, without bindings, for the next row of an insert.
  void zuruecksetzen();

  // The columns of the current row; a NULL reads as "" or 0.
  std::string spalte_text(int i) const;
  std::int64_t spalte_zahl(int i) const;
  bool spalte_null(int i) const;

 private:
  sqlite3* db_;
  sqlite_anweisung st_;
};

// Whether the store has a table `name`.
bool fortschritt_tabelle_da(sqlite3* db, const char* name);

// Whether the store is of the runner's shape: `aufgaben` a real table (not a view, not a
// virtual table) whose columns are exactly `aufgaben_nr` and the seven, none of them generated;
// `geloest`, when there, a real table with the one column `aufgaben_nr`; `aenderungen`, when
// there, a real table with exactly `aufgaben_nr` and `sql`; `aufgaben_ids`, when there, a real
// table with exactly `aufgaben_nr` and `aufgaben_id`; and no view or trigger
// anywhere. A trigger would run its own SQL on every save; a view can yield rows without end.
// False for another shape; throws when the file cannot be read at all (not an SQLite database).
bool fortschritt_form_passt(sqlite3* db);

// One row of `aufgaben`: the seven columns in the order of fortschritt_spalte, a stored NULL
// as null, every other value as its text.
using fortschritt_zeile = std::array<json, fortschritt_spalten>;

// The rows of `aufgaben` in ascending `aufgaben_nr`, at most `hoechstens` of them. A caller that
// expects n rows asks for n + 1 and so learns that there are more without reading them.
std::vector<fortschritt_zeile> fortschritt_zeilen_lesen(sqlite3* db, std::size_t hoechstens);

// The solved marks within 1..n, ascending, each once; none while the store has no table
// `geloest` (the runner makes it with the first mark).
std::vector<std::int64_t> geloest_lesen(sqlite3* db, std::size_t n);

// Progress follows a task's id ("aufgaben-id" in the course file) rather than its position, but
// only in a course whose every task carries one, a non-empty text, and no two alike: the ids
// in task order then, nothing otherwise (the rows stay bound to their positions). `levels` is
// the course file's list; members that are not of the usual shape count as tasks without id.
std::optional<std::vector<std::string>> aufgaben_ids(const json& levels);
// What both programs tell of learners' work in such a course, when it is exported and opened.
inline constexpr const char* eingaben_wandern = "Die Eingaben der Lernenden wandern mit ihren Aufgaben";

// The ids live in a table of their own, `aufgaben_ids` (aufgaben_nr INTEGER PRIMARY KEY,
// aufgaben_id TEXT), so that `aufgaben` keeps its columns and a runner that knows no ids reads
// the store as it always did. Whether the store has it:
bool ids_tabelle_da(sqlite3* db);
// The ids of rows 1..n by position, "" where a row has none.
std::vector<std::string> ids_lesen(sqlite3* db, std::size_t n);

// A row found by its task's id: its number in that store and its columns.
struct zeile_mit_nr {
  std::int64_t nr;
  fortschritt_zeile zeile;
};
// The row whose id is `id` (the lowest number should a foreign store hold it twice), or nothing;
// nothing as well when the store has no id table.
std::optional<zeile_mit_nr> zeile_zur_id(sqlite3* db, const std::string& id);
// Whether row `nr` is marked solved.
bool ist_geloest(sqlite3* db, std::int64_t nr);
