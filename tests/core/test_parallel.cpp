/*
 * Drives ParallelFor with bodies that record what ran where, in atomics or under a mutex because
 * chunks may run at the same time. Each test first fixes the thread count with a
 * ParallelThreadsScope, whose destructor puts the earlier count back, so the tests do not affect
 * one another. The recorded results are read after the loop has returned.
 */
#include "core/Parallel.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelorin {
namespace {

struct SplitRow {
  std::size_t count;
  std::size_t grain;
  const char* fault;
};

const SplitRow kSplits[] = {
    {0, 4, "no items still calls nothing and returns"},
    {1, 4, "a single item is one chunk"},
    {7, 1, "grain 1: every item its own chunk"},
    {100, 7, "a last chunk shorter than the grain is not dropped or overrun"},
    {4096, 64, "many chunks, more than threads: each claimed exactly once"},
    {10, 0, "grain 0 is taken as 1, not a division by zero"},
};

// Each row on 1, 2, 3 and 16 threads: the same chunks, each once.
TEST(ParallelFor, ChunksAreFixedByCountAndGrainOnEveryThreadCount) {
  for (const SplitRow& row : kSplits) {
    // The split worked out sequentially: 100 items at grain 7 give 15 chunks, the last being [98,
    // 100). A count of 0 leaves the list empty, so a single call of the body would fail the
    // comparison.
    std::vector<std::pair<std::size_t, std::size_t>> expected;
    const std::size_t grain = row.grain == 0 ? 1 : row.grain;
    for (std::size_t b = 0; b < row.count; b += grain)
      expected.emplace_back(b, std::min(row.count, b + grain));
    for (int threads : {1, 2, 3, 16}) {
      ParallelThreadsScope scope(threads);
      std::vector<std::atomic<int>> runs(row.count);
      std::mutex m;
      std::vector<std::pair<std::size_t, std::size_t>> seen;
      ParallelFor(row.count, row.grain, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) runs[i].fetch_add(1);
        std::lock_guard<std::mutex> lock(m);
        seen.emplace_back(b, e);
      });
      // Chunks finish in no fixed order, so they are sorted by start before the comparison.
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, expected) << row.fault << ", threads " << threads;
      for (std::size_t i = 0; i < row.count; ++i)
        ASSERT_EQ(runs[i].load(), 1) << row.fault << ", item " << i << ", threads " << threads;
    }
  }
}

TEST(ParallelFor, CallFromInsideABodyRunsOnThatThread) {
  ParallelThreadsScope scope(4);
  std::atomic<int> inner{0};
  // Counts inner chunks that ran on another thread than the outer body that started them.
  std::atomic<int> foreign{0};
  ParallelFor(8, 1, [&](std::size_t, std::size_t) {
    const auto outer = std::this_thread::get_id();
    ParallelFor(16, 1, [&](std::size_t, std::size_t) {
      inner.fetch_add(1);
      if (std::this_thread::get_id() != outer) foreign.fetch_add(1);
    });
  });
  EXPECT_EQ(inner.load(), 8 * 16);
  EXPECT_EQ(foreign.load(), 0) << "a nested loop must not wait on threads busy with the outer one";
}

TEST(ParallelFor, ExceptionReachesTheCallerAndThePoolStaysUsable) {
  ParallelThreadsScope scope(4);
  EXPECT_THROW(ParallelFor(64, 1,
                           [&](std::size_t b, std::size_t) {
                             // At grain 1 a chunk's begin is its index, so exactly one of the 64
                             // chunks throws.
                             if (b == 17) throw std::runtime_error("chunk 17");
                           }),
               std::runtime_error);
  std::atomic<int> after{0};
  ParallelFor(64, 1, [&](std::size_t, std::size_t) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 64);
}

// Two threads that both start parallel work: one gets the pool, the other
// runs its chunks itself; both finish with every item done.
TEST(ParallelFor, TwoCallersAtOnceBothFinish) {
  ParallelThreadsScope scope(4);
  // One sum per caller, so a chunk lost by one cannot be hidden by an extra one of the other.
  std::atomic<long> sums[2] = {0, 0};
  auto run = [&](int who) {
    for (int rep = 0; rep < 50; ++rep)
      ParallelFor(1000, 10, [&](std::size_t b, std::size_t e) {
        long s = 0;
        for (std::size_t i = b; i < e; ++i) s += static_cast<long>(i);
        sums[who].fetch_add(s);
      });
  };
  std::thread other(run, 1);
  run(0);
  // Joined before the sums are read and before the scope ends. Each repetition adds 0 + ... + 999
  // = 499500, so 50 of them give 24975000.
  other.join();
  EXPECT_EQ(sums[0].load(), 50L * 999 * 1000 / 2);
  EXPECT_EQ(sums[1].load(), 50L * 999 * 1000 / 2);
}

// The program's signal handlers must never run on a pool thread in the
// middle of a chunk: pool threads block the asynchronous signals.
TEST(ParallelFor, PoolThreadsBlockAsynchronousSignals) {
  ParallelThreadsScope scope(4);
  const auto caller = std::this_thread::get_id();
  std::atomic<int> onPool{0};
  std::atomic<int> unblocked{0};
  // On a loaded machine a pool thread may not wake within one call: the
  // caller then runs every chunk, so call again until one ran elsewhere.
  for (int attempt = 0; attempt < 100 && onPool.load() == 0; ++attempt) {
    ParallelFor(64, 1, [&](std::size_t, std::size_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the pool join
      // The caller's own signal mask is not under test, so its chunks are not counted.
      if (std::this_thread::get_id() == caller) return;
      onPool.fetch_add(1);
      sigset_t mask;
      // With a null new set the call changes nothing and only reads the current mask.
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ})
        if (!sigismember(&mask, s)) unblocked.fetch_add(1);
    });
  }
  // Without a chunk on a pool thread, the zero expected below would hold without any mask having
  // been looked at.
  ASSERT_GT(onPool.load(), 0) << "no chunk ran on a pool thread; the check saw nothing";
  EXPECT_EQ(unblocked.load(), 0);
}

TEST(ParallelThreads, ScopeSetsAndRestores) {
  const int before = ParallelThreads();
  EXPECT_GE(before, 1);
  {
    ParallelThreadsScope scope(2);
    EXPECT_EQ(ParallelThreads(), 2);
    {
      // Leaving the inner scope must bring back 2, the value it replaced, and not the count from
      // before both scopes.
      ParallelThreadsScope inner(1);
      EXPECT_EQ(ParallelThreads(), 1);
    }
    EXPECT_EQ(ParallelThreads(), 2);
  }
  EXPECT_EQ(ParallelThreads(), before);
}

}  // namespace
}  // namespace pelorin
