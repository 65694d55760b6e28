// Raw HTTP over sockets of our own, for requests that a client library would clean up first or
// never send: broken-off heads, idle connections, many at once. The sockets block, each send and
// receive for at most `frist_ms`; the servers' own socket calls (frame/netz.h) and
// roh_posix.cpp / roh_windows.cpp carry what differs between systems. Everything talks to
// 127.0.0.1 (or ::1) only.
#pragma once

#include "frame/netz.h"

#include <httplib.h>

#include <string>
#include <string_view>
#include <vector>

inline constexpr int frist_ms = 5000;

// Send and receive timeouts of `ms` on a blocking socket.
void fristen_setzen(socket_t s, int ms);

// Connects to `adresse`:`port` over TCP; returns the socket or INVALID_SOCKET.
inline socket_t verbinden(const std::string& adresse, int port) {
  sockaddr_storage a{};
  socklen_t laenge = 0;
  int familie = adresse.find(':') != std::string::npos ? AF_INET6 : AF_INET;
  if (familie == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, adresse.c_str(), &v4->sin_addr) != 1) return INVALID_SOCKET;
    laenge = sizeof *v4;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET6, adresse.c_str(), &v6->sin6_addr) != 1) return INVALID_SOCKET;
    laenge = sizeof *v6;
  }
  socket_t s = socket(familie, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return s;
  fristen_setzen(s, frist_ms);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), laenge) != 0) {
    netz::schliessen(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Sockets closed at the end of a scope.
struct socket_liste {
  std::vector<socket_t> fds;
  ~socket_liste() {
    for (socket_t s : fds) netz::schliessen(s);
  }
};

inline bool alles_senden(socket_t s, std::string_view text) {
  while (!text.empty()) {
    bool warten = false;
    long n = netz::senden(s, text.data(), text.size(), warten);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// What one read brings within `frist_ms`.
enum class gelesen { daten, geschlossen, frist };

// Appends what arrives next to `ziel`; a reset counts as closed. The wait comes first, so a
// timeout is told from a closed connection on every system.
inline gelesen lesen(socket_t s, std::string& ziel) {
  pollfd p{};
  p.fd = s;
  p.events = POLLIN;
  if (netz::warten(&p, 1, frist_ms) <= 0) return gelesen::frist;
  char puffer[65536];
  bool warten = false;
  long n = netz::empfangen(s, puffer, sizeof puffer, warten);
  if (n <= 0) return gelesen::geschlossen;
  ziel.append(puffer, static_cast<size_t>(n));
  return gelesen::daten;
}

// Sends `anfrage` as it is to 127.0.0.1:`port` and returns the whole answer, read until the
// server closes (send "Connection: close"). Empty when no connection could be made.
inline std::string roh_anfrage(int port, const std::string& anfrage) {
  socket_t s = verbinden("127.0.0.1", port);
  if (s == INVALID_SOCKET) return "";
  alles_senden(s, anfrage);
  std::string antwort;
  while (lesen(s, antwort) == gelesen::daten) {
  }
  netz::schliessen(s);
  return antwort;
}

// The status code of a raw answer, 0 when there is none.
inline int roh_status(const std::string& antwort) {
  if (antwort.rfind("HTTP/1.", 0) != 0 || antwort.size() < 12) return 0;
  return std::stoi(antwort.substr(9, 3));
}
