// MakeRing at the default ring's parameters (200 points and full capacity),
// next to the plain extended-precision evaluation of every coordinate that
// it must equal, with the ratio of the medians measured in this run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/core/timing_reporter.h"
#include "core/Random.h"
#include "core/Ring.h"
#include "core/Workspace.h"
#include "tests/reference/reference_geometry.h"

namespace {

void BM_MakeRing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The workspace is allocated once, before the timed loop, so its cost stays out of the
  // measurement.
  pelorin::Workspace ws;
  ws.Allocate();
  pelorin::RandomSource rng;
  for (auto _ : state) {
    // Reseeding inside the loop starts every iteration from the same generator state, so all of
    // them, and those of BM_PlainRing, do the same work.
    rng.randSeed = 2021;
    pelorin::MakeRing(ws, rng, n, 180, 45, 250, 250);
    benchmark::DoNotOptimize(ws.pinn.data());
  }
}

void BM_PlainRing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<pelorin::TPoint> out(static_cast<size_t>(n));
  pelorin::RandomSource rng;
  for (auto _ : state) {
    rng.randSeed = 2021;
    // The seed and ring parameters must stay equal to those in BM_MakeRing, or the printed ratio
    // compares different rings.
    pelorin::reference::MakeRing(out.data(), rng, n, 180, 45, 250, 250);
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The ratio loop below looks up results by these sizes, so both lists have to change together.
  for (const int n : {200, pelorin::kCapacity}) {
    benchmark::RegisterBenchmark("MakeRing", BM_MakeRing)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("PlainRing", BM_PlainRing)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
  }
  // The reporter receives the results during the run and supplies the ratios afterwards, so it
  // must outlive both steps.
  pelorin::bench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nThe plain extended evaluation / MakeRing (medians, this run):\n");
  for (const int n : {200, pelorin::kCapacity}) {
    // The library puts the Arg value after a slash in the benchmark's name: 200 gives
    // PlainRing/200 and MakeRing/200.
    std::string arg = "/";
    arg += std::to_string(n);
    std::string label = std::to_string(n);
    label += " points";
    reporter.PrintRatio(label.c_str(), "PlainRing" + arg, "MakeRing" + arg);
  }
  benchmark::Shutdown();
  return 0;
}
