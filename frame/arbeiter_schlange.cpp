/*
 * Runs tasks on a fixed set of threads that share one queue under one mutex. `auftrag` appends a
 * task and wakes one worker; each worker loops in `laufen`, running its task with the lock
 * released. `beenden` sets the end flag, but workers leave only once the queue is empty.
 */
#include "frame/arbeiter_schlange.h"

#include <cassert>

arbeiter_schlange::arbeiter_schlange(size_t anzahl) {
  threads_.reserve(anzahl);
  for (size_t i = 0; i < anzahl; ++i) threads_.emplace_back([this] { laufen(); });
}

arbeiter_schlange::~arbeiter_schlange() { beenden(); }

void arbeiter_schlange::auftrag(std::function<void()> f) {
  {
    std::lock_guard l(m_);
    if (!ende_) {
      warteschlange_.push_back(std::move(f));
      cv_.notify_one();
      return;
    }
  }
  f = nullptr;  // its captures (a connection) end outside the lock
}

void arbeiter_schlange::laufen() {
  std::unique_lock l(m_);
  for (;;) {
    cv_.wait(l, [&] { return !warteschlange_.empty() || ende_; });
    if (warteschlange_.empty()) return;  // ended, and nothing left to run
    std::function<void()> f = std::move(warteschlange_.front());
    warteschlange_.pop_front();
    ++laufend_;
    assert(laufend_ <= threads_.size());
    l.unlock();
    // A task must not throw: nothing here catches, so the exception would end the process.
    f();
    f = nullptr;  // as above
    l.lock();
    --laufend_;
  }
}

// Not to be called from a task: the worker would join itself.
void arbeiter_schlange::beenden() {
  {
    std::lock_guard l(m_);
    ende_ = true;
    cv_.notify_all();
  }
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  std::lock_guard l(m_);
  assert(warteschlange_.empty() && laufend_ == 0);
}

size_t arbeiter_schlange::wartende() const {
  std::lock_guard l(m_);
  return warteschlange_.size();
}
