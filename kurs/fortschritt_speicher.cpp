#include "kurs/fortschritt_speicher.h"

#include "frame/fehler.h"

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

int zeit_um(void* frist) { return uhrzeit::now() >= *static_cast<const uhrzeit::time_point*>(frist) ? 1 : 0; }

[[noreturn]] void fehler(sqlite3* db) { throw server_fehler(sqlite3_errmsg(db)); }

struct abfrage {
  sqlite3* db;
  sqlite_anweisung st;

  abfrage(sqlite3* db_, const std::string& sql) : db(db_) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, st.ziel(), nullptr) != SQLITE_OK) fehler(db);
  }
  void zahl(int i, std::int64_t n) {
    if (sqlite3_bind_int64(st.get(), i, n) != SQLITE_OK) fehler(db);
  }
  bool schritt() {
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fehler(db);
    return false;
  }
  std::string text(int i) {
    const unsigned char* t = sqlite3_column_text(st.get(), i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st.get(), i)))
             : std::string();
  }
};

// What the schema says a name is: "table", "view", "virtual", "shadow", or "" when nothing has
// that name. The schema table alone would not tell: a virtual table is a "table" there.
std::string art_von(sqlite3* db, const char* name) {
  abfrage a(db, std::string("SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = '") + name +
                    "' COLLATE NOCASE");
  return a.schritt() ? a.text(0) : std::string();
}

// Whether the real table `name` has exactly the columns `namen` (in any order), none generated.
bool spalten_genau(sqlite3* db, const char* name, const std::set<std::string>& namen) {
  abfrage a(db, std::string("SELECT lower(name), hidden FROM pragma_table_xinfo('") + name + "')");
  std::set<std::string> gefunden;
  while (a.schritt()) {
    if (sqlite3_column_int64(a.st.get(), 1) != 0) return false;
    gefunden.insert(a.text(0));
  }
  return gefunden == namen;
}

bool einstellen(sqlite3* db, int option, int wert) {
  int an = -1;
  return sqlite3_db_config(db, option, wert, &an) == SQLITE_OK && an == wert;
}

}  // namespace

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

fortschritt_verbindung::fortschritt_verbindung(const std::string& pfad, int flags, std::chrono::milliseconds zeit)
    : frist_(uhrzeit::now() + zeit) {
  int rc = sqlite_oeffnen(pfad, flags, v_);
  if (rc != SQLITE_OK) throw server_fehler(sqlite_meldung(v_, rc) + ": '" + pfad + "'");
  sqlite3* db = v_.get();
  if (!einstellen(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0) || !einstellen(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0))
    throw server_fehler("Die Einstellungen für den Fortschrittsspeicher greifen nicht: '" + pfad + "'");
  sqlite3_busy_timeout(db, 5000);
  sqlite3_progress_handler(db, speicher_pruefschritte, zeit_um, &frist_);
}

bool fortschritt_form_passt(sqlite3* db) {
  abfrage laeuft(db, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')");
  if (!laeuft.schritt() || sqlite3_column_int64(laeuft.st.get(), 0) != 0) return false;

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

std::string spalten_liste(const char* vorsatz) {
  std::string sql;
  for (size_t i = 0; i < fortschritt_spalten; ++i)
    sql += std::string(i ? ", " : "") + vorsatz + spalten_name(static_cast<fortschritt_spalte>(i));
  return sql;
}

fortschritt_zeile zeile_aus(abfrage& sel) {
  fortschritt_zeile z;
  for (size_t i = 0; i < fortschritt_spalten; ++i) {
    const int s = static_cast<int>(i);
    if (sqlite3_column_type(sel.st.get(), s) != SQLITE_NULL) z[i] = sel.text(s);
  }
  return z;
}

bool tabelle_da(sqlite3* db, const char* name) {
  abfrage gibt(db, std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") + name + "'");
  return gibt.schritt() && sqlite3_column_int64(gibt.st.get(), 0) > 0;
}

}  // namespace

std::vector<fortschritt_zeile> fortschritt_zeilen_lesen(sqlite3* db, std::size_t hoechstens) {
  abfrage sel(db, "SELECT " + spalten_liste("") + " FROM aufgaben ORDER BY aufgaben_nr LIMIT ?");
  sel.zahl(1, static_cast<std::int64_t>(hoechstens));
  std::vector<fortschritt_zeile> zeilen;
  while (sel.schritt()) zeilen.push_back(zeile_aus(sel));
  return zeilen;
}

std::vector<std::int64_t> geloest_lesen(sqlite3* db, std::size_t n) {
  std::vector<std::int64_t> nummern;
  if (!tabelle_da(db, "geloest")) return nummern;
  abfrage sel(db,
              "SELECT DISTINCT aufgaben_nr FROM geloest WHERE aufgaben_nr BETWEEN 1 AND ?1 ORDER BY aufgaben_nr "
              "LIMIT ?1");
  sel.zahl(1, static_cast<std::int64_t>(n));
  while (sel.schritt()) nummern.push_back(sqlite3_column_int64(sel.st.get(), 0));
  return nummern;
}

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

bool ids_tabelle_da(sqlite3* db) { return tabelle_da(db, "aufgaben_ids"); }

std::vector<std::string> ids_lesen(sqlite3* db, std::size_t n) {
  std::vector<std::string> ids(n);
  if (!ids_tabelle_da(db)) return ids;
  abfrage sel(db,
              "SELECT aufgaben_nr, aufgaben_id FROM aufgaben_ids WHERE aufgaben_nr BETWEEN 1 AND ?1 "
              "AND aufgaben_id IS NOT NULL ORDER BY aufgaben_nr LIMIT ?1");
  sel.zahl(1, static_cast<std::int64_t>(n));
  while (sel.schritt()) {
    std::int64_t nr = sqlite3_column_int64(sel.st.get(), 0);
    if (nr >= 1 && static_cast<std::size_t>(nr) <= n) ids[static_cast<size_t>(nr - 1)] = sel.text(1);
  }
  return ids;
}

std::optional<zeile_mit_nr> zeile_zur_id(sqlite3* db, const std::string& id) {
  if (!ids_tabelle_da(db)) return std::nullopt;
  abfrage sel(db, "SELECT " + spalten_liste("a.") +
                      ", a.aufgaben_nr FROM aufgaben_ids i JOIN aufgaben a ON a.aufgaben_nr = i.aufgaben_nr "
                      "WHERE i.aufgaben_id = ? ORDER BY a.aufgaben_nr LIMIT 1");
  if (sqlite3_bind_text(sel.st.get(), 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    fehler(db);
  if (!sel.schritt()) return std::nullopt;
  return zeile_mit_nr{sqlite3_column_int64(sel.st.get(), static_cast<int>(fortschritt_spalten)), zeile_aus(sel)};
}

bool ist_geloest(sqlite3* db, std::int64_t nr) {
  if (!tabelle_da(db, "geloest")) return false;
  abfrage sel(db, "SELECT 1 FROM geloest WHERE aufgaben_nr = ? LIMIT 1");
  sel.zahl(1, nr);
  return sel.schritt();
}
