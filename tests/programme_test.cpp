// The real programs: start message, busy lines, stop on Ctrl+C.
#include "kurs_fixture.h"
#include "support/programm.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

namespace {

// Ports held by the test, as listening sockets on 127.0.0.1, closed at the end of the scope
// whatever assertion ends the test. Other programs on the machine probe ports too; a
// connection that nobody accepts fills the queue and makes the next probe wait for the
// connect timeout, so a thread accepts and drops every connection.
struct gehaltene_ports {
  struct port {
    int fd;
    int nummer;
  };
  std::vector<port> ports;

  gehaltene_ports() {
    if (pipe2(halt_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  gehaltene_ports(const gehaltene_ports&) = delete;
  gehaltene_ports& operator=(const gehaltene_ports&) = delete;
  ~gehaltene_ports() {
    if (annehmer_.joinable()) {
      char c = 0;
      (void)!write(halt_[1], &c, 1);
      annehmer_.join();
    }
    for (const port& p : ports) close(p.fd);
    close(halt_[0]);
    close(halt_[1]);
  }

  // Listens on `nummer` (0: any free port); false when the port is taken. Not inherited by the
  // programs the test starts, or they would hold the port on after the test.
  bool halten(int nummer) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int ja = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(nummer));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t laenge = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &laenge) != 0) {
      close(fd);
      return false;
    }
    ports.push_back({fd, ntohs(a.sin_port)});
    return true;
  }

  // Starts accepting on every port held so far; call once, after the last `halten`.
  void annehmen() {
    annehmer_ = std::thread([this] {
      std::vector<pollfd> fds{{halt_[0], POLLIN, 0}};
      for (const port& p : ports) fds.push_back({p.fd, POLLIN, 0});
      while (poll(fds.data(), fds.size(), -1) >= 0 && !(fds[0].revents & POLLIN)) {
        for (size_t i = 1; i < fds.size(); ++i) {
          if (!(fds[i].revents & POLLIN)) continue;
          int c = accept(fds[i].fd, nullptr, nullptr);
          if (c >= 0) close(c);
        }
      }
    });
  }

 private:
  int halt_[2];
  std::thread annehmer_;
};

// A socket bound to a free loopback port, not listening; `a` gets its address. -1 on failure.
int gebunden(sockaddr_in& a) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  a = sockaddr_in{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t laenge = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &laenge) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Checks the lines up to the start message: busy lines for 1024, 1025, ... in order, then the
// start message naming the port the program serves on. Returns the ports reported busy.
std::vector<int> belegte_ports(const laufendes_programm& p, const std::regex& start) {
  std::regex busy("Port (\\d+) belegt");
  std::vector<int> belegt;
  for (const auto& z : p.zeilen()) {
    std::smatch m;
    if (std::regex_match(z, m, busy)) {
      EXPECT_EQ(std::stoi(m[1]), 1024 + static_cast<int>(belegt.size()));
      belegt.push_back(std::stoi(m[1]));
      continue;
    }
    EXPECT_TRUE(std::regex_match(z, m, start)) << z;
    if (m.size() > 1) {
      EXPECT_EQ(std::stoi(m[1]), p.port);
    }
    return belegt;
  }
  ADD_FAILURE() << "no start message";
  return belegt;
}

}  // namespace

