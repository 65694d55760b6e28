// The answer checker: the automatic verdict on a learner's SQL for one task, by the task's
// `sql-typ`. It runs the task's solution or test queries through the statement runner against
// the course database as the learner left it, so whatever those queries change stays changed.
// Called by the query endpoint under the runner-state mutex.
#pragma once

#include "frame/console.h"
#include "frame/json.h"
#include "sql/sql_runner.h"

#include <stdexcept>
#include <string>

// The check result: for "SELECT" false (no learner statement) or {spalten, zeilen, erfolgreich};
// for "INSERT", "DELETE", "UPDATE" {erfolgreich}; for "CREATE TABLE" {tabelle, attribute, pk,
// fk}; null for any other kind. Throws std::runtime_error when a key it needs is missing or not
// a text, or when a SELECT solution runs no statement.
//
// A failure is never a success: a learner run that ended with an error gives `erfolgreich`
// false (a CREATE TABLE result then carries `"erfolgreich": false` after its four keys); a
// solution or test query that fails gives false, and for SELECT, INSERT, DELETE and UPDATE the
// key `"loesung_fehlerhaft": true` at the end, as the course database no longer fits the task.
// `optionen` hold for every query the check runs (foreign keys, bounds).
json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis);
json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis,
                const sql_optionen& optionen);

// Whether a check result says the task is solved: `erfolgreich` true, or for CREATE TABLE all
// four keys true (and no `erfolgreich` false).
bool urteil_erfolgreich(const json& test);

// Whether a task asks for a check: unless its `sql-test` is missing, null, false or a number
// equal to zero. Both programs decide by this, the runner's query and the builder's trial.
bool test_verlangt(const json& aufgabe);

// Value equality of the verdicts: numbers by their mathematical value (an integer and a double
// compared exactly), texts and byte strings by content, null only to null, kinds never mixed.
bool werte_gleich(const json& a, const json& b);
bool zeilen_gleich(const json& a, const json& b);

// A difference that cannot be told, with a message for the learner: the learner's SQL failed
// or ran no statement, the task is no SELECT task, or the solution fails.
struct unterschied_fehler : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How the learner's last result differs from the solution's, in counts only, so neither the
// solution's SQL nor its rows ever reach the page: {fehlende_zeilen, ueberzaehlige_zeilen
// (rows counted with their repeats), reihenfolge_falsch (the right rows in the wrong order
// where the solution orders), spalten_vertauscht (the right rows once the columns are put in
// another order), spalten_erwartet, spalten_erhalten}. Both run read-only, so running the
// learner's SQL again changes nothing; `optionen` give the bounds and the stop of that run.
// Throws unterschied_fehler, or std::runtime_error as sql_testen does for a bad task record.
json unterschied_ermitteln(konsole& aus, const std::string& db_name, const json& aufgabe, const std::string& sql,
                           const sql_optionen& optionen);
