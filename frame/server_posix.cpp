#include "frame/server.h"
#include "frame/server_plattform.h"

#include <netdb.h>
#include <poll.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

sigset_t stopp_signale() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGINT);
  sigaddset(&s, SIGTERM);
  return s;
}

}  // namespace

void prozess_vorbereiten() {
  // Signals are taken by one waiting thread; every other thread must inherit the block.
  sigset_t s = stopp_signale();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool port_wird_genutzt(int port) {
  addrinfo hinweis{};
  hinweis.ai_family = AF_INET;
  hinweis.ai_socktype = SOCK_STREAM;
  addrinfo* liste = nullptr;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool belegt = false;
  if (getaddrinfo("localhost", std::to_string(port).c_str(), &hinweis, &liste) == 0 && liste) {
    // A listener whose queue is full (one that stopped accepting) drops the connection request
    // without an answer, and a blocking connect would wait minutes for it. On loopback a
    // connection is taken or refused at once, so one that neither happens within a second
    // finds the port taken.
    if (connect(fd, liste->ai_addr, liste->ai_addrlen) == 0) {
      belegt = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int fehler = 0;
      socklen_t laenge = sizeof fehler;
      int bereit = poll(&p, 1, 1000);
      belegt = bereit == 0 || (bereit > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &fehler, &laenge) == 0 && fehler == 0);
    }
    freeaddrinfo(liste);
  }
  close(fd);
  return belegt;
}

bool bedienen_bis_stopp(http_server& srv) {
  sigset_t signale = stopp_signale();
  std::atomic<bool> fertig{false};
  std::thread waechter([&] {
    int sig = 0;
    sigwait(&signale, &sig);
    if (fertig) return;
    ende_nach(stopp_frist);
    srv.anhalten();
  });
  bool ok = srv.bedienen();
  fertig = true;
  pthread_kill(waechter.native_handle(), SIGTERM);  // wakes sigwait if the stop came otherwise
  waechter.join();
  return ok;
}
