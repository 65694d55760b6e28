/*
 * Folders, files and process-wide settings for tests, mostly held by objects whose destructors
 * undo what their constructors did. The working directory, the file size limit and the SIGXFSZ
 * handler belong to the whole process, so changing them reaches its other threads too, and nested
 * guards must end in reverse order. Recorded console lines sit behind a mutex, so one thread may
 * print while another reads.
 */
#include "support/dateien.h"

#include "frame/datei_ersetzen.h"
#include "frame/datei_lesen.h"
#include "frame/pfad.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdlib>
#include <random>
#include <stdexcept>

temp_ordner::temp_ordner() {
  // ctest names a folder in memory (tests/CMakeLists.txt) where the system has one.
  const char* ort = std::getenv("KURSTEST_TEMP");
  // An empty KURSTEST_TEMP counts as unset.
  const fs::path basis = ort && *ort ? pfad_aus_utf8(ort).make_preferred() : fs::temp_directory_path();
  // create_directory is false for a name that exists, so a folder is never shared.
  std::random_device rd;
  for (int versuch = 0; versuch < 100; ++versuch) {
    fs::path p = basis / ("kurstest-" + std::to_string(rd()));
    if (fs::create_directory(p)) {
      pfad = p;
      return;
    }
  }
  throw std::runtime_error("no fresh temp folder");
}

temp_ordner::~temp_ordner() {
  std::error_code ec;
  // Owner rights come back first, since a folder left read-only would not let its entries be
  // removed. The error_code overloads keep a failure from throwing out of the destructor.
  fs::permissions(pfad, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(pfad, ec);
}

arbeitsordner::arbeitsordner(const fs::path& p) : vorher(fs::current_path()) { fs::current_path(p); }
arbeitsordner::~arbeitsordner() { fs::current_path(vorher); }

mitschrift::mitschrift() {
  // The lambda holds `this`, so the object must outlive every use of `k`.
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

void schreibe(const fs::path& datei, const std::string& inhalt) {
  if (datei.has_parent_path()) fs::create_directories(datei.parent_path());
  datei_ersetzen(datei, inhalt);
}

std::string lies(const fs::path& datei) { return datei_lesen(datei); }

bool verweise_moeglich() {
  // Tried once per process with a real link, whose target need not exist; later calls reuse the
  // answer.
  static const bool moeglich = [] {
    temp_ordner t;
    std::error_code ec;
    fs::create_symlink("ziel", t.pfad / "verweis", ec);
    return !ec;
  }();
  return moeglich;
}

#if defined(_WIN32)
bool dateigroesse_grenze::moeglich() { return false; }
dateigroesse_grenze::dateigroesse_grenze(size_t) { throw std::runtime_error("keine Dateigrößengrenze auf diesem System"); }
dateigroesse_grenze::~dateigroesse_grenze() = default;
#else
bool dateigroesse_grenze::moeglich() { return true; }

dateigroesse_grenze::dateigroesse_grenze(size_t bytes) {
  // SIGXFSZ would end the process instead of failing the write.
  alt_signal_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  alt_ = r.rlim_cur;
  // Only the soft limit moves; the hard one stays as read, so the destructor may raise the soft
  // one again.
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
#endif
