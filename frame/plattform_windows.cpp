#include "frame/plattform.h"
#include "frame/fehler.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// winsock2.h must come before windows.h, also when a unit build puts this file ahead of the
// HTTP library's include of it.
#include <winsock2.h>
#include <windows.h>

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

std::shared_ptr<ordner_dialog> windows_ordner_dialog();  // ordner_dialog_windows.cpp

namespace {

// The executable's own path, in full even beyond MAX_PATH.
fs::path programm_pfad() {
  std::wstring b(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, b.data(), static_cast<DWORD>(b.size()));
    if (n == 0) throw server_fehler("Der Pfad des Programms ist nicht zu ermitteln.");
    if (n < b.size()) {
      b.resize(n);
      return fs::path(b);
    }
    b.resize(b.size() * 2);
  }
}

}  // namespace

plattform plattform_ermitteln() {
  plattform p;
  p.system = "windows";
  p.programm_ordner = programm_pfad().parent_path();
  p.dialog = windows_ordner_dialog();
  return p;
}
