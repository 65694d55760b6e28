// The server's workers: which one takes a task, the order of tasks that wait, the end.
#include "frame/arbeiter_stapel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Until `n` workers are idle again (a worker is idle a moment after its task has returned).
void warten_bis_untaetig(const arbeiter_stapel& a, size_t n) {
  for (int i = 0; i < 5000 && a.untaetige() != n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(a.untaetige(), n);
}

// Holds the tasks that wait on it until `oeffnen`.
struct schranke {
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

std::thread::id auf_welchem(arbeiter_stapel& a) {
  std::promise<std::thread::id> p;
  auto f = p.get_future();
  a.auftrag([&] { p.set_value(std::this_thread::get_id()); });
  return f.get();
}

}  // namespace

TEST(ArbeiterStapel, DerZuletztFreiGewordeneNimmtDenNaechstenAuftrag) {
  arbeiter_stapel a(8);
  warten_bis_untaetig(a, 8);
  // One after the other: always the same worker, not each in turn.
  std::thread::id erster = auf_welchem(a);
  for (int i = 0; i < 20; ++i) {
    warten_bis_untaetig(a, 8);
    EXPECT_EQ(auf_welchem(a), erster) << i;
  }

  // Two at once; the one that finishes second is idle last and takes the next task.
  for (bool erster_zuletzt : {false, true}) {
    SCOPED_TRACE(erster_zuletzt);
    warten_bis_untaetig(a, 8);
    schranke s1, s2;
    std::promise<std::thread::id> p1, p2;
    a.auftrag([&] {
      p1.set_value(std::this_thread::get_id());
      s1.warten();
    });
    a.auftrag([&] {
      p2.set_value(std::this_thread::get_id());
      s2.warten();
    });
    std::thread::id t1 = p1.get_future().get(), t2 = p2.get_future().get();
    ASSERT_NE(t1, t2);
    (erster_zuletzt ? s2 : s1).oeffnen();
    warten_bis_untaetig(a, 7);
    (erster_zuletzt ? s1 : s2).oeffnen();
    warten_bis_untaetig(a, 8);
    EXPECT_EQ(auf_welchem(a), erster_zuletzt ? t1 : t2);
  }
}

TEST(ArbeiterStapel, EinAuftragNurFuerEinenFreienArbeiter) {
  arbeiter_stapel a(2);
  warten_bis_untaetig(a, 2);
  schranke s1, s2;
  std::promise<std::thread::id> p1;
  a.auftrag([&] {
    p1.set_value(std::this_thread::get_id());
    s1.warten();
  });
  a.auftrag([&] { s2.warten(); });
  warten_bis_untaetig(a, 0);
  // Every worker busy: refused, not queued, and what it holds is let go at once.
  auto gehalten = std::make_shared<int>(0);
  EXPECT_FALSE(a.auftrag_wenn_frei([gehalten] { ++*gehalten; }));
  EXPECT_EQ(gehalten.use_count(), 1);
  s1.oeffnen();
  warten_bis_untaetig(a, 1);
  std::promise<std::thread::id> p;
  EXPECT_TRUE(a.auftrag_wenn_frei([&] { p.set_value(std::this_thread::get_id()); }));
  EXPECT_EQ(p.get_future().get(), p1.get_future().get());
  s2.oeffnen();
  warten_bis_untaetig(a, 2);
  EXPECT_EQ(*gehalten, 0);
}

TEST(ArbeiterStapel, AuftraegeWartenInIhrerReihenfolgeUndLaufenVorDemEnde) {
  auto a = std::make_unique<arbeiter_stapel>(1);
  schranke s;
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