TEST(Programs, RunnerSkipsBusyPortsServesAndStopsOnInterrupt) {
  // Occupy the first three free ports from 1024 on, so busy lines must appear for them. A port
  // below them that another program held and left meanwhile may be the one the runner takes,
  // which shows no skipping: then the test starts over, a few times at most.
  std::unique_ptr<gehaltene_ports> gehalten;
  std::unique_ptr<temp_ordner> basis;
  std::unique_ptr<laufendes_programm> laeuft;
  std::vector<int> belegt;
  for (int versuch = 0; versuch < 5; ++versuch) {
    laeuft.reset();
    gehalten = std::make_unique<gehaltene_ports>();
    for (int p = 1024; gehalten->ports.size() < 3 && p < 1200; ++p) gehalten->halten(p);
    ASSERT_EQ(gehalten->ports.size(), 3u);
    gehalten->annehmen();
    basis = std::make_unique<temp_ordner>();
    laeuft = std::make_unique<laufendes_programm>(PELMORA_BIN, basis->pfad);
    belegt = belegte_ports(*laeuft, std::regex("Öffne im Browser einen neuen Tab und gib '127\\.0\\.0\\.1:(\\d+)' ein\\."));
    if (laeuft->port > gehalten->ports.front().nummer) break;
  }
  laufendes_programm& p = *laeuft;
  // Every held port below the runner's must have been found busy, and none can be its own.
  for (const auto& g : gehalten->ports) {
    EXPECT_NE(g.nummer, p.port);
    if (g.nummer < p.port) {
      EXPECT_NE(std::find(belegt.begin(), belegt.end(), g.nummer), belegt.end()) << g.nummer;
    }
  }
  ASSERT_GT(p.port, gehalten->ports.front().nummer);

  auto res = p.client().Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  auto os_zeile = [&] {
    auto z = p.zeilen();
    return std::find(z.begin(), z.end(), "OS:  linux") != z.end();
  };
  for (int i = 0; !os_zeile() && i < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(os_zeile());

  int status = p.beenden(SIGINT);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Programs, BuilderStartMessage) {
  temp_ordner basis;
  laufendes_programm p(VOSTREL_BIN, basis.pfad);
  belegte_ports(
      p, std::regex("Geben Sie im Browser die Adresse 127\\.0\\.0\\.1:(\\d+) ein, um die Anwendung zu starten\\."));
  EXPECT_GE(p.port, 1024);
  int status = p.beenden(SIGINT);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A stop request ends the program within about a second, whatever still runs: the course
// page building from a script that never ends (the runner state held, so another opening waits
// behind it), and a large body that stops arriving. The status is that of a normal stop.
TEST(Programs, StopEndsTheProgramWhateverRuns) {
  struct fall {
    const char* name;
    bool runner;
    int signal;
  };
  const fall faelle[] = {
      {"course build, SIGTERM", true, SIGTERM},
      {"course build, SIGINT", true, SIGINT},
      {"body arriving, SIGTERM", false, SIGTERM},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    temp_ordner basis;
    // Writes nothing: a build of the endless insert would grow its file for as long as it runs.
    kurs_anlegen(basis.pfad, "kurs1", beispiel_kurs(),
                 "CREATE TABLE t (x);\n"
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) INSERT INTO t SELECT x FROM n WHERE x < 0;\n");
    laufendes_programm p(f.runner ? PELMORA_BIN : VOSTREL_BIN, basis.pfad);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(p.port) + "\r\n";
    socket_liste offen;
    auto senden = [&](const std::string& anfrage) {
      socket_t s = verbinden("127.0.0.1", p.port);
      ASSERT_NE(s, INVALID_SOCKET);
      offen.fds.push_back(s);
      ASSERT_TRUE(alles_senden(s, anfrage));
    };
    if (f.runner) {
      senden("GET /kurs?ordner=kurs1 HTTP/1.1\r\n" + host + "\r\n");
      auto baut = [&] {
        auto z = p.zeilen();
        return std::find(z.begin(), z.end(), "DB wird erstellt...") != z.end();
      };
      for (int i = 0; !baut() && i < 500; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(baut());
      senden("GET /kurs?ordner=kurs1 HTTP/1.1\r\n" + host + "\r\n");
      // What needs no runner state is still served meanwhile.
      auto liste = p.client().Get("/");
      ASSERT_TRUE(liste);
      EXPECT_EQ(liste->status, 200);
    } else {
      senden("POST /videos-speichern HTTP/1.1\r\n" + host +
             "Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n{\"videos\": [");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // taken up by a worker
    }
    auto start = std::chrono::steady_clock::now();
    int status = p.beenden(f.signal);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(basis.pfad / "kurs1" / "kurs.db"));
  }
}

// The start message names a port the program holds. In a network of its own, port 1024 is held
// by a socket that is bound and does not listen, which the program inherits: the probe finds
// the port free (nothing accepts there) and the bind fails, so the program ends with status 1
// and the line saying so, without the message. (A port held so on this machine's network would
// stop every program that other tests start meanwhile.)
TEST(Programs, NoStartMessageForAPortThatCannotBeBound) {
  temp_ordner basis;
  const fs::path aus = basis.pfad / "aus.txt", fehler = basis.pfad / "fehler.txt";
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(126);
    int halter = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(1024);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (halter < 0 || bind(halter, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(126);
    if (chdir(basis.pfad.c_str()) != 0 || !freopen(aus.c_str(), "w", stdout) || !freopen(fehler.c_str(), "w", stderr))
      _exit(127);
    execl(PELMORA_BIN, PELMORA_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  bool beendet = false;
  for (int i = 0; i < 2000 && !(beendet = waitpid(pid, &status, WNOHANG) == pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!beendet) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 126) GTEST_SKIP() << "no network of its own for a process here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(lies(aus), "");
  EXPECT_EQ(lies(fehler), "Der Server kann nicht an 127.0.0.1:1024 lauschen.\n");
}

TEST(Programs, TakenPortIsNotShared) {
  gehaltene_ports gehalten;
  ASSERT_TRUE(gehalten.halten(0));
  int port = gehalten.ports[0].nummer;
  http_server srv;
  server_regeln regeln;
  server_einrichten(srv, regeln);
  EXPECT_FALSE(an_port_binden(srv, port));
  EXPECT_TRUE(port_wird_genutzt(port));
}

TEST(Programs, ListenerThatNoLongerAcceptsCountsAsBusy) {
  // A listener whose queue is full drops further connection requests unanswered; the probe
  // must call its port busy, and soon (a blocking connect would wait minutes).
  sockaddr_in a{};
  int fd = gebunden(a);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(listen(fd, 0), 0);
  std::vector<int> wartende;
  for (bool voll = false; !voll && wartende.size() < 64;) {
    int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    wartende.push_back(c);
    if (connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
    pollfd p{c, POLLOUT, 0};
    voll = poll(&p, 1, 200) == 0;
  }
  EXPECT_TRUE(port_wird_genutzt(ntohs(a.sin_port)));
  for (int c : wartende) close(c);
  close(fd);
}

TEST(Programs, PortBoundButNotListeningCountsAsFree) {
  // Bound without listening, the port is ours alone (nobody else can take it meanwhile) and a
  // connection to it is refused: the probe must call it free.
  sockaddr_in a{};
  int fd = gebunden(a);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(port_wird_genutzt(ntohs(a.sin_port)));
  close(fd);
}

// The starter itself: a program whose start message it cannot use must end in an exception the
// test can catch, with the program ended, not in the whole test binary ending. The program here
// names a port no number type holds and stays running.
TEST(Programs, StarterThrowsAndEndsAProgramWithAnUnusableStartMessage) {
  temp_ordner basis;
  const fs::path programm = basis.pfad / "falscher-start";
  {
    std::ofstream aus(programm);
    aus << "#!/bin/sh\necho '127.0.0.1:99999999999999999999'\nexec sleep 60\n";
  }
  fs::permissions(programm, fs::perms::owner_all);
  EXPECT_ANY_THROW(laufendes_programm(programm.string(), basis.pfad));
}
