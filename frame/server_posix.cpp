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
