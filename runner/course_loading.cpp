/*
 * Turns a course folder into a record for the runner and builds the course's SQLite database from
 * its script. Loading reads the folder's JSON file, checks its structure, shuffles multiple-choice
 * answers and gathers the tasks of the levels into one flat list. Structural errors are thrown
 * inside and end at the outer loading function, which reports them on the console and returns a
 * default record. Building the database is a separate call that takes finished paths.
 */
#include "runner/course_loading.h"

#include "frame/course_file.h"
#include "frame/pfad.h"
#include "frame/text.h"
#include "sql/connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Raised when the course file breaks the expected structure; its text reaches the console through
// the catch in kurs_daten_laden.
struct nicht_ladbar : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Seeded once per thread from the system's entropy, never by the program, so every opening
// draws a new order.
std::mt19937_64& zufall() {
  // Being thread_local, the generator is not shared between threads, so drawing from it needs no
  // lock.
  thread_local std::mt19937_64 gen = [] {
    std::random_device rd;
    std::seed_seq saat{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(saat);
  }();
  return gen;
}

// The returned reference points into `obj` and is valid only while that value lives unchanged.
const json& pflicht(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) throw nicht_ladbar(std::string("Schlüssel '") + key + "' fehlt in der Kursdatei");
  return *it;
}

const std::string& pflicht_text(const json& obj, const char* key) {
  const json& w = pflicht(obj, key);
  if (!w.is_string()) throw nicht_ladbar(std::string("'") + key + "' ist kein Text");
  return w.get_ref<const std::string&>();
}

// Counterpart of pflicht for optional keys: an absent key gives null instead of an exception.
json kann(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? json(nullptr) : *it;
}

// Checks one task record and gives a multiple-choice task its shuffled answer list.
void aufgabe_vorbereiten(json& aufgabe) {
  if (!aufgabe.is_object()) throw nicht_ladbar("ein Aufgaben-Datensatz ist kein Objekt");
  auto art = aufgabe.find("quiz-art");
  if (art == aufgabe.end() || *art != "multiple-choice") return;
  const json& richtig = pflicht(aufgabe, "quiz-loesungen");
  const json& falsch = pflicht(aufgabe, "quiz-falsche-antworten");
  if (!richtig.is_array() || !falsch.is_array())
    throw nicht_ladbar("die Antwortlisten einer Multiple-Choice-Aufgabe sind keine Listen");
  // Works on a copy, so the solutions stay apart from the wrong answers: ["A"] and ["B","C"] give
  // three shuffled entries while both source lists keep their order.
  json liste = richtig;
  for (const auto& a : falsch) liste.push_back(a);
  std::shuffle(liste.begin(), liste.end(), zufall());
  aufgabe["quiz-antwort-liste"] = std::move(liste);
}

