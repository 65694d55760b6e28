// The native folder dialog on Windows: IFileOpenDialog in folder mode, owned by a 1 x 1 owner
// window of our own that stays on top, so the dialog comes up in front of the browser that
// asked for it. Window, dialog and COM all live on the request's thread, which creates the
// window, shows the dialog (its modal loop pumps the window's messages) and destroys it.
#include "frame/fehler.h"
#include "frame/plattform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// winsock2.h must come before windows.h, also when a unit build puts this file ahead of the
// HTTP library's include of it.
#include <winsock2.h>
#include <windows.h>
#include <shobjidl.h>

#include <stdexcept>
#include <string>

namespace {

const wchar_t* const fenster_klasse = L"KursumgebungOrdnerwahl";

std::string utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.resize(static_cast<size_t>(n - 1));
  return s;
}

std::string systemmeldung(DWORD code) {
  wchar_t* puffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&puffer), 0, nullptr);
  std::string s = n && puffer ? utf8(puffer) : "Fehler " + std::to_string(code);
  if (puffer) LocalFree(puffer);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

server_fehler win_fehler(const char* was, DWORD code) {
  return server_fehler(std::string(was) + ": " + systemmeldung(code));
}

server_fehler com_fehler(const char* was, HRESULT hr) { return win_fehler(was, static_cast<DWORD>(hr)); }

LRESULT CALLBACK fenster_prozedur(HWND h, UINT nachricht, WPARAM w, LPARAM l) {
  if (nachricht == WM_GETMINMAXINFO) {
    // Holds the window at 1 x 1 whatever tries to size it.
    auto* mm = reinterpret_cast<MINMAXINFO*>(l);
    mm->ptMaxSize = {1, 1};
    mm->ptMaxTrackSize = {1, 1};
    mm->ptMinTrackSize = {1, 1};
    return 0;
  }
  return DefWindowProcW(h, nachricht, w, l);
}

void* fenster_erzeugen() {
  HINSTANCE modul = GetModuleHandleW(nullptr);
  WNDCLASSEXW klasse{};
  klasse.cbSize = sizeof klasse;
  klasse.lpfnWndProc = fenster_prozedur;
  klasse.hInstance = modul;
  klasse.lpszClassName = fenster_klasse;
  if (!RegisterClassExW(&klasse) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw win_fehler("Fensterklasse kann nicht registriert werden", GetLastError());

  // A popup without a sizing frame cannot be resized in either direction.
  int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 3;
  HWND h = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, fenster_klasse, L"", WS_POPUP | WS_VISIBLE, x, y, 1,
                           1, nullptr, nullptr, modul, nullptr);
  if (!h) throw win_fehler("Fenster kann nicht erzeugt werden", GetLastError());
  SetWindowPos(h, HWND_TOPMOST, x, y, 1, 1, SWP_SHOWWINDOW);
  SetForegroundWindow(h);
  return h;
}

// Releases a COM interface at the end of a scope.
template <class T>
struct com_ptr {
  T* p = nullptr;
  ~com_ptr() {
    if (p) p->Release();
  }
};

std::string ordner_waehlen(void* fenster) {
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct com_ende {
    bool aktiv;
    ~com_ende() {
      if (aktiv) CoUninitialize();
    }
  } ende{SUCCEEDED(init)};

  com_ptr<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog.p));
  if (FAILED(hr)) throw com_fehler("Ordner-Dialog kann nicht erzeugt werden", hr);
  FILEOPENDIALOGOPTIONS optionen = 0;
  if (SUCCEEDED(dialog.p->GetOptions(&optionen)))
    dialog.p->SetOptions(optionen | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);

  hr = dialog.p->Show(static_cast<HWND>(fenster));
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return "";
  if (FAILED(hr)) throw com_fehler("Ordner-Dialog kann nicht gezeigt werden", hr);

  com_ptr<IShellItem> eintrag;
  hr = dialog.p->GetResult(&eintrag.p);
  if (FAILED(hr)) throw com_fehler("Gewählter Ordner kann nicht gelesen werden", hr);
  PWSTR pfad = nullptr;
  hr = eintrag.p->GetDisplayName(SIGDN_FILESYSPATH, &pfad);
  if (FAILED(hr)) throw com_fehler("Pfad des gewählten Ordners kann nicht gelesen werden", hr);
  std::string ergebnis = utf8(pfad);
  CoTaskMemFree(pfad);
  return ergebnis;
}

bool fenster_zerstoeren(void* fenster, std::string& fehlerart, std::string& meldung) {
  if (DestroyWindow(static_cast<HWND>(fenster))) return true;
  DWORD code = GetLastError();
  fehlerart = "Win32-Fehler " + std::to_string(code);
  meldung = "Das Fenster des Ordner-Dialogs kann nicht geschlossen werden: " + systemmeldung(code);
  return false;
}

}  // namespace

std::shared_ptr<ordner_dialog> windows_ordner_dialog() {
  auto d = std::make_shared<ordner_dialog>();
  d->fenster_erzeugen = fenster_erzeugen;
  d->ordner_waehlen = ordner_waehlen;
  d->fenster_zerstoeren = fenster_zerstoeren;
  return d;
}
