#include "builder/routen.h"
#include "frame/pfad.h"
#include "kurs/kursdatei.h"
#include "frame/ordner_wahl.h"
#include "frame/seiten.h"

namespace fs = std::filesystem;

// Reads nothing of the builder state, so it takes no lock. Unlike the runner's course
// list, an unreadable folder or course file fails the whole page: the author should see that
// something in the base folder is broken before exporting over it.
void startseite(builder_kontext& k, const httplib::Request&, httplib::Response& res) {
  const std::string& os = k.platt.system;
  k.ausgabe->zeile(einsetzen("Anwendung im Ordner '{}' gestartet", utf8_aus_pfad(basis_ordner(k.platt))));

  json kurs_ordner = json::array();
  if (os != "windows") {
    kursordner_lesen(k.platt, [&](const std::string& ref, const json& daten) {
      if (!daten.contains("kurs-name") || daten["kurs-name"].is_null()) return;
      kurs_ordner.push_back(json{{"full_path", ref}, {"base_path", letzte_komponente(ref)}});
    });
  }

  seiten_daten d;
  d.set("os", os);
  d.set("ist_windows", os == "windows");
  d.set("kurs_ordner", json_als_daten(kurs_ordner));
  d.set("kurs_ordner_json", json_text(kurs_ordner));
  d.set("hat_kurs_ordner", !kurs_ordner.empty());
  // So that the export can name the whole path it writes to.
  d.set("basis_ordner", utf8_aus_pfad(basis_ordner(k.platt)));
  seite_antwort(res, seite_rendern(k.templates, "index.html", d));
}

void ordner_auswahl(builder_kontext& k, const httplib::Request&, httplib::Response& res) {
  builder_zustand& z = k.zustand;
  std::unique_lock sperre(z.mutex);
  ordner_wahl_art art;
  // The choice replaces `ordner` even when it is a cancel, so a later load or save sees it.
  art.bei_rueckkehr = [&z](const std::string& pfad) { z.ordner = pfad; };
  ordner_wahl w = ordner_auswaehlen(k.platt, sperre, z.root, *k.ausgabe, art);
  json_antwort(res, json{{"success", w.ausgang == wahl_ausgang::gewaehlt}});
}
