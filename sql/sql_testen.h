// The answer checker: the automatic verdict on a learner's SQL for one task, by the task's
// `sql-typ`. It runs the task's solution or test queries through the statement runner against
// the course database as the learner left it, so whatever those queries change stays changed.
// Called by the query endpoint under the runner-state mutex.
#pragma once

#include "frame/konsole.h"
#include "frame/fehler.h"
#include "frame/json.h"
#include "sql/sql_ausfuehren.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// A task record the check cannot read: a key it needs is missing or holds a value it does not
// allow, or a SELECT solution runs no statement. Its own kind, because the builder's check of a
// course names such a task on the page, while every other failure of a check is the program's.
struct aufgaben_fehler : server_fehler {
  using server_fehler::server_fehler;
};

// The check result: for "SELECT" false (no learner statement) or {spalten, zeilen, erfolgreich};
// for "INSERT", "DELETE", "UPDATE" {erfolgreich}; for "CREATE TABLE" {tabelle, attribute, pk,
// fk}, then, for a task with "test-annehmen" or "test-abweisen" (statements its table must
// accept, and ones a rule of it must refuse, tried on a copy in memory), {zeilen} and, when that
// is false, {zeilen_fehler}: the German reason; null for any other kind. Throws aufgaben_fehler when a key it needs is missing or not a
// text, or when a SELECT solution runs no statement.
//
// A failure is never a success: a learner run that ended with an error gives `erfolgreich`
// false (a CREATE TABLE result then carries `"erfolgreich": false` after its four keys); a
// solution or test query that fails gives false, and for SELECT, INSERT, DELETE and UPDATE the
// key `"loesung_fehlerhaft": true` at the end, as the course database no longer fits the task.
// `optionen` hold for every query the check runs (foreign keys, bounds).
json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis);
json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis,
                const sql_optionen& optionen);

// A course's second dataset: a database built from its "pruef-skript", with other rows in the
// same tables. An answer that is right on the course database must be right there too, so a
// result written out by hand (`SELECT 'Emil'`) does not pass. `db` is never written: SELECT
// checks read it, and every run that may write works on a fresh copy of it in `arbeits_db`
// (overwritten at each such check). `lerner_sql` is the learner's SQL as it ran on the course
// database; `lerner_optionen` bound it and carry its stop, as for the first run.
// `ablage`, when set, keeps the solutions' results on `db` between checks (see loesungs_ablage).
// `aenderungen`, for an INSERT, DELETE or UPDATE task: every piece that committed a write for
// this task on the course database since it was last built or reset, the last run's included,
// in order (sql_optionen::schreibende gathers them). A change done in several runs (one that
// fails, then the ones that make it possible) is so replayed whole. Nothing when they are not
// all known: the change then judges nothing there.
struct loesungs_ablage;
struct zweiter_datensatz {
  std::string db;
  std::string arbeits_db;
  std::string lerner_sql;
  sql_optionen lerner_optionen;
  loesungs_ablage* ablage = nullptr;
  std::optional<std::vector<std::string>> aenderungen;
};

// The solutions' results on a second dataset's database, by solution text, for as long as that
// database stays as built (the runner makes a new one whenever it builds the database again):
// a judged answer then costs one run there, the learner's, instead of two. Results above
// `zeilen_grenze` rows are not kept. Safe from any thread.
struct loesungs_ablage {
  static constexpr std::size_t zeilen_grenze = 20'000;
  std::mutex m;
  std::unordered_map<std::string, std::shared_ptr<const anweisungs_ergebnis>> ergebnisse;
};

// With a second dataset, SELECT, INSERT, DELETE and UPDATE checks run once more there, and
// only after the first one passed (a wrong answer learns nothing from it): the learner's SQL
// and the solution (SELECT), or the learner's writes and the test query on the fresh copy. The
// check result then ends with `"allgemein"`: false exactly when the answer passed on the course
// database and failed on the second; `erfolgreich` is then false as well. A second run that the
// learner stopped, or whose solution or test query fails there (the author's fault, which the
// builder's check reports), judges nothing: `allgemein` stays true. Without a second dataset,
// and for every other task kind, the result is as above.
json sql_testen(konsole& aus, const std::string& db_name, const json& aufgabe, const anweisungs_ergebnis& ergebnis,
                const sql_optionen& optionen, const zweiter_datensatz* zweiter);

