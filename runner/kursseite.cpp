// GET "/kurs": opens the course named by `ordner` and renders its page. The course is built
// aside as a whole record and becomes the open one only once every step went through, so a
// failure part-way leaves the course that was open before, as it was (what the steps wrote to
// the new course's folder stays). The opening holds the mutex throughout, builds from a script
// included: each is bounded (`skript_frist`), and every request that needs the runner state
// waits for them, so none works on files the opening is writing.
#include "frame/datei_lesen.h"
#include "frame/fehler.h"
#include "frame/seiten.h"
#include "frame/pfad.h"
#include "runner/kurs_bindung.h"
#include "kurs/kurs_laden.h"
#include "kurs/fortschritt_schreiben.h"
#include "runner/routen.h"
#include "runner/urstand.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool hat_progress_db(const std::string& ordner) {
  for (const auto& e : fs::directory_iterator(pfad_aus_utf8(ordner)))
    if (e.path().filename() == "progress.db") return true;
  return false;
}

// Built again whenever the script changed, so the script as it is now always judges; otherwise
// the build of an earlier opening is used (runner/urstand.h says when it still stands for the
// script). A script that is missing, or a build cut short (one that ran out of its time included), leaves the course without a second dataset (the course
// file's author sees that in the builder's check); one that fails part-way leaves what it built,
// and the checks whose solutions then fail there judge nothing.
void pruef_db_bauen(konsole& aus, offener_kurs& z, const std::string& skript, std::chrono::milliseconds frist) {
  if (skript.empty()) return;
  std::error_code ec;
  if (!fs::is_regular_file(pfad_aus_utf8(skript), ec)) {
    aus.zeile(einsetzen("Prüfskript {} nicht gefunden: Die Aufgaben werden nur auf der Kursdatenbank geprüft", skript));
    return;
  }
  fs::path db = pruef_db_pfad(z.ordner_name, skript);
  try {
    urstand_ordner(aus, z.ordner_name);
    // Read here as well as by the build; should the script change in between, the record names
    // the older text, and the next opening builds again.
    const std::string hash = pruef_skript_hash(datei_lesen(pfad_aus_utf8(skript)), z.fremdschluessel);
    if (!pruef_db_aktuell(db, hash)) {
      aus.zeile("Zweiter Datensatz für die Prüfung:");
      aus.zeile(db_bau_ansage);
      db_bau bau = db_erzeugen(utf8_aus_pfad(db), skript, z.fremdschluessel, frist);
      aus.zeilen(bau.meldungen);
      if (bau.danach) std::rethrow_exception(bau.danach);
      if (!bau.fertig) return;
      pruef_db_merken(aus, db, hash);
    }
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
    aus.zeile(einsetzen("Zweiter Datensatz aus {} konnte nicht erstellt werden", skript));
    return;
  }
  z.pruef_db = utf8_aus_pfad(db);
  z.pruef_arbeit = utf8_aus_pfad(pruef_arbeit_pfad(z.ordner_name, skript));
  z.pruef_ablage = std::make_shared<loesungs_ablage>();
}

}  // namespace

