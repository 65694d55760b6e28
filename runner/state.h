// The runner state and everything a runner route handler needs, in one record per process.
//
// `mutex` is the runner-state mutex: every handler holds it while it reads or changes
// `ordner_name`, `ordner_ref`, `inhalt`, `db_name`, `root`, `sql_skript`, `fremdschluessel` or
// the second dataset's members, the database and file work that depends on them included (the
// video route only while it reads `ordner_name`; the folder dialog releases it while it is
// open). The course page replaces the course's members step by step when it opens a course.
// The shared part of the context (frame/programm.h) is set before serving and only read after.
// `abbruch` is the one member used without the mutex: the stop route reaches the running
// learner SQL through it while the query holds the mutex (it has a lock of its own).
#pragma once

#include "frame/json.h"
#include "frame/programm.h"
#include "runner/course_content.h"
#include "sql/checker.h"
#include "sql/schema.h"
#include "sql/skript.h"
#include "sql/sql_runner.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

struct runner_zustand {
  std::mutex mutex;
  std::string ordner_name;
  // The folder reference the open course was opened with, exactly as GET "/kurs" got it; the
  // course page hands it back as "ordner" (course_binding.h). Set together with ordner_name.
  std::string ordner_ref;
  kurs_inhalt inhalt;
  // The course file as it was opened: its path and its mark (runner/urstand.h, db_merkmal's
  // text), so a course written again since is told apart (course_binding.h).
  std::string kursdatei;
  std::string kursdatei_merkmal;
  std::string db_name;
  // The folder chooser's handle while a dialog is open (frame/folder_chooser.h).
  void* root = nullptr;
  // Of the open course: its script, for the reset, and whether its course file turns foreign
  // keys on for every connection to its database.
  std::string sql_skript;
  bool fremdschluessel = false;
  bool transaktionen = false;  // the course file's "transaktionen" is true
  // The last schema listing of `db_name`; forgotten whenever a course opens or its database
  // is rebuilt.
  schema_vorrat schema;
  // What the runs on the open course left of its catalogue count, for that listing.
  katalog_stand katalog;
  // The second dataset's database and its scratch copy (course_loading.h); empty when the course
  // has none or it could not be built.
  std::string pruef_db;
  std::string pruef_arbeit;
  std::shared_ptr<loesungs_ablage> pruef_ablage;
  sql_abbruch abbruch;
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
