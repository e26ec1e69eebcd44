// Spectral smoother at 4096 and 32768 points against the sequential reference
// with the platform's sine and cosine, measured in the same run.
//
// The reference at 32768 points takes about 40 s (two transforms), so it runs
// once; the fast version is repeated and its median taken.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/core/timing_reporter.h"
#include "core/FourierSmoother.h"
#include "tests/core/reference_smoothing.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;

// The default-shaped ring (seed 2021, R 180, rr 45) with n points.
std::vector<TPoint> Ring(int n) { return test_support::ReferenceRing(2021, n); }

constexpr double kThreshold = 200;

// Outputs of both versions, compared after the run.
std::map<int, std::vector<TPoint>> fastOut;
std::map<int, std::vector<TPoint>> referenceOut;

void BM_SmoothSpectrum(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<TPoint> pts = Ring(n);
  std::vector<TPoint> out(n);
  SpectrumBuffers b;
  for (auto _ : state) {
    SmoothSpectrum(pts.data(), n, kThreshold, out.data(), b, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  fastOut[n] = out;
}

void BM_ReferenceSmoothSpectrum(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<TPoint> pts = Ring(n);
  std::vector<TPoint> out(n);
  SpectrumBuffers b;
  for (auto _ : state) {
    reference::SmoothSpectrum(pts.data(), n, kThreshold, out.data(), b);
    benchmark::DoNotOptimize(out.data());
  }
  referenceOut[n] = out;
}

// One forward transform with the platform's sine and cosine, outputs in parallel.
void BM_DftPlatformTrig(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<TPoint> pts = Ring(n);
  std::vector<TComplexRec> x(n);
  for (int i = 0; i < n; ++i) x[i] = MakeComplex(pts[i].x, pts[i].y);
  std::vector<TComplexRec> y;
  for (auto _ : state) {
    DFT(x, y, 1, -1, TrigKernel::Scalar);
    benchmark::DoNotOptimize(y.data());
  }
}

BENCHMARK(BM_SmoothSpectrum)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SmoothSpectrum)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_DftPlatformTrig)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ReferenceSmoothSpectrum)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ReferenceSmoothSpectrum)->Arg(32768)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelorin::bench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Median wall times in seconds.
  const auto median = [&reporter](const std::string& name) { return reporter.MedianNs(name) / 1e9; };
  std::printf("\nthreads: %d; vectorised sine/cosine: %s\n", omp_get_max_threads(),
              VectorTrigInUse() ? "yes" : "no");
  for (int n : {4096, 32768}) {
    const std::string arg = std::to_string(n);
    const double fast = median("BM_SmoothSpectrum/" + arg);
    const double ref = median("BM_ReferenceSmoothSpectrum/" + arg);
    if (fast > 0 && ref > 0) {
      const bool same = fastOut[n] == referenceOut[n];
      std::printf("SmoothSpectrum N %d: %.3f s against the sequential reference %.3f s: %.1fx; rounded outputs %s\n",
                  n, fast, ref, ref / fast, same ? "identical" : "DIFFER");
    }
  }
  const double platform = median("BM_DftPlatformTrig/32768");
  const double ref = median("BM_ReferenceSmoothSpectrum/32768");
  if (platform > 0 && ref > 0) {
    std::printf("one transform N 32768 with the platform's sin/cos in parallel: %.3f s (%.1fx a reference transform)\n",
                platform, ref / 2 / platform);
  }
  benchmark::Shutdown();
  return 0;
}
