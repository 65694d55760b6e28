// POST "/query": runs the learner's SQL for one task, judges it when the task asks for a test,
// lists the schema as it now stands, saves the SQL as the task's progress and answers with all
// of it. The steps keep this order on purpose: the task number is looked at only after the SQL
// ran, the check and the listing see what the learner's statements did, and the SQL is saved
// before the answer is written, so a result that has no JSON form (a BLOB) still leaves it
// saved. Whatever a step did stays done when a later step fails. The pieces that wrote, for a
// change task, join its writes in the progress store (fortschritt_schreiben.h) before the check,
// which replays them all on the second dataset.
#include "runner/kurs_bindung.h"
#include "kurs/fortschritt_schreiben.h"
#include "runner/routen.h"
#include "runner/urstand.h"
#include "sql/sql_testen.h"
#include "sql/sqlite_verbindung.h"
#include "sql/schema.h"
#include "sql/sql_ausfuehren.h"

#include <httplib.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

// How the open course's SQL runs: its foreign-key setting always; the stop only for the
// learner's own SQL, so a stop never turns into a failing solution.
sql_optionen kurs_optionen(runner_zustand& z, bool lerner) {
  sql_optionen o;
  o.fremdschluessel = z.kurs->fremdschluessel;
  o.transaktionen = z.kurs->transaktionen;
  if (lerner) o.abbruch = &z.abbruch;
  o.katalog = &z.katalog;
  return o;
}

// When the learner's SQL or the check changed the course database, the record of the database
// as the runner left it follows (runner/urstand.h), also when a later step of the route fails.
struct schreib_wache {
  konsole& aus;
  const offener_kurs& z;
  const db_merkmal vorher = db_merkmal_lesen(z.db_name);
  bool geschrieben = false;
  ~schreib_wache() {
    if (geschrieben || db_merkmal_lesen(z.db_name) != vorher) db_zuletzt_merken(aus, z.ordner_name, z.db_name);
  }
};

}  // namespace

