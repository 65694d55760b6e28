/*
 * Keeps a copy of a shipped course database for the reset, and small records of file marks that
 * tell whether a database is still the one last seen. An opening compares the live file with its
 * record, copies it if needed and writes the record last. The reset accepts the copy only while it
 * matches that record, and later writes to the database move only the record's other mark. Apart
 * from urstand_ordner and the hash, the public functions turn exceptions into a console line or a
 * plain negative answer.
 */
#include "runner/urstand.h"

#include "frame/datei_lesen.h"
#include "frame/datei_ersetzen.h"
#include "frame/datei_oeffnen.h"
#include "frame/fehler.h"
#include "frame/json.h"
#include "frame/pfad.h"
#include "frame/pruefsumme.h"
#include "kurs/kurs_laden.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>

namespace fs = std::filesystem;

namespace {

void stand_schreiben(konsole& aus, const std::string& ordner_name, const std::string& db_name, const db_stand& s) {
  // Done at each write, because db_zuletzt_merken comes here without having checked the folder
  // itself.
  urstand_ordner(aus, ordner_name);
  datei_ersetzen(db_stand_pfad(ordner_name, db_name), db_stand_text(s));
}

// Appends to the whole name, so x.db gives x.db.stand beside it.
fs::path pruef_stand_pfad(const fs::path& db) { return fs::path(db).replace_filename(utf8_aus_pfad(db.filename()) + ".stand"); }

}  // namespace

fs::path urstand_ordner(konsole& aus, const std::string& ordner_name) {
  const fs::path p = pfad_aus_utf8(ordner_name) / ".urstand";
  std::error_code ec;
  // Looks at the entry itself: a link to a folder does not count as a folder here and goes on to
  // the removal.
  auto st = fs::symlink_status(p, ec);
  if (fs::is_directory(st)) return p;
  if (fs::exists(st)) {
    // remove takes a link itself away, never what it points to.
    fs::remove(p, ec);
    aus.zeile(einsetzen("{} war kein Ordner, sondern ein Verweis oder eine Datei, und wird durch einen neuen Ordner ersetzt; "
                        "wohin ein Verweis zeigte, bleibt unberührt",
                        utf8_aus_pfad(p)));
  }
  // Another runner may make it at the same moment.
  fs::create_directory(p, ec);
  // Looks again because create_directory also returns false when another runner was first. ENOTDIR
  // serves when the look succeeds but finds something other than a folder.
  if (!fs::is_directory(fs::symlink_status(p, ec))) throw server_fehler(os_fehlertext(ec ? ec.value() : ENOTDIR, p));
  return p;
}

