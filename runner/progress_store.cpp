#include "runner/progress_store.h"

#include "frame/pfad.h"
#include "frame/error.h"
#include "sql/connection.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const char* const store_datei = "progress.db";

// One connection for one operation, with throwing helpers; closing it rolls back whatever was
// not committed.
struct verbindung {
  fortschritt_verbindung handle;
  sqlite3* db = nullptr;

  verbindung(const std::string& pfad, int flags) : handle(pfad, flags), db(handle.get()) {}

  [[noreturn]] void fehler() const { throw server_fehler(sqlite3_errmsg(db)); }

  void ausfuehren(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fehler();
  }
};

struct anweisung {
  verbindung& v;
  sqlite_anweisung handle;
  sqlite3_stmt* st = nullptr;

  anweisung(verbindung& v_, const char* sql) : v(v_) {
    if (sqlite3_prepare_v2(v.db, sql, -1, handle.ziel(), nullptr) != SQLITE_OK) v.fehler();
    st = handle.get();
  }

  void text(int i, const std::string& s) {
    if (sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT) != SQLITE_OK) v.fehler();
  }
  void zahl(int i, int64_t n) {
    if (sqlite3_bind_int64(st, i, n) != SQLITE_OK) v.fehler();
  }
  // A request value as it arrived; the column's TEXT affinity turns numbers into text.
  void wert(int i, const json& w) {
    int rc = SQLITE_OK;
    switch (w.type()) {
      case json::value_t::string: text(i, w.get_ref<const std::string&>()); return;
      case json::value_t::null: rc = sqlite3_bind_null(st, i); break;
      case json::value_t::boolean: rc = sqlite3_bind_int64(st, i, w.get<bool>() ? 1 : 0); break;
      case json::value_t::number_integer: rc = sqlite3_bind_int64(st, i, w.get<int64_t>()); break;
      case json::value_t::number_unsigned:
        if (w.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
          throw server_fehler("Zahl zu groß für eine SQLite-Ganzzahl: " + w.dump());
        rc = sqlite3_bind_int64(st, i, w.get<int64_t>());
        break;
      case json::value_t::number_float: rc = sqlite3_bind_double(st, i, w.get<double>()); break;
      default:
        throw server_fehler(std::string("Wert vom Typ ") + w.type_name() + " kann nicht gespeichert werden");
    }
    if (rc != SQLITE_OK) v.fehler();
  }
  bool schritt() {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    v.fehler();
  }
  void zuruecksetzen() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

std::string store_pfad(const std::string& ordner) { return utf8_aus_pfad(pfad_aus_utf8(ordner) / store_datei); }

// "progress-YYYY-MM-DD-HHMMSS.db" for now, in local time: the learner looks for it by date.
std::string datierter_name(int versuch) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char puffer[64];
  std::strftime(puffer, sizeof puffer, "progress-%Y-%m-%d-%H%M%S", &tm);
  std::string name = puffer;
  if (versuch > 1) name += "-" + std::to_string(versuch);
  return name + ".db";
}

// Moves the store aside under a dated name that is free, its journal with it (a journal left by
// a crash belongs to its store and must not be applied to the new one). Returns the name.
std::string beiseite_legen(const std::string& ordner) {
  fs::path alt = pfad_aus_utf8(store_pfad(ordner));
  for (int versuch = 1;; ++versuch) {
    fs::path neu = pfad_aus_utf8(ordner) / datierter_name(versuch);
    std::error_code ec;
    // The journal name must be free too: SQLite would take a stray journal beside the new name for
    // the moved store's own.
    if (fs::exists(neu, ec) || fs::exists(pfad_aus_utf8(utf8_aus_pfad(neu) + "-journal"), ec)) continue;
    // Throws when the move fails, which ends the loading before a new store is created over the
    // old one.
    fs::rename(alt, neu);
    fs::path journal = pfad_aus_utf8(utf8_aus_pfad(alt) + "-journal");
    if (fs::exists(journal, ec)) fs::rename(journal, pfad_aus_utf8(utf8_aus_pfad(neu) + "-journal"));
    return utf8_aus_pfad(neu.filename());
  }
}

}  // namespace

std::string text_form(const json& wert) {
  switch (wert.type()) {
    case json::value_t::string: return wert.get<std::string>();
    case json::value_t::null: return "None";
    case json::value_t::boolean: return wert.get<bool>() ? "True" : "False";
    case json::value_t::number_integer: return std::to_string(wert.get<int64_t>());
    case json::value_t::number_unsigned: return std::to_string(wert.get<uint64_t>());
    case json::value_t::number_float: {
      std::string s;
      json_zahl_anhaengen(s, wert.get<double>());
      return s;
    }
    default: return json_text(wert);
  }
}

std::string text_form(const json& datensatz, const char* key) {
  auto it = datensatz.find(key);
  return it == datensatz.end() ? "None" : text_form(*it);
}

