// The workbench's computations at 32 768 points (a ring of seed 2021,
// radius 180, rndRange 45, closed): one preview update with its measures
// for each algorithm (targets: 30 ms for DP, decimation and FIR, 50 ms for
// the spectral smoother through the fast transform), and a 100-step
// Douglas-Peucker sweep with measures (target 1 s). The algorithms'
// updates alternate, run after run, so load from other programs falls on
// all of them alike; on all threads, then on 2; with no busy process of its
// own, with 2 and with one per core. Prints median and range.
// Usage: bench_workbench_runs [runs]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/core/busy_processes.h"
#include "bench/core/spread.h"
#include "core/FourierFast.h"
#include "core/FourierSmoother.h"
#include "core/Parallel.h"
#include "core/PreviewRun.h"
#include "core/Ring.h"
#include "core/Sweep.h"

using namespace pelorin;

namespace {

double Ms(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Case {
  const char* algorithm;
  double parameter;
  std::vector<double> ms;
  std::vector<double> algorithmMs;  // the same run without its measures
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  constexpr int N = 32768;
  const std::vector<TPoint> items = RingPoints(2021, N, 180, 45);
  const Algorithm& dp = *FindAlgorithm("DouglasPeucker");
  const std::vector<double> values = SweepValues(dp.parameter, 0.05, 128, 100, true);

  for (const bench::Load& load : bench::StandardLoads()) {
    const bench::BusyProcesses busy(load.busy);
    for (int threads : {0, 2}) {
      ParallelThreadsScope scope(threads);
      std::printf("%d points, %d runs, parallel helper on %d threads, %s\n", N, runs,
                  ParallelThreads(), load.name.c_str());
      std::vector<Case> cases = {{"DouglasPeucker", 2, {}, {}},
                                 {"SmartDecimation", 2, {}, {}},
                                 {"SmoothFIR", 16, {}, {}},
                                 {"SmoothFFT", 200, {}, {}}};
      std::vector<double> sweep, exactSpectrum;
      size_t kept = 0;
      for (int r = 0; r < runs; ++r) {
        for (Case& c : cases) {
          const Algorithm& a = *FindAlgorithm(c.algorithm);
          c.ms.push_back(
              Ms([&] { kept += PreviewRun(a, items, c.parameter, true).result.size(); }));
          if (PreviewUsesFastPath(a)) {
            std::vector<TPoint> out(items.size());
            c.algorithmMs.push_back(
                Ms([&] { SmoothSpectrumFast(items.data(), N, c.parameter, out.data()); }));
          } else {
            c.algorithmMs.push_back(
                Ms([&] { kept += RunAlgorithm(a, items, c.parameter, true).size(); }));
          }
        }
        sweep.push_back(Ms([&] { kept += Sweep(dp, items, true, values).size(); }));
        // The SmoothFFT command's exact sums on the same input, for the fast path's gain.
        exactSpectrum.push_back(Ms([&] {
          std::vector<TPoint> out(items.size());
          SpectrumBuffers buffers;
          SmoothSpectrum(items.data(), N, 200, out.data(), buffers, {});
          kept += static_cast<size_t>(out[0].x);
        }));
      }
      for (Case& c : cases) {
        const bench::Spread s = bench::SpreadOf(c.ms);
        const bench::Spread alone = bench::SpreadOf(c.algorithmMs);
        std::printf(
            "  preview %-16s %8g  median %7.2f ms  range %7.2f .. %7.2f  (algorithm alone %.2f "
            "ms)\n",
            c.algorithm, c.parameter, s.median, s.lo, s.hi, alone.median);
      }
      const bench::Spread exact = bench::SpreadOf(exactSpectrum);
      std::printf(
          "  exact SmoothSpectrum (the command's), threshold 200  median %7.2f ms  range %7.2f .. "
          "%7.2f\n",
          exact.median, exact.lo, exact.hi);
      const bench::Spread s = bench::SpreadOf(sweep);
      std::printf(
          "  sweep DouglasPeucker 0.05..128 px, 100 steps  median %7.1f ms  range %7.1f .. %7.1f\n",
          s.median, s.lo, s.hi);
      std::printf("  (checksum %zu)\n", kept);
    }
  }
  return 0;
}
