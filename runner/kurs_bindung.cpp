#include "runner/kurs_bindung.h"

#include "frame/dateiname.h"
#include "frame/pfad.h"
#include "runner/urstand.h"

#include <filesystem>
#include <system_error>

bool kurs_passt(const runner_zustand& z, const json& body) {
  if (!body.is_object()) return true;
  auto it = body.find("ordner");
  if (it == body.end()) return true;
  // Before the first opening no reference is kept, so nothing matches: the page offers to
  // reopen its course, which is what a restarted runner needs.
  return it->is_string() && !z.kurs->ordner_ref.empty() && it->get_ref<const std::string&>() == z.kurs->ordner_ref;
}

bool kurs_veraltet(const runner_zustand& z) {
  const offener_kurs& kurs = *z.kurs;
  if (kurs.kursdatei.empty()) return false;
  std::error_code ec;
  if (!kurs.db_name.empty() && !std::filesystem::exists(pfad_aus_utf8(kurs.db_name), ec)) return true;
  // The mark changes with every write of the file, one with the same bytes included: every
  // export writes the course file, also one that changed only the script beside it.
  return db_merkmal_lesen(kurs.kursdatei).text() != kurs.kursdatei_merkmal;
}

void kurs_gewechselt(httplib::Response& res) {
  json_antwort(res, {{"success", false},
                     {"fehler", "Inzwischen wurde ein anderer Kurs geöffnet, etwa in einem anderen Tab. "
                                "Diese Seite gehört zu einem anderen Kurs; nichts wurde ausgeführt oder gespeichert."}});
  res.status = 409;
}

bool ordner_ref_erlaubt(const plattform& p, const std::string& ref) {
  if (einzelner_name(ref, p.system)) return true;
  if (!(p.system == "darwin" && p.gepackt)) return false;
  std::string name = letzte_komponente(ref);
  return einzelner_name(name, p.system) && ref == utf8_aus_pfad(basis_ordner(p) / pfad_aus_utf8(name));
}
