// DecimateByAveraging at full capacity against the sample-by-sample loop it
// replaces, with the speed-up of the medians printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/core/timing_reporter.h"
#include "core/Decimation.h"
#include "tests/reference/reference_geometry.h"
#include "tests/support/ReferenceRing.h"

namespace {

using pelorin::TPoint;

constexpr int kN = pelorin::kCapacity;
// 32768 is 2^15, so any odd count is coprime with it; the plain half, 16384, would share the
// factor 16384.
constexpr int kM = 16385;  // coprime with 32768, as ChooseCount would pick for K 2

// Built on the first call and shared afterwards. The comparison in main makes that call, so
// generating the ring never falls inside a timed loop.
const std::vector<TPoint>& Input() {
  static const std::vector<TPoint> points = pelorin::test_support::ReferenceRing(2021, kN);
  return points;
}

void BM_Decimate(benchmark::State& state) {
  // Allocated once outside the loop, so the timings cover the decimation and not the allocation.
  std::vector<TPoint> out(kM);
  for (auto _ : state) {
    pelorin::DecimateByAveraging(Input().data(), kN, out.data(), kM);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_DecimateReference(benchmark::State& state) {
  std::vector<TPoint> out(kM);
  for (auto _ : state) {
    pelorin::reference::DecimateByAveraging(Input().data(), kN, out.data(), kM);
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // PrintRatio below looks the runs up by these exact names, so a renamed benchmark must be
  // renamed there too.
  benchmark::RegisterBenchmark("Decimate/32768to16385", BM_Decimate)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(7)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("DecimateReference/32768to16385", BM_DecimateReference)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);

  std::vector<TPoint> fast(kM), slow(kM);
  // Runs ahead of the timings and also fills Input(). A mismatch is printed but changes neither
  // the runs nor the exit status.
  pelorin::DecimateByAveraging(Input().data(), kN, fast.data(), kM);
  pelorin::reference::DecimateByAveraging(Input().data(), kN, slow.data(), kM);
  std::printf("outputs identical to the reference loop: %s\n", fast == slow ? "yes" : "NO");

  pelorin::bench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Needs the finished run, whose timings the reporter holds. The reference comes first as the
  // dividend, so 3 would mean a third of its time.
  reporter.PrintRatio("speed-up over the reference loop", "DecimateReference/32768to16385",
                      "Decimate/32768to16385");
  benchmark::Shutdown();
  return 0;
}
