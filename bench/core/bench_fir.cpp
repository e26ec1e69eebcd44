// FIR smoother at full capacity (32768 points) with the longest window (128):
//  - the split over threads: chunks handed out as threads come free (now)
//    against the fixed equal shares used before, on an idle machine and with
//    one core held by a busy child process, alternating A B A B;
//  - each rounding path (SSE3, general) against the step-by-step reference
//    loop, with the outputs compared.
// Medians and min-max of whole-call times.
//
// Argument: repetitions per variant (default 41).

#include <omp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/core/spread.h"
#include "core/Fir.h"
#include "tests/reference/reference_smoothing.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;
using Clock = std::chrono::steady_clock;

constexpr int kN = 32768;
constexpr int kM = 128;

using bench::Spread;
using bench::SpreadOf;

// Each call starts after a pause in which idle threads of the previous one go
// to sleep (OpenMP's spin and the pool's wait end), as between two clicks;
// back to back, threads still spinning from the other variant hold cores.
double Ms(const std::function<void()>& f) {
  usleep(20000);
  const Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The split used before: every thread a fixed, equal share of 4-row blocks.
void ConvolveFixedShares(const TPoint* src, int N, const std::vector<double>& kernel, TPoint* dst) {
  const int M = static_cast<int>(kernel.size());
  const bool sse3 = FirSse3Available();
  const int blocks = N / 4;
#pragma omp parallel for schedule(static)
  for (int b = 0; b < blocks; ++b)
    detail::ConvolveRange(src, N, kernel.data(), M, 4 * b, 4 * b + 4, dst, sse3);
  detail::ConvolveRange(src, N, kernel.data(), M, 4 * blocks, N, dst, sse3);
}

// A child process that keeps one core busy until it is stopped.
class BusyCore {
 public:
  BusyCore() : pid_(fork()) {
    if (pid_ == 0) {
      volatile unsigned long x = 0;
      for (;;) x = x + 1;
    }
    usleep(100000);  // let it start and settle on a core
  }
  ~BusyCore() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  BusyCore(const BusyCore&) = delete;
  BusyCore& operator=(const BusyCore&) = delete;

 private:
  pid_t pid_;
};

void PrintPair(const char* label, const std::vector<double>& before,
               const std::vector<double>& after) {
  const Spread b = SpreadOf(before);
  const Spread a = SpreadOf(after);
  std::printf(
      "%s: fixed shares %.2f ms (%.2f-%.2f), chunks as threads come free %.2f ms (%.2f-%.2f)\n",
      label, b.median, b.lo, b.hi, a.median, a.lo, a.hi);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 41;
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, kN);
  const std::vector<double> kernel = BuildKernel(kM);
  std::vector<TPoint> ref(kN), out(kN), fixed(kN);
  std::printf("Convolve N %d, M %d, %d threads, %d repetitions each\n", kN, kM,
              omp_get_max_threads(), reps);

  for (int loaded = 0; loaded < 2; ++loaded) {
    BusyCore* busy = loaded ? new BusyCore : nullptr;
    std::vector<double> before, after;
    for (int r = 0; r < reps; ++r) {
      before.push_back(Ms([&] { ConvolveFixedShares(pts.data(), kN, kernel, fixed.data()); }));
      after.push_back(Ms([&] { Convolve(pts.data(), kN, kernel, out.data()); }));
    }
    delete busy;
    PrintPair(loaded ? "one core held by a busy child process" : "no busy child process", before,
              after);
    if (out != fixed) std::printf("  outputs DIFFER\n");
  }

  // The rounding paths against the reference loop (one thread each, so the
  // figures compare the per-term cost, not the split).
  const double refMs = Ms([&] { reference::Convolve(pts.data(), kN, kernel, ref.data()); });
  std::vector<double> general, sse3;
  {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    std::vector<TPoint> g(kN), s(kN);
    for (int r = 0; r < std::max(5, reps / 4); ++r) {
      general.push_back(Ms([&] { Convolve(pts.data(), kN, kernel, g.data(), FirPath::General); }));
      if (FirSse3Available())
        sse3.push_back(Ms([&] { Convolve(pts.data(), kN, kernel, s.data(), FirPath::Sse3); }));
    }
    omp_set_num_threads(saved);
    const Spread gs = SpreadOf(general);
    std::printf(
        "one thread: reference loop %.1f ms; general path %.1f ms (%.1f-%.1f), outputs %s\n", refMs,
        gs.median, gs.lo, gs.hi, g == ref ? "identical" : "DIFFER");
    if (!sse3.empty()) {
      const Spread ss = SpreadOf(sse3);
      std::printf("one thread: SSE3 path %.1f ms (%.1f-%.1f), %.2fx the general path; outputs %s\n",
                  ss.median, ss.lo, ss.hi, gs.median / ss.median,
                  s == ref ? "identical" : "DIFFER");
    } else {
      std::printf("SSE3 path not measured: this CPU has no SSE3\n");
    }
  }
  std::printf("all threads: outputs %s the reference loop\n",
              out == ref ? "identical to" : "DIFFER from");
  return 0;
}
