/*
 * Gives tests their surroundings as objects that set something up in the constructor and undo it
 * in the destructor. The runner and builder fixtures fill their context first, with console lines
 * going to the recorder, then start a server thread whose routes work on that same context by
 * reference. Requests go through a fresh client per call.
 */
#include "support/test_support.h"

#include "frame/course_file.h"

#include <cstdlib>
#include <fstream>
#include <random>

temp_ordner::temp_ordner() {
  // create_directory is false for a name that exists, so a folder is never shared.
  std::random_device rd;
  // Only a name already taken leads to another try; other failures, such as a missing temp folder,
  // throw from create_directory at once.
  for (int versuch = 0; versuch < 100; ++versuch) {
    fs::path p = fs::temp_directory_path() / ("kurstest-" + std::to_string(rd()));
    if (fs::create_directory(p)) {
      pfad = p;
      return;
    }
  }
  throw std::runtime_error("no fresh temp folder");
}

temp_ordner::~temp_ordner() {
  std::error_code ec;
  // A folder left without write permission could not be emptied, so the owner's rights come back
  // first. Errors land in ec because a destructor must not throw.
  fs::permissions(pfad, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(pfad, ec);
}

arbeitsordner::arbeitsordner(const fs::path& p) : vorher(fs::current_path()) { fs::current_path(p); }
arbeitsordner::~arbeitsordner() { fs::current_path(vorher); }

mitschrift::mitschrift() {
  // Server threads may write while the test reads, hence the lock. The lambda keeps this, so the
  // object must stay where it is.
  k.ziel = [this](std::string_view t) {
    std::lock_guard lock(m_);
    zeilen_.emplace_back(t);
  };
}

std::vector<std::string> mitschrift::zeilen() const {
  std::lock_guard lock(m_);
  return zeilen_;
}

std::string mitschrift::text() const {
  std::lock_guard lock(m_);
  std::string s;
  for (const auto& z : zeilen_) s += z + "\n";
  return s;
}

void mitschrift::leeren() {
  std::lock_guard lock(m_);
  zeilen_.clear();
}

plattform test_plattform(const std::string& system, const std::string& programm) {
  plattform p;
  p.system = system;
  p.programm_ordner = fs::path(SOURCE_DIR) / programm;
  return p;
}

test_server::test_server(const std::function<void(httplib::Server&)>& einrichten) {
  einrichten(srv);
  // Binding before the thread starts makes the port known to the caller without a race.
  port = srv.bind_to_any_port("127.0.0.1");
  t_ = std::thread([this] { srv.listen_after_bind(); });
  while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

test_server::~test_server() {
  // Ends listen_after_bind, without which join would wait forever.
  srv.stop();
  t_.join();
}

httplib::Client test_server::client() const {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(120, 0);
  return c;
}

test_runner::test_runner(const std::string& system) {
  // The context must be complete before the server takes requests.
  runner_kontext_einrichten(k, test_plattform(system, "runner"), aus.k);
  server = std::make_unique<test_server>([this](httplib::Server& s) { runner_routen_einrichten(s, k); });
}

httplib::Result test_runner::post(const std::string& pfad, const json& body) const {
  return client().Post(pfad.c_str(), json_text(body), "application/json");
}

test_builder::test_builder(const std::string& system) {
  builder_kontext_einrichten(k, test_plattform(system, "builder"), aus.k);
  server = std::make_unique<test_server>([this](httplib::Server& s) { builder_routen_einrichten(s, k); });
}

httplib::Result test_builder::post(const std::string& pfad, const json& body) const {
  return client().Post(pfad.c_str(), json_text(body), "application/json");
}

void schreibe(const fs::path& datei, const std::string& inhalt) {
  // A bare file name has an empty parent, which create_directories would reject.
  if (datei.has_parent_path()) fs::create_directories(datei.parent_path());
  datei_schreiben(datei, inhalt);
}

std::string lies(const fs::path& datei) { return datei_lesen(datei); }

bool abgebrochen_senden(int port, const std::string& bytes) {
  // The library's own socket headers and helpers serve on every system.
  socket_t s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A partial send counts as failure too.
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            send(s, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
  httplib::detail::close_socket(s);
  return ok;
}

bool verweise_moeglich() {
  // Probed once per process; the link's target need not exist.
  static const bool moeglich = [] {
    temp_ordner t;
    std::error_code ec;
    fs::create_symlink("ziel", t.pfad / "verweis", ec);
    return !ec;
  }();
  return moeglich;
}