void urstand_oeffnen(konsole& aus, const std::string& ordner_name, const std::string& db_name, bool gebaut,
                     bool erstes_oeffnen) {
  const fs::path kopie = urstand_pfad(ordner_name, db_name);
  std::optional<db_stand> alt;
  db_stand neu;
  bool kopieren = false;
  try {
    urstand_ordner(aus, ordner_name);
    alt = db_stand_lesen(db_stand_pfad(ordner_name, db_name));
    db_vergleich db(pfad_aus_utf8(db_name));
    // Carries the shipped mark over, so a branch that does not copy leaves the reset's version as
    // it was.
    neu = {alt ? alt->mitgeliefert : std::nullopt, db.merkmal};
    if (gebaut) {
      // Built from the script: a copy the course shipped earlier stays the reset's.
    } else if (alt && (db.ist(alt->zuletzt) || db.ist(alt->mitgeliefert))) {
      // With a record of shipped A and last B and the copy gone, a file matching A is copied
      // again, but one matching only B is not: that would make the learner's changes the reset's
      // version.
      kopieren = !echte_datei(kopie) && db.ist(alt->mitgeliefert);
    } else if (alt) {
      aus.zeile(einsetzen("DB {} wurde außerhalb des Kursprogramms ersetzt; das Zurücksetzen bringt von nun an diese Fassung zurück",
                          db_name));
      kopieren = true;
    } else if (erstes_oeffnen) {
      kopieren = true;
    }
    // A copy kept from earlier: the record takes its mark, also in place of a content hash it held.
    if (!kopieren && !gebaut && echte_datei(kopie) && (!alt || (neu.mitgeliefert && ist_hash(*neu.mitgeliefert)))) {
      // Without a record the copy is accepted as it stands; with an old hash it must match that
      // first, or a different file would get a valid mark.
      db_vergleich k(kopie);
      if (!alt || k.ist(neu.mitgeliefert)) neu.mitgeliefert = k.merkmal;
    }
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
    return;
  }
  if (kopieren) {
    try {
      aus.zeile(einsetzen("Kopie der DB {} für das Zurücksetzen wird angelegt...", db_name));
      db_datei_ersetzen(pfad_aus_utf8(db_name), kopie);
      // Taken from the finished copy, since that is the file urstand_fassung compares with it.
      neu.mitgeliefert = db_merkmal_von(kopie).text();
    } catch (const std::exception& fehler) {
      aus.zeile(fehler.what());
      aus.zeile(einsetzen("Kopie der DB {} für das Zurücksetzen konnte nicht angelegt werden", db_name));
      // Leaves the record unwritten, which would otherwise list the new file as known although it
      // has no copy.
      return;
    }
  }
  if (alt == neu) return;
  try {
    stand_schreiben(aus, ordner_name, db_name, neu);
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
}

std::optional<fs::path> urstand_fassung(konsole& aus, const std::string& ordner_name, const std::string& db_name) {
  try {
    urstand_ordner(aus, ordner_name);
    auto s = db_stand_lesen(db_stand_pfad(ordner_name, db_name));
    if (!s || !s->mitgeliefert) return std::nullopt;
    fs::path kopie = urstand_pfad(ordner_name, db_name);
    if (echte_datei(kopie) && db_vergleich(kopie).ist(s->mitgeliefert)) return kopie;
    aus.zeile(einsetzen("Die Kopie {} ist nicht die mitgelieferte Fassung der DB und wird nicht verwendet", utf8_aus_pfad(kopie)));
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
  return std::nullopt;
}

void db_zuletzt_merken(konsole& aus, const std::string& ordner_name, const std::string& db_name) {
  try {
    auto s = db_stand_lesen(db_stand_pfad(ordner_name, db_name));
    // Without a record there is nothing to keep up to date: the next opening makes one.
    if (!s) return;
    std::string neu = db_merkmal_von(pfad_aus_utf8(db_name)).text();
    if (neu == s->zuletzt) return;
    // The shipped mark goes back as it was read, so a learner's writes never become the reset's
    // version.
    s->zuletzt = std::move(neu);
    stand_schreiben(aus, ordner_name, db_name, *s);
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
}

std::string pruef_skript_hash(std::string_view skript, bool fremdschluessel) {
  pruefsumme s;
  // The setting comes first and ends in a newline, so the same script hashes differently with
  // foreign keys on and off.
  s.dazu(fremdschluessel ? "fremdschluessel\n" : "\n");
  s.dazu(skript);
  return s.hex();
}

bool pruef_db_aktuell(const fs::path& db, const std::string& skript_hash) {
  try {
    const fs::path p = pruef_stand_pfad(db);
    if (!echte_datei(db) || !echte_datei(p)) return false;
    json j = json::parse(datei_lesen(p), nullptr, false);
    // Broken JSON fails is_object, and a value of the wrong type throws into the catch; both lead
    // to a rebuild.
    return j.is_object() && j.value("skript", std::string()) == skript_hash && j.value("db", std::string()) == db_merkmal_von(db).text();
  } catch (const std::exception&) {
    return false;
  }
}

void pruef_db_merken(konsole& aus, const fs::path& db, const std::string& skript_hash) {
  try {
    // Call this after the build's last write: a later one changes the mark, and pruef_db_aktuell
    // then answers false.
    datei_ersetzen(pruef_stand_pfad(db), json{{"skript", skript_hash}, {"db", db_merkmal_von(db).text()}}.dump());
  } catch (const std::exception& fehler) {
    aus.zeile(fehler.what());
  }
}
