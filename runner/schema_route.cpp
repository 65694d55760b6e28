#include "runner/routes.h"
#include "sql/schema.h"

#include <mutex>

// Holds the runner-state mutex while it reads `db_name` and lists it, so the listing never
// mixes two courses.
void schema_abfrage(runner_kontext& k, const httplib::Request&, httplib::Response& res) {
  std::lock_guard lock(k.zustand.mutex);
  json antwort = json::object();
  antwort["success"] = true;
  antwort["schema"] = schema_ermitteln(k.zustand.db_name);
  json_antwort(res, antwort);
}
