// The SQL statement runner: the one place where SQL from outside the program runs, the
// learner's input and the solutions and test queries of a course file alike.
//
// `sql_ausfuehren` drops comment lines, cuts the rest at every ";" and runs each statement on a
// connection of its own (read-write, created when missing, busy timeout 5 s, nothing else set),
// committing an open transaction after each. It never throws for SQL problems: every failure
// comes back as the failure result, with the error text of error_text.h in `fehlermeldung`.
// The first row list is cut to its first 5001 and last 5 rows, the 5001st replaced by the
// marker row; it is read through a bounded buffer, so a huge first result costs no memory.
// Every statement is bounded in time and the rows kept are bounded in memory (`sql_grenzen`).
//
// The runner keeps no state; it may run on any thread. Its callers hold the runner-state mutex,
// so one course database sees one run at a time within the process.
#pragma once

#include "frame/console.h"
#include "frame/json.h"

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Statement result. tupel: one json array of rows per statement (each row a json array of
// values: integer, double, string, null, or json::binary for a BLOB). spalten: column names of
// the last statement. fehlermeldung: nullopt after success, the error text after a failure.
struct anweisungs_ergebnis {
  std::vector<json> tupel;
  std::vector<std::string> spalten;
  std::optional<std::string> fehlermeldung;
  json als_json() const;  // {"tupel": [...], "spalten": [...], "fehlermeldung": null|text}
};

// Bounds of one run. `zeit` holds for each statement on its own, from opening its connection
// to its commit. `speicher` bounds the estimated memory of every row kept in the result (all
// row lists together, the buffer of the first row list included).
struct sql_grenzen {
  std::chrono::milliseconds zeit{10'000};
  std::size_t speicher = std::size_t{256} << 20;
};

anweisungs_ergebnis sql_ausfuehren(konsole& k, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe = true);
anweisungs_ergebnis sql_ausfuehren(konsole& k, const std::string& sql_eingabe, const std::string& db_name,
                                   bool ausgabe, const sql_grenzen& grenzen);

// The result column names of a prepared statement, in order; empty for nullptr or a statement
// without result columns.
std::vector<std::string> spaltennamen_bestimmen(sqlite3_stmt* stmt);

// The pieces of the work, for tests and for readers of the rules.
//
// Keeps every line (cut at line feeds) whose text without Unicode white space at either end is
// at least two code points long and does not begin with "--"; each kept line unchanged plus "\n".
std::string kommentarzeilen_entfernen(std::string_view sql_eingabe);

struct sql_stueck {
  int nummer;        // position among all pieces cut at ";", counted from 1, empty ones included
  std::string text;  // without white space at either end; never empty
};
// Cuts at every ";", wherever it stands, and drops the pieces that are empty once trimmed.
std::vector<sql_stueck> sql_aufteilen(std::string_view bereinigt);

// The text of every value of the marker row.
inline constexpr std::string_view markierungs_wert = "<span style ='color: red;'>...";
// Rows of the first row list returned from its start and from its end when it is cut.
inline constexpr std::size_t kopf_zeilen = 5001;
inline constexpr std::size_t schluss_zeilen = 5;
