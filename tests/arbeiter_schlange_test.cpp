// The server's workers: tasks in the order they came, as many at once as there are workers,
// and the end.
#include "frame/arbeiter_schlange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Holds the tasks that wait on it until `oeffnen`.
struct arbeiter_schranke {
  std::mutex m;
  std::condition_variable cv;
  bool offen = false;
  void warten() {
    std::unique_lock l(m);
    cv.wait(l, [&] { return offen; });
  }
  void oeffnen() {
    std::lock_guard l(m);
    offen = true;
    cv.notify_all();
  }
};

}  // namespace

TEST(ArbeiterSchlange, SovieleAufEinmalWieArbeiterDieAnderenWarten) {
  arbeiter_schlange a(3);
  arbeiter_schranke s;
  std::atomic<int> laufend{0}, hoechstens{0}, spaeter{0};
  for (int i = 0; i < 3; ++i)
    a.auftrag([&] {
      int jetzt = ++laufend;
      for (int h = hoechstens; h < jetzt && !hoechstens.compare_exchange_weak(h, jetzt);) {
      }
      s.warten();
      --laufend;
    });
  for (int i = 0; i < 5000 && laufend < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(laufend, 3);
  // Every worker busy: the later tasks wait, none of them starts.
  for (int i = 0; i < 5; ++i) a.auftrag([&] { ++spaeter; });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(spaeter, 0);
  EXPECT_EQ(a.wartende(), 5u);
  s.oeffnen();
  a.beenden();  // runs what still waits
  EXPECT_EQ(spaeter, 5);
  EXPECT_EQ(hoechstens, 3);
  EXPECT_EQ(a.wartende(), 0u);
}

TEST(ArbeiterSchlange, EinArbeiterNimmtSieInIhrerReihenfolgeUndNachDemEndeKeinen) {
  auto a = std::make_unique<arbeiter_schlange>(1);
  arbeiter_schranke s;
  std::vector<int> reihenfolge;  // written by the one worker only
  a->auftrag([&] { s.warten(); });
  for (int i = 0; i < 5; ++i) a->auftrag([&, i] { reihenfolge.push_back(i); });
  // The end waits for the task that runs and those that wait; a task given later is dropped,
  // and what it holds is let go.
  std::thread ende([&] { a->beenden(); });
  s.oeffnen();
  ende.join();
  EXPECT_EQ(reihenfolge, (std::vector<int>{0, 1, 2, 3, 4}));
  auto gehalten = std::make_shared<int>(0);
  a->auftrag([gehalten] { ++*gehalten; });
  EXPECT_EQ(gehalten.use_count(), 1);
  EXPECT_EQ(*gehalten, 0);
  a.reset();  // a second end does nothing
}
