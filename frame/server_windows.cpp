// Windows has no signals for a console program: Ctrl+C, Ctrl+Break and closing the console
// window arrive at a console control handler, on a thread of their own.
#include "frame/server.h"
#include "frame/server_plattform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

HANDLE stopp_ereignis = nullptr;

// Every event is a stop request. After closing the window, logging off or shutting down, the
// system ends the process as soon as the handler returns, with a status of its own; the handler
// therefore waits a little longer than a stop may take (the system allows it 5 s), so the
// process ends as a normal stop ends it. (Both programs link user32 for the folder dialog, and
// the system then sends logoff and shutdown to windows only, not to this handler, and ends the
// process itself; they are taken here all the same.)
BOOL WINAPI steuerung(DWORD art) {
  switch (art) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(stopp_ereignis);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      SetEvent(stopp_ereignis);
      Sleep(static_cast<DWORD>(4 * stopp_frist.count()));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void prozess_vorbereiten() {
  // Every console line is UTF-8 (umlauts in the messages, paths of any letters). In text mode
  // the C runtime would turn each "\n" into "\r\n", and a "\r\n" of our own into "\r\r\n".
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  stopp_ereignis = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(steuerung, TRUE);
}

bool bedienen_bis_stopp(http_server& srv) {
  std::atomic<bool> fertig{false};
  std::thread waechter([&] {
    WaitForSingleObject(stopp_ereignis, INFINITE);
    if (fertig) return;
    ende_nach(stopp_frist);
    srv.anhalten();
  });
  bool ok = srv.bedienen();
  fertig = true;
  SetEvent(stopp_ereignis);  // wakes the waiting thread if the stop came otherwise
  waechter.join();
  return ok;
}
