#include "frame/arbeiter_stapel.h"

#include <condition_variable>

// Each idle worker waits on a variable of its own, so that the one taken is the one woken.
struct arbeiter_stapel::platz {
  std::condition_variable cv;
  std::function<void()> auftrag;
};

arbeiter_stapel::arbeiter_stapel(size_t anzahl) {
  threads_.reserve(anzahl);
  for (size_t i = 0; i < anzahl; ++i) threads_.emplace_back([this] { laufen(); });
}

arbeiter_stapel::~arbeiter_stapel() { beenden(); }

void arbeiter_stapel::auftrag(std::function<void()> f) {
  std::lock_guard l(m_);
  if (ende_) return;  // `f`, and the connection it holds, ends after the lock is released
  if (frei_.empty())
    warteschlange_.push_back(std::move(f));
  else
    uebergeben(std::move(f));
}

bool arbeiter_stapel::auftrag_wenn_frei(std::function<void()> f) {
  std::lock_guard l(m_);
  if (ende_ || frei_.empty()) return false;
  uebergeben(std::move(f));
  return true;
}

void arbeiter_stapel::uebergeben(std::function<void()> f) {
  platz* p = frei_.back();
  frei_.pop_back();
  p->auftrag = std::move(f);
  // Under the lock: the worker, and with it its slot, cannot go before this call is done.
  p->cv.notify_one();
}

void arbeiter_stapel::laufen() {
  platz p;
  std::unique_lock l(m_);
  for (;;) {
    std::function<void()> f;
    if (!warteschlange_.empty()) {
      f = std::move(warteschlange_.front());
      warteschlange_.pop_front();
    } else if (ende_) {
      return;
    } else {
      frei_.push_back(&p);
      p.cv.wait(l, [&] { return p.auftrag || ende_; });
      if (!p.auftrag) continue;  // ended: beenden has taken every slot off the stack
      f = std::move(p.auftrag);
      p.auftrag = nullptr;
    }
    l.unlock();
    f();
    f = nullptr;  // the task's captures (its connection) end outside the lock
    l.lock();
  }
}

void arbeiter_stapel::beenden() {
  {
    std::lock_guard l(m_);
    ende_ = true;
    for (platz* p : frei_) p->cv.notify_one();
    frei_.clear();
  }
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

size_t arbeiter_stapel::untaetige() const {
  std::lock_guard l(m_);
  return frei_.size();
}

size_t arbeiter_stapel::wartende() const {
  std::lock_guard l(m_);
  return warteschlange_.size();
}
