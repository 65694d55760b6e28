#include "kurs/fortschritt_lesen.h"
#include "frame/pfad.h"

#include "kurs/kursdatei.h"
#include "frame/fehler.h"
#include "frame/text.h"
#include "sql/sql_testen.h"
#include "kurs/fortschritt_speicher.h"

#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

struct gespeichert {
  std::vector<fortschritt_zeile> zeilen;
  std::set<int64_t> geloest;
};

// A course with ids, read from a store with ids: each task's row found by its id, as the runner
// would take it over (a task the store does not hold yet has an empty row, not solved).
std::optional<gespeichert> nach_ids_lesen(sqlite3* db, const std::vector<std::string>& ids) {
  if (!ids_tabelle_da(db)) return std::nullopt;
  gespeichert g;
  for (size_t i = 0; i < ids.size(); ++i) {
    auto z = zeile_zur_id(db, ids[i]);
    g.zeilen.push_back(z ? z->zeile : fortschritt_zeile{});
    if (z && ist_geloest(db, z->nr)) g.geloest.insert(static_cast<int64_t>(i + 1));
  }
  return g;
}

// Nothing when there is no store, it is not of the runner's shape or it cannot be read: a
// report still lists the tasks. `anzahl` is the course's task count; a store with more rows
// is read only as far as telling so.
std::optional<gespeichert> store_lesen(const fs::path& ordner, size_t anzahl, const std::optional<std::vector<std::string>>& ids) {
  fs::path datei = ordner / "progress.db";
  std::error_code ec;
  if (!fs::is_regular_file(datei, ec)) return std::nullopt;
  try {
    fortschritt_verbindung v(utf8_aus_pfad(datei), SQLITE_OPEN_READONLY);
    if (!fortschritt_form_passt(v.get())) return std::nullopt;
    if (ids)
      if (auto g = nach_ids_lesen(v.get(), *ids)) return g;
    gespeichert g;
    g.zeilen = fortschritt_zeilen_lesen(v.get(), anzahl + 1);
    for (int64_t nr : geloest_lesen(v.get(), anzahl)) g.geloest.insert(nr);
    return g;
  } catch (const server_fehler&) {
    return std::nullopt;
  }
}

// A stored text that is no list, or nests too deep to be read, is shown as the text it is.
json mc_liste(const json& text) {
  if (!text.is_string() || text.get_ref<const std::string&>().empty()) return nullptr;
  auto liste = json_lesen(text.get_ref<const std::string&>());
  return liste && liste->is_array() ? std::move(*liste) : text;
}

}  // namespace

bool wird_geprueft(const json& a) {
  auto erd = a.find("erd-loesung");
  return (a.contains("sql-nutzereingabe") && test_verlangt(a)) || a.value("quiz-art", json()) == "multiple-choice" ||
         (a.contains("erd-nutzereingabe") && erd != a.end() && erd->is_string() &&
          !leerraum_entfernen(erd->get_ref<const std::string&>()).empty());
}

namespace {

// Whether the learner wrote something of their own into input `key` of task `a`, which the
// task takes: a stored text that is neither blank nor the text the course starts it with (a
// new store holds "None" for a start that is null).
bool selbst_geschrieben(const json& a, const char* key, const json& gespeichert) {
  if (!gespeichert.is_string() || leerraum_entfernen(gespeichert.get_ref<const std::string&>()).empty()) return false;
  auto start = a.find(key);
  if (start == a.end()) return true;
  return *start != gespeichert && !(start->is_null() && gespeichert == "None");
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

  size_t anzahl = 0;
  for (const auto& l : levels)
    if (l.is_object() && l.contains("aufgaben") && l["aufgaben"].is_array()) anzahl += l["aufgaben"].size();
  const auto ids = aufgaben_ids(levels);
  auto store = store_lesen(ordner, anzahl, ids);
  if (store && store->zeilen.size() != anzahl) store.reset();

  json aus_levels = json::array();
  int64_t nr = 0;
  for (const auto& l : levels) {
    json aufgaben = json::array();
    if (l.is_object() && l.contains("aufgaben") && l["aufgaben"].is_array()) {
      for (const auto& a : l["aufgaben"]) {
        ++nr;
        const fortschritt_zeile* z = store ? &store->zeilen[static_cast<size_t>(nr - 1)] : nullptr;
        auto wert = [&](size_t i) { return z ? (*z)[i] : json(nullptr); };
        json e = {{"nr", nr}};
        if (ids) e["aufgaben_id"] = (*ids)[static_cast<size_t>(nr - 1)];
        e["titel"] = a.is_object() ? titel_von(a) : json(nullptr);
        e["geloest"] = store ? json(store->geloest.count(nr) > 0) : json(nullptr);
        // Nothing judges such a task, so "not solved" would be no verdict: whether it was
        // answered is told instead.
        if (a.is_object() && !wird_geprueft(a)) {
          auto eigenes = [&](const char* key, size_t spalte) {
            return a.contains(key) && selbst_geschrieben(a, key, wert(spalte));
          };
          bool freies_quiz = a.value("quiz-art", json()) == "freies-quiz";
          e["beantwortet"] = store ? json(eigenes("sql-nutzereingabe", 0) || eigenes("text-nutzereingabe", 1) ||
                                          eigenes("erd-nutzereingabe", 2) ||
                                          (freies_quiz && selbst_geschrieben(a, "quiz-nutzereingabe", wert(3))))
                                   : json(nullptr);
        }
        e["verstanden"] = wert(5) == "True";
        if (a.is_object()) {
          if (a.contains("sql-nutzereingabe")) e["sql"] = wert(0);
          if (a.contains("text-nutzereingabe")) e["text"] = wert(1);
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
