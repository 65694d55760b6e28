// The runner state and everything a runner route handler needs, in one record per process.
//
// `mutex` is the runner-state mutex: every handler holds it while it reads `kurs` or reads or
// changes `inhalt`, `schema`, `katalog` or `root`, the database and file work that depends on
// them included (the video route only while it takes its copy of `kurs`; the folder dialog
// releases it while it is open). The open course is one record, `offener_kurs`, that the
// course page builds whole and swaps in together with its content once the opening went
// through; a failed opening leaves the course that was open before. A copy of `kurs` taken
// under the mutex stays whole after it is released.
// The shared part of the context (frame/programm.h) is set before serving and only read after.
// `abbruch` is the one member used without the mutex: the stop route reaches the running
// learner SQL through it while the query holds the mutex (it has a lock of its own).
#pragma once

#include "frame/json.h"
#include "frame/programm.h"
#include "kurs/kurs_inhalt.h"
#include "sql/sql_testen.h"
#include "sql/schema.h"
#include "sql/skript.h"
#include "sql/sql_ausfuehren.h"

#include <cassert>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

// What an opening fixes of the course; never changed once swapped in. Before the first opening
// every member is empty.
struct offener_kurs {
  std::string ordner_name;
  // The folder reference the course was opened with, exactly as GET "/kurs" got it; the course
  // page hands it back as "ordner" (kurs_bindung.h).
  std::string ordner_ref;
  // The course file as it was opened: its path and its mark (runner/urstand.h, db_merkmal's
  // text), so a course written again since is told apart (kurs_bindung.h).
  std::string kursdatei;
  std::string kursdatei_merkmal;
  std::string db_name;
  // Its script, for the reset, and whether its course file turns foreign keys on for every
  // connection to its database.
  std::string sql_skript;
  bool fremdschluessel = false;
  bool transaktionen = false;  // the course file's "transaktionen" is true
  // The second dataset's database and its scratch copy (kurs_laden.h); empty when the course
  // has none or it could not be built. Its store of the solutions' results belongs to that
  // build alone; what it keeps changes under the runner-state mutex.
  std::string pruef_db;
  std::string pruef_arbeit;
  std::shared_ptr<loesungs_ablage> pruef_ablage;
};

struct runner_zustand {
  std::mutex mutex;
  // Never null.
  std::shared_ptr<const offener_kurs> kurs = std::make_shared<const offener_kurs>();
  // The open course's tasks with what the learner saved into them; replaced with `kurs` only.
  kurs_inhalt inhalt;
  // The folder chooser's handle while a dialog is open (frame/ordner_wahl.h).
  void* root = nullptr;
  // The last schema listing of the course database; forgotten whenever an opening starts (it
  // may build a database even when it fails) or the database is rebuilt.
  schema_vorrat schema;
  // What the runs on the open course left of its catalogue count, for that listing.
  katalog_stand katalog;
  sql_abbruch abbruch;

  // The one place a course becomes the open one: `neu` and its content `neuer_inhalt` replace
  // the open course together, and the caches of the one before are forgotten. Under the mutex.
  void kurs_setzen(std::shared_ptr<const offener_kurs> neu, kurs_inhalt neuer_inhalt);
};

struct runner_kontext : programm_kontext {
  runner_zustand zustand;
  // The bound of each build from a script (course database, second dataset, reset), set before
  // serving like the shared part; tests shorten it.
  std::chrono::milliseconds skript_frist = aufbau_frist;
};

inline void runner_kontext_einrichten(runner_kontext& k, const plattform& p, konsole& ausgabe) {
  programm_kontext_einrichten(k, p, ausgabe);
}

inline void runner_zustand::kurs_setzen(std::shared_ptr<const offener_kurs> neu, kurs_inhalt neuer_inhalt) {
  // A course is whole: it has its folder and database, and a second dataset has its scratch
  // copy and its store.
  assert(neu && !neu->ordner_name.empty() && !neu->ordner_ref.empty() && !neu->db_name.empty());
  assert(neu->pruef_db.empty() == neu->pruef_arbeit.empty());
  assert(neu->pruef_db.empty() || neu->pruef_ablage);
  kurs = std::move(neu);
  inhalt = std::move(neuer_inhalt);
}
