/*
 * Opens the progress store through SQLite with a deadline and with triggers and views switched
 * off, and gives typed access to its statements, bound values and columns. A connection is made
 * first, statements are prepared on its handle, and fortschritt_form_passt decides whether the
 * tables have the expected shape before the reading functions are used on them. Those functions
 * join the rows, solved marks and task ids by the shared number aufgaben_nr, which starts at 1
 * while the vectors start at 0. SQLite failures end as server_fehler carrying its message, so
 * callers see no return codes.
 */
#include "kurs/fortschritt_speicher.h"

#include "frame/fehler.h"

#include <limits>
#include <set>
#include <stdexcept>

// Why there is no bound on temporary storage of its own: no setting of a connection bounds the
// files SQLite writes for a sort. temp.max_page_count covers temporary tables but not the
// sorter's files, and temp_store = MEMORY only moves the sort into the heap, where nothing but
// the process-wide heap limit stops it; either way a view sorting an endless recursive CTE
// grows by hundreds of megabytes a second until the clock runs out. What bounds them is that
// no sort here ever sees more rows than asked for: views are off, the only tables read are
// real ones of the checked shape, and each read carries a LIMIT, under which SQLite keeps only
// that many rows while it sorts.

namespace {

using uhrzeit = std::chrono::steady_clock;

// VM instructions between two looks at the clock, as for the learner's SQL.
constexpr int speicher_pruefschritte = 1000;

// SQLite calls this while a statement runs; returning 1 interrupts the statement, and schritt or
// ausfuehren then throws. The pointer leads to the deadline inside the connection object.
int zeit_um(void* frist) { return uhrzeit::now() >= *static_cast<const uhrzeit::time_point*>(frist) ? 1 : 0; }

[[noreturn]] void fehler(sqlite3* db) { throw server_fehler(sqlite3_errmsg(db)); }

// What the schema says a name is: "table", "view", "virtual", "shadow", or "" when nothing has
// that name. The schema table alone would not tell: a virtual table is a "table" there.
std::string art_von(sqlite3* db, const char* name) {
  // SQLite matches table names without regard to case, so NOCASE also finds a table created as
  // "Geloest". The name is pasted into the SQL, so pass only fixed names, as
  // fortschritt_form_passt does.
  fortschritt_anweisung a(db, std::string("SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = '") + name +
                    "' COLLATE NOCASE");
  return a.schritt() ? a.spalte_text(0) : std::string();
}

// Whether the real table `name` has exactly the columns `namen` (in any order), none generated.
bool spalten_genau(sqlite3* db, const char* name, const std::set<std::string>& namen) {
  fortschritt_anweisung a(db, std::string("SELECT lower(name), hidden FROM pragma_table_xinfo('") + name + "')");
  std::set<std::string> gefunden;
  while (a.schritt()) {
    // A nonzero value marks a generated column or a hidden one of a virtual table; a single such
    // column rejects the table.
    if (a.spalte_zahl(1) != 0) return false;
    gefunden.insert(a.spalte_text(0));
  }
  return gefunden == namen;
}

bool einstellen(sqlite3* db, int option, int wert) {
  // Starts at a value that is neither off nor on, so a setting counts as made only if SQLite
  // reports it back as `wert`.
  int an = -1;
  return sqlite3_db_config(db, option, wert, &an) == SQLITE_OK && an == wert;
}

}  // namespace

fortschritt_anweisung::fortschritt_anweisung(sqlite3* db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, st_.ziel(), nullptr) != SQLITE_OK) fehler(db_);
}

void fortschritt_anweisung::zahl(int i, std::int64_t n) {
  if (sqlite3_bind_int64(st_.get(), i, n) != SQLITE_OK) fehler(db_);
}

void fortschritt_anweisung::text(int i, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before the
  // statement is stepped.
  if (sqlite3_bind_text(st_.get(), i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT) != SQLITE_OK) fehler(db_);
}

