// POST "/bericht-speichern": the progress report a learner hands in. It is one HTML file with
// its styles inline and nothing to load, so it opens and prints anywhere, also without this
// program: the course title, the date, and for each level and task the title, whether it is
// solved, and what the learner entered. The same data rides along as JSON in an escaped
// attribute, for the builder's class overview.
//
// Body: "ordner", the course folder of the course list or the course page (any course of the
// base folder, not only the open one); "lernender", a name to print; "notizen", whether the
// learner's notes go in; "zeichnungen", {task number: SVG data URL} of the ER diagrams as the
// page drew them. The file "fortschritt-bericht.html" in the course folder is replaced whole,
// and the answer carries its text for the download. With "nur_daten" true nothing is written
// and the answer carries the report's data ("bericht"), notes left out.
#include "frame/datei_ersetzen.h"
#include "frame/pfad.h"
#include "frame/fehler.h"
#include "frame/seiten.h"
#include "frame/text.h"
#include "runner/kurs_bindung.h"
#include "runner/routen.h"
#include "kurs/fortschritt_lesen.h"
#include "kurs/lerner_dateien.h"

#include <ctime>
#include <stdexcept>

namespace {

const std::string bericht_datei(bericht_datei_name);

// Only an image the page drew: an SVG as base64, nothing that could run or fetch in the report.
bool zeichnung_erlaubt(const json& w) {
  static const std::string kopf = "data:image/svg+xml;base64,";
  if (!w.is_string()) return false;
  const std::string& s = w.get_ref<const std::string&>();
  if (s.compare(0, kopf.size(), kopf) != 0) return false;
  for (size_t i = kopf.size(); i < s.size(); ++i) {
    char c = s[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '='))
      return false;
  }
  return true;
}

std::string jetzt(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm ort{};
#if defined(_WIN32)
  localtime_s(&ort, &t);
#else
  localtime_r(&t, &ort);
#endif
  char puffer[64];
  std::strftime(puffer, sizeof puffer, format, &ort);
  return puffer;
}

std::string text_oder(const json& w, const std::string& ersatz) {
  return w.is_string() && !w.get_ref<const std::string&>().empty() ? w.get<std::string>() : ersatz;
}

seiten_daten teil(const char* beschriftung, const json& wert, bool code) {
  seiten_daten t;
  t.set("beschriftung", beschriftung);
  t.set("code", code);
  if (wert.is_array()) {
    seiten_daten eintraege{seiten_daten::type::list};
    for (const auto& e : wert) eintraege.push_back(e.is_string() ? e.get<std::string>() : json_text(e));
    t.set("liste", true);
    t.set("eintraege", eintraege);
    t.set("leer", wert.empty());
    return t;
  }
  std::string text = wert.is_string() ? wert.get<std::string>() : "";
  t.set("liste", false);
  t.set("text", text);
  t.set("leer", leerraum_entfernen(text).empty());
  return t;
}

seiten_daten aufgabe_daten(const json& a, const json& zeichnungen) {
  seiten_daten d;
  int64_t nr = a["nr"].get<int64_t>();
  d.set("nr", std::to_string(nr));
  d.set("titel", text_oder(a["titel"], "Aufgabe " + std::to_string(nr)));
  const json& g = a["geloest"];
  const json& b = a.value("beantwortet", json());
  if (g.is_null()) {
    d.set("stand", "–");
    d.set("stand_klasse", "offen");
  } else if (g.get<bool>()) {
    d.set("stand", "✓ gelöst");
    d.set("stand_klasse", "ja");
  } else if (a.contains("beantwortet")) {
    // Nothing judges this task: an answer is all it asks for.
    d.set("stand", b == true ? "✓ beantwortet" : "noch nicht beantwortet");
    d.set("stand_klasse", b == true ? "ja" : "offen");
  } else {
    d.set("stand", "nicht gelöst");
    d.set("stand_klasse", "nein");
  }
  d.set("verstanden", a["verstanden"].get<bool>());
  seiten_daten teile{seiten_daten::type::list};
  if (a.contains("sql")) teile.push_back(teil("Letzte SQL-Anweisung", a["sql"], true));
  if (a.contains("text")) teile.push_back(teil("Textantwort", a["text"], false));
  if (a.contains("quiz")) teile.push_back(teil("Antwort im Quiz", a["quiz"], false));
  if (a.contains("mc")) teile.push_back(teil("Angekreuzt im Quiz", a["mc"], false));
  if (a.contains("erd")) {
    seiten_daten t = teil("ER-Diagramm (Mermaid)", a["erd"], true);
    auto bild = zeichnungen.find(std::to_string(nr));
    if (bild != zeichnungen.end() && zeichnung_erlaubt(*bild)) t.set("bild", bild->get<std::string>());
    teile.push_back(t);
  }
  if (a.contains("notizen") && !leerraum_entfernen(text_oder(a["notizen"], "")).empty())
    teile.push_back(teil("Notizen", a["notizen"], false));
  d.set("teile", teile);
  return d;
}

}  // namespace

