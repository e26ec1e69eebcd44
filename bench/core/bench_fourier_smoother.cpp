// Spectral smoother:
//  - at 32768 points against the plain per-pair plan (OpenMP, one dynamic
//    chunk of eight outputs at a time, every input summed), in the same run,
//    alternating, with the points, both spectra and the statistics compared
//    bit for bit; idle and with one busy process per core, on all threads
//    and on 2;
//  - at small sizes on all threads and on 2 against one thread, alternating,
//    idle, with 2 busy processes and with one per core; and one forward
//    transform with the split forced at every size: where threads pay
//    (kSpectralParallelPairs).
// Medians and ranges of whole SmoothSpectrum calls.
//
// Arguments: [runs per variant at 32768, default 5] [runs per variant at the
// small sizes, default 41].

#include <omp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/core/busy_processes.h"
#include "bench/core/spread.h"
#include "core/FourierSmoother.h"
#include "core/FourierVectorTrig.h"
#include "core/Parallel.h"
#include "tests/reference/reference_smoothing.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;
using bench::BusyProcesses;
using bench::Spread;
using bench::SpreadOf;
using Clock = std::chrono::steady_clock;

constexpr double kThreshold = 200;

// Each call starts after a pause, as between two clicks, so that threads of
// the previous call have gone to sleep.
double Ms(const std::function<void()>& f) {
  usleep(5000);
  const Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Threads for both the helper and OpenMP (the per-pair plan's).
void UseThreads(int threads) {
  SetParallelThreads(threads);
  omp_set_num_threads(threads);
}

bool SameRecords(const std::vector<TComplexRec>& a, const std::vector<TComplexRec>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(TComplexRec)) == 0;
}

struct Run {
  std::vector<TPoint> out;
  SpectrumBuffers spectra;
  SpectrumStats stats;
};

bool SameRun(const Run& a, const Run& b) {
  return a.out == b.out && SameRecords(a.spectra.xout, b.spectra.xout) &&
         SameRecords(a.spectra.xtmp, b.spectra.xtmp) &&
         std::memcmp(&a.stats, &b.stats, sizeof a.stats) == 0;
}

void PrintSpread(const char* label, const Spread& s) {
  std::printf("%s %.2f ms (%.2f-%.2f)", label, s.median, s.lo, s.hi);
}

// SmoothSpectrum against the per-pair plan at n points, alternating.
void AgainstPerPairPlan(int n, int runs, int threads, const char* load) {
  UseThreads(threads);
  const TrigKernel kernel = VectorTrigInUse() ? TrigKernel::Vector : TrigKernel::Scalar;
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, n);
  Run now{std::vector<TPoint>(n), {}, {}};
  Run plain{std::vector<TPoint>(n), {}, {}};
  std::vector<double> nowMs, plainMs, ratios;
  for (int r = 0; r < runs; ++r) {
    plainMs.push_back(Ms([&] {
      plain.stats = reference::SmoothSpectrumPerElement(pts.data(), n, kThreshold, plain.out.data(),
                                                        plain.spectra, kernel);
    }));
    nowMs.push_back(Ms([&] {
      now.stats = SmoothSpectrum(pts.data(), n, kThreshold, now.out.data(), now.spectra, nullptr);
    }));
    ratios.push_back(plainMs.back() / nowMs.back());
  }
  const Spread ratio = SpreadOf(ratios);
  std::printf("N %d, %s, %d threads, %d runs each: ", n, load, threads, runs);
  PrintSpread("per-pair plan", SpreadOf(plainMs));
  PrintSpread(", SmoothSpectrum", SpreadOf(nowMs));
  std::printf(": %.2fx as fast (run by run %.2f-%.2f); results %s\n", ratio.median, ratio.lo,
              ratio.hi, SameRun(now, plain) ? "identical in every bit" : "DIFFER");
}

// SmoothSpectrum at n points on `threads` threads against one, alternating.
void AgainstOneThread(int n, int runs, int threads, const char* load) {
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, n);
  Run one{std::vector<TPoint>(n), {}, {}};
  Run many{std::vector<TPoint>(n), {}, {}};
  std::vector<double> oneMs, manyMs;
  for (int r = 0; r < runs; ++r) {
    UseThreads(1);
    oneMs.push_back(Ms([&] {
      one.stats = SmoothSpectrum(pts.data(), n, kThreshold, one.out.data(), one.spectra, nullptr);
    }));
    UseThreads(threads);
    manyMs.push_back(Ms([&] {
      many.stats =
          SmoothSpectrum(pts.data(), n, kThreshold, many.out.data(), many.spectra, nullptr);
    }));
  }
  const Spread a = SpreadOf(oneMs);
  const Spread b = SpreadOf(manyMs);
  std::printf("N %d, %s, %d runs each: ", n, load, runs);
  PrintSpread("1 thread", a);
  std::printf(", %d threads", threads);
  PrintSpread("", b);
  std::printf(": %.2fx the one-thread time; results %s\n", b.median / a.median,
              SameRun(one, many) ? "identical in every bit" : "DIFFER");
}

