// A folder dialog for tests of the Windows paths on any system: it answers with a set path,
// can hold the dialog "open" until the test lets it go, and can fail to close its window.
#pragma once

#include "frame/plattform.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

struct dialog_attrappe {
  std::string antwort;           // what the "user" picks; "" is a cancel
  bool schliessen_klappt = true;
  bool festhalten = false;       // keep the dialog open until `loslassen`

  std::shared_ptr<ordner_dialog> dialog() {
    auto d = std::make_shared<ordner_dialog>();
    d->fenster_erzeugen = [this] {
      std::lock_guard l(m);
      ++erzeugt;
      return static_cast<void*>(&fenster);
    };
    d->ordner_waehlen = [this](void*) {
      std::unique_lock l(m);
      offen = true;
      cv.notify_all();
      cv.wait(l, [this] { return !festhalten; });
      offen = false;
      return antwort;
    };
    d->fenster_zerstoeren = [this](void*, std::string& art, std::string& meldung) {
      std::lock_guard l(m);
      ++zerstoert;
      if (schliessen_klappt) return true;
      art = "Testfehler";
      meldung = "Fenster bleibt offen";
      return false;
    };
    return d;
  }

  bool warte_bis_offen() {
    std::unique_lock l(m);
    return cv.wait_for(l, std::chrono::seconds(10), [this] { return offen; });
  }
  void loslassen() {
    std::lock_guard l(m);
    festhalten = false;
    cv.notify_all();
  }
  int anzahl_erzeugt() {
    std::lock_guard l(m);
    return erzeugt;
  }

  std::mutex m;
  std::condition_variable cv;
  bool offen = false;
  int erzeugt = 0, zerstoert = 0;
  int fenster = 0;
};
