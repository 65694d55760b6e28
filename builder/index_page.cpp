#include "builder/routes.h"
#include "frame/pfad.h"
#include "frame/course_file.h"
#include "frame/folder_chooser.h"
#include "frame/pages.h"

namespace fs = std::filesystem;

// Reads only the fields fixed at start-up, so it takes no lock. Unlike the runner's course
// list, an unreadable folder or course file fails the whole page: the author should see that
// something in the base folder is broken before exporting over it.
void startseite(builder_kontext& k, const httplib::Request&, httplib::Response& res) {
  const builder_zustand& z = k.zustand;
  k.ausgabe->zeile(einsetzen("Anwendung im Ordner '{}' gestartet", z.arbeitsverzeichnis));

  json kurs_ordner = json::array();
  if (z.betriebssystem != "windows") {
    fs::path basis = pfad_aus_utf8(z.arbeitsverzeichnis);
    bool absolut = z.betriebssystem == "darwin" && k.platt.gepackt;
    for (const auto& e : fs::directory_iterator(basis)) {
      std::error_code ec;
      if (!fs::is_directory(e.path(), ec)) continue;  // follows links to folders
      std::string name = utf8_aus_pfad(e.path().filename());
      std::string p = absolut ? utf8_aus_pfad(basis / pfad_aus_utf8(name)) : name;
      auto namen = json_eintraege(pfad_aus_utf8(p));
      if (namen.size() != 1) continue;
      json daten = kursdatei_lesen(pfad_aus_utf8(p) / pfad_aus_utf8(namen.front()));
      if (!daten.contains("kurs-name") || daten["kurs-name"].is_null()) continue;
      kurs_ordner.push_back(json{{"full_path", p}, {"base_path", letzte_komponente(p)}});
    }
  }

  seiten_daten d;
  d.set("os", z.betriebssystem);
  d.set("ist_windows", z.betriebssystem == "windows");
  d.set("kurs_ordner", json_als_daten(kurs_ordner));
  d.set("kurs_ordner_json", json_text(kurs_ordner));
  d.set("hat_kurs_ordner", !kurs_ordner.empty());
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
