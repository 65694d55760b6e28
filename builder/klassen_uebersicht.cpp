// POST "/fortschritt-laden": the progress of one course folder of the base folder, as the
// learner's report would carry it, for the class overview of the builder's page. A teacher
// collects the learners' course folders (each with its progress store) there. The learners'
// notes are private and never part of it. Reads only; holds the state mutex while it reads.
#include "builder/routen.h"
#include "frame/pfad.h"
#include "frame/dateiname.h"
#include "kurs/fortschritt_lesen.h"

void fortschritt_laden(builder_kontext& k, const json& body, httplib::Response& res) {
  const std::string& name = body.at("ordner").get_ref<const std::string&>();
  std::lock_guard lock(k.zustand.mutex);
  if (!einzelner_name(name, k.platt.system))
    return json_antwort(res, {{"success", false}, {"fehler", "Kein Kursordner des Startordners."}});
  json daten;
  try {
    daten = fortschritt_lesen(basis_ordner(k.platt) / pfad_aus_utf8(name));
  } catch (const std::exception& f) {
    k.ausgabe->zeile(f.what());
    return json_antwort(res, {{"success", false}, {"fehler", "Der Kurs in diesem Ordner kann nicht gelesen werden."}});
  }
  for (json& l : daten["levels"])
    for (json& a : l["aufgaben"]) a.erase("notizen");
  json_antwort(res, {{"success", true}, {"bericht", std::move(daten)}});
}