void bericht_speichern(runner_kontext& k, const json& body, httplib::Response& res) {
  if (!body.is_object()) throw server_fehler("keine Daten für den Bericht");
  const std::string& ref = body.at("ordner").get_ref<const std::string&>();
  if (!ordner_ref_erlaubt(k.platt, ref))
    return json_antwort(res, {{"success", false}, {"fehler", "Diesen Kursordner gibt es hier nicht."}});
  std::string lernender(leerraum_entfernen(body.value("lernender", std::string())));
  bool mit_notizen = body.value("notizen", false);
  json zeichnungen = body.value("zeichnungen", json::object());
  if (!zeichnungen.is_object()) zeichnungen = json::object();

  std::lock_guard lock(k.zustand.mutex);
  std::filesystem::path ordner = pfad_aus_utf8(pfad_verbinden(k.platt, utf8_aus_pfad(basis_ordner(k.platt)), ref));
  json daten;
  try {
    daten = fortschritt_lesen(ordner);
  } catch (const std::exception& f) {
    k.ausgabe->zeile(f.what());
    return json_antwort(res, {{"success", false}, {"fehler", "Der Kurs in diesem Ordner kann nicht gelesen werden."}});
  }

  // The page first asks for the data alone, to draw the diagrams that go into the file.
  if (body.value("nur_daten", false)) {
    for (json& l : daten["levels"])
      for (json& a : l["aufgaben"]) a.erase("notizen");
    return json_antwort(res, {{"success", true}, {"bericht", std::move(daten)}});
  }

  int geloest = 0, gesamt = 0, offene_art = 0, beantwortet = 0;
  bool mit_marken = false;
  seiten_daten levels{seiten_daten::type::list};
  int level_nr = 0;
  for (json& l : daten["levels"]) {
    ++level_nr;
    seiten_daten aufgaben{seiten_daten::type::list};
    for (json& a : l["aufgaben"]) {
      if (!mit_notizen) a.erase("notizen");
      ++gesamt;
      if (!a["geloest"].is_null()) mit_marken = true;
      if (a.contains("beantwortet") && a["geloest"] != true) {
        ++offene_art;
        if (a["beantwortet"] == true) ++beantwortet;
      } else if (a["geloest"] == true) {
        ++geloest;
      }
      aufgaben.push_back(aufgabe_daten(a, zeichnungen));
    }
    seiten_daten ld;
    ld.set("titel", "Level " + std::to_string(level_nr) + (l["titel"].is_string() ? " · " + l["titel"].get<std::string>() : ""));
    ld.set("aufgaben", aufgaben);
    levels.push_back(ld);
  }
  daten["lernender"] = lernender;
  daten["datum"] = jetzt("%Y-%m-%dT%H:%M:%S");

  seiten_daten d;
  d.set("titel", text_oder(daten["kurs"], "Kurs ohne Titel"));
  d.set("lernender", lernender);
  d.set("hat_lernender", !lernender.empty());
  d.set("datum", jetzt("%d.%m.%Y um %H:%M Uhr"));
  std::string stand = std::to_string(geloest) + " von " + std::to_string(gesamt - offene_art) + " Aufgaben gelöst";
  if (offene_art)
    stand += " · " + std::to_string(beantwortet) + " von " + std::to_string(offene_art) + " offenen Fragen beantwortet";
  d.set("geloest_text", mit_marken ? stand : std::to_string(gesamt) + " Aufgaben");
  d.set("levels", levels);
  d.set("daten_json", json_text(daten));
  std::string html = seite_rendern(k.templates, "bericht.html", d);

  datei_ersetzen(ordner / bericht_datei, html);
  k.ausgabe->zeile(einsetzen("Fortschrittsbericht '{}' geschrieben", utf8_aus_pfad(ordner / bericht_datei)));
  json_antwort(res, {{"success", true}, {"datei", bericht_datei}, {"html", html}});
}
