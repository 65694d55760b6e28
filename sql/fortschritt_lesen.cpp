/*
 * Joins the course file with the learner's store into one JSON report. fortschritt_lesen counts
 * the tasks in the course, lets store_lesen fetch the stored rows and drops the store if the two
 * numbers differ. It then walks levels and tasks in course order, and a running number links each
 * task to its row and its solved mark. Without a usable store the tasks are still listed.
 */
#include "sql/fortschritt_lesen.h"
#include "frame/pfad.h"

#include "frame/course_file.h"
#include "frame/error.h"
#include "sql/connection.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Hands back every value other than NULL as a string, numbers included. The text is fetched before
// the byte count because fetching may convert the value, and the count must be that of the
// converted text.
json spalte(sqlite3_stmt* st, int i) {
  if (sqlite3_column_type(st, i) == SQLITE_NULL) return nullptr;
  const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
}

// Rows carry no task number: the position in `zeilen` is the link, so row 0 belongs to task 1.
// `geloest` is keyed by the task number itself.
struct gespeichert {
  std::vector<std::array<json, 7>> zeilen;  // sql_code, eingabe, erd, quiz_eingabe, mc_antworten, verstanden, notizen
  std::map<int64_t, bool> geloest;
};

// False means the query could not be prepared or broke off early; rows stepped before the break
// have already gone through `zeile`.
bool abfragen(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& zeile) {
  sqlite_anweisung st;
  if (sqlite3_prepare_v2(db, sql, -1, st.ziel(), nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) zeile(st.get());
  return rc == SQLITE_DONE;
}

// Nothing when there is no store or it cannot be read: a report still lists the tasks.
std::optional<gespeichert> store_lesen(const fs::path& ordner) {
  fs::path datei = ordner / "progress.db";
  std::error_code ec;
  if (!fs::is_regular_file(datei, ec)) return std::nullopt;
  sqlite_verbindung v;
  if (sqlite_oeffnen(utf8_aus_pfad(datei), SQLITE_OPEN_READONLY, v) != SQLITE_OK) return std::nullopt;
  sqlite3_busy_timeout(v.get(), 5000);
  gespeichert g;
  bool ok = abfragen(v.get(),
                     "SELECT sql_code, eingabe, erd, quiz_eingabe, mc_antworten, verstanden, notizen "
                     "FROM aufgaben ORDER BY aufgaben_nr",
                     [&](sqlite3_stmt* st) {
                       std::array<json, 7> z;
                       for (int i = 0; i < 7; ++i) z[static_cast<size_t>(i)] = spalte(st, i);
                       g.zeilen.push_back(std::move(z));
                     });
  // Rows collected before a failure are thrown away, as a partial list would not cover the course.
  if (!ok) return std::nullopt;
  // The runner makes the table with the first mark, so a store without it has none solved.
  abfragen(v.get(), "SELECT aufgaben_nr FROM geloest", [&](sqlite3_stmt* st) {
    g.geloest[sqlite3_column_int64(st, 0)] = true;
  });
  return g;
}

json mc_liste(const json& text) {
  if (!text.is_string() || text.get_ref<const std::string&>().empty()) return nullptr;
  // Parsing without exceptions turns malformed text into a value that is no array, so the text
  // itself is returned: "[0,2]" becomes a list, while "abc" stays a string.
  json liste = json::parse(text.get_ref<const std::string&>(), nullptr, false);
  return liste.is_array() ? liste : text;
}

json titel_von(const json& d) {
  auto it = d.find("titel");
  return it != d.end() && it->is_string() ? *it : json(nullptr);
}

}  // namespace

json fortschritt_lesen(const fs::path& ordner) {
  auto namen = json_eintraege(ordner);
  if (namen.empty()) throw server_fehler("Im Ordner '" + utf8_aus_pfad(ordner) + "' liegt keine Kursdatei.");
  json kurs = kursdatei_lesen(ordner / namen.front());
  const json& levels = kurs.at("levels");
  if (!levels.is_array()) throw server_fehler("Die Kursdatei hat keine Liste \"levels\".");

  // This count must use the same conditions as the loop further down, since the row index there
  // relies on both agreeing.
  size_t anzahl = 0;
  for (const auto& l : levels)
    if (l.is_object() && l.contains("aufgaben") && l["aufgaben"].is_array()) anzahl += l["aufgaben"].size();
  auto store = store_lesen(ordner);
  if (store && store->zeilen.size() != anzahl) store.reset();

  json aus_levels = json::array();
  // Runs on across levels: after a first level with three tasks, the second one starts at 4.
  int64_t nr = 0;
  for (const auto& l : levels) {
    json aufgaben = json::array();
    if (l.is_object() && l.contains("aufgaben") && l["aufgaben"].is_array()) {
      for (const auto& a : l["aufgaben"]) {
        ++nr;
        // In range because the store was kept only if it has exactly `anzahl` rows and `nr` goes
        // from 1 to `anzahl`.
        const std::array<json, 7>* z = store ? &store->zeilen[static_cast<size_t>(nr - 1)] : nullptr;
        // The index is the column position in the SELECT of store_lesen, so a change of order
        // there must be repeated in the calls below.
        auto wert = [&](size_t i) { return z ? (*z)[i] : json(nullptr); };
        // An entry that is no object still takes a number and thus a row, which keeps the tasks
        // after it aligned.
        json e = {{"nr", nr}, {"titel", a.is_object() ? titel_von(a) : json(nullptr)}};
        e["geloest"] = store ? json(store->geloest.count(nr) > 0) : json(nullptr);
        // Compared as text, so null and every string other than "True" give false.
        e["verstanden"] = wert(5) == "True";
        if (a.is_object()) {
          if (a.contains("sql-nutzereingabe")) e["sql"] = wert(0);
          if (a.contains("text-nutzereingabe")) e["text"] = wert(1);
          // The quiz kinds depend on the value of this key, whereas the other inputs only need
          // their key to be present.
          auto art = a.find("quiz-art");
          if (art != a.end() && *art == "freies-quiz") e["quiz"] = wert(3);
          if (art != a.end() && *art == "multiple-choice") e["mc"] = mc_liste(wert(4));
          if (a.contains("erd-nutzereingabe")) e["erd"] = wert(2);
        }
        e["notizen"] = wert(6);
        aufgaben.push_back(std::move(e));
      }
    }
    aus_levels.push_back({{"titel", l.is_object() ? titel_von(l) : json(nullptr)}, {"aufgaben", std::move(aufgaben)}});
  }
  return {{"kurs", kurs.value("kurs-name", json(nullptr))},
          {"fortschritt_gespeichert", store.has_value()},
          {"levels", std::move(aus_levels)}};
}
