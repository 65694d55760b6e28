// POST "/query": runs the learner's SQL for one task, judges it when the task asks for a test,
// lists the schema as it now stands, saves the SQL as the task's progress and answers with all
// of it. The steps keep this order on purpose: the task number is looked at only after the SQL
// ran, the check and the listing see what the learner's statements did, and the SQL is saved
// before the answer is written, so a result that has no JSON form (a BLOB) still leaves it
// saved. Whatever a step did stays done when a later step fails.
#include "runner/checker.h"
#include "runner/progress_store.h"
#include "runner/routes.h"
#include "runner/schema.h"
#include "runner/sql_runner.h"

#include <iterator>
#include <stdexcept>

namespace {

// A test runs unless `sql-test` is missing, null, false or a number equal to zero.
bool test_verlangt(const json& aufgabe) {
  auto it = aufgabe.find("sql-test");
  if (it == aufgabe.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0.0;
  return true;
}

// The statement result's JSON object, with the rows moved rather than copied: for a large
// result the copy costs as much as running the SELECT.
json ergebnis_json(anweisungs_ergebnis&& e) {
  json j = json::object();
  j["tupel"] = json::array_t(std::make_move_iterator(e.tupel.begin()), std::make_move_iterator(e.tupel.end()));
  j["spalten"] = e.spalten;
  j["fehlermeldung"] = e.fehlermeldung ? json(*e.fehlermeldung) : json(nullptr);
  return j;
}

}  // namespace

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

  // Read after the save: adding `sql-nutzereingabe` may move the record's members.
  json antwort = json::object();
  antwort["success"] = true;
  antwort["ergebnis"] = ergebnis_json(std::move(ergebnis));
  antwort["schema"] = std::move(schema);
  antwort["typ"] = aufgabe.at("sql-typ");
  antwort["aufgaben_nr"] = nr_wert;
  antwort["level_nr"] = aufgabe.at("level-nr");
  antwort["test"] = std::move(test);
  json_antwort(res, antwort);
}
