// POST "/query": runs the learner's SQL for one task, judges it when the task asks for a test,
// lists the schema as it now stands, saves the SQL as the task's progress and answers with all
// of it. The steps keep this order on purpose: the task number is looked at only after the SQL
// ran, the check and the listing see what the learner's statements did, and the SQL is saved
// before the answer is written, so a result that has no JSON form (a BLOB) still leaves it
// saved. Whatever a step did stays done when a later step fails.
#include "sql/checker.h"
#include "runner/progress_store.h"
#include "runner/routes.h"
#include "sql/schema.h"
#include "sql/sql_runner.h"

#include <httplib.h>

#include <stdexcept>
#include <string>

// Holds the runner-state mutex from its first read of `db_name` until the answer is built.
void query(runner_kontext& k, const json& body, httplib::Response& res) {
  if (body.is_null()) {
    json_antwort(res, {{"success", false}});
    return;
  }
  const std::string& sql = body.at("sql").get_ref<const std::string&>();

  runner_zustand& z = k.zustand;
  std::lock_guard lock(z.mutex);
  anweisungs_ergebnis ergebnis = sql_ausfuehren(*k.ausgabe, sql, z.db_name, true);

  const json& nr_wert = body.at("aufgaben_nr");
  if (!nr_wert.is_number_integer()) throw std::invalid_argument("ungültige Aufgabennummer: " + json_text(nr_wert));
  int64_t nr = nr_wert.is_number_unsigned() && nr_wert.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                   ? INT64_MAX
                   : nr_wert.get<int64_t>();
  const json& aufgabe = aufgabe_nr(z, nr);

  json test = nullptr;
  if (test_verlangt(aufgabe)) {
    test = sql_testen(*k.ausgabe, z.db_name, aufgabe, ergebnis);
  } else {
    k.ausgabe->zeile("Kein Test vorhanden");
  }
  json schema = schema_ermitteln(z.db_name);
  befehl_speichern(z, nr, sql);

  // Read after the save: adding `sql-nutzereingabe` may move the record's members. Taken before
  // the text is written, so that a missing key fails ahead of a BLOB, as it always has.
  const json& typ = aufgabe.at("sql-typ");
  const json& level = aufgabe.at("level-nr");

  // Written straight from the row lists: building a json tree of a large result first, and
  // taking it down again, cost more than running the query.
  std::string aus = "{\"success\": true, \"ergebnis\": ";
  ergebnis.json_anhaengen(aus);
  aus += ", \"schema\": ";
  json_anhaengen(aus, schema);
  aus += ", \"typ\": ";
  json_anhaengen(aus, typ);
  aus += ", \"aufgaben_nr\": ";
  json_anhaengen(aus, nr_wert);
  aus += ", \"level_nr\": ";
  json_anhaengen(aus, level);
  aus += ", \"test\": ";
  json_anhaengen(aus, test);
  aus += '}';
  res.status = 200;
  res.set_content("", 0, "application/json");
  res.body = std::move(aus);
}
