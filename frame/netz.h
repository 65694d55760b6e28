// The socket calls of the HTTP server (frame/http_server.cpp) that differ between systems:
// the listening socket, error codes, non-blocking mode, waiting on many sockets, and the
// wake-up of the waiting thread. netz_posix.cpp and netz_windows.cpp implement them. Safe from
// any thread.
#pragma once

#include <httplib.h>  // socket_t, and on Windows the socket headers with pollfd

#if !defined(_WIN32)
#include <poll.h>
#endif

#include <cstddef>
#include <string>

namespace netz {

// Lets a listening socket have its port to itself, before it is bound: never shared with
// another socket that binds it too, and free again at once after a restart.
void lauscher_einstellen(socket_t s);

// accept without waiting: the connection, non-blocking and without Nagle's delay, or
// INVALID_SOCKET; then `warten_noetig` tells "none waits" (or one that went away before it was
// taken) from a failure such as too many open sockets.
socket_t annehmen(socket_t lauscher, bool& warten_noetig);

// recv / send without waiting: bytes moved, 0 when the peer has closed (recv only), or -1;
// after -1 `warten_noetig` tells a socket that is merely not ready from a failed one.
// Interrupted calls are repeated; a send to a closed peer never raises a signal.
long empfangen(socket_t s, char* puffer, size_t n, bool& warten_noetig);
long senden(socket_t s, const char* daten, size_t n, bool& warten_noetig);
// Two pieces in one call, `a` first, so that they leave in one segment when they fit.
long senden(socket_t s, const char* a, size_t na, const char* b, size_t nb, bool& warten_noetig);

// poll over `n` sockets for up to `ms` milliseconds; an interrupted wait is repeated, so -1
// means the wait itself failed.
int warten(pollfd* fds, size_t n, int ms);

// The text of the last failed socket call of this thread, for a console line.
std::string letzter_fehler();

// Whether a connection to `ziel` is taken within a bound (true), or refused (false). A listener
// whose queue is full (one that stopped accepting) drops the request without an answer, and a
// blocking connect would wait minutes for it; on loopback a connection is taken or refused at
// once, so one that neither happens within the bound counts as taken.
bool verbindung_angenommen(const sockaddr* ziel, socklen_t laenge);

void nicht_blockierend(socket_t s);
void ohne_verzoegerung(socket_t s);
void schliessen(socket_t s);  // both directions shut down first

// Two connected ends: a byte written to [1] makes [0] readable. False when none could be made.
bool wecker_anlegen(socket_t (&w)[2]);
void wecken(socket_t schreibende);
void wecker_leeren(socket_t lesende);
void wecker_schliessen(socket_t (&w)[2]);

}  // namespace netz
