// The SQL statement runner: the one place where SQL from outside the program runs, the
// learner's input and the solutions and test queries of a course file alike.
//
// `sql_ausfuehren` drops blank and comment lines, cuts the rest where a ";" ends a statement for
// SQLite, and runs each statement on a connection of its own (read-write, busy timeout 5 s,
// foreign keys only when the course asks for them), committing an open transaction after each.
// A course database that does not exist is never created: that is a failure of its own; only
// the empty name gives each connection a private temporary database. It never throws for SQL problems: every failure
// comes back as the failure result, with the error text of fehlertext.h in `fehlermeldung`.
// The first row list is cut to its first 5001 and last 5 rows, the 5001st replaced by the
// marker row; it is read through a bounded buffer, so a huge first result costs no memory.
// Every statement and every whole run are bounded in time, the rows kept are bounded in memory
// (`sql_grenzen`), and another thread may stop a run through its `sql_abbruch`.
//
// The runner keeps no state; it may run on any thread. Its callers hold the runner-state mutex,
// so one course database sees one run at a time within the process.
#pragma once

#include "frame/konsole.h"
#include "frame/json.h"
#include "sql/sqlite_verbindung.h"
#include "sql/zeilen_liste.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one statement that ran to its end left to tell: its column names and the rows it
// changed (as in `geaendert`).
struct gelaufene_anweisung {
  std::vector<std::string> spalten;
  std::optional<std::int64_t> geaendert;
};

// Statement result. tupel: one row list per statement. spalten: column names of the last
// statement. fehlermeldung: nullopt after success, the error text after a failure.
// geaendert: beside each row list, the rows its statement changed when it was an INSERT, UPDATE
// or DELETE (triggers' changes not counted), nullopt for every other statement; not part of
// the statement result's JSON form, the query answer carries it on its own.
// letzte_anweisung: the number of the row list of the last piece that held a statement (a
// piece of nothing but comments holds none, as SQLite's parser tells), and letzte_spalten its
// column names; nullopt when no piece held one. A failure's one row list counts as that piece.
// gelaufen: every statement that ran to its end and was committed, in order, kept also when a
// later one fails (the failure result has no rows of them), so that the learner can be told
// what stays done; after a failure the next statement is the one that failed.
// None of these is part of the JSON form.
struct anweisungs_ergebnis {
  std::vector<zeilen_liste> tupel;
  std::vector<std::string> spalten;
  std::optional<std::string> fehlermeldung;
  std::vector<std::optional<std::int64_t>> geaendert;
  std::optional<std::size_t> letzte_anweisung;
  std::vector<std::string> letzte_spalten;
  // With `transaktionen`: a transaction was still open when the run ended (or failed) and was
  // rolled back. Not part of the JSON form.
  bool transaktion_zurueckgenommen = false;
  std::vector<gelaufene_anweisung> gelaufen;
  json als_json() const;  // {"tupel": [...], "spalten": [...], "fehlermeldung": null|text}
  // Appends the text of als_json() without building it; a BLOB throws json_ohne_form.
  void json_anhaengen(std::string& aus) const;
  void json_schreiben(json_schreiber& aus) const;
};