void kursseite_laden(runner_kontext& k, const httplib::Request& req, httplib::Response& res) {
  if (!req.has_param("ordner")) throw server_fehler("Parameter 'ordner' fehlt");
  std::string ordner_ref = req.get_param_value("ordner");
  if (!ordner_ref_erlaubt(k.platt, ordner_ref)) {
    res.status = 404;
    return;
  }
  // Back and Forward must ask again: a page from the browser's cache would carry the folder
  // reference of a course that may no longer be the open one, with no request to notice it.
  res.set_header("Cache-Control", "no-store");
  std::string basis = utf8_aus_pfad(basis_ordner(k.platt));

  std::lock_guard lock(k.zustand.mutex);
  k.zustand.schema.vergessen();
  auto neu = std::make_shared<offener_kurs>();
  offener_kurs& z = *neu;
  z.ordner_name = pfad_verbinden(k.platt, basis, ordner_ref);
  z.ordner_ref = ordner_ref;

  kurs_datensatz kurs = kurs_daten_laden(k.platt, ordner_ref);
  if (!kurs.fehler.empty()) {
    k.ausgabe->zeile(kurs.fehler);
    k.ausgabe->zeile("Kein korrektes Kurs-Verzeichnis.\n");
  }
  const std::string nicht_ladbar = "Kurs im Ordner '" + ordner_ref + "' kann nicht geladen werden";
  if (!kurs.geladen) throw server_fehler(nicht_ladbar);
  kurs_inhalt inhalt = std::move(kurs.inhalt);
  z.kursdatei = kurs.kursdatei;
  z.kursdatei_merkmal = kurs.kursdatei.empty() ? "" : db_merkmal_lesen(kurs.kursdatei).text();
  z.db_name = kurs.db_name;
  z.sql_skript = kurs.sql_skript;
  z.fremdschluessel = kurs.fremdschluessel;
  z.transaktionen = kurs.transaktionen;

  if (kurs.db_datei.empty()) {
    // Open all the same, as far as it goes: its tasks, without a database or saved progress.
    k.zustand.kurs_setzen(std::move(neu), std::move(inhalt));
    seite_antwort(res, "Anwendung kann nicht gestartet werden, da kein DB-Name hinterlegt wurde.");
    return;
  }

  std::error_code ec;
  const bool db_da = fs::exists(pfad_aus_utf8(z.db_name), ec);
  bool gebaut = false;
  if (!db_da) {
    // A build that did not go through has said so; the next opening builds again.
    k.ausgabe->zeile(db_bau_ansage);
    db_bau bau = db_erzeugen(z.db_name, kurs.sql_skript, kurs.fremdschluessel, k.skript_frist);
    k.ausgabe->zeilen(bau.meldungen);
    // Another runner opening the course at the same moment may have put its build there first
    // (Windows replaces no database that is open): built from the same script, it is as good.
    if (bau.danach && !fs::exists(pfad_aus_utf8(z.db_name), ec)) std::rethrow_exception(bau.danach);
    // Not opened: its page would answer every query with a missing database, and the learner
    // would not learn why. The line above tells the author.
    if (bau.frist_um) throw server_fehler(nicht_ladbar);
    gebaut = bau.fertig;
  }
  const bool erstes_oeffnen = !hat_progress_db(z.ordner_name);
  if (db_da || gebaut) urstand_oeffnen(*k.ausgabe, z.ordner_name, z.db_name, gebaut, erstes_oeffnen);
  pruef_db_bauen(*k.ausgabe, z, kurs.pruef_skript, k.skript_frist);

  geladener_stand stand;
  if (erstes_oeffnen) {
    fortschritt_db_erzeugen(*k.ausgabe, z.ordner_name, inhalt);
    neue_speicher_vorgaben(inhalt);
  } else {
    progress_laden(*k.ausgabe, z.ordner_name, inhalt, &stand);
    // A database built afresh holds none of the learner's writes.
    if (gebaut) aenderungen_vergessen(z.ordner_name);
  }

  // Structured values travel as JSON text in escaped attributes; the page parses them.
  seiten_daten d;
  d.set("ordner", ordner_ref);
  d.set("levels", json_text(inhalt.levels()));
  d.set("custom_css", kurs.custom_css);
  d.set("sql_hilfe", json_text(kurs.sql_hilfe));
  d.set("erd_hilfe", json_text(kurs.erd_hilfe));
  d.set("titel", json_text(kurs.kurs_name));
  d.set("lizenztext", json_text(kurs.lizenztext));
  d.set("db_erklaerung", json_text(kurs.db_erklaerung));
  d.set("geloest", json_text(json(stand.geloest)));
  d.set("alter_stand", stand.alter_stand);
  // Both only where they say something, so a page without them stays as it was.
  d.set("gefolgt", stand.gefolgt);
  const std::string frueher = frueherer_stand(z.ordner_name, inhalt);
  d.set("hat_frueheren_stand", !frueher.empty());
  d.set("frueherer_stand", frueher);
  d.set("titel_text", kurs.kurs_name.is_string() ? kurs.kurs_name.get<std::string>()
                      : kurs.kurs_name.is_null() ? std::string()
                                                 : json_text(kurs.kurs_name));
  std::string seite = seite_rendern(k.templates, "kurs.html", d);
  k.zustand.kurs_setzen(std::move(neu), std::move(inhalt));
  seite_antwort(res, std::move(seite));
}
