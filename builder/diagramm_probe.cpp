// POST "/diagramm-pruefen" of the builder: the trial of a task's model diagram. Body
// {"erd-loesung": model text, "erd": a diagram a learner might write}; the answer is the one
// the runner gives the learner for it, judged by the same reader and comparison, or success
// false naming what keeps the model from being read. Touches no state and no file.
#include "builder/routen.h"
#include "frame/fehler.h"
#include "kurs/er_diagramm.h"

#include <stdexcept>

void diagramm_probe(builder_kontext&, const json& body, httplib::Response& res) {
  const json& muster = body.at("erd-loesung");
  const json& erd = body.at("erd");
  if (!muster.is_string() || !erd.is_string()) throw server_fehler("erd-loesung und erd müssen Text sein");
  er_pruefung p = er_pruefen(muster.get_ref<const std::string&>(), erd.get_ref<const std::string&>());
  if (!p.muster_fehler.empty())
    return json_antwort(res, {{"success", false}, {"fehler", "Das Musterdiagramm ist fehlerhaft: " + p.muster_fehler}});
  bool gleich = p.unterschiede.empty();
  json_antwort(res, {{"success", true}, {"unterschiede", std::move(p.unterschiede)}, {"gleich", gleich}});
}
