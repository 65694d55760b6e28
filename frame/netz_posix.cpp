/*
 * Wraps the POSIX socket calls so that a connection never stalls its thread, with failures read
 * from errno. Accepted sockets come out non-blocking and close-on-exec; a read or write that finds
 * them not ready returns -1 with `warten_noetig` true, and the caller can then poll and try again.
 * The wake-up is a pipe, whose read end can be polled together with the sockets.
 */
#include "frame/netz.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace netz {

namespace {
// Not inherited by programs started from this process, or they would hold the port on.
void nicht_vererben(socket_t s) { ::fcntl(s, F_SETFD, ::fcntl(s, F_GETFD) | FD_CLOEXEC); }
}  // namespace

void lauscher_einstellen(socket_t s) {
  nicht_vererben(s);
  // SO_REUSEADDR alone: it lets a restart bind while old connections linger, and never lets a
  // second socket listen on the port (the library's default adds SO_REUSEPORT, which would).
  int ja = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
}

// `lauscher` must already be non-blocking, or accept waits here. `warten_noetig` is written only
// when INVALID_SOCKET is returned.
socket_t annehmen(socket_t lauscher, bool& warten_noetig) {
  for (;;) {
    socket_t s = ::accept(lauscher, nullptr, nullptr);
    if (s != INVALID_SOCKET) {
      nicht_vererben(s);
      nicht_blockierend(s);
      ohne_verzoegerung(s);
      return s;
    }
    if (errno == EINTR) continue;
    warten_noetig = errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EPROTO;
    return INVALID_SOCKET;
  }
}

long empfangen(socket_t s, char* puffer, size_t n, bool& warten_noetig) {
  for (;;) {
    ssize_t r = ::recv(s, puffer, n, 0);
    if (r >= 0) return static_cast<long>(r);
    if (errno == EINTR) continue;
    warten_noetig = errno == EAGAIN || errno == EWOULDBLOCK;
    return -1;
  }
}

long senden(socket_t s, const char* daten, size_t n, bool& warten_noetig) {
  for (;;) {
    ssize_t r = ::send(s, daten, n, MSG_NOSIGNAL);
    if (r >= 0) return static_cast<long>(r);
    if (errno == EINTR) continue;
    warten_noetig = errno == EAGAIN || errno == EWOULDBLOCK;
    return -1;
  }
}

long senden(socket_t s, const char* a, size_t na, const char* b, size_t nb, bool& warten_noetig) {
  // The result counts both pieces together: with na = 100, a return of 130 means all of `a` and 30
  // bytes of `b` went out, and the caller goes on from there.
  iovec teile[2] = {{const_cast<char*>(a), na}, {const_cast<char*>(b), nb}};
  msghdr m{};
  m.msg_iov = teile;
  m.msg_iovlen = 2;
  for (;;) {
    ssize_t r = ::sendmsg(s, &m, MSG_NOSIGNAL);
    if (r >= 0) return static_cast<long>(r);
    if (errno == EINTR) continue;
    warten_noetig = errno == EAGAIN || errno == EWOULDBLOCK;
    return -1;
  }
}

int warten(pollfd* fds, size_t n, int ms) {
  for (;;) {
    int r = ::poll(fds, n, ms);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Reads errno as it stands, so call it before anything else that may change errno.
std::string letzter_fehler() { return std::strerror(errno); }

// The socket is AF_INET, so `ziel` must hold an IPv4 address.
bool verbindung_angenommen(const sockaddr* ziel, socklen_t laenge) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool belegt = false;
  if (connect(fd, ziel, laenge) == 0) {
    belegt = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int fehler = 0;
    socklen_t n = sizeof fehler;
    int bereit = poll(&p, 1, 1000);
    // A refused connection also ends the poll, so readiness alone proves nothing: SO_ERROR is 0
    // for a connection made and ECONNREFUSED for a refused one. A result of 0 is the timeout.
    belegt = bereit == 0 || (bereit > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &fehler, &n) == 0 && fehler == 0);
  }
  close(fd);
  return belegt;
}

void nicht_blockierend(socket_t s) { ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK); }

void ohne_verzoegerung(socket_t s) {
  int an = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &an, sizeof an);
}

void schliessen(socket_t s) {
  ::shutdown(s, SHUT_RDWR);
  ::close(s);
}

// Both ends are non-blocking: a wake-up on a full pipe is dropped without harm, as the unread
// bytes already keep [0] readable.
bool wecker_anlegen(socket_t (&w)[2]) { return ::pipe2(w, O_CLOEXEC | O_NONBLOCK) == 0; }

void wecken(socket_t schreibende) {
  char c = 0;
  (void)!::write(schreibende, &c, 1);
}

void wecker_leeren(socket_t lesende) {
  char b[64];
  // Takes all pending wake-ups at once: 100 bytes come as 64 and 36, then the empty pipe gives -1
  // and ends the loop.
  while (::read(lesende, b, sizeof b) > 0) {
  }
}

void wecker_schliessen(socket_t (&w)[2]) {
  ::close(w[0]);
  ::close(w[1]);
}

}  // namespace netz
