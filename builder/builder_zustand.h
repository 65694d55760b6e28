// The builder state and everything a builder route handler needs, one record per process.
//
// `ordner`, `kurs_name` and `root` are guarded by `mutex`, the builder's one state mutex:
// every handler holds it while it reads or changes them, the file work that depends on them
// included; the folder dialog releases it while it is open. The system name and the base
// folder come from the platform record (`k.platt`, `basis_ordner`). `vorrat`, the last builds of
// the scripts the page sent, has a mutex of its own; so has `offene_laeufe`, the long runs the
// page follows, which is never reached through `mutex`.
#pragma once

#include "builder/laeufe.h"
#include "builder/skript_vorrat.h"
#include "frame/programm.h"

#include <mutex>
#include <string>

struct builder_zustand {
  std::mutex mutex;
  std::string ordner;
  std::string kurs_name;
  void* root = nullptr;
  laeufe offene_laeufe;
};

struct builder_kontext : programm_kontext {
  builder_zustand zustand;
  skript_vorrat vorrat;
};

// Sets the initial state: `ordner` the base folder.
void builder_kontext_einrichten(builder_kontext& k, const plattform& p, konsole& ausgabe);