void fortschritt_anweisung::null(int i) {
  if (sqlite3_bind_null(st_.get(), i) != SQLITE_OK) fehler(db_);
}

// Binds a JSON value under the matching SQLite type. A boolean becomes 1 or 0 here, not the "True"
// or "False" of text_form, so a caller wanting the text form must convert first. Lists and objects
// are refused.
void fortschritt_anweisung::wert(int i, const json& w) {
  switch (w.type()) {
    case json::value_t::string: return text(i, w.get_ref<const std::string&>());
    case json::value_t::null: return null(i);
    case json::value_t::boolean: return zahl(i, w.get<bool>() ? 1 : 0);
    case json::value_t::number_integer: return zahl(i, w.get<std::int64_t>());
    case json::value_t::number_unsigned:
      // SQLite integers are signed 64-bit: 9223372036854775807 still fits, while one more would
      // turn negative in the conversion below.
      if (w.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw server_fehler("Zahl zu groß für eine SQLite-Ganzzahl: " + w.dump());
      return zahl(i, w.get<std::int64_t>());
    case json::value_t::number_float:
      if (sqlite3_bind_double(st_.get(), i, w.get<double>()) != SQLITE_OK) fehler(db_);
      return;
    default:
      throw server_fehler(std::string("Wert vom Typ ") + w.type_name() + " kann nicht gespeichert werden");
  }
}

// True means a row is ready to read, false that the statement has finished. Anything else throws,
// including a lock not obtained in time or an interrupt by the deadline.
bool fortschritt_anweisung::schritt() {
  int rc = sqlite3_step(st_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) fehler(db_);
  return false;
}

// Makes the statement ready for the next row of an insert loop. A reset alone keeps the old
// bindings; clearing them turns a parameter that is not bound again into NULL instead of the
// previous row's value.
void fortschritt_anweisung::zuruecksetzen() {
  sqlite3_reset(st_.get());
  sqlite3_clear_bindings(st_.get());
}

std::string fortschritt_anweisung::spalte_text(int i) const {
  // The text is fetched before its length, because fetching may convert the value and change the
  // byte count. A NULL column comes out as an empty string, so ask spalte_null where the two must
  // differ.
  const unsigned char* t = sqlite3_column_text(st_.get(), i);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st_.get(), i)))
           : std::string();
}

std::int64_t fortschritt_anweisung::spalte_zahl(int i) const { return sqlite3_column_int64(st_.get(), i); }

bool fortschritt_anweisung::spalte_null(int i) const { return sqlite3_column_type(st_.get(), i) == SQLITE_NULL; }

const char* spalten_name(fortschritt_spalte s) {
  switch (s) {
    case fortschritt_spalte::sql_code: return "sql_code";
    case fortschritt_spalte::eingabe: return "eingabe";
    case fortschritt_spalte::erd: return "erd";
    case fortschritt_spalte::quiz_eingabe: return "quiz_eingabe";
    case fortschritt_spalte::mc_antworten: return "mc_antworten";
    case fortschritt_spalte::verstanden: return "verstanden";
    case fortschritt_spalte::notizen: return "notizen";
  }
  throw std::logic_error("unbekannte Spalte");
}

// The deadline is set before opening and covers the connection's whole life, not each statement:
// several slow statements share one allowance. The progress handler keeps the address of frist_,
// which must therefore stay in place while the connection is open.
fortschritt_verbindung::fortschritt_verbindung(const std::string& pfad, int flags, std::chrono::milliseconds zeit)
    : frist_(uhrzeit::now() + zeit) {
  int rc = sqlite_oeffnen(pfad, flags, v_);
  if (rc != SQLITE_OK) throw server_fehler(sqlite_meldung(v_, rc) + ": '" + pfad + "'");
  sqlite3* db = v_.get();
  // Done before any statement runs on the store, and a setting that does not take hold stops the
  // opening.
  if (!einstellen(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0) || !einstellen(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0))
    throw server_fehler("Die Einstellungen für den Fortschrittsspeicher greifen nicht: '" + pfad + "'");
  // Waits up to five seconds for another connection's lock before giving up, which lets a second
  // BEGIN IMMEDIATE queue behind the first.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_progress_handler(db, speicher_pruefschritte, zeit_um, &frist_);
}

