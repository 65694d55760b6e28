// Windows: the temporary file is made with CREATE_NEW, which fails on any entry of that name, a
// link included, and is opened without FILE_SHARE_DELETE by nobody else, so MoveFileExW can
// put it over the target. MOVEFILE_REPLACE_EXISTING replaces a link at the target as an entry;
// MOVEFILE_WRITE_THROUGH returns only once the move is on disk, which stands in for the
// folder flush of POSIX systems.
#include "frame/datei_ersetzen.h"

#include "frame/pfad.h"
#include "frame/text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// winsock2.h must come before windows.h, also when a unit build puts this file ahead of the
// HTTP library's include of it.
#include <winsock2.h>
#include <windows.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string systemmeldung(DWORD code) {
  wchar_t* puffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&puffer), 0, nullptr);
  std::string s = n && puffer ? utf8_aus_pfad(fs::path(std::wstring(puffer, n))) : "Fehler " + std::to_string(code);
  if (puffer) LocalFree(puffer);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

// The same form as on POSIX systems, with Windows' own error numbers: "[WinError 112] ...".
[[noreturn]] void fehler_werfen(DWORD code, const fs::path& p) {
  throw std::runtime_error("[WinError " + std::to_string(code) + "] " + systemmeldung(code) + ": '" +
                           utf8_aus_pfad(p) + "'");
}

HANDLE griff(std::intptr_t g) { return reinterpret_cast<HANDLE>(g); }

}  // namespace

neue_datei::neue_datei(const fs::path& ordner, std::string_view name_anfang) : ordner_(ordner) {
  const fs::path basis = ordner.empty() ? fs::path(".") : ordner;
  for (int versuch = 0; versuch < 100; ++versuch) {
    fs::path p = basis / pfad_aus_utf8(neuer_dateiname(name_anfang));
    HANDLE h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      griff_ = reinterpret_cast<std::intptr_t>(h);
      pfad_ = p;
      return;
    }
    DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) fehler_werfen(e, p);
  }
  fehler_werfen(ERROR_FILE_EXISTS, basis);
}

neue_datei::~neue_datei() {
  if (griff_ != -1) CloseHandle(griff(griff_));
  if (!pfad_.empty()) DeleteFileW(pfad_.c_str());
}

void neue_datei::schreiben(std::string_view bytes) {
  if (griff_ == -1) throw std::logic_error("neue_datei: Datei ist nicht offen");
  const char* p = bytes.data();
  size_t rest = bytes.size();
  while (rest > 0) {
    DWORD stueck = static_cast<DWORD>(std::min<size_t>(rest, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(griff(griff_), p, stueck, &n, nullptr)) fehler_werfen(GetLastError(), pfad_);
    p += n;
    rest -= n;
  }
}

void neue_datei::kopieren(std::FILE* quelle, const fs::path& quelle_pfad) { stueckweise_kopieren(quelle, quelle_pfad, *this); }

void neue_datei::leeren() {
  if (griff_ == -1) throw std::logic_error("neue_datei: Datei ist nicht offen");
  LARGE_INTEGER null{};
  if (!SetFilePointerEx(griff(griff_), null, nullptr, FILE_BEGIN) || !SetEndOfFile(griff(griff_)))
    fehler_werfen(GetLastError(), pfad_);
}

void neue_datei::abschliessen() {
  if (griff_ == -1) return;
  HANDLE h = griff(griff_);
  griff_ = -1;
  if (!FlushFileBuffers(h)) {
    DWORD e = GetLastError();
    CloseHandle(h);
    fehler_werfen(e, pfad_);
  }
  if (!CloseHandle(h)) fehler_werfen(GetLastError(), pfad_);
}

void neue_datei::ersetzen(const fs::path& ziel) {
  if (pfad_.empty()) throw std::logic_error("neue_datei: Datei ist schon ersetzt");
  abschliessen();
  // The hidden mark belonged to the temporary file only.
  SetFileAttributesW(pfad_.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!MoveFileExW(pfad_.c_str(), ziel.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fehler_werfen(GetLastError(), ziel);
  pfad_.clear();
}
