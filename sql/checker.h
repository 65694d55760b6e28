// The answer checker: the automatic verdict on a learner's SQL for one task, by the task's
// `sql-typ`. It runs the task's solution or test queries through the statement runner against
// the course database as the learner left it, so whatever those queries change stays changed.
// Called by the query endpoint under the runner-state mutex.
#pragma once

#include "frame/console.h"
#include "frame/json.h"
#include "sql/sql_runner.h"

#include <string>

// The check result: for "SELECT" false (no learner statement) or {spalten, zeilen, erfolgreich};
// for "INSERT", "DELETE", "UPDATE" {erfolgreich}; for "CREATE TABLE" {tabelle, attribute, pk,
// fk}; null for any other kind. Throws std::runtime_error when a key it needs is missing or not
// a text, or when a SELECT solution runs no statement.
json sql_testen(konsole& k, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis);

// Whether a task asks for a check: unless its `sql-test` is missing, null, false or a number
// equal to zero. Both programs decide by this, the runner's query and the builder's trial.
bool test_verlangt(const json& aufgabe);

// Value equality of the verdicts: numbers by their mathematical value (an integer and a double
// compared exactly), texts and byte strings by content, null only to null, kinds never mixed.
bool werte_gleich(const json& a, const json& b);
bool zeilen_gleich(const json& a, const json& b);
