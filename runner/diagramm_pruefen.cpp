// POST "/diagramm-pruefen": the learner's ER diagram of a task against the task's model diagram
// (task key "erd-loesung"). The answer lists the differences in German; it never carries the
// model's text. A learner text that is not yet an ER diagram is a difference like any other,
// with the reader's message; a model that cannot be read is the course's fault and says so. A
// diagram equal to the model marks the task solved. Holds the runner-state mutex: it reads the
// open course's task record and writes its progress store.
#include "frame/fehler.h"
#include "runner/kurs_bindung.h"
#include "kurs/fortschritt_schreiben.h"
#include "runner/routen.h"
#include "kurs/er_diagramm.h"

#include <stdexcept>

void diagramm_pruefen(runner_kontext& k, const json& body, httplib::Response& res) {
  runner_zustand& z = k.zustand;
  std::lock_guard lock(z.mutex);
  if (!kurs_passt(z, body)) return kurs_gewechselt(res);
  const int64_t nr = aufgaben_nummer(body.at("aufgaben_nr"));
  const json& aufgabe = z.inhalt.aufgabe(nr);

  auto loesung = aufgabe.find("erd-loesung");
  if (loesung == aufgabe.end() || !loesung->is_string() || loesung->get_ref<const std::string&>().empty())
    return json_antwort(res, {{"success", false}, {"fehler", "Zu dieser Aufgabe gibt es kein Musterdiagramm."}});
  // The page sends what its editor shows; without it the saved diagram is judged.
  auto gesendet = body.find("erd");
  const json& erd = gesendet != body.end() ? *gesendet : aufgabe.value("erd-nutzereingabe", json(""));
  if (!erd.is_string() && !erd.is_null()) throw server_fehler("erd ist kein Text");

  er_pruefung p = er_pruefen(loesung->get_ref<const std::string&>(), erd.is_string() ? erd.get_ref<const std::string&>() : "");
  if (!p.muster_fehler.empty())
    return json_antwort(res, {{"success", false},
                              {"fehler", "Das Musterdiagramm dieser Aufgabe ist fehlerhaft (" + p.muster_fehler +
                                             "). Bitte sag der Person Bescheid, die den Kurs erstellt hat."}});
  bool gleich = p.unterschiede.empty();
  // A matching diagram solves the task, as a successful query does; a later miss keeps the mark.
  if (gleich) geloest_setzen(z.kurs->ordner_name, nr, true);
  json_antwort(res, {{"success", true}, {"unterschiede", std::move(p.unterschiede)}, {"gleich", gleich}});
}
