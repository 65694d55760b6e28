// Windows has no pipe that WSAPoll can wait on, so the wake-up is a pair of connected
// loopback sockets; MSG_NOSIGNAL is not needed, as there is no SIGPIPE.
#include "frame/netz.h"

#include <string>

namespace netz {

namespace {
bool warten_fehler() {
  int e = WSAGetLastError();
  return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}

// Winsock takes an int length. A request of 3221225472 bytes is cut to 2147483647, so the call
// moves only a part and the returned count tells how much.
int laenge(size_t n) { return n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n); }
}  // namespace

void lauscher_einstellen(socket_t s) {
  // Without it Windows lets a second socket bind a port that is taken (SO_REUSEADDR there
  // means sharing), so a second program could steal the first one's connections.
  BOOL ja = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&ja), sizeof ja);
}

socket_t annehmen(socket_t lauscher, bool& warten_noetig) {
  for (;;) {
    SOCKET s = ::accept(lauscher, nullptr, nullptr);
    if (s != INVALID_SOCKET) {
      nicht_blockierend(s);
      ohne_verzoegerung(s);
      return s;
    }
    int e = WSAGetLastError();
    if (e == WSAEINTR) continue;
    warten_noetig = e == WSAEWOULDBLOCK || e == WSAECONNRESET;
    return INVALID_SOCKET;
  }
}

long empfangen(socket_t s, char* puffer, size_t n, bool& warten_noetig) {
  for (;;) {
    int r = ::recv(s, puffer, laenge(n), 0);
    if (r >= 0) return r;
    if (WSAGetLastError() == WSAEINTR) continue;
    // Reads the thread's last error again, so no other socket call may come between the failed one
    // and this.
    warten_noetig = warten_fehler();
    return -1;
  }
}

long senden(socket_t s, const char* daten, size_t n, bool& warten_noetig) {
  for (;;) {
    int r = ::send(s, daten, laenge(n), 0);
    if (r >= 0) return r;
    if (WSAGetLastError() == WSAEINTR) continue;
    warten_noetig = warten_fehler();
    return -1;
  }
}

long senden(socket_t s, const char* a, size_t na, const char* b, size_t nb, bool& warten_noetig) {
  // What one call cannot count goes with the next call.
  ULONG la = static_cast<ULONG>(laenge(na));
  size_t platz = 0x7fffffff - la;
  ULONG lb = la < na ? 0 : static_cast<ULONG>(nb < platz ? nb : platz);
  WSABUF teile[2] = {{la, const_cast<char*>(a)}, {lb, const_cast<char*>(b)}};
  for (;;) {
    DWORD gesendet = 0;
    if (::WSASend(s, teile, 2, &gesendet, 0, nullptr, nullptr) == 0) return static_cast<long>(gesendet);
    if (WSAGetLastError() == WSAEINTR) continue;
    warten_noetig = warten_fehler();
    return -1;
  }
}

int warten(pollfd* fds, size_t n, int ms) {
  for (;;) {
    int r = ::WSAPoll(fds, static_cast<ULONG>(n), ms);
    if (r >= 0 || WSAGetLastError() != WSAEINTR) return r;
  }
}

std::string letzter_fehler() { return "Fehler " + std::to_string(WSAGetLastError()); }

// Windows retries a refused connection for about two seconds even on loopback, hence the
// longer bound; select, because WSAPoll of older Windows versions never reports a failed
// connection.
bool verbindung_angenommen(const sockaddr* ziel, socklen_t laenge) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return false;
  u_long nicht_blockieren = 1;
  ioctlsocket(s, FIONBIO, &nicht_blockieren);
  bool belegt = false;
  if (connect(s, ziel, laenge) == 0) {
    belegt = true;
  } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set schreiben, fehler;
    FD_ZERO(&schreiben);
    FD_ZERO(&fehler);
    FD_SET(s, &schreiben);
    FD_SET(s, &fehler);
    timeval frist{3, 0};
    int bereit = select(0, nullptr, &schreiben, &fehler, &frist);
    belegt = bereit == 0 || (bereit > 0 && FD_ISSET(s, &schreiben) && !FD_ISSET(s, &fehler));
  }
  closesocket(s);
  return belegt;
}

void nicht_blockierend(socket_t s) {
  u_long an = 1;
  ::ioctlsocket(s, FIONBIO, &an);
}

void ohne_verzoegerung(socket_t s) {
  BOOL an = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&an), sizeof an);
}

void schliessen(socket_t s) {
  ::shutdown(s, SD_BOTH);
  ::closesocket(s);
}

// Builds the pair within one thread: listen on loopback, connect to it, accept, then drop the
// listener. Both entries of w stay INVALID_SOCKET unless every step succeeds.
bool wecker_anlegen(socket_t (&w)[2]) {
  w[0] = w[1] = INVALID_SOCKET;
  SOCKET hoerer = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (hoerer == INVALID_SOCKET) return false;
  // Zeroed, so the port is 0 and bind picks a free one; getsockname then writes that port back
  // into the address that connect uses.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int l = sizeof a;
  BOOL ja = TRUE;
  ::setsockopt(hoerer, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&ja), sizeof ja);
  bool ok = ::bind(hoerer, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(hoerer, reinterpret_cast<sockaddr*>(&a), &l) == 0 && ::listen(hoerer, 1) == 0;
  SOCKET schreibend = ok ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
  // Returns before accept is called, because the listener's queue completes the connection.
  ok = schreibend != INVALID_SOCKET && ::connect(schreibend, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  SOCKET lesend = ok ? ::accept(hoerer, nullptr, nullptr) : INVALID_SOCKET;
  ::closesocket(hoerer);
  // Another program on this machine could have connected first: the accepted end must be ours.
  sockaddr_in eigen{}, gegen{};
  int le = sizeof eigen, lg = sizeof gegen;
  ok = lesend != INVALID_SOCKET && ::getsockname(schreibend, reinterpret_cast<sockaddr*>(&eigen), &le) == 0 &&
       ::getpeername(lesend, reinterpret_cast<sockaddr*>(&gegen), &lg) == 0 && eigen.sin_port == gegen.sin_port &&
       eigen.sin_addr.s_addr == gegen.sin_addr.s_addr;
  if (!ok) {
    if (lesend != INVALID_SOCKET) ::closesocket(lesend);
    if (schreibend != INVALID_SOCKET) ::closesocket(schreibend);
    return false;
  }
  // A single wake-up byte must go out at once instead of being held back to be joined with later
  // ones.
  ohne_verzoegerung(schreibend);
  // Only now, since a non-blocking connect would report WSAEWOULDBLOCK and count as failed above.
  nicht_blockierend(lesend);
  nicht_blockierend(schreibend);
  w[0] = lesend;
  w[1] = schreibend;
  return true;
}

// A failed send is ignored: when the buffers are full, unread bytes already keep the other end
// readable.
void wecken(socket_t schreibende) {
  char c = 0;
  ::send(schreibende, &c, 1, 0);
}

void wecker_leeren(socket_t lesende) {
  char b[64];
  // Takes up to 64 wake-ups per call, so many collapse into one; the non-blocking mode ends the
  // loop when nothing is left.
  while (::recv(lesende, b, sizeof b, 0) > 0) {
  }
}

// Accepts a pair that was never made; the entries are not reset, so call it once per pair.
void wecker_schliessen(socket_t (&w)[2]) {
  if (w[0] != INVALID_SOCKET) ::closesocket(w[0]);
  if (w[1] != INVALID_SOCKET) ::closesocket(w[1]);
}

}  // namespace netz
