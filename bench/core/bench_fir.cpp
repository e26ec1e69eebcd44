// FIR smoother at full capacity (32768 points) with the longest window (128),
// against the step-by-step reference loop, measured in the same run.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/core/timing_reporter.h"
#include "core/Fir.h"
#include "tests/core/reference_smoothing.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;

constexpr int kN = 32768;
constexpr int kM = 128;

// The default-shaped ring (seed 2021, R 180, rr 45) with n points.
std::vector<TPoint> Ring(int n) { return test_support::ReferenceRing(2021, n); }

std::map<std::string, std::vector<TPoint>> outputs;

void BM_Convolve(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const int saved = omp_get_max_threads();
  if (threads > 0) omp_set_num_threads(threads);
  const std::vector<TPoint> pts = Ring(kN);
  const std::vector<double> kernel = BuildKernel(kM);
  std::vector<TPoint> out(kN);
  for (auto _ : state) {
    Convolve(pts.data(), kN, kernel, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  omp_set_num_threads(saved);
  outputs["BM_Convolve/" + std::to_string(threads)] = out;
}

void BM_ReferenceConvolve(benchmark::State& state) {
  const std::vector<TPoint> pts = Ring(kN);
  const std::vector<double> kernel = BuildKernel(kM);
  std::vector<TPoint> out(kN);
  for (auto _ : state) {
    reference::Convolve(pts.data(), kN, kernel, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  outputs["BM_ReferenceConvolve"] = out;
}

// Argument: thread count, 0 for the default.
BENCHMARK(BM_Convolve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);
BENCHMARK(BM_ReferenceConvolve)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelorin::bench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // In seconds.
  const double all = reporter.MedianNs("BM_Convolve/0") / 1e9;
  const double one = reporter.MedianNs("BM_Convolve/1") / 1e9;
  const double ref = reporter.MedianNs("BM_ReferenceConvolve") / 1e9;
  std::printf("\nConvolve N %d, M %d, %d threads: %.3f ms; one thread %.3f ms; reference loop %.3f ms\n", kN,
              kM, omp_get_max_threads(), all * 1e3, one * 1e3, ref * 1e3);
  if (all > 0 && ref > 0) {
    const bool same = outputs["BM_Convolve/0"] == outputs["BM_ReferenceConvolve"] &&
                      outputs["BM_Convolve/1"] == outputs["BM_ReferenceConvolve"];
    std::printf("speed-up over the reference: %.1fx (one thread %.1fx); outputs %s\n", ref / all, ref / one,
                same ? "identical" : "DIFFER");
  }
  benchmark::Shutdown();
  return 0;
}
