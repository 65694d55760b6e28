#include "kurs/kurs_laden.h"

#include "frame/konsole.h"
#include "kurs/kursdatei.h"
#include "frame/datei_ersetzen.h"
#include "frame/datei_oeffnen.h"
#include "frame/fehler.h"
#include "frame/dateiname.h"
#include "kurs/kurs_dateinamen.h"
#include "frame/pfad.h"
#include "frame/text.h"
#include "sql/sqlite_verbindung.h"
#include "sql/skript.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Seeded once per thread from the system's entropy, never by the program, so every opening
// draws a new order.
std::mt19937_64& zufall() {
  thread_local std::mt19937_64 gen = [] {
    std::random_device rd;
    std::seed_seq saat{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(saat);
  }();
  return gen;
}

const json& pflicht(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) throw server_fehler(std::string("Schlüssel '") + key + "' fehlt in der Kursdatei");
  return *it;
}

const std::string& pflicht_text(const json& obj, const char* key) {
  const json& w = pflicht(obj, key);
  if (!w.is_string()) throw server_fehler(std::string("'") + key + "' ist kein Text");
  return w.get_ref<const std::string&>();
}

json kann(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? json(nullptr) : *it;
}

// Checks one task record and gives a multiple-choice task its shuffled answer list.
void aufgabe_vorbereiten(json& aufgabe) {
  if (!aufgabe.is_object()) throw server_fehler("ein Aufgaben-Datensatz ist kein Objekt");
  auto art = aufgabe.find("quiz-art");
  if (art == aufgabe.end() || *art != "multiple-choice") return;
  const json& richtig = pflicht(aufgabe, "quiz-loesungen");
  const json& falsch = pflicht(aufgabe, "quiz-falsche-antworten");
  if (!richtig.is_array() || !falsch.is_array())
    throw server_fehler("die Antwortlisten einer Multiple-Choice-Aufgabe sind keine Listen");
  json liste = richtig;
  for (const auto& a : falsch) liste.push_back(a);
  std::shuffle(liste.begin(), liste.end(), zufall());
  aufgabe["quiz-antwort-liste"] = std::move(liste);
}

kurs_datensatz laden(const plattform& p, const std::string& ordner_ref) {
  auto namen = json_eintraege(pfad_aus_utf8(ordner_ref));
  if (namen.empty()) throw server_fehler("Keine Kursdatei (.json) im Ordner '" + ordner_ref + "'");
  json daten = json_datei_lesen(pfad_aus_utf8(ordner_ref) / pfad_aus_utf8(namen.front()));
  if (json_leer(daten)) return {};
  if (!daten.is_object()) throw server_fehler("Die Kursdatei enthält kein JSON-Objekt");

  kurs_datensatz kurs;
  json levels = pflicht(daten, "levels");
  if (!levels.is_array()) throw server_fehler("'levels' ist keine Liste");
  for (json& level : levels) {
    if (!level.is_object()) throw server_fehler("ein Level-Datensatz ist kein Objekt");
    auto it = level.find("aufgaben");
    if (it == level.end()) throw server_fehler("Schlüssel 'aufgaben' fehlt in einem Level");
    if (!it->is_array()) throw server_fehler("'aufgaben' ist keine Liste");
    for (json& aufgabe : *it) aufgabe_vorbereiten(aufgabe);
  }
  kurs.inhalt = kurs_inhalt(std::move(levels));

  kurs.kurs_name = kann(daten, "kurs-name");
  kurs.db_erklaerung = kann(daten, "db-erklaerung");
  kurs.lizenztext = kann(daten, "lizenztext");
  kurs.db_datei = pflicht_text(daten, "db-name");
  const std::string& skript = pflicht_text(daten, "sql-skript");
  // The learner's SQL, the author's solutions and the script run against these files, so they
  // must be the course folder's own: a name or a link that leads elsewhere makes the course
  // unreadable rather than touching another program's database.
  if (std::string fehler = kurs_dateinamen_fehler(daten, p.system); !fehler.empty()) throw server_fehler(fehler);
  const json pruef = kann(daten, "pruef-skript");
  if (!pruef.is_null() && !pruef.is_string()) throw server_fehler("'pruef-skript' ist kein Text");
  const std::string pruef_name = pruef.is_string() ? pruef.get<std::string>() : std::string();
  for (const auto& [key, name] : {std::pair{"db-name", kurs.db_datei}, std::pair{"sql-skript", skript},
                                  std::pair{"pruef-skript", pruef_name}}) {
    if (!name.empty() && !bleibt_im_ordner(pfad_aus_utf8(ordner_ref), name))
      throw server_fehler(std::string("'") + key + "' der Kursdatei führt aus dem Kursordner hinaus: '" + name + "'");
  }
  kurs.kursdatei = pfad_verbinden(p, ordner_ref, namen.front());
  kurs.db_name = pfad_verbinden(p, ordner_ref, kurs.db_datei);
  kurs.sql_skript = pfad_verbinden(p, ordner_ref, skript);
  if (!pruef_name.empty()) kurs.pruef_skript = pfad_verbinden(p, ordner_ref, pruef_name);
  kurs.custom_css = pflicht_text(daten, "custom-css");
  std::erase(kurs.custom_css, '\n');
  kurs.sql_hilfe = pflicht(daten, "sql-hilfe");
  kurs.erd_hilfe = pflicht(daten, "erd-hilfe");
  kurs.fremdschluessel = kann(daten, "fremdschluessel") == true;
  kurs.transaktionen = kann(daten, "transaktionen") == true;
  kurs.geladen = true;
  return kurs;
}

}  // namespace