// Bounds of one run. `zeit` holds for each statement on its own, from opening its connection
// to its commit; `gesamt` for the whole run, from the first look at the text to the last
// commit, so that a run of many slow statements cannot hold the course for minutes.
// `speicher` bounds the estimated memory of every row kept in the result (all row lists
// together, the buffer of the first row list included); SQLite's own bound of one value is the
// same figure, so no single value is built that could not be kept.
struct sql_grenzen {
  std::chrono::milliseconds zeit{10'000};
  std::chrono::milliseconds gesamt{15'000};
  std::size_t speicher = static_cast<std::size_t>(sqlite_laengen_grenze);
};

// The slot through which another thread stops a run: it holds the connection that is running a
// statement of the run, under a small lock of its own, so `stoppen` never waits for the
// runner-state mutex and never touches a connection that is being closed. A stop also marks
// the run, because an interrupt that lands between two statements (or during a commit) would
// otherwise be forgotten by SQLite when the next statement starts. One run at a time uses it.
class sql_abbruch {
 public:
  // From any thread: ends the run under way at once with the stop's error text; its running
  // statement is rolled back, the ones before it stay committed. Does nothing without a run.
  void stoppen();
  // The same, and every later run through this slot ends at its first look too: for a job of
  // several runs, whose stop must not be lost when it lands between two of them.
  void endgueltig_stoppen();

  // For the statement runner.
  void lauf_beginnen();  // a new run; a stop that came before it does not count
  void lauf_beenden();
  void verbindung_setzen(sqlite3* db);  // the running connection, nullptr before it closes
  bool gestoppt() const {
    return gestoppt_.load(std::memory_order_acquire) || endgueltig_.load(std::memory_order_acquire);
  }

 private:
  std::mutex m_;
  sqlite3* db_ = nullptr;
  bool laeuft_ = false;
  std::atomic<bool> gestoppt_{false};
  std::atomic<bool> endgueltig_{false};
};

// SQLite's count of committed catalogue changes (PRAGMA schema_version) of `db_name` as the
// last connection of a run to it left it. A run empties it first and fills it after each
// statement that ended well, so an empty `db_name` means nothing is known. Lets the schema
// listing after a run tell whether it must read the catalogue, without a connection of its own.
struct katalog_stand {
  std::string db_name;
  std::int64_t stand = 0;
};

// How one run is made. `fremdschluessel` turns PRAGMA foreign_keys on for every connection (a
// course file asks for it); `nur_lesen` opens every connection read-only, for runs that must
// not change the course database; `abbruch`, when set, lets another thread stop the run;
// `katalog`, when set, receives the catalogue count (after each piece, in a transaction too); `geschrieben`, when set, becomes true once
// a statement commits a write to the database; `schreibende`, when set, receives the text of
// every piece that committed a write (rows or the catalogue, triggers' included), in order, also
// when a later piece fails: those writes stay, and a failing piece is rolled back.
struct sql_optionen {
  sql_grenzen grenzen;
  bool fremdschluessel = false;
  bool nur_lesen = false;
  sql_abbruch* abbruch = nullptr;
  katalog_stand* katalog = nullptr;
  bool* geschrieben = nullptr;
  std::vector<std::string>* schreibende = nullptr;
  // The course teaches transactions ("transaktionen": true): while a transaction that a piece
  // opened is open, the next pieces of the run use its connection, so COMMIT, ROLLBACK and
  // SAVEPOINT act as SQLite says; the pieces in it count as writes for `schreibende` once it
  // commits. One still open at the end of the run, or at a failure, is rolled back.
  bool transaktionen = false;
};

// The console line of a run whose transaction was still open at its end.
inline constexpr std::string_view offene_transaktion_zeile =
    "Die Transaktion war am Ende noch offen und wurde zurückgenommen (ROLLBACK).";

anweisungs_ergebnis sql_ausfuehren(konsole& aus, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe = true);
anweisungs_ergebnis sql_ausfuehren(konsole& aus, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe, const sql_grenzen& grenzen);
anweisungs_ergebnis sql_ausfuehren(konsole& aus, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe, const sql_optionen& optionen);
// Runs `stuecke` as the pieces of one run, each as it stands (no lines dropped, nothing cut),
// under the same bounds and rules: to replay pieces that an earlier run reported.
anweisungs_ergebnis sql_stuecke_ausfuehren(konsole& aus, const std::vector<std::string>& stuecke, const std::string& db_name,
                                           bool ausgabe, const sql_optionen& optionen);

// The result column names of a prepared statement, in order; empty for nullptr or a statement
// without result columns.
std::vector<std::string> spaltennamen_bestimmen(sqlite3_stmt* stmt);

// The pieces of the work, for tests and for readers of the rules.
//
// Keeps every line (cut at line feeds) that holds something besides Unicode white space and
// does not begin, after that white space, with "--"; each kept line unchanged plus "\n".
std::string kommentarzeilen_entfernen(std::string_view sql_eingabe);

struct sql_stueck {
  int nummer;        // position among all pieces, counted from 1, empty ones included
  std::string text;  // without white space at either end; never empty
};
// Cuts after each ";" that ends a statement by SQLite's own rules (sqlite3_complete on the text
// since the last cut): a ";" in a string, a quoted name, a comment or the body of a CREATE
// TRIGGER does not cut. The ";" that cuts belongs to neither piece; the text after the last cut
// is the last piece. Drops the pieces that are empty once trimmed.
std::vector<sql_stueck> sql_aufteilen(std::string_view bereinigt);
