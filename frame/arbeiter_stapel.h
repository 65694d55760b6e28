// The worker threads of the HTTP server (frame/http_server.h): a task goes to the worker that
// became idle last. That worker's stack, its allocator arena and the caches of its CPU still
// hold the memory of the request before. A queue with one condition variable wakes the worker
// that has waited longest instead, so a learner's clicks, seconds apart, went to a different
// worker every time: a 6000-row answer then started with some 350 page faults (the arena's
// freed memory returned to the system) and cold caches, a millisecond more than on the worker
// before. Tasks that find every worker busy wait in the order they came.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class arbeiter_stapel {
 public:
  explicit arbeiter_stapel(size_t anzahl);
  ~arbeiter_stapel();

  void auftrag(std::function<void()> f);
  // Gives `f` to the worker that became idle last; false, and `f` dropped, when none is idle.
  bool auftrag_wenn_frei(std::function<void()> f);

  // Runs the tasks still waiting, then ends the workers and joins them; a second call does
  // nothing. Tasks given after it are dropped.
  void beenden();

  size_t untaetige() const;  // workers waiting for a task
  size_t wartende() const;   // tasks waiting for a worker

 private:
  struct platz;
  void laufen();
  void uebergeben(std::function<void()> f);  // to the top of `frei_`, under the lock

  mutable std::mutex m_;
  std::vector<platz*> frei_;  // the idle workers, the last one to become idle at the back
  std::deque<std::function<void()>> warteschlange_;
  bool ende_ = false;
  std::vector<std::thread> threads_;
};