kurs_datensatz kurs_daten_laden(const plattform& p, const std::string& ordner_ref) {
  try {
    return laden(p, ordner_ref);
  } catch (const std::exception& fehler) {
    kurs_datensatz leer;
    leer.fehler = fehler.what();
    return leer;
  }
}

namespace {

// Failures of the machine rather than of the script: the build did not finish, and what it
// left says nothing about the course.
bool abgebrochen(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return true;
    default:
      return false;
  }
}

// Builds cut short by a killed process leave their file. Another runner may be building the
// same course at this moment in a file of the same kind, so only files an hour old are taken
// for leftovers; the file of the fixed name that builds used before is always one.
void alte_bauten_entfernen(const fs::path& ziel) {
  const std::string anfang = utf8_aus_pfad(ziel.filename()) + ".im-aufbau";
  const auto grenze = fs::file_time_type::clock::now() - std::chrono::hours(1);
  std::error_code ec;
  for (fs::directory_iterator it(ziel.parent_path().empty() ? fs::path(".") : ziel.parent_path(), ec), ende; !ec && it != ende;
       it.increment(ec)) {
    const std::string name = utf8_aus_pfad(it->path().filename());
    if (name.compare(0, anfang.size(), anfang) != 0) continue;
    std::error_code ec2;
    if (name == anfang || name.compare(anfang.size(), 1, "-") == 0 || it->last_write_time(ec2) < grenze)
      fs::remove(it->path(), ec2);
  }
}

}  // namespace

db_bau db_erzeugen(const std::string& db_pfad, const std::string& skript_pfad, bool fremdschluessel,
                   std::chrono::milliseconds frist) {
  db_bau bericht;
  const fs::path ziel = pfad_aus_utf8(db_pfad);
  alte_bauten_entfernen(ziel);
  // A name of its own for each build, so two runners opening one course at once never remove
  // each other's file; the later rename wins, and either file is a whole database.
  neue_datei bau(ziel.parent_path(), utf8_aus_pfad(ziel.filename()) + ".im-aufbau.");
  bau.abschliessen();

  int rc = SQLITE_OK;
  std::string meldung;
  {
    // A transaction that a failing script had opened is rolled back by the sync or the close.
    sqlite_verbindung db;
    rc = skript_bau_oeffnen(utf8_aus_pfad(bau.pfad()), fremdschluessel, db);
    if (rc != SQLITE_OK) throw server_fehler(sqlite_meldung(db, rc) + ": '" + db_pfad + "'");

    std::string skript;
    bool gelesen = true;
    try {
      skript = datei_lesen(pfad_aus_utf8(skript_pfad));
    } catch (const std::exception& fehler) {
      bericht.meldungen.push_back(fehler.what());
      bericht.meldungen.push_back(einsetzen("SQL-Skriptdatei: {} nicht gefunden\n => Leere DB {} erstellt\n", skript_pfad, db_pfad));
      gelesen = false;
    }

    if (!gelesen) {
      // The empty database stays, as the line says.
    } else if (!utf8_gueltig(skript)) {
      meldung = "'" + skript_pfad + "' ist kein gültiger UTF-8-Text";
    } else if (skript.find('\0') != std::string::npos) {
      // SQLite would stop reading at the first NUL and report success for the rest.
      meldung = "'" + skript_pfad + "' enthält ein NUL-Zeichen";
    } else {
      if (auto f = skript_ausfuehren(db.get(), skript, frist)) {
        rc = f->rc;
        // Nothing but the bound interrupts this connection.
        if (rc == SQLITE_INTERRUPT) {
          bericht.frist_um = true;
          bericht.meldungen.push_back("DB " + db_pfad + " wurde nicht erstellt: Das SQL-Skript " + skript_pfad +
                                      " lief länger als " + dauer_text(frist) + " und wurde bei Anweisung " +
                                      std::to_string(f->nummer) + " in Zeile " + std::to_string(f->zeile) +
                                      " abgebrochen");
        } else {
          meldung = f->meldung;
        }
      }
    }
    if (!meldung.empty()) {
      bericht.meldungen.push_back("Fehler bei der Ausführung des Skripts:");
      bericht.meldungen.push_back(std::move(meldung));
    }
    if (!abgebrochen(rc))
      if (int s = skript_bau_sichern(db.get()); s != SQLITE_OK) rc = s;
  }
  db_nebendateien_entfernen(bau.pfad());

  if (bericht.frist_um || abgebrochen(rc)) {
    // The file goes with `bau`.
    if (!bericht.frist_um)
      bericht.meldungen.push_back(einsetzen("DB {} wurde nicht fertig erstellt und wird beim nächsten Öffnen neu erstellt", db_pfad));
    bericht.fertig = false;
    return bericht;
  }
  db_nebendateien_entfernen(ziel);
  try {
    bau.ersetzen(ziel);
  } catch (...) {
    bericht.danach = std::current_exception();
  }
  return bericht;
}

fs::path pruef_db_pfad(const std::string& ordner_name, const std::string& pruef_skript) {
  return pfad_aus_utf8(ordner_name) / ".urstand" / pfad_aus_utf8(utf8_aus_pfad(pfad_aus_utf8(pruef_skript).filename()) + ".db");
}

fs::path pruef_arbeit_pfad(const std::string& ordner_name, const std::string& pruef_skript) {
  return pfad_aus_utf8(ordner_name) / ".urstand" / pfad_aus_utf8(utf8_aus_pfad(pfad_aus_utf8(pruef_skript).filename()) + ".arbeit.db");
}

void db_datei_ersetzen(const fs::path& von, const fs::path& nach) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> quelle(lesen_oeffnen(von), &std::fclose);
  datei_ersetzen(nach, [&](neue_datei& neu) {
    neu.kopieren(quelle.get(), von);
    db_nebendateien_entfernen(nach);
  });
}
