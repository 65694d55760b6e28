// Shared pieces of the tests: temporary folders, a console that records its lines, and
// servers started in-process on a free loopback port.
#pragma once

#include "builder/routes.h"
#include "frame/console.h"
#include "frame/server.h"
#include "frame/json.h"
#include "frame/pfad.h"
#include "runner/routes.h"

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder, removed with everything in it at the end.
struct temp_ordner {
  temp_ordner();
  ~temp_ordner();
  fs::path pfad;
};

// Changes the working directory for the lifetime of the object.
struct arbeitsordner {
  explicit arbeitsordner(const fs::path& p);
  ~arbeitsordner();
  fs::path vorher;
};

// A console whose lines are recorded instead of printed.
struct mitschrift {
  mitschrift();
  konsole k;
  std::vector<std::string> zeilen() const;
  std::string text() const;  // every recorded text followed by "\n", as stdout would show it
  void leeren();

 private:
  mutable std::mutex m_;
  std::vector<std::string> zeilen_;
};

// A plattform for tests: the given system name, the source tree's templates and static files.
plattform test_plattform(const std::string& system, const std::string& programm = "runner");

// An httplib server that runs on a free loopback port until destroyed.
struct test_server {
  explicit test_server(const std::function<void(httplib::Server&)>& einrichten);
  ~test_server();
  httplib::Client client() const;  // with Host 127.0.0.1:port, as a browser sends it
  int port = 0;
  httplib::Server srv;

 private:
  std::thread t_;
};

// A runner with its own state, console and server.
struct test_runner {
  explicit test_runner(const std::string& system = "linux");
  mitschrift aus;
  runner_kontext k;
  std::unique_ptr<test_server> server;
  httplib::Client client() const { return server->client(); }
  httplib::Result post(const std::string& pfad, const json& body) const;
};

// A builder with its own state, console and server. The state is set up in the current
// working directory, so make the base folder current first.
struct test_builder {
  explicit test_builder(const std::string& system = "linux");
  mitschrift aus;
  builder_kontext k;
  std::unique_ptr<test_server> server;
  httplib::Client client() const { return server->client(); }
  httplib::Result post(const std::string& pfad, const json& body) const;
};

// Sends `bytes` to 127.0.0.1:port over a socket of its own and closes it without reading: a
// request that breaks off. False when the connection or the send failed.
bool abgebrochen_senden(int port, const std::string& bytes);

// Whether the tests can make symbolic links here. Wine cannot, nor can the C++ library of the
// Windows build; tests of links are skipped there with `kein_verweis`.
bool verweise_moeglich();
inline constexpr const char* kein_verweis = "dieses System legt keine symbolischen Verweise an";

// Writes a text file, making its folders.
void schreibe(const fs::path& datei, const std::string& inhalt);
std::string lies(const fs::path& datei);
