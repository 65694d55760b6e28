// The real programs: start message, busy lines, stop on Ctrl+C.
#include "support/programm.h"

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

// Checks the lines up to the start message: busy lines for 1024, 1025, ... in order, then the
// start message naming the port the program serves on. Returns the ports reported busy.
std::vector<int> belegte_ports(const laufendes_programm& p, const std::regex& start) {
  std::regex busy("Port (\\d+) belegt");
  std::vector<int> belegt;
  for (const auto& z : p.zeilen()) {
    std::smatch m;
    if (std::regex_match(z, m, busy)) {
      // The size before the push is the count of busy lines so far: after 1024 and 1025 the third
      // must say 1026, so a gap or a repeat fails.
      EXPECT_EQ(std::stoi(m[1]), 1024 + static_cast<int>(belegt.size()));
      belegt.push_back(std::stoi(m[1]));
      continue;
    }
    EXPECT_TRUE(std::regex_match(z, m, start)) << z;
    // A failed match leaves m empty; reading the group then would make stoi throw on an empty
    // string.
    if (m.size() > 1) EXPECT_EQ(std::stoi(m[1]), p.port);
    return belegt;
  }
  ADD_FAILURE() << "no start message";
  return belegt;
}

}  // namespace

TEST(Programs, RunnerSkipsBusyPortsServesAndStopsOnInterrupt) {
  // Occupy the first three free ports from 1024 on, so busy lines must appear for them.
  std::vector<int> gehalten;
  for (int p = 1024; gehalten.size() < 3 && p < 1200; ++p) {
    int fd = lauscher(p);
    // Descriptor and port go in as a pair, so even indexes hold descriptors and odd ones ports;
    // the loops below step by two and rely on that.
    if (fd >= 0) gehalten.push_back(fd), gehalten.push_back(p);
  }
  temp_ordner basis;
  laufendes_programm p(PELMORA_BIN, basis.pfad);
  std::vector<int> belegt =
      belegte_ports(p, std::regex("Öffne im Browser einen neuen Tab und gib '127\\.0\\.0\\.1:(\\d+)' ein\\."));
  for (size_t i = 1; i < gehalten.size(); i += 2)
    EXPECT_NE(std::find(belegt.begin(), belegt.end(), gehalten[i]), belegt.end()) << gehalten[i];
  ASSERT_GT(p.port, 1024);

  auto res = p.client().Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  auto os_zeile = [&] {
    auto z = p.zeilen();
    return std::find(z.begin(), z.end(), "OS:  linux") != z.end();
  };
  // The line may arrive after the response, so the output is read afresh every 10 ms, for about 2
  // s at most.
  for (int i = 0; !os_zeile() && i < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(os_zeile());

  int status = p.beenden(SIGINT);
  // False if the signal itself killed the process, so this tells a handled SIGINT from the default
  // one.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (size_t i = 0; i < gehalten.size(); i += 2) close(gehalten[i]);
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

TEST(Programs, TakenPortIsNotShared) {
  int port = 0, fd = -1;
  // The loop ends at the first success, so port belongs to fd: with 20000 taken and 20001 free, it
  // stays 20001.
  for (int p = 20000; p < 20100 && fd < 0; ++p) fd = lauscher(p), port = p;
  ASSERT_GE(fd, 0);
  http_server srv;
  server_regeln regeln;
  server_einrichten(srv, regeln);
  EXPECT_FALSE(an_port_binden(srv, port));
  EXPECT_TRUE(port_wird_genutzt(port));
  close(fd);
  // Same probe, listener gone: the busy result above came from that socket.
  EXPECT_FALSE(port_wird_genutzt(port));
}
