// POST "/db-zuruecksetzen": brings the open course's database back to what the course shipped
// or its script builds, for a learner whose changes made a task unsolvable. A database that
// came with the course comes back from the copy kept of it (runner/urstand.h says which is
// that); otherwise the script builds it again. The progress store is not touched: every answer, note and solved mark stays. The new
// database replaces the old one whole, so a failure leaves the old one as it was.
#include "frame/pfad.h"
#include "kurs/kurs_laden.h"
#include "kurs/fortschritt_schreiben.h"
#include "runner/routen.h"
#include "runner/urstand.h"

#include <exception>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

// Holds the runner-state mutex throughout, so no query runs on the database meanwhile.
void db_zuruecksetzen(runner_kontext& k, const json& body, httplib::Response& res) {
  std::lock_guard lock(k.zustand.mutex);
  if (!kurs_passt(k.zustand, body)) return kurs_gewechselt(res);
  const std::shared_ptr<const offener_kurs> kurs = k.zustand.kurs;
  const offener_kurs& z = *kurs;
  if (z.db_name.empty() || z.ordner_name.empty() || z.sql_skript.empty()) {
    json_antwort(res, {{"success", false}, {"fehler", "Es ist kein Kurs mit Datenbank geöffnet."}});
    return;
  }
  konsole& aus = *k.ausgabe;
  aus.zeile(einsetzen("DB {} wird zurückgesetzt...", z.db_name));
  k.zustand.schema.vergessen();
  bool fertig = false;
  std::string meldung;
  try {
    if (auto kopie = urstand_fassung(aus, z.ordner_name, z.db_name)) {
      aus.zeile(einsetzen("DB wird aus der mitgelieferten Fassung {} wiederhergestellt...", utf8_aus_pfad(*kopie)));
      db_datei_ersetzen(*kopie, pfad_aus_utf8(z.db_name));
      db_zuletzt_merken(aus, z.ordner_name, z.db_name);
      fertig = true;
    } else {
      aus.zeile(db_bau_ansage);
      db_bau bau = db_erzeugen(z.db_name, z.sql_skript, z.fremdschluessel, k.skript_frist);
      aus.zeilen(bau.meldungen);
      if (bau.danach) std::rethrow_exception(bau.danach);
      fertig = bau.fertig;
      if (fertig) db_zuletzt_merken(aus, z.ordner_name, z.db_name);
      else meldung = "Der Aufbau aus dem SQL-Skript wurde nicht fertig.";
    }
  } catch (const std::exception& fehler) {
    meldung = fehler.what();
    aus.zeile(meldung);
  }
  if (!fertig) {
    aus.zeile(einsetzen("DB {} konnte nicht zurückgesetzt werden", z.db_name));
    json_antwort(res, {{"success", false}, {"fehler", "Die Datenbank konnte nicht zurückgesetzt werden: " + meldung}});
    return;
  }
  // The learner's writes are undone, so the second dataset no longer replays them.
  aenderungen_vergessen(z.ordner_name);
  json_antwort(res, {{"success", true}});
}
