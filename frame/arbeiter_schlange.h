// The worker threads of the HTTP server (frame/http_server.h): tasks are taken in the order
// they came, each by whichever worker is idle. Any thread may give a task; the server's
// waiting thread and its workers do.
//
// Rules, checked in debug and sanitizer builds: no more tasks run at once than there are
// workers; after `beenden` no task is taken and none waits.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class arbeiter_schlange {
 public:
  explicit arbeiter_schlange(size_t anzahl);
  ~arbeiter_schlange();  // beenden()

  // Queues `f`; after `beenden` it is dropped at once (and what it holds let go).
  void auftrag(std::function<void()> f);

  // Runs the tasks still waiting, then ends the workers and joins them; a second call does
  // nothing.
  void beenden();

  size_t wartende() const;  // tasks waiting for a worker

 private:
  void laufen();

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> warteschlange_;
  size_t laufend_ = 0;  // tasks being run
  bool ende_ = false;
  std::vector<std::thread> threads_;
};
