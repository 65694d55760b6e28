// The six save routes. Each takes a task number and one value, checks the number against the
// open course before anything changes, then sets the task record's key and the store's column
// together under the runner-state mutex, so that memory and store never drift apart between
// two saves.
#include "frame/fehler.h"
#include "runner/kurs_bindung.h"
#include "kurs/fortschritt_schreiben.h"
#include "runner/routen.h"

#include <optional>
#include <stdexcept>

namespace {

struct speicher_regel {
  const char* wert_key;       // body key of the value
  nr_art art;
  const char* aufgaben_key;   // task record key that is set
  fortschritt_spalte spalte;
  bool als_text;              // the record and the column take the value's text form
};

// Saves one value; returns the task record's `quiz-loesungen` when `loesungen` is asked for, or
// nothing after answering 409 for a page of another course. The course is checked first: a
// task number is only meaningful in the course the page was made for. `text` is the body as it
// arrived.
std::optional<json> speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res,
                              const speicher_regel& r, bool loesungen = false) {
  std::lock_guard lock(k.zustand.mutex);
  if (!kurs_passt(k.zustand, body)) {
    kurs_gewechselt(res);
    return std::nullopt;
  }
  const json& nr_wert = body.at("aufgaben_nr");
  const json& wert = body.at(r.wert_key);
  int64_t nr = aufgaben_nummer(nr_wert, r.art);
  // A whole number beyond SQLite's integers has its digits as its text form, and no column
  // can hold it; the value read from the body no longer tells, its text does.
  std::optional<std::string> gross;
  if (wert.is_number_float() || wert.is_number_unsigned()) gross = ganzzahl_jenseits_int64(text, r.wert_key);
  json& aufgabe = k.zustand.inhalt.aufgabe(nr);
  json gespeichert = r.als_text ? json(gross ? *gross : text_form(wert)) : wert;
  aufgabe[r.aufgaben_key] = gespeichert;
  if (gross && !r.als_text) throw server_fehler("Zahl zu groß für eine SQLite-Ganzzahl: " + *gross);
  fortschritt_db_schreiben(k.zustand.kurs->ordner_name, r.spalte, gespeichert, nr);
  return loesungen ? aufgabe.at("quiz-loesungen") : json();
}

void einfach(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res,
             const speicher_regel& r) {
  if (!body.is_null() && !speichern(k, text, body, res, r)) return;
  json_antwort(res, {{"success", true}});
}

}  // namespace

void status_aendern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res) {
  einfach(k, text, body, res,
          {"aufgabe_verstanden", nr_art::ganzzahl, "verstanden", fortschritt_spalte::verstanden, true});
}

void text_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res) {
  einfach(k, text, body, res, {"text", nr_art::umwandlung, "text-nutzereingabe", fortschritt_spalte::eingabe, false});
}

void quiz_eingabe_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res) {
  einfach(k, text, body, res,
          {"quiz-eingabe", nr_art::umwandlung, "quiz-nutzereingabe", fortschritt_spalte::quiz_eingabe, false});
}

void mc_quiz_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res) {
  // The answer carries the task's solutions, so a body without a task cannot be answered.
  if (body.is_null()) throw server_fehler("keine Daten für die Multiple-Choice-Antwort");
  auto lsg = speichern(k, text, body, res,
                       {"geklickte-antworten", nr_art::umwandlung, "mc-antworten", fortschritt_spalte::mc_antworten, false},
                       true);
  if (lsg) json_antwort(res, {{"success", true}, {"lsg", std::move(*lsg)}});
}

void erd_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res) {
  einfach(k, text, body, res, {"mermaid-code", nr_art::ganzzahl, "erd-nutzereingabe", fortschritt_spalte::erd, false});
}

void notizen_speichern(runner_kontext& k, std::string_view text, const json& body, httplib::Response& res) {
  einfach(k, text, body, res, {"notizen", nr_art::ganzzahl, "notizen", fortschritt_spalte::notizen, false});
}

// Marks for the tasks the page judges itself (quizzes); /query marks SQL tasks on its own.
void geloest_setzen_route(runner_kontext& k, const json& body, httplib::Response& res) {
  if (!body.is_null()) {
    int64_t nr = aufgaben_nummer(body.at("aufgaben_nr"));
    const json& geloest = body.at("geloest");
    if (!geloest.is_boolean()) throw server_fehler("'geloest' ist kein Wahrheitswert: " + json_text(geloest));
    std::lock_guard lock(k.zustand.mutex);
    if (!kurs_passt(k.zustand, body)) return kurs_gewechselt(res);
    k.zustand.inhalt.aufgabe(nr);
    geloest_setzen(k.zustand.kurs->ordner_name, nr, geloest.get<bool>());
  }
  json_antwort(res, {{"success", true}});
}

// Takes back a store moved aside: only one the course page offered (frueherer_stand), of the
// open course, whose page must name it; the page opens the course again to read it.
void eingaben_wiederherstellen(runner_kontext& k, const json& body, httplib::Response& res) {
  if (!body.is_object() || !body.contains("ordner")) throw server_fehler("'ordner' fehlt");
  const json& name = body.at("stand");
  if (!name.is_string()) throw server_fehler("'stand' ist kein Text: " + json_text(name));
  std::lock_guard lock(k.zustand.mutex);
  if (!kurs_passt(k.zustand, body)) return kurs_gewechselt(res);
  if (k.zustand.kurs->ordner_name.empty()) throw server_fehler("Es ist kein Kurs geöffnet.");
  frueheren_stand_holen(*k.ausgabe, k.zustand.kurs->ordner_name, k.zustand.inhalt, name.get<std::string>());
  json_antwort(res, {{"success", true}});
}
