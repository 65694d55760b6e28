#include "runner/routen.h"
#include "sql/sqlite_verbindung.h"
#include "sql/schema.h"

#include <mutex>

// Holds the runner-state mutex while it reads `db_name` and lists it, so the listing never
// mixes two courses. A course database that is missing (deleted while the page was open) is a
// failure the route handles: it says so instead of listing an empty file it would have made.
void schema_abfrage(runner_kontext& k, const httplib::Request&, httplib::Response& res) {
  std::lock_guard lock(k.zustand.mutex);
  json antwort = json::object();
  try {
    antwort["schema"] = schema_ermitteln(k.zustand.kurs->db_name);
  } catch (const kursdatenbank_fehlt& f) {
    json_antwort(res, {{"success", false}, {"fehler", f.what()}});
    return;
  }
  json_antwort(res, {{"success", true}, {"schema", std::move(antwort["schema"])}});
}
