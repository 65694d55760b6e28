/*
 * Runs one folder dialog from owner window to chosen path, giving up the caller's mutex only while
 * the dialog is open.
 */
#include "frame/ordner_wahl.h"

ordner_wahl ordner_auswaehlen(const plattform& p, std::unique_lock<std::mutex>& sperre, void*& root,
                              konsole& ausgabe, const ordner_wahl_art& art) {
  ordner_wahl w;
  if (p.system != "windows" || !p.dialog || root != nullptr) return w;

  void* fenster = p.dialog->fenster_erzeugen();
  // Set before the unlock, so that a call getting the mutex meanwhile already finds it non-null.
  root = fenster;

  sperre.unlock();
  std::string ergebnis;
  try {
    ergebnis = p.dialog->ordner_waehlen(fenster);
  } catch (...) {
    sperre.lock();  // the caller's lock must be held again whatever happens
    throw;
  }
  sperre.lock();

  if (art.bei_rueckkehr) art.bei_rueckkehr(ergebnis);

  std::string fehlerart, meldung;
  if (!p.dialog->fenster_zerstoeren(fenster, fehlerart, meldung)) {
    ausgabe.zeile(fehlerart);
    ausgabe.zeile(meldung);
    if (art.schliessfehler_sperrt) {
      w.ausgang = wahl_ausgang::schliessen_fehlgeschlagen;
      return w;
    }
  }
  // Also reached after a failed close when `schliessfehler_sperrt` is false, so a later call can
  // open a dialog again.
  root = nullptr;

  if (ergebnis.empty()) {
    w.ausgang = wahl_ausgang::abgebrochen;
    return w;
  }
  ausgabe.zeile(einsetzen("Ordner '{}' gewählt", ergebnis));
  w.ausgang = wahl_ausgang::gewaehlt;
  w.pfad = ergebnis;
  return w;
}
