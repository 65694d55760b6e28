#include "kurs/kursdatei.h"
#include "frame/pfad.h"
#include "frame/seiten.h"
#include "kurs/fortschritt_schreiben.h"
#include "runner/routen.h"
#include "kurs/fortschritt_lesen.h"

#include <httplib.h>

namespace fs = std::filesystem;

namespace {

struct kurs_karte {
  json eintrag;           // the course list entry
  size_t aufgaben = 0;    // tasks in the course file, counted leniently: the list never fails on it
  size_t pruefbar = 0;    // of them, those that can be solved, as the course page counts them
};

void aufgaben_zaehlen(const json& daten, kurs_karte& karte) {
  auto levels = daten.find("levels");
  if (levels == daten.end() || !levels->is_array()) return;
  for (const auto& level : *levels) {
    if (!level.is_object()) continue;
    auto a = level.find("aufgaben");
    if (a == level.end() || !a->is_array()) continue;
    karte.aufgaben += a->size();
    for (const auto& aufgabe : *a)
      if (aufgabe.is_object() && wird_geprueft(aufgabe)) ++karte.pruefbar;
  }
}

kurs_karte kurs_eintrag(const std::string& ordner_ref, const json& daten) {
  auto wert = [&](const char* key) { return daten.contains(key) ? daten[key] : json(nullptr); };
  kurs_karte karte{json{{"titel", wert("kurs-name")},
                        {"kurz-beschreibung", wert("kurz-beschreibung")},
                        {"vorschaubild", wert("vorschaubild")},
                        {"ordner_name", ordner_ref}}};
  aufgaben_zaehlen(daten, karte);
  return karte;
}

}  // namespace

// Reads nothing of the runner state and takes no lock.
void startseite(runner_kontext& k, const httplib::Request&, httplib::Response& res) {
  const std::string& os = k.platt.system;
  k.ausgabe->zeile("OS:  " + os);
  k.ausgabe->zeile(einsetzen("Anwendung im Ordner '{}' geöffnet", utf8_aus_pfad(basis_ordner(k.platt))));

  json kurse = json::array();
  std::vector<kurs_karte> karten;
  kursordner_lesen(
      k.platt,
      [&](const std::string& ref, const json& daten) {
        karten.push_back(kurs_eintrag(ref, daten));
        kurse.push_back(karten.back().eintrag);
      },
      [&](const std::string& ref, const std::exception& fehler) {
        k.ausgabe->zeile(fehler.what());
        k.ausgabe->zeile(einsetzen("Ordner '{}' kann nicht gelesen werden", ref));
      });

  seiten_daten d;
  seiten_daten liste{seiten_daten::type::list};
  for (const auto& karte : karten) {
    const json& kurs = karte.eintrag;
    seiten_daten eintrag = json_als_daten(kurs);
    // Read without the lock, as the rest of the list: SQLite's file locks keep a save that
    // runs meanwhile whole, and the count is only shown.
    eintrag.set("geloest_anzahl", std::to_string(geloest_zaehlen(kurs["ordner_name"].get<std::string>(), karte.aufgaben)));
    eintrag.set("aufgaben_anzahl", std::to_string(karte.aufgaben));
    eintrag.set("pruefbar_anzahl", std::to_string(karte.pruefbar));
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
