// FIR smoother with the longest window (128):
//  - each rounding path (SSE3, general) against the step-by-step reference
//    loop at 32768 points, one thread, with the outputs compared;
//  - all threads and 2 against one thread at sizes from the default 200
//    points to 32768, alternating, idle, with 2 busy processes and with one
//    per core, Convolve as it decides and with the split forced at every
//    size: where threads pay (kFirParallelTerms).
// Medians and ranges of whole Convolve calls.
//
// Argument: repetitions per variant (default 41).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/core/busy_processes.h"
#include "bench/core/spread.h"
#include "core/Fir.h"
#include "core/Parallel.h"
#include "tests/reference/reference_smoothing.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;
using bench::BusyProcesses;
using bench::Spread;
using bench::SpreadOf;
using Clock = std::chrono::steady_clock;

constexpr int kM = 128;

// Each call starts after a pause, as between two clicks, so that threads of
// the previous call have gone to sleep.
double Ms(const std::function<void()>& f) {
  usleep(5000);
  const Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void RoundingPaths(int reps) {
  constexpr int n = 32768;
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, n);
  const std::vector<double> kernel = BuildKernel(kM);
  ParallelThreadsScope one(1);
  std::vector<TPoint> ref(n), g(n), s(n);
  const double refMs = Ms([&] { reference::Convolve(pts.data(), n, kernel, ref.data()); });
  std::vector<double> general, sse3;
  for (int r = 0; r < std::max(5, reps / 4); ++r) {
    general.push_back(Ms([&] { Convolve(pts.data(), n, kernel, g.data(), FirPath::General); }));
    if (FirSse3Available())
      sse3.push_back(Ms([&] { Convolve(pts.data(), n, kernel, s.data(), FirPath::Sse3); }));
  }
  const Spread gs = SpreadOf(general);
  std::printf(
      "N %d, one thread: reference loop %.1f ms; general path %.1f ms (%.1f-%.1f), outputs %s\n", n,
      refMs, gs.median, gs.lo, gs.hi, g == ref ? "identical" : "DIFFER");
  if (sse3.empty()) {
    std::printf("SSE3 path not measured: this CPU has no SSE3\n");
    return;
  }
  const Spread ss = SpreadOf(sse3);
  std::printf(
      "N %d, one thread: SSE3 path %.1f ms (%.1f-%.1f), %.2fx the general path; outputs %s\n", n,
      ss.median, ss.lo, ss.hi, gs.median / ss.median, s == ref ? "identical" : "DIFFER");
}

// Convolve's split forced on whatever the size: the rows in kFirChunkRows
// chunks through ParallelFor, as Convolve does from kFirParallelTerms on.
void ConvolveSplit(const TPoint* src, int n, const std::vector<double>& kernel, TPoint* dst) {
  const int M = static_cast<int>(kernel.size());
  const bool sse3 = FirSse3Available();
  ParallelFor(n, kFirChunkRows, [&](std::size_t i0, std::size_t i1) {
    detail::ConvolveRange(src, n, kernel.data(), M, static_cast<int>(i0), static_cast<int>(i1), dst,
                          sse3);
  });
}

// One thread, Convolve on `threads` (split or not, as it decides) and the
// split forced on `threads`, alternating.
void AgainstOneThread(int n, int reps, int threads, const char* load) {
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, n);
  const std::vector<double> kernel = BuildKernel(std::min(kM, n));
  std::vector<TPoint> one(n), many(n), split(n);
  std::vector<double> oneMs, manyMs, splitMs;
  for (int r = 0; r < reps; ++r) {
    SetParallelThreads(1);
    oneMs.push_back(Ms([&] { Convolve(pts.data(), n, kernel, one.data()); }));
    SetParallelThreads(threads);
    manyMs.push_back(Ms([&] { Convolve(pts.data(), n, kernel, many.data()); }));
    splitMs.push_back(Ms([&] { ConvolveSplit(pts.data(), n, kernel, split.data()); }));
  }
  SetParallelThreads(0);
  const Spread a = SpreadOf(oneMs);
  const Spread b = SpreadOf(manyMs);
  const Spread c = SpreadOf(splitMs);
  std::printf(
      "N %d, M %d, %s, %d runs each: 1 thread %.3f ms (%.3f-%.3f); %d threads: Convolve %.3f ms "
      "(%.3f-%.3f), %.2fx the one-thread time; always split %.3f ms (%.3f-%.3f), %.2fx; outputs "
      "%s\n",
      n, std::min(kM, n), load, reps, a.median, a.lo, a.hi, threads, b.median, b.lo, b.hi,
      b.median / a.median, c.median, c.lo, c.hi, c.median / a.median,
      one == many && one == split ? "identical" : "DIFFER");
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 41;
  const int all = ParallelThreads();
  std::printf("Convolve, M %d, %d threads, threaded from %lld terms, %d repetitions each\n", kM,
              all, kFirParallelTerms, reps);
  RoundingPaths(reps);
  for (const bench::Load& load : bench::StandardLoads()) {
    BusyProcesses busy(load.busy);
    for (int n : {200, 2048, 4096, 8192, 16384, 32768}) {
      for (int threads : {all, 2}) AgainstOneThread(n, reps, threads, load.name.c_str());
    }
  }
  return 0;
}
