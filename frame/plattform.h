// What differs between operating systems, in one small record handed to route set-up, so that
// tests can run the Windows and macOS paths on Linux with a fake folder dialog.
//
// `system` is the system name ("windows", "darwin", "linux", ...). `gepackt` is true when the
// program runs as a packaged macOS application: its executable lies inside a bundle's
// "Contents/MacOS" folder. `programm_ordner` is the folder of the executable, where the
// program's `templates` and `static` folders lie. `dialog` is the native folder dialog, or
// null where there is none. Set up once before serving; read-only afterwards.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The native folder dialog with its owner window (Windows only; tests supply a fake).
struct ordner_dialog {
  // Makes the 1 x 1, non-resizable, topmost owner window and returns its handle.
  std::function<void*()> fenster_erzeugen;
  // Shows the folder dialog owned by the window and blocks until it closes: the chosen
  // folder's full path, or "" when the user cancelled.
  std::function<std::string(void*)> ordner_waehlen;
  // Destroys the owner window. Returns false and sets the error's kind and message on failure.
  std::function<bool(void*, std::string& fehlerart, std::string& meldung)> fenster_zerstoeren;
};

struct plattform {
  std::string system;
  bool gepackt = false;
  std::filesystem::path programm_ordner;
  std::shared_ptr<ordner_dialog> dialog;
};

// The platform this process runs on, with the native dialog where there is one.
plattform plattform_ermitteln();

// The folder in which a program looks for course folders: the working directory, or the
// executable's folder for a packaged macOS application. Worked out anew at each call.
std::filesystem::path basis_ordner(const plattform& p);

// The part of a path after its last "/" or "\".
std::string letzte_komponente(const std::string& pfad);

// Joins two path texts with the system's separator; an absolute second part stands alone and
// an empty one leaves a trailing separator.
std::string pfad_verbinden(const plattform& p, const std::string& a, const std::string& b);
