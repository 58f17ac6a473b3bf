// The spare thread: work shared out between two runs, errors from either run,
// and no lending while every core is marked busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "model/core/spare_thread.h"

namespace kestrane {
namespace {

// Pieces taken from a counter, each recording the thread that did it.
struct Pieces {
  explicit Pieces(size_t n) : done(n) {}
  std::vector<std::atomic<int>> done;
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;

  void operator()() {
    for (size_t p = next++; p < done.size(); p = next++) {
      ++done[p];
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
  }
  bool EachOnce() const {
    for (const auto& d : done)
      if (d != 1) return false;
    return true;
  }
};

TEST(SpareThread, EveryPieceIsDoneOnce) {
  for (int round = 0; round < 20; ++round) {
    Pieces work(200);
    RunOnSpareThreadToo(work);
    ASSERT_TRUE(work.EachOnce()) << round;
  }
}

TEST(SpareThread, BothThreadsTakePieces) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> spareCame{false};
  std::atomic<int> callerPieces{0}, sparePieces{0};
  std::atomic<int> next{0};
  auto work = [&] {
    const bool here = std::this_thread::get_id() == caller;
    if (here) {
      // Leave the work to the spare thread until it has shown up.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!spareCame && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    } else {
      spareCame = true;
    }
    while (next++ < 1000) ++(here ? callerPieces : sparePieces);
  };
  RunOnSpareThreadToo(work);
  EXPECT_TRUE(spareCame.load());
  EXPECT_EQ(callerPieces + sparePieces, 1000);
  EXPECT_GT(sparePieces.load(), 0);
}

TEST(SpareThread, NotLentWhileEveryCoreIsBusy) {
  std::vector<std::unique_ptr<TsgBusyThreadMark>> marks;
  for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
    marks.push_back(std::make_unique<TsgBusyThreadMark>());
  Pieces work(100);
  RunOnSpareThreadToo(work);
  EXPECT_TRUE(work.EachOnce());
  EXPECT_EQ(work.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(SpareThread, AnErrorOfEitherRunReachesTheCaller) {
  // The caller's run throws at once; the spare run (if lent) throws when it
  // finds the caller's thread gone. Both kinds of failure must arrive here.
  for (int round = 0; round < 20; ++round) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs{0};
    auto work = [&] {
      ++runs;
      if (std::this_thread::get_id() == caller) throw std::runtime_error("caller");
      throw std::runtime_error("spare");
    };
    EXPECT_THROW(RunOnSpareThreadToo(work), std::runtime_error);
    EXPECT_GE(runs.load(), 1);
  }
  std::atomic<int> spareRuns{0};
  const std::thread::id caller = std::this_thread::get_id();
  auto onlySpareFails = [&] {
    if (std::this_thread::get_id() == caller) return;
    ++spareRuns;
    throw std::runtime_error("spare");
  };
  // Lent or not, a second call succeeds after errors: the thread is free again.
  try {
    RunOnSpareThreadToo(onlySpareFails);
    EXPECT_EQ(spareRuns.load(), 0);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "spare");
    EXPECT_EQ(spareRuns.load(), 1);
  }
}

}  // namespace
}  // namespace kestrane