// A forward transform with DFT's split forced on whatever the size: eight
// outputs to a chunk through ParallelFor, as DFT does from
// kSpectralParallelPairs evaluations on (every input nonzero here).
void ForwardSplit(const std::vector<TComplexRec>& x, std::vector<TComplexRec>& y) {
  const int n = static_cast<int>(x.size());
  constexpr int kLanes = detail::kVectorTrigLanes;
  std::vector<double> xr(n), xi(n);
  std::vector<int> rows(n);
  for (int j = 0; j < n; ++j) {
    xr[j] = x[j].re;
    xi[j] = x[j].im;
    rows[j] = j;
  }
  y.resize(n);
  ParallelFor((n + kLanes - 1) / kLanes, 1, [&](std::size_t g0, std::size_t g1) {
    for (std::size_t g = g0; g < g1; ++g) {
      const int k0 = static_cast<int>(g) * kLanes;
      double w[kLanes], re[kLanes], im[kLanes];
      for (int l = 0; l < kLanes; ++l) w[l] = k0 + l < n ? -6.283185307179586 * (k0 + l) / n : 0;
      detail::VectorTrigSumsOver(xr.data(), xi.data(), rows.data(), n, w, re, im);
      for (int l = 0; l < kLanes && k0 + l < n; ++l)
        y[k0 + l] = reference::FinishPerElement(re[l], im[l], 1, n);
    }
  });
}

// One forward transform at n points: one thread, DFT on `threads` (split or
// not, as it decides) and the split forced on `threads`, alternating.
void ForwardAgainstOneThread(int n, int runs, int threads, const char* load) {
  const std::vector<TPoint> pts = test_support::ReferenceRing(2021, n);
  std::vector<TComplexRec> x(n);
  for (int i = 0; i < n; ++i) x[i] = MakeComplex(pts[i].x, pts[i].y);
  std::vector<TComplexRec> one, many, split;
  std::vector<double> oneMs, manyMs, splitMs;
  for (int r = 0; r < runs; ++r) {
    UseThreads(1);
    oneMs.push_back(Ms([&] { DFT(x, one, 1, -1); }));
    UseThreads(threads);
    manyMs.push_back(Ms([&] { DFT(x, many, 1, -1); }));
    splitMs.push_back(Ms([&] { ForwardSplit(x, split); }));
  }
  const Spread a = SpreadOf(oneMs);
  const Spread b = SpreadOf(manyMs);
  const Spread c = SpreadOf(splitMs);
  std::printf(
      "forward DFT N %d, %s, %d runs each: 1 thread %.3f ms (%.3f-%.3f); %d threads: DFT %.3f ms "
      "(%.3f-%.3f), %.2fx; always split %.3f ms (%.3f-%.3f), %.2fx; records %s\n",
      n, load, runs, a.median, a.lo, a.hi, threads, b.median, b.lo, b.hi, b.median / a.median,
      c.median, c.lo, c.hi, c.median / a.median,
      SameRecords(one, many) && SameRecords(one, split) ? "identical in every bit" : "DIFFER");
}

}  // namespace

int main(int argc, char** argv) {
  const int runsLarge = argc > 1 ? std::atoi(argv[1]) : 5;
  const int runsSmall = argc > 2 ? std::atoi(argv[2]) : 41;
  const int all = ParallelThreads();
  std::printf("threads: %d; vectorised sine/cosine: %s; threaded from %lld evaluations\n", all,
              VectorTrigInUse() ? "yes" : "no", kSpectralParallelPairs);
  for (const bench::Load& load : bench::StandardLoads()) {
    BusyProcesses busy(load.busy);
    if (load.busy != 2 && runsLarge > 0) {
      for (int threads : {all, 2}) AgainstPerPairPlan(32768, runsLarge, threads, load.name.c_str());
    }
    if (runsSmall > 0) {
      for (int n : {200, 512, 1024, 2048}) {
        for (int threads : {all, 2}) AgainstOneThread(n, runsSmall, threads, load.name.c_str());
      }
      if (VectorTrigInUse()) {
        for (int n : {200, 400, 724, 1024}) {
          for (int threads : {all, 2})
            ForwardAgainstOneThread(n, runsSmall, threads, load.name.c_str());
        }
      }
    }
  }
  return 0;
}
