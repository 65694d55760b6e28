// The real programs: start message, busy lines, stop on Ctrl+C.
#include "support/test_support.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

namespace {

int lauscher(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int ja = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct prozess {
  pid_t pid = -1;
  FILE* aus = nullptr;
  prozess(const std::string& programm, const fs::path& cwd) {
    int rohr[2];
    if (pipe(rohr) != 0) throw std::runtime_error("pipe");
    pid = fork();
    if (pid == 0) {
      dup2(rohr[1], 1);
      close(rohr[0]);
      close(rohr[1]);
      if (chdir(cwd.c_str()) != 0) _exit(127);
      execl(programm.c_str(), programm.c_str(), nullptr);
      _exit(127);
    }
    close(rohr[1]);
    aus = fdopen(rohr[0], "r");
  }
  std::string zeile() {
    char puffer[4096];
    if (!fgets(puffer, sizeof puffer, aus)) return "";
    std::string z = puffer;
    if (!z.empty() && z.back() == '\n') z.pop_back();
    return z;
  }
  int beenden(int sig) {
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(aus);
    pid = -1;
    return status;
  }
  ~prozess() {
    if (pid > 0) beenden(SIGKILL);
  }
};

// Reads busy lines up to the start message; checks they name 1024, 1025, ... in order.
int startport(prozess& p, const std::regex& start, std::vector<int>& belegt) {
  std::regex busy("Port (\\d+) belegt");
  for (int erwartet = 1024;; ++erwartet) {
    std::string z = p.zeile();
    std::smatch m;
    if (std::regex_match(z, m, busy)) {
      EXPECT_EQ(std::stoi(m[1]), erwartet);
      belegt.push_back(erwartet);
      continue;
    }
    EXPECT_TRUE(std::regex_match(z, m, start)) << z;
    return m.size() > 1 ? std::stoi(m[1]) : -1;
  }
}

}  // namespace

TEST(Programs, RunnerSkipsBusyPortsServesAndStopsOnInterrupt) {
  // Occupy the first three free ports from 1024 on, so busy lines must appear for them.
  std::vector<int> gehalten;
  for (int p = 1024; gehalten.size() < 3 && p < 1200; ++p) {
    int fd = lauscher(p);
    if (fd >= 0) gehalten.push_back(fd), gehalten.push_back(p);
  }
  temp_ordner basis;
  prozess p(PELMORA_BIN, basis.pfad);
  std::vector<int> belegt;
  int port = startport(p, std::regex("Öffne im Browser einen neuen Tab und gib '127\\.0\\.0\\.1:(\\d+)' ein\\."), belegt);
  for (size_t i = 1; i < gehalten.size(); i += 2)
    EXPECT_NE(std::find(belegt.begin(), belegt.end(), gehalten[i]), belegt.end()) << gehalten[i];
  ASSERT_GT(port, 1024);

  // The start message comes just before the server listens.
  httplib::Client c("127.0.0.1", port);
  auto res = c.Get("/");
  for (int i = 0; !res && i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res = c.Get("/");
  }
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(p.zeile(), "OS:  linux");

  int status = p.beenden(SIGINT);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (size_t i = 0; i < gehalten.size(); i += 2) close(gehalten[i]);
}

TEST(Programs, BuilderStartMessage) {
  temp_ordner basis;
  prozess p(VOSTREL_BIN, basis.pfad);
  std::vector<int> belegt;
  int port = startport(
      p, std::regex("Geben Sie im Browser die Adresse 127\\.0\\.0\\.1:(\\d+) ein, um die Anwendung zu starten\\."), belegt);
  EXPECT_GE(port, 1024);
  int status = p.beenden(SIGINT);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Programs, TakenPortIsNotShared) {
  int port = 0, fd = -1;
  for (int p = 20000; p < 20100 && fd < 0; ++p) fd = lauscher(p), port = p;
  ASSERT_GE(fd, 0);
  httplib::Server srv;
  server_regeln regeln;
  server_einrichten(srv, regeln);
  EXPECT_FALSE(an_port_binden(srv, port));
  EXPECT_TRUE(port_wird_genutzt(port));
  close(fd);
  EXPECT_FALSE(port_wird_genutzt(port));
}
