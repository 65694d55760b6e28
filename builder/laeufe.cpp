/*
 * Keeps a table of named runs so that other requests can follow or cancel a run while it works.
 * The run's own thread holds an `anmeldung`, whose destructor takes the entry out; the two routes
 * find the run by name. The table's mutex covers only the lookup, and progress and cancellation
 * then go through the shared `lauf`.
 */
#include "builder/laeufe.h"

#include "builder/routen.h"
#include "frame/fehler.h"

namespace {

// The page makes the name; anything longer is no name of its making.
constexpr size_t name_hoechstens = 64;

std::string lauf_name(const json& body) {
  auto it = body.find("lauf");
  if (it == body.end()) return "";
  // A missing key gives "", but an empty string in the body is refused. The length counts bytes:
  // 64 pass, 65 do not.
  if (!it->is_string() || it->get_ref<const std::string&>().empty() || it->get_ref<const std::string&>().size() > name_hoechstens)
    throw server_fehler("\"lauf\" ist kein Name eines Laufs");
  return it->get<std::string>();
}

const char* schritt_name(lauf_schritt s) {
  switch (s) {
    case lauf_schritt::skript: return "skript";
    case lauf_schritt::pruef_skript: return "pruef_skript";
    case lauf_schritt::aufgaben: return "aufgaben";
    case lauf_schritt::beginn: break;
  }
  return "beginn";
}

}  // namespace

void lauf::schritt_beginnen(lauf_schritt s, int gesamt) {
  // Relaxed stores promise no order between the three, so a poll may briefly pair the old step
  // with new counts.
  stand.erledigt.store(0, std::memory_order_relaxed);
  stand.gesamt.store(gesamt, std::memory_order_relaxed);
  schritt.store(s, std::memory_order_relaxed);
}

void lauf::abbrechen() {
  stand.abbrechen();
  sql.endgueltig_stoppen();
}

laeufe::anmeldung::~anmeldung() {
  if (!p_) return;
  std::lock_guard sperre(laeufe_->m_);
  auto it = laeufe_->offen_.find(name_);
  // A newer run may have taken the name over; comparing pointers keeps the older run's end from
  // removing that entry.
  if (it != laeufe_->offen_.end() && it->second == p_) laeufe_->offen_.erase(it);
}

laeufe::anmeldung laeufe::anmelden(const json& body) {
  std::string name = lauf_name(body);
  if (name.empty()) return {this, "", nullptr};
  auto p = std::make_shared<lauf>();
  std::lock_guard sperre(m_);
  offen_[name] = p;
  return {this, std::move(name), std::move(p)};
}

json laeufe::stand(const std::string& name) {
  std::shared_ptr<lauf> p;
  {
    std::lock_guard sperre(m_);
    auto it = offen_.find(name);
    if (it == offen_.end()) return json{{"laeuft", false}};
    // The copied pointer keeps the run alive if it ends after the lock is released.
    p = it->second;
  }
  return json{{"laeuft", true},
              {"schritt", schritt_name(p->schritt.load(std::memory_order_relaxed))},
              {"erledigt", p->stand.erledigt.load(std::memory_order_relaxed)},
              {"gesamt", p->stand.gesamt.load(std::memory_order_relaxed)}};
}

bool laeufe::abbrechen(const std::string& name) {
  std::shared_ptr<lauf> p;
  {
    std::lock_guard sperre(m_);
    auto it = offen_.find(name);
    if (it == offen_.end()) return false;
    p = it->second;
  }
  p->abbrechen();
  return true;
}

void abgebrochen_antworten(httplib::Response& res) {
  json_antwort(res, {{"success", false}, {"fehler", "Abgebrochen."}, {"abgebrochen", true}});
}

void lauf_stand_route(builder_kontext& k, const json& body, httplib::Response& res) {
  std::string name = lauf_name(body);
  json a = {{"success", true}};
  a.update(k.zustand.offene_laeufe.stand(name));
  json_antwort(res, a);
}

void lauf_abbrechen_route(builder_kontext& k, const json& body, httplib::Response& res) {
  // "laeuft" true means the cancel was passed on, not that the run has already stopped.
  json_antwort(res, {{"success", true}, {"laeuft", k.zustand.offene_laeufe.abbrechen(lauf_name(body))}});
}