// Holds the runner-state mutex from its first read of the open course until the answer is built.
void query(runner_kontext& k, const json& body, httplib::Response& res) {
  if (body.is_null()) {
    json_antwort(res, {{"success", false}});
    return;
  }
  const std::string& sql = body.at("sql").get_ref<const std::string&>();

  runner_zustand& z = k.zustand;
  std::lock_guard lock(z.mutex);
  if (!kurs_passt(z, body)) return kurs_gewechselt(res);
  const std::shared_ptr<const offener_kurs> kurs = z.kurs;
  schreib_wache wache{*k.ausgabe, *kurs};
  sql_optionen lerner = kurs_optionen(z, true), pruefung = kurs_optionen(z, false);
  lerner.geschrieben = pruefung.geschrieben = &wache.geschrieben;
  std::vector<std::string> schreibende;
  lerner.schreibende = &schreibende;
  anweisungs_ergebnis ergebnis = sql_ausfuehren(*k.ausgabe, sql, kurs->db_name, true, lerner);

  const json& nr_wert = body.at("aufgaben_nr");
  int64_t nr = aufgaben_nummer(nr_wert);
  json& aufgabe = z.inhalt.aufgabe(nr);

  std::optional<std::vector<std::string>> aenderungen;
  if (auto typ = aufgabe.find("sql-typ"); typ != aufgabe.end() && (*typ == "INSERT" || *typ == "DELETE" || *typ == "UPDATE")) {
    // A store that cannot take them leaves the writes unknown, and the second dataset silent.
    try {
      aenderungen = aenderungen_anhaengen(kurs->ordner_name, nr, schreibende);
    } catch (const std::exception& fehler) {
      k.ausgabe->zeile(fehler.what());
    }
  }

  json test = nullptr;
  if (test_verlangt(aufgabe)) {
    std::optional<zweiter_datensatz> zweiter;
    if (!kurs->pruef_db.empty())
      zweiter = zweiter_datensatz{kurs->pruef_db, kurs->pruef_arbeit, sql, kurs_optionen(z, true), kurs->pruef_ablage.get(), aenderungen};
    test = sql_testen(*k.ausgabe, kurs->db_name, aufgabe, ergebnis, pruefung, zweiter ? &*zweiter : nullptr);
  } else {
    k.ausgabe->zeile("Kein Test vorhanden");
  }
  // A missing database is already told in the result; there is nothing to list.
  const std::string* schema = nullptr;
  try {
    schema = &z.schema.text(kurs->db_name, &z.katalog);
  } catch (const kursdatenbank_fehlt&) {
  }
  // Copied before the save, which may add a key to the record and so move its members; a
  // missing one still fails only once the SQL is saved, and ahead of a BLOB in the text.
  auto kopie = [&](const char* key) {
    auto it = aufgabe.find(key);
    return it == aufgabe.end() ? std::nullopt : std::optional<json>(*it);
  };
  const std::optional<json> typ = kopie("sql-typ"), level = kopie("level-nr");

  aufgabe["sql-nutzereingabe"] = sql;
  fortschritt_db_schreiben(kurs->ordner_name, fortschritt_spalte::sql_code, sql, nr);
  // A solved task stays solved: a later attempt that fails does not take the mark away.
  if (urteil_erfolgreich(test)) geloest_setzen(kurs->ordner_name, nr, true);
  if (!typ) aufgabe.at("sql-typ");
  if (!level) aufgabe.at("level-nr");

  // Written straight from the row lists: building a json tree of a large result first, and
  // taking it down again, cost more than running the query.
  std::string aus;
  {
    json_schreiber s(aus);
    s.roh("{\"success\": true, \"ergebnis\": ");
    ergebnis.json_schreiben(s);
    s.roh(", \"schema\": ");
    s.roh(schema ? std::string_view(*schema) : std::string_view("[]"));
    s.roh(", \"typ\": ");
    s.wert(*typ);
    s.roh(", \"aufgaben_nr\": ");
    s.wert(nr_wert);
    s.roh(", \"level_nr\": ");
    s.wert(*level);
    s.roh(", \"test\": ");
    s.wert(test);
    s.roh(", \"geaenderte_zeilen\": [");
    for (std::size_t i = 0; i < ergebnis.geaendert.size(); ++i) {
      if (i) s.roh(", ");
      if (ergebnis.geaendert[i])
        s.ganzzahl(*ergebnis.geaendert[i]);
      else
        s.roh("null");
    }
    // The statements that ran and stay done, each with its own column names: the statement
    // result names only the last one's, and after a failure holds none of them.
    s.roh("], \"gelaufen\": [");
    for (std::size_t i = 0; i < ergebnis.gelaufen.size(); ++i) {
      const gelaufene_anweisung& g = ergebnis.gelaufen[i];
      s.roh(i ? ", {\"spalten\": [" : "{\"spalten\": [");
      for (std::size_t j = 0; j < g.spalten.size(); ++j) {
        if (j) s.roh(", ");
        s.string(g.spalten[j]);
      }
      s.roh("], \"geaendert\": ");
      if (g.geaendert)
        s.ganzzahl(*g.geaendert);
      else
        s.roh("null");
      s.roh('}');
    }
    s.roh("]");
    // Only then, so that the answer of every other run stays as it was.
    if (ergebnis.transaktion_zurueckgenommen) s.roh(", \"transaktion_zurueckgenommen\": true");
    // Likewise only for a page whose course was written again since it was opened.
    if (kurs_veraltet(z)) s.roh(", \"neu_oeffnen\": true");
    s.roh("}");
  }
  res.status = 200;
  res.set_content("", 0, "application/json");
  res.body = std::move(aus);
}

// Never takes the runner-state mutex: the query it stops holds it.
void abfrage_stoppen(runner_kontext& k, const json&, httplib::Response& res) {
  k.zustand.abbruch.stoppen();
  json_antwort(res, {{"success", true}});
}

// Runs the learner's SQL and the solution read-only, under the mutex like "/query" and with
// its bounds and stop; answers counts only.
void unterschied(runner_kontext& k, const json& body, httplib::Response& res) {
  if (body.is_null()) {
    json_antwort(res, {{"success", false}});
    return;
  }
  const std::string& sql = body.at("sql").get_ref<const std::string&>();
  int64_t nr = aufgaben_nummer(body.at("aufgaben_nr"));
  runner_zustand& z = k.zustand;
  std::lock_guard lock(z.mutex);
  if (!kurs_passt(z, body)) return kurs_gewechselt(res);
  const json& aufgabe = z.inhalt.aufgabe(nr);
  unterschied_ergebnis u = unterschied_ermitteln(*k.ausgabe, z.kurs->db_name, aufgabe, sql, kurs_optionen(z, true));
  if (u.fehler)
    json_antwort(res, {{"success", false}, {"fehler", *u.fehler}});
  else
    json_antwort(res, {{"success", true}, {"unterschied", std::move(u.zaehlung)}});
}
