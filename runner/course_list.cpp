#include "frame/course_file.h"
#include "frame/pfad.h"
#include "frame/pages.h"
#include "runner/progress_store.h"
#include "runner/routes.h"

#include <httplib.h>

namespace fs = std::filesystem;

namespace {

struct kurs_karte {
  json eintrag;           // the course list entry
  size_t aufgaben = 0;    // tasks in the course file, counted leniently: the list never fails on it
};

// Adds up the lengths of the levels' task lists; a level that is no object or has no list adds
// nothing. Lists of 3 and 2 tasks with a malformed level between them give 5.
size_t aufgaben_zaehlen(const json& daten) {
  size_t n = 0;
  auto levels = daten.find("levels");
  if (levels == daten.end() || !levels->is_array()) return 0;
  for (const auto& level : *levels) {
    if (!level.is_object()) continue;
    auto a = level.find("aufgaben");
    if (a != level.end() && a->is_array()) n += a->size();
  }
  return n;
}

// Course list entry for one folder, or nothing when the folder holds no single course file.
// Throws when the folder or its course file cannot be read.
std::optional<kurs_karte> kurs_eintrag(const std::string& ordner_ref) {
  auto namen = json_eintraege(pfad_aus_utf8(ordner_ref));
  if (namen.size() != 1) return std::nullopt;
  json daten = kursdatei_lesen(pfad_aus_utf8(ordner_ref) / pfad_aus_utf8(namen.front()));
  auto wert = [&](const char* key) { return daten.contains(key) ? daten[key] : json(nullptr); };
  return kurs_karte{json{{"titel", wert("kurs-name")},
                         {"kurz-beschreibung", wert("kurz-beschreibung")},
                         {"vorschaubild", wert("vorschaubild")},
                         {"ordner_name", ordner_ref}},
                    aufgaben_zaehlen(daten)};
}

}  // namespace

// Reads nothing of the runner state and takes no lock.
void startseite(runner_kontext& k, const httplib::Request&, httplib::Response& res) {
  fs::path basis = basis_ordner(k.platt);
  const std::string& os = k.platt.system;
  k.ausgabe->zeile("OS:  " + os);
  k.ausgabe->zeile(einsetzen("Anwendung im Ordner '{}' geöffnet", utf8_aus_pfad(basis)));

  json kurse = json::array();
  std::vector<kurs_karte> karten;
  for (const auto& e : fs::directory_iterator(basis)) {
    std::error_code ec;
    if (!fs::is_directory(e.path(), ec)) continue;  // follows links to folders
    std::string name = utf8_aus_pfad(e.path().filename());
    std::string ref = (os == "darwin" && k.platt.gepackt) ? utf8_aus_pfad(basis / pfad_aus_utf8(name)) : name;
    try {
      if (auto karte = kurs_eintrag(ref)) {
        kurse.push_back(karte->eintrag);
        karten.push_back(std::move(*karte));
      }
    } catch (const std::exception& fehler) {
      k.ausgabe->zeile(fehler.what());
      k.ausgabe->zeile(einsetzen("Ordner '{}' kann nicht gelesen werden", ref));
    }
  }

  seiten_daten d;
  seiten_daten liste{seiten_daten::type::list};
  for (const auto& karte : karten) {
    const json& kurs = karte.eintrag;
    seiten_daten eintrag = json_als_daten(kurs);
    // Read without the lock, as the rest of the list: SQLite's file locks keep a save that
    // runs meanwhile whole, and the count is only shown.
    eintrag.set("geloest_anzahl", std::to_string(geloest_zaehlen(kurs["ordner_name"].get<std::string>(), karte.aufgaben)));
    eintrag.set("aufgaben_anzahl", std::to_string(karte.aufgaben));
    eintrag.set("kurz_beschreibung", json_als_daten(kurs["kurz-beschreibung"]));
    eintrag.set("hat_vorschaubild", kurs["vorschaubild"].is_string() && !kurs["vorschaubild"].get<std::string>().empty());
    eintrag.set("ordner_url", httplib::detail::encode_query_param(kurs["ordner_name"].get<std::string>()));
    liste.push_back(eintrag);
  }
  d.set("kurse", liste);
  d.set("kurse_json", json_text(kurse));
  d.set("hat_kurse", !kurse.empty());
  d.set("os", os);
  d.set("ist_windows", os == "windows");
  seite_antwort(res, seite_rendern(k.templates, "startseite.html", d));
}