void progress_db_erzeugen(konsole& aus, const std::string& ordner, const kurs_inhalt& inhalt) {
  aus.zeile(einsetzen("Progress-DB für Ordner '{}' wird neu erstellt...", ordner));
  verbindung v(store_pfad(ordner), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The table and its rows go in together, under the write lock from the start: a failure
  // half-way leaves no table, and a second runner opening the course for the first time at the
  // same moment waits here and then finds the store made, with the same rows, instead of
  // failing on a table that already exists.
  v.ausfuehren("BEGIN IMMEDIATE");
  if (anweisung(v, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'aufgaben'").schritt()) {
    v.ausfuehren("COMMIT");
    return;
  }
  v.ausfuehren(
      "CREATE TABLE aufgaben (aufgaben_nr INTEGER PRIMARY KEY, sql_code TEXT, eingabe TEXT, erd TEXT, "
      "quiz_eingabe TEXT, mc_antworten TEXT, verstanden TEXT, notizen TEXT)");
  anweisung ins(v, "INSERT INTO aufgaben VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  inhalt.fuer_jede([&](int64_t nr, const json& a) {
    ins.zahl(1, nr);
    ins.text(2, text_form(a, "sql-nutzereingabe"));
    ins.text(3, text_form(a, "text-nutzereingabe"));
    ins.text(4, text_form(a, "erd-nutzereingabe"));
    ins.text(5, "");
    ins.text(6, "");
    ins.text(7, "None");
    ins.text(8, "");
    ins.schritt();
    ins.zuruecksetzen();
  });
  v.ausfuehren("COMMIT");
}

void neue_store_vorgaben(kurs_inhalt& inhalt) {
  inhalt.fuer_jede([](int64_t, json& a) {
    // A missing key and an empty value count alike as having no value of its own.
    auto eigener = [&](const char* key) {
      auto it = a.find(key);
      return it != a.end() && !json_leer(*it);
    };
    if (!eigener("verstanden")) a["verstanden"] = "None";
    if (!eigener("notizen")) a["notizen"] = "";
  });
}

void progress_laden(konsole& aus, const std::string& ordner, kurs_inhalt& inhalt, geladener_stand* stand) {
  aus.zeile("Lade den gespeicherten Fortschritt...");
  std::vector<fortschritt_zeile> zeilen;
  bool passt, leer;
  {
    verbindung v(store_pfad(ordner), SQLITE_OPEN_READWRITE);
    // Under the write lock: a runner making this store at the same moment holds it until its
    // table and rows are in, and a reader before that would find an empty store and set it aside.
    v.ausfuehren("BEGIN IMMEDIATE");
    passt = fortschritt_form_passt(v.db);
    // A store with nothing in it (one whose making was cut short, or that another runner has
    // only just created) holds nothing to keep aside.
    leer = !passt && !anweisung(v, "SELECT 1 FROM sqlite_master").schritt();
    if (passt) {
      // One row more than the tasks tells that there are too many, without reading the rest.
      zeilen = fortschritt_zeilen_lesen(v.db, inhalt.anzahl() + 1);
      if (stand) stand->geloest = geloest_lesen(v.db, inhalt.anzahl());
    }
    v.ausfuehren("COMMIT");
  }

  if (leer) {
    progress_db_erzeugen(aus, ordner, inhalt);
    neue_store_vorgaben(inhalt);
    return;
  }
  if (!passt || zeilen.size() != inhalt.anzahl()) {
    std::string name = beiseite_legen(ordner);
    aus.zeile(einsetzen("Bisheriger Fortschritt wird als '{}' aufbewahrt", name));
    if (stand) *stand = {name, {}};
    progress_db_erzeugen(aus, ordner, inhalt);
    neue_store_vorgaben(inhalt);
    return;
  }

  inhalt.fuer_jede([&](int64_t nr, json& a) {
    auto& [sql_code, eingabe, erd, quiz_eingabe, mc_antworten, verstanden, notizen] = zeilen[static_cast<size_t>(nr - 1)];
    // The course file decides which kinds of input a task takes back.
    if (a.contains("sql-nutzereingabe")) a["sql-nutzereingabe"] = sql_code;
    if (a.contains("text-nutzereingabe")) a["text-nutzereingabe"] = eingabe;
    if (a.contains("erd-nutzereingabe")) a["erd-nutzereingabe"] = erd;
    auto art = a.find("quiz-art");
    if (art != a.end()) {
      if (*art == "freies-quiz") a["quiz-nutzereingabe"] = quiz_eingabe;
      else if (*art == "multiple-choice") a["mc-antworten"] = mc_antworten;
    }
    a["verstanden"] = verstanden;
    a["notizen"] = notizen;
  });
}

// A number without a row changes nothing and raises no error, so callers check it against the
// course beforehand. The single UPDATE commits by itself when stepped.
void progress_db_updaten(const std::string& ordner, fortschritt_spalte spalte, const json& wert, int64_t aufgaben_nr) {
  verbindung v(store_pfad(ordner), SQLITE_OPEN_READWRITE);
  std::string sql = std::string("UPDATE aufgaben SET ") + spalten_name(spalte) + " = ? WHERE aufgaben_nr = ?";
  anweisung upd(v, sql.c_str());
  upd.wert(1, wert);
  upd.zahl(2, aufgaben_nr);
  upd.schritt();
}

void geloest_setzen(const std::string& ordner, int64_t aufgaben_nr, bool geloest) {
  verbindung v(store_pfad(ordner), SQLITE_OPEN_READWRITE);
  // Has to run before the next statement is prepared, since preparing already looks the table up;
  // unmarking creates it too.
  v.ausfuehren("CREATE TABLE IF NOT EXISTS geloest (aufgaben_nr INTEGER PRIMARY KEY)");
  // Both forms can be repeated: marking a marked task is ignored through the primary key, and
  // unmarking an unmarked one deletes nothing.
  anweisung a(v, geloest ? "INSERT OR IGNORE INTO geloest VALUES (?)" : "DELETE FROM geloest WHERE aufgaben_nr = ?");
  a.zahl(1, aufgaben_nr);
  a.schritt();
}

namespace {

bool aenderungs_tabelle_da(verbindung& v) {
  anweisung a(v, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'aenderungen'");
  return a.schritt() && sqlite3_column_int64(a.st, 0) > 0;
}

}  // namespace

std::optional<std::vector<std::string>> aenderungen_anhaengen(const std::string& ordner, int64_t aufgaben_nr,
                                                              const std::vector<std::string>& neue) {
  std::error_code ec;
  if (!fs::is_regular_file(pfad_aus_utf8(store_pfad(ordner)), ec)) return std::nullopt;
  verbindung v(store_pfad(ordner), SQLITE_OPEN_READWRITE);
  std::vector<std::string> alle;
  if (!aenderungs_tabelle_da(v)) {
    if (neue.empty()) return alle;
    v.ausfuehren("CREATE TABLE IF NOT EXISTS aenderungen (aufgaben_nr INTEGER NOT NULL, sql TEXT)");
  }
  v.ausfuehren("BEGIN IMMEDIATE");
  bool ganz = true;
  std::size_t bytes = 0;
  {
    // One row beyond the bound tells that there are more, without reading them.
    anweisung sel(v, "SELECT sql FROM aenderungen WHERE aufgaben_nr = ? ORDER BY rowid LIMIT ?");
    sel.zahl(1, aufgaben_nr);
    sel.zahl(2, static_cast<int64_t>(aenderungen_grenze + 1));
    while (ganz && sel.schritt()) {
      if (sqlite3_column_type(sel.st, 0) == SQLITE_NULL) {
        ganz = false;
        break;
      }
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(sel.st, 0));
      std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(sel.st, 0));
      bytes += n;
      alle.emplace_back(p ? p : "", n);
      if (alle.size() > aenderungen_grenze || bytes > aenderungen_bytes) ganz = false;
    }
  }
  if (ganz && !neue.empty()) {
    std::size_t dazu = 0;
    for (const auto& t : neue) dazu += t.size();
    anweisung ins(v, "INSERT INTO aenderungen VALUES (?, ?)");
    if (alle.size() + neue.size() > aenderungen_grenze || bytes + dazu > aenderungen_bytes) {
      ganz = false;
      ins.zahl(1, aufgaben_nr);
      sqlite3_bind_null(ins.st, 2);
      ins.schritt();
    } else {
      for (const auto& t : neue) {
        ins.zahl(1, aufgaben_nr);
        ins.text(2, t);
        ins.schritt();
        ins.zuruecksetzen();
        alle.push_back(t);
      }
    }
  }
  v.ausfuehren("COMMIT");
  if (!ganz) return std::nullopt;
  return alle;
}

void aenderungen_vergessen(const std::string& ordner) {
  std::error_code ec;
  if (!fs::is_regular_file(pfad_aus_utf8(store_pfad(ordner)), ec)) return;
  verbindung v(store_pfad(ordner), SQLITE_OPEN_READWRITE);
  if (aenderungs_tabelle_da(v)) v.ausfuehren("DELETE FROM aenderungen");
}

size_t geloest_zaehlen(const std::string& ordner, size_t n) {
  std::error_code ec;
  if (!fs::is_regular_file(pfad_aus_utf8(store_pfad(ordner)), ec)) return 0;
  try {
    verbindung v(store_pfad(ordner), SQLITE_OPEN_READONLY);
    return fortschritt_form_passt(v.db) ? geloest_lesen(v.db, n).size() : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