void fortschritt_verbindung::ausfuehren(const char* sql) {
  if (sqlite3_exec(v_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) fehler(v_.get());
}

// Only `aufgaben` must exist. The other three tables may be missing, since they are added later or
// only for some courses, but one that is present must be a real table with exactly its expected
// columns. Column types and keys are not compared.
bool fortschritt_form_passt(sqlite3* db) {
  fortschritt_anweisung laeuft(db, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')");
  if (!laeuft.schritt() || laeuft.spalte_zahl(0) != 0) return false;

  if (art_von(db, "aufgaben") != "table") return false;
  std::set<std::string> spalten{"aufgaben_nr"};
  for (size_t i = 0; i < fortschritt_spalten; ++i) spalten.insert(spalten_name(static_cast<fortschritt_spalte>(i)));
  if (!spalten_genau(db, "aufgaben", spalten)) return false;

  std::string geloest = art_von(db, "geloest");
  if (!geloest.empty() && !(geloest == "table" && spalten_genau(db, "geloest", {"aufgaben_nr"}))) return false;
  std::string aenderungen = art_von(db, "aenderungen");
  if (!aenderungen.empty() && !(aenderungen == "table" && spalten_genau(db, "aenderungen", {"aufgaben_nr", "sql"})))
    return false;
  std::string ids = art_von(db, "aufgaben_ids");
  return ids.empty() || (ids == "table" && spalten_genau(db, "aufgaben_ids", {"aufgaben_nr", "aufgaben_id"}));
}

namespace {

// Lists the columns in enum order, the order in which zeile_aus reads them back; the prefix "a."
// gives entries such as "a.erd" for a join.
std::string spalten_liste(const char* vorsatz) {
  std::string sql;
  for (size_t i = 0; i < fortschritt_spalten; ++i)
    sql += std::string(i ? ", " : "") + vorsatz + spalten_name(static_cast<fortschritt_spalte>(i));
  return sql;
}

fortschritt_zeile zeile_aus(const fortschritt_anweisung& sel) {
  fortschritt_zeile z;
  for (size_t i = 0; i < fortschritt_spalten; ++i) {
    const int s = static_cast<int>(i);
    // NULL is skipped because spalte_text would turn it into an empty string.
    if (!sel.spalte_null(s)) z[i] = sel.spalte_text(s);
  }
  return z;
}

}  // namespace

bool fortschritt_tabelle_da(sqlite3* db, const char* name) {
  fortschritt_anweisung gibt(db, std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") + name + "'");
  return gibt.schritt() && gibt.spalte_zahl(0) > 0;
}

// Rows are returned in number order but without their numbers. The caller picks the limit: asking
// for 11 rows in a course of 10 tasks is enough to notice a surplus.
std::vector<fortschritt_zeile> fortschritt_zeilen_lesen(sqlite3* db, std::size_t hoechstens) {
  fortschritt_anweisung sel(db, "SELECT " + spalten_liste("") + " FROM aufgaben ORDER BY aufgaben_nr LIMIT ?");
  sel.zahl(1, static_cast<std::int64_t>(hoechstens));
  std::vector<fortschritt_zeile> zeilen;
  while (sel.schritt()) zeilen.push_back(zeile_aus(sel));
  return zeilen;
}

std::vector<std::int64_t> geloest_lesen(sqlite3* db, std::size_t n) {
  std::vector<std::int64_t> nummern;
  if (!fortschritt_tabelle_da(db, "geloest")) return nummern;
  // The shape check does not prove that the column is a primary key, so DISTINCT keeps a repeated
  // number from being counted twice in geloest_zaehlen.
  fortschritt_anweisung sel(db,
              "SELECT DISTINCT aufgaben_nr FROM geloest WHERE aufgaben_nr BETWEEN 1 AND ?1 ORDER BY aufgaben_nr "
              "LIMIT ?1");
  sel.zahl(1, static_cast<std::int64_t>(n));
  while (sel.schritt()) nummern.push_back(sel.spalte_zahl(0));
  return nummern;
}

// All or nothing: one task with a missing, empty, non-text or repeated id makes the whole course
// count as having no ids, for example "a", "b", "a". Levels without a task list are skipped. The
// id at index i belongs to row i + 1, as ids_schreiben stores it.
std::optional<std::vector<std::string>> aufgaben_ids(const json& levels) {
  std::vector<std::string> ids;
  std::set<std::string> gesehen;
  if (!levels.is_array()) return std::nullopt;
  for (const auto& l : levels) {
    if (!l.is_object() || !l.contains("aufgaben") || !l["aufgaben"].is_array()) continue;
    for (const auto& a : l["aufgaben"]) {
      auto it = a.is_object() ? a.find("aufgaben-id") : a.end();
      if (!a.is_object() || it == a.end() || !it->is_string()) return std::nullopt;
      const std::string& id = it->get_ref<const std::string&>();
      if (id.empty() || !gesehen.insert(id).second) return std::nullopt;
      ids.push_back(id);
    }
  }
  if (ids.empty()) return std::nullopt;  // a course without tasks has nothing to follow
  return ids;
}

bool ids_tabelle_da(sqlite3* db) { return fortschritt_tabelle_da(db, "aufgaben_ids"); }

std::vector<std::string> ids_lesen(sqlite3* db, std::size_t n) {
  // Numbers without a stored id keep an empty string: with n = 3 and rows 1 and 3, the middle
  // entry stays "". As aufgaben_ids never yields an empty id, such a gap makes the comparison in
  // progress_laden fail.
  std::vector<std::string> ids(n);
  if (!ids_tabelle_da(db)) return ids;
  fortschritt_anweisung sel(db,
              "SELECT aufgaben_nr, aufgaben_id FROM aufgaben_ids WHERE aufgaben_nr BETWEEN 1 AND ?1 "
              "AND aufgaben_id IS NOT NULL ORDER BY aufgaben_nr LIMIT ?1");
  sel.zahl(1, static_cast<std::int64_t>(n));
  while (sel.schritt()) {
    std::int64_t nr = sel.spalte_zahl(0);
    if (nr >= 1 && static_cast<std::size_t>(nr) <= n) ids[static_cast<size_t>(nr - 1)] = sel.spalte_text(1);
  }
  return ids;
}

// The join yields a row only if the id and its task row both exist. Should an id occur more than
// once, the lowest task number wins.
std::optional<zeile_mit_nr> zeile_zur_id(sqlite3* db, const std::string& id) {
  if (!ids_tabelle_da(db)) return std::nullopt;
  fortschritt_anweisung sel(db, "SELECT " + spalten_liste("a.") +
                      ", a.aufgaben_nr FROM aufgaben_ids i JOIN aufgaben a ON a.aufgaben_nr = i.aufgaben_nr "
                      "WHERE i.aufgaben_id = ? ORDER BY a.aufgaben_nr LIMIT 1");
  sel.text(1, id);
  if (!sel.schritt()) return std::nullopt;
  // The task number was selected after the data columns, so its zero-based index equals their
  // count.
  return zeile_mit_nr{sel.spalte_zahl(static_cast<int>(fortschritt_spalten)), zeile_aus(sel)};
}

bool ist_geloest(sqlite3* db, std::int64_t nr) {
  if (!fortschritt_tabelle_da(db, "geloest")) return false;
  fortschritt_anweisung sel(db, "SELECT 1 FROM geloest WHERE aufgaben_nr = ? LIMIT 1");
  sel.zahl(1, nr);
  return sel.schritt();
}
