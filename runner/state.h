// The runner state and everything a runner route handler needs, in one record per process.
//
// `mutex` is the runner-state mutex: every handler holds it while it reads or changes
// `ordner_name`, `ordner_ref`, `inhalt`, `db_name`, `root`, `sql_skript`, `fremdschluessel` or
// the second dataset's members, the database and file work that depends on them included (the
// video route only while it reads `ordner_name`; the folder dialog releases it while it is open). The course page
// replaces the course's members step by step when it opens a course.
// `platt`, `ausgabe` and the folders are set before serving and only read afterwards.
// `abbruch` is the one member used without the mutex: the stop route reaches the running
// learner SQL through it while the query holds the mutex (it has a lock of its own).
#pragma once

#include "frame/console.h"
#include "frame/json.h"
#include "frame/platform.h"
#include "runner/course_content.h"
#include "sql/checker.h"
#include "sql/sql_runner.h"

#include <filesystem>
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
  std::string db_name;
  // The folder chooser's handle while a dialog is open (frame/folder_chooser.h).
  void* root = nullptr;
  // Of the open course: its script, for the reset, and whether its course file turns foreign
  // keys on for every connection to its database.
  std::string sql_skript;
  bool fremdschluessel = false;
  // The second dataset's database and its scratch copy (course_loading.h); empty when the course
  // has none or it could not be built.
  std::string pruef_db;
  std::string pruef_arbeit;
  std::shared_ptr<loesungs_ablage> pruef_ablage;
  sql_abbruch abbruch;
};

struct runner_kontext {
  plattform platt;
  konsole* ausgabe = nullptr;
  runner_zustand zustand;
  std::filesystem::path templates;
  std::filesystem::path static_ordner;
};

// Sets up `k` for the program described by `p`: its templates and static folders lie in the
// program folder.
void runner_kontext_einrichten(runner_kontext& k, const plattform& p, konsole& ausgabe);
