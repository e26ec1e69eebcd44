// The parallel helper's own cost: a ParallelFor whose chunks do nothing but
// note the thread that ran them, called after a pause in which the pool
// threads have gone to sleep (as between two clicks), on all threads and on
// 2, idle, with 2 busy processes and with one per core; and the same call
// on one thread. What is left is the wake-up and the hand-back.
//
// Argument: calls per variant (default 201).

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/core/busy_processes.h"
#include "bench/core/spread.h"
#include "core/Parallel.h"

namespace {

using namespace pelorin;
using bench::BusyProcesses;
using bench::Spread;
using bench::SpreadOf;
using Clock = std::chrono::steady_clock;

// Microseconds of one call with `chunks` empty chunks; helpers counts the
// chunks that ran off the caller.
double CallUs(std::size_t chunks, std::atomic<int>& helpers) {
  usleep(5000);
  const std::thread::id caller = std::this_thread::get_id();
  const Clock::time_point t0 = Clock::now();
  ParallelFor(chunks, 1, [&](std::size_t, std::size_t) {
    if (std::this_thread::get_id() != caller) helpers.fetch_add(1, std::memory_order_relaxed);
  });
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void Measure(int threads, int calls, const char* load) {
  const std::size_t chunks = 4 * static_cast<std::size_t>(ParallelThreads());
  std::vector<double> one, many;
  std::atomic<int> helpers{0};
  std::atomic<int> none{0};
  for (int c = 0; c < calls; ++c) {
    SetParallelThreads(1);
    one.push_back(CallUs(chunks, none));
    SetParallelThreads(threads);
    many.push_back(CallUs(chunks, helpers));
  }
  SetParallelThreads(0);
  const Spread a = SpreadOf(one);
  const Spread b = SpreadOf(many);
  std::printf(
      "%s, %zu empty chunks, %d calls each: 1 thread %.1f us (%.1f-%.1f), %d threads %.1f us "
      "(%.1f-%.1f); %.1f %% of the chunks ran on pool threads\n",
      load, chunks, calls, a.median, a.lo, a.hi, threads, b.median, b.lo, b.hi,
      100.0 * helpers.load() / (static_cast<double>(chunks) * calls));
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 201;
  const int all = ParallelThreads();
  for (const bench::Load& load : bench::StandardLoads()) {
    BusyProcesses busy(load.busy);
    for (int threads : {all, 2}) Measure(threads, calls, load.name.c_str());
  }
  return 0;
}
