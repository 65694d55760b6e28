/*
 * Runs HTTP servers inside the test process and gives tests the means to talk to them. A runner or
 * builder fixture first sets up its context with the recording console, then starts a server whose
 * routes refer to that context. The server is the fixture's last member and so is destroyed first:
 * its thread is joined while context and console still exist.
 */
#include "support/test_hilfen.h"

#include "builder/base64.h"

#include <gtest/gtest.h>

#include <stdexcept>

plattform test_plattform(const std::string& system, const std::string& programm) {
  plattform p;
  p.system = system;
  p.programm_ordner = fs::path(SOURCE_DIR) / programm;
  return p;
}

test_server::test_server(const std::function<void(http_server&)>& einrichten, const server_grenzen& g) : srv(g) {
  einrichten(srv);
  port = srv.an_freien_port_binden("127.0.0.1");
  // Thrown before the thread starts, so none is left to join.
  if (port <= 0) throw std::runtime_error("kein freier Port");
  t_ = std::thread([this] { srv.bedienen(); });
}

test_server::~test_server() {
  // The stop must come first: join waits until `bedienen` returns.
  srv.anhalten();
  t_.join();
}

httplib::Client test_server::client() const {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(120, 0);
  return c;
}

test_runner::test_runner(const std::string& system, const server_grenzen& g) {
  runner_kontext_einrichten(k, test_plattform(system, "runner"), aus.k);
  server = std::make_unique<test_server>([this](http_server& s) { runner_routen_einrichten(s, k); }, g);
}

httplib::Result test_runner::post(const std::string& pfad, const json& body) const {
  return client().Post(pfad.c_str(), json_text(body), "application/json");
}

test_builder::test_builder(const std::string& system, const server_grenzen& g) {
  builder_kontext_einrichten(k, test_plattform(system, "builder"), aus.k);
  server = std::make_unique<test_server>([this](http_server& s) { builder_routen_einrichten(s, k); }, g);
}

httplib::Result test_builder::post(const std::string& pfad, const json& body) const {
  return client().Post(pfad.c_str(), json_text(body), "application/json");
}

bool abgebrochen_senden(int port, const std::string& bytes) {
  // The library's own socket headers and helpers serve on every system.
  socket_t s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect skips the send, and a partial send gives false although some bytes went out.
  // True says only that the system took the bytes, not that the server read them.
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            send(s, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
  httplib::detail::close_socket(s);
  return ok;
}

json antwort(const httplib::Result& r) {
  EXPECT_TRUE(r);
  // EXPECT_TRUE records the failure but carries on, so this return guards the accesses to `r`
  // below.
  if (!r) return nullptr;
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  return r->status == 200 ? json::parse(r->body) : json(nullptr);
}

// For the bytes "ABC" the prefix is followed by "QUJD".
std::string daten_url(std::string_view bytes) { return std::string(data_url_praefix) + base64_kodieren(bytes); }
