#include "support/test_support.h"

#include "frame/course_file.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

temp_ordner::temp_ordner() {
  std::string muster = (fs::temp_directory_path() / "kurstest-XXXXXX").string();
  char* p = mkdtemp(muster.data());
  if (!p) throw std::runtime_error("mkdtemp failed");
  pfad = p;
}

temp_ordner::~temp_ordner() {
  std::error_code ec;
  fs::permissions(pfad, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(pfad, ec);
}

arbeitsordner::arbeitsordner(const fs::path& p) : vorher(fs::current_path()) { fs::current_path(p); }
arbeitsordner::~arbeitsordner() { fs::current_path(vorher); }

mitschrift::mitschrift() {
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

test_server::test_server(const std::function<void(httplib::Server&)>& einrichten, const server_grenzen& g) : srv(g) {
  einrichten(srv);
  port = srv.an_freien_port_binden("127.0.0.1");
  t_ = std::thread([this] { srv.listen_after_bind(); });
  while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

test_server::~test_server() {
  srv.stop();
  t_.join();
}

httplib::Client test_server::client() const {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(120, 0);
  return c;
}

test_runner::test_runner(const std::string& system, const server_grenzen& g) {
  runner_kontext_einrichten(k, test_plattform(system, "runner"), aus.k);
  server = std::make_unique<test_server>([this](httplib::Server& s) { runner_routen_einrichten(s, k); }, g);
}

httplib::Result test_runner::post(const std::string& pfad, const json& body) const {
  return client().Post(pfad.c_str(), json_text(body), "application/json");
}

test_builder::test_builder(const std::string& system, const server_grenzen& g) {
  builder_kontext_einrichten(k, test_plattform(system, "builder"), aus.k);
  server = std::make_unique<test_server>([this](httplib::Server& s) { builder_routen_einrichten(s, k); }, g);
}

httplib::Result test_builder::post(const std::string& pfad, const json& body) const {
  return client().Post(pfad.c_str(), json_text(body), "application/json");
}

void schreibe(const fs::path& datei, const std::string& inhalt) {
  if (datei.has_parent_path()) fs::create_directories(datei.parent_path());
  datei_schreiben(datei, inhalt);
}

std::string lies(const fs::path& datei) { return datei_lesen(datei); }

dateigroesse_grenze::dateigroesse_grenze(size_t bytes) {
  // SIGXFSZ would end the process instead of failing the write.
  alt_signal_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  alt_ = r.rlim_cur;
  r.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &r) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) schlug fehl");
}

dateigroesse_grenze::~dateigroesse_grenze() {
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = alt_;
  setrlimit(RLIMIT_FSIZE, &r);
  std::signal(SIGXFSZ, alt_signal_);
}
