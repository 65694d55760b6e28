// The builder's check of a course's datasets against typical mistakes. From a task's solution it
// makes the variants a learner plausibly writes wrongly (a comparison moved to its neighbour,
// JOIN for LEFT JOIN, a dropped DISTINCT, ORDER BY, LIMIT, condition of an AND or column of
// GROUP BY, ...), each by replacing ranges of SQLite's tokens (sql/token.h), and judges each
// exactly as a learner's answer: with the checker, on the course data and the second dataset,
// under the task's check rules. A variant that is accepted there shows data that cannot tell
// it from the solution. Called by the builder's check and trial run, on their scratch
// databases, under the builder state mutex; keeps no state.
#pragma once

#include "frame/json.h"
#include "sql/sql_testen.h"
#include "sql/sql_ausfuehren.h"

#include <string>
#include <string_view>
#include <vector>

struct variante {
  std::string sql;    // the whole variant of the solution
  std::string grund;  // what kind of row would tell it apart, and the variant as shown
};

// SELECT: one statement; its comparisons, joins, DISTINCT, COUNT, AND/OR and MIN/MAX anywhere,
// and the clauses of its outermost level. ORDER BY's direction and its dropping come only where
// the order counts (`reihenfolge_zaehlt`) or a LIMIT picks rows by it. UPDATE and DELETE: the
// same within each statement's WHERE. Variants are distinct and differ from the solution; none
// for a text that is none of these.
enum class varianten_art { abfrage, aenderung };
std::vector<variante> varianten_bilden(std::string_view loesung, varianten_art art, bool reihenfolge_zaehlt);

// The rows written out as constants (`SELECT column1 AS "name", ... FROM (VALUES ...)`), as a
// learner copies a result seen on the screen; nothing for no rows, very many rows, or a text
// that SQL cannot write. A SELECT task's last variant, when it has a second dataset.
std::optional<std::string> konstanten_sql(const zeilen_liste& zeilen, const std::vector<std::string>& spalten);

// The variants of one task judged on `db` as earlier tasks left it: `zahl` of them ran, the
// `unerkannt` were accepted (their `grund`s). A variant that fails to run is not counted.
// SELECT variants run read-only on `db`; an UPDATE's or DELETE's each on a fresh copy of `db`
// in `arbeits_db`, which the task's test query then judges. `zweiter` as for sql_testen.
// Tasks of other kinds, unjudged tasks and solutions without variants give zero.
struct varianten_bilanz {
  std::size_t zahl = 0;
  std::vector<std::string> unerkannt;
  bool ausgeschrieben_unerkannt = false;  // the last of `unerkannt` is the rows written out
};
varianten_bilanz varianten_pruefen(const std::string& db, const std::string& arbeits_db, const json& aufgabe,
                                   const sql_optionen& optionen, const zweiter_datensatz* zweiter);