kurs_datensatz laden(const plattform& p, const std::string& ordner_ref) {
  auto namen = json_eintraege(pfad_aus_utf8(ordner_ref));
  if (namen.empty()) throw nicht_ladbar("Keine Kursdatei (.json) im Ordner '" + ordner_ref + "'");
  json daten = json_datei_lesen(pfad_aus_utf8(ordner_ref) / pfad_aus_utf8(namen.front()));
  // Leaves without an exception, so the caller gets a default record and no console message.
  if (json_leer(daten)) return {};
  if (!daten.is_object()) throw nicht_ladbar("Die Kursdatei enthält kein JSON-Objekt");

  kurs_datensatz kurs;
  // The levels are copied to the heap because `daten` ends with this function, while the task
  // pointers taken below must outlive it.
  kurs.levels = std::make_shared<json>(pflicht(daten, "levels"));
  json& levels = *kurs.levels;
  if (!levels.is_array()) throw nicht_ladbar("'levels' ist keine Liste");
  for (json& level : levels) {
    if (!level.is_object()) throw nicht_ladbar("ein Level-Datensatz ist kein Objekt");
    auto it = level.find("aufgaben");
    if (it == level.end()) throw nicht_ladbar("Schlüssel 'aufgaben' fehlt in einem Level");
    if (!it->is_array()) throw nicht_ladbar("'aufgaben' ist keine Liste");
    for (json& aufgabe : *it) {
      aufgabe_vorbereiten(aufgabe);
      // Points into the shared levels, so those arrays must not grow or shrink afterwards.
      // Numbering runs across levels: with two tasks in the first level, the second level starts
      // at index 2.
      kurs.aufgaben.push_back(&aufgabe);
    }
  }

  kurs.kurs_name = kann(daten, "kurs-name");
  kurs.db_erklaerung = kann(daten, "db-erklaerung");
  kurs.lizenztext = kann(daten, "lizenztext");
  kurs.db_datei = pflicht_text(daten, "db-name");
  kurs.db_name = pfad_verbinden(p, ordner_ref, kurs.db_datei);
  kurs.sql_skript = pfad_verbinden(p, ordner_ref, pflicht_text(daten, "sql-skript"));
  kurs.custom_css = pflicht_text(daten, "custom-css");
  // Joins the lines without a separator: "a\nb" becomes "ab".
  std::erase(kurs.custom_css, '\n');
  kurs.sql_hilfe = pflicht(daten, "sql-hilfe");
  kurs.erd_hilfe = pflicht(daten, "erd-hilfe");
  // Set last, so a record marked as loaded has passed all checks above.
  kurs.geladen = true;
  return kurs;
}

}  // namespace

kurs_datensatz kurs_daten_laden(konsole& k, const plattform& p, const std::string& ordner_ref) {
  try {
    return laden(p, ordner_ref);
  } catch (const std::exception& fehler) {
    k.zeile(fehler.what());
    k.zeile("Kein korrektes Kurs-Verzeichnis.\n");
    return {};
  }
}

// Throws when the database cannot be opened; an unreadable or failing script is only reported on
// the console.
void db_erzeugen(konsole& k, const std::string& db_pfad, const std::string& skript_pfad) {
  k.zeile("DB wird erstellt...");
  // Closing rolls back a transaction that a failing script had opened.
  sqlite_verbindung db;
  int rc = sqlite_oeffnen(db_pfad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
  if (rc != SQLITE_OK) throw std::runtime_error(sqlite_meldung(db, rc) + ": '" + db_pfad + "'");

  std::string skript;
  try {
    skript = datei_lesen(pfad_aus_utf8(skript_pfad));
  } catch (const std::exception& fehler) {
    k.zeile(fehler.what());
    k.zeile(einsetzen("SQL-Skriptdatei: {} nicht gefunden\n => Leere DB {} erstellt\n", skript_pfad, db_pfad));
    return;
  }

  std::string meldung;
  if (!utf8_gueltig(skript)) {
    meldung = "'" + skript_pfad + "' ist kein gültiger UTF-8-Text";
  } else if (skript.find('\0') != std::string::npos) {
    // SQLite would stop reading at the first NUL and report success for the rest.
    meldung = "'" + skript_pfad + "' enthält ein NUL-Zeichen";
  } else {
    char* fehler = nullptr;
    // sqlite3_exec stops at the first error, and statements already committed before it stay.
    // Autocommit being off after success means the script left a transaction open; without the
    // COMMIT, closing would discard its changes.
    if (sqlite3_exec(db.get(), skript.c_str(), nullptr, nullptr, &fehler) != SQLITE_OK) {
      meldung = fehler ? fehler : sqlite3_errmsg(db.get());
    } else if (!sqlite3_get_autocommit(db.get()) &&
               sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, &fehler) != SQLITE_OK) {
      meldung = fehler ? fehler : sqlite3_errmsg(db.get());
    }
    // Frees the message only after its text was copied into `meldung`; a null pointer is allowed
    // here.
    sqlite3_free(fehler);
  }
  if (!meldung.empty()) {
    k.zeile("Fehler bei der Ausführung des Skripts:");
    k.zeile(meldung);
  }
}
