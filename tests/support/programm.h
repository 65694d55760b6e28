// The real programs as a user runs them, for the load, fault and security tests: started as a
// child process in a base folder, standard output read as raw bytes through a pipe (as a
// terminal would see it), the port taken from the start message, and raw HTTP (support/roh.h).
// Everything talks to 127.0.0.1 only.
#pragma once

#include "support/roh.h"
#include "support/test_hilfen.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Under the sanitizers the programs run several times slower and their resident size says
// little about their own memory; tests of time and memory bounds widen or skip their limits.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool mit_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool mit_sanitizer = true;
#else
inline constexpr bool mit_sanitizer = false;
#endif
#else
inline constexpr bool mit_sanitizer = false;
#endif

struct laufendes_programm {
  pid_t pid = -1;
  int port = 0;

  // Programs probe for the first free port from 1024 on, so two of them started at the same
  // moment (by other tests, or by someone else on this machine) can choose the same one; the
  // later one then cannot bind it and ends without its start message. The start is tried again
  // until our own program prints it: it holds the port it names from before that line on.
  // A constructor that throws runs no destructor, only the members' ones, and destroying a
  // reader thread still running ends the whole test binary: every way out of here that is not
  // a served start ends the child and joins its reader first.
  laufendes_programm(const std::string& programm, const fs::path& cwd) {
    try {
      for (int versuch = 0; versuch < 10; ++versuch) {
        if (starten(programm, cwd)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + 100 * versuch));
      }
    } catch (...) {
      beenden(SIGKILL);
      throw;
    }
    throw std::runtime_error("could not start " + programm);
  }

 private:
  bool starten(const std::string& programm, const fs::path& cwd) {
    {
      std::lock_guard lock(m_);
      zeilen_.clear();
      rest_.clear();
      ende_ = false;
      port = 0;
    }
    // The read end is not inherited (by this child or any other started meanwhile): a child
    // holding it would keep the reader from ever seeing the end.
    int rohr[2];
    if (pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid = fork();
    if (pid == 0) {
      dup2(rohr[1], 1);
      close(rohr[0]);
      close(rohr[1]);
      if (chdir(cwd.c_str()) != 0) _exit(127);
      execl(programm.c_str(), programm.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(rohr[1]);
    fd_ = rohr[0];
    leser_ = std::thread([this] { lesen(); });
    std::unique_lock lock(m_);
    std::regex start("127\\.0\\.0\\.1:(\\d+)");
    bool da = cv_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const auto& z : zeilen_) {
        std::smatch m;
        if (std::regex_search(z, m, start)) {
          port = std::stoi(m[1]);
          return true;
        }
      }
      return ende_;
    });
    lock.unlock();
    if (!da) {
      beenden(SIGKILL);  // joins the reader, which must not outlive the object
      throw std::runtime_error("no start message from " + programm);
    }
    if (port == 0) {
      beenden(SIGKILL);
      return false;
    }
    return true;
  }

 public:
  laufendes_programm(const laufendes_programm&) = delete;
  laufendes_programm& operator=(const laufendes_programm&) = delete;

  ~laufendes_programm() {
    if (pid > 0) beenden(SIGKILL);
    if (leser_.joinable()) leser_.join();
  }

  // Every whole line printed so far, and what came after the last line feed.
  std::vector<std::string> zeilen() const {
    std::lock_guard lock(m_);
    return zeilen_;
  }
  std::string rest() const {
    std::lock_guard lock(m_);
    return rest_;
  }

  // Peak resident size so far, in KiB (VmHWM); -1 when the process is gone.
  long spitze_kb() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string z;
    while (std::getline(f, z))
      if (z.rfind("VmHWM:", 0) == 0) return std::stol(z.substr(6));
    return -1;
  }

  // Sends `sig` and waits for the end; returns the wait status.
  int beenden(int sig) {
    int status = 0;
    if (pid > 0) {
      kill(pid, sig);
      waitpid(pid, &status, 0);
    }
    pid = -1;
    if (leser_.joinable()) leser_.join();
    return status;
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    return c;
  }

 private:
  void lesen() {
    char puffer[65536];
    ssize_t n;
    while ((n = read(fd_, puffer, sizeof puffer)) > 0) {
      std::lock_guard lock(m_);
      for (ssize_t i = 0; i < n; ++i) {
        if (puffer[i] == '\n') {
          zeilen_.push_back(std::move(rest_));
          rest_.clear();
        } else {
          rest_ += puffer[i];
        }
      }
      cv_.notify_all();
    }
    close(fd_);
    std::lock_guard lock(m_);
    ende_ = true;
    cv_.notify_all();
  }

  int fd_ = -1;
  std::thread leser_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> zeilen_;
  std::string rest_;
  bool ende_ = false;
};

