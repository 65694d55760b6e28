// Servers of the tests, started in-process on a free loopback port: a bare one, and the runner
// and the builder with their route tables. Pulls in both route tables and the HTTP library;
// tests of single units include support/dateien.h alone.
#pragma once

#include "builder/routen.h"
#include "frame/http_server.h"
#include "frame/server.h"
#include "frame/json.h"
#include "frame/pfad.h"
#include "runner/routen.h"
#include "support/dateien.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

// A plattform for tests: the given system name, the source tree's templates and static files.
plattform test_plattform(const std::string& system, const std::string& programm = "runner");

// A server of the programs' kind (frame/http_server.h) that runs on a free loopback port until
// destroyed; it accepts connections from the end of its constructor on.
struct test_server {
  explicit test_server(const std::function<void(http_server&)>& einrichten, const server_grenzen& g = {});
  ~test_server();
  httplib::Client client() const;  // with Host 127.0.0.1:port, as a browser sends it
  int port = 0;
  http_server srv;

 private:
  std::thread t_;
};

// A runner with its own state, console and server.
struct test_runner {
  explicit test_runner(const std::string& system = "linux", const server_grenzen& g = {});
  mitschrift aus;
  runner_kontext k;
  std::unique_ptr<test_server> server;
  httplib::Client client() const { return server->client(); }
  httplib::Result post(const std::string& pfad, const json& body) const;
};

// A builder with its own state, console and server. The state is set up in the current
// working directory, so make the base folder current first.
struct test_builder {
  explicit test_builder(const std::string& system = "linux", const server_grenzen& g = {});
  mitschrift aus;
  builder_kontext k;
  std::unique_ptr<test_server> server;
  httplib::Client client() const { return server->client(); }
  httplib::Result post(const std::string& pfad, const json& body) const;
};


// Sends `bytes` to 127.0.0.1:port over a socket of its own and closes it without reading: a
// request that breaks off. False when the connection or the send failed.
bool abgebrochen_senden(int port, const std::string& bytes);

// The JSON of a builder or runner answer that must be 200 with a JSON body; null otherwise,
// with the failure recorded in the running test.
json antwort(const httplib::Result& r);

// `bytes` as the data URL that the builder's page sends for a file it read.
std::string daten_url(std::string_view bytes);
