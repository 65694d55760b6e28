// The folder chooser both programs share: one native folder dialog at a time, opened by the
// server on the user's desktop when a route asks for it. Windows only; everywhere else it is
// never available and creates no window.
//
// The calling route holds its state mutex through `sperre`; the chooser releases it while the
// dialog is open, so other requests are served meanwhile, and takes it again before it
// returns. `root` is the program's chooser handle in its state: set while a dialog is open,
// so a second call finds it set and ends at once instead of queueing a second dialog.
//
// The two programs differ when the owner window cannot be destroyed: the runner keeps `root`
// set, so it never opens another dialog in this process (it cannot know the window is gone);
// the builder reports the failure and carries on.
#pragma once

#include "frame/konsole.h"
#include "frame/plattform.h"

#include <functional>
#include <mutex>
#include <string>

enum class wahl_ausgang { nicht_verfuegbar, abgebrochen, schliessen_fehlgeschlagen, gewaehlt };

struct ordner_wahl {
  wahl_ausgang ausgang = wahl_ausgang::nicht_verfuegbar;
  std::string pfad;  // the chosen folder; "" unless `gewaehlt`
};

struct ordner_wahl_art {
  // True for the runner: a failed close keeps `root` set.
  bool schliessfehler_sperrt = false;
  // Called under the state mutex as soon as the dialog has returned, with its result ("" for
  // a cancel), before the owner window is destroyed.
  std::function<void(const std::string&)> bei_rueckkehr;
};

// Runs one chooser call. Errors from creating the window or showing the dialog propagate
// (the request answers 500) and leave `root` as they found it after the window was made.
ordner_wahl ordner_auswaehlen(const plattform& p, std::unique_lock<std::mutex>& sperre, void*& root,
                              konsole& ausgabe, const ordner_wahl_art& art);