// The CREATE TABLE test queries of `aufgabe` that hold no statement once comment lines are
// dropped, by their result key ("tabelle", "attribute", "pk", "fk"): such a test always passes
// (no statement returns an empty row list). The builder's check says so, as it may be meant (a
// table without foreign keys) or an oversight; its trial run judges by the same rule.
std::vector<std::string> leere_create_tests(const json& aufgabe);

// The check policy of a task, its optional key "pruefung": {"reihenfolge": "auto" | "egal" |
// "streng", "spaltennamen": "egal" | "streng", "nachkommastellen": n}; each member absent is
// today's rule. "auto" compares rows in order when the solution's text holds "order by";
// "egal" never, "streng" always. "spaltennamen": "streng" wants the solution's column names
// (letter case ignored). "nachkommastellen" rounds every REAL value of both results to n places
// (0 to 15) before comparing. A SELECT check of a task that has the key adds `"regel"` after
// its keys when a rule of the policy made it fail although the rows would otherwise match:
// "spaltennamen" or "reihenfolge".
struct pruef_regeln {
  enum class reihenfolge_art { automatisch, egal, streng };
  reihenfolge_art reihenfolge = reihenfolge_art::automatisch;
  bool spaltennamen_streng = false;
  std::optional<int> nachkommastellen;
  bool vorhanden = false;  // the task has the key
};
// Throws aufgaben_fehler for a value the key does not allow.
pruef_regeln pruef_regeln_lesen(const json& aufgabe);
// Whether a SELECT check under rules `r` compares the rows in order, for the solution `loesung`.
bool reihenfolge_zaehlt(const std::string& loesung, const pruef_regeln& r);

// The statement of a run that a check judges: the last piece that held a statement, so that a
// comment after the last ";" is not taken for the answer (a failed run's one row list counts as
// that piece). Nothing when no piece held one. The learner's answer and the solution, in the
// runner's check, its difference and the builder's checks, all go by it.
struct beurteilte_anweisung {
  const zeilen_liste& zeilen;
  const std::vector<std::string>& spalten;
};
std::optional<beurteilte_anweisung> beurteilt(const anweisungs_ergebnis& e);

// Copies the database `von` whole into `nach` (created or replaced), through SQLite, so the
// copy is consistent whatever the file system. The copy goes into a new file that is renamed
// over `nach`, so a link at `nach` is replaced and the file it points to never written. Throws
// on failure (server_fehler, or the file replacement's own), leaving `nach` as it was.
void datenbank_kopieren(const std::string& von, const std::string& nach);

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

// How the learner's last result differs from the solution's, in counts only, so neither the
// solution's SQL nor its rows ever reach the page: {fehlende_zeilen, ueberzaehlige_zeilen
// (rows counted with their repeats), reihenfolge_falsch (the right rows in the wrong order
// where the solution orders), spalten_vertauscht (the right rows once the columns are put in
// another order), spalten_erwartet, spalten_erhalten}. Both run read-only, so running the
// learner's SQL again changes nothing; `optionen` give the bounds and the stop of that run.
//
// A difference that cannot be told is the result's `fehler`, a message for the learner: the
// learner's SQL failed or ran no statement, the task is no SELECT task, or the solution fails.
// A value, since the route that asks answers it on the spot. Throws aufgaben_fehler as
// sql_testen does for a bad task record.
struct unterschied_ergebnis {
  json zaehlung;                      // the counts above; null when `fehler` is set
  std::optional<std::string> fehler;
};
unterschied_ergebnis unterschied_ermitteln(konsole& aus, const std::string& db_name, const json& aufgabe, const std::string& sql,
                           const sql_optionen& optionen);
