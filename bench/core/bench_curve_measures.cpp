// The run measures at full capacity: a 32768-point ring against its FIR
// smoothing (window 128) and against its Douglas-Peucker simplification
// (tolerance 2), indexed and parallel, next to the plain scan of every piece
// and every pair in the same run, with the results compared bit for bit.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <bit>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/core/timing_reporter.h"
#include "core/CurveMeasures.h"
#include "core/DouglasPeucker.h"
#include "core/DrawnCurve.h"
#include "core/Fir.h"
#include "tests/reference/reference_measures.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;

constexpr int kN = kCapacity;

struct Case {
  DrawnCurve input, result;
};

std::map<std::string, Case>& Cases() {
  static std::map<std::string, Case> cases = [] {
    const std::vector<TPoint> ring = test_support::ReferenceRing(2021, kN);
    std::vector<TPoint> fir(kN);
    Convolve(ring.data(), kN, BuildKernel(128), fir.data());
    std::vector<int32_t> idx(kN);
    const SimplifyResult s = Simplify(ring.data(), kN, 2.0, idx, [](int) {});
    std::vector<TPoint> dp;
    for (int i = 0; i < s.count; ++i) dp.push_back(ring[idx[i]]);
    // As the commands draw them with ClosedCurve checked: the ring and the
    // simplification honour separators, the smoother does not.
    const DrawnCurve in = BuildDrawnCurve(ring, {true, true, ring[0]});
    std::map<std::string, Case> m;
    m["fir128"] = {in, BuildDrawnCurve(fir, {false, true, fir[0]})};
    m["dp2"] = {in, BuildDrawnCurve(dp, {true, true, dp[0]})};
    return m;
  }();
  return cases;
}

std::map<std::string, RunMeasures> measured;

void BM_MeasureRun(benchmark::State& state, std::string name, int threads) {
  const Case& c = Cases().at(name);
  const int saved = omp_get_max_threads();
  if (threads > 0) omp_set_num_threads(threads);
  RunMeasures m;
  for (auto _ : state) {
    m = MeasureRun(c.input, c.result);
    benchmark::DoNotOptimize(&m);
  }
  omp_set_num_threads(saved);
  measured[name] = m;
  state.counters["segments"] =
      static_cast<double>(c.input.segments.size() + c.result.segments.size());
}

struct Plain {
  DirectedDistance ir, ri;
  VertexDeviation dev;
  SelfCrossings cross;
};
std::map<std::string, Plain> plain;

void BM_PlainScan(benchmark::State& state, std::string name) {
  const Case& c = Cases().at(name);
  Plain p;
  for (auto _ : state) {
    p.ir = reference::Directed(c.input, c.result);
    p.ri = reference::Directed(c.result, c.input);
    p.dev = reference::Deviation(c.input, c.result);
    p.cross = reference::Crossings(c.result);
    benchmark::DoNotOptimize(&p);
  }
  plain[name] = p;
}

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool Same(const DirectedDistance& a, const DirectedDistance& b) {
  return Same(a.value, b.value) && Same(a.upper, b.upper) && Same(a.from.x, b.from.x) &&
         Same(a.from.y, b.from.y) && Same(a.to.x, b.to.x) && Same(a.to.y, b.to.y);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const char* name : {"fir128", "dp2"}) {
    benchmark::RegisterBenchmark((std::string("MeasureRun/") + name).c_str(), BM_MeasureRun, name,
                                 0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(9);
    // On a machine shared with other work a team of every core waits for
    // threads that lost their core; six threads show the figure without that.
    benchmark::RegisterBenchmark((std::string("MeasureRun6T/") + name).c_str(), BM_MeasureRun, name,
                                 6)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(9);
    benchmark::RegisterBenchmark((std::string("MeasureRun1T/") + name).c_str(), BM_MeasureRun, name,
                                 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3);
    benchmark::RegisterBenchmark((std::string("PlainScan/") + name).c_str(), BM_PlainScan, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(1);
  }
  pelorin::bench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRun measures, %d-point ring against its result, %d threads:\n", kN,
              omp_get_max_threads());
  for (const char* name : {"fir128", "dp2"}) {
    const std::string n = name;
    std::printf(
        "%s: indexed %.2f ms (six threads %.2f ms, one thread %.2f ms), plain scan %.1f ms\n", name,
        reporter.MedianNs("MeasureRun/" + n) / 1e6, reporter.MedianNs("MeasureRun6T/" + n) / 1e6,
        reporter.MedianNs("MeasureRun1T/" + n) / 1e6, reporter.MedianNs("PlainScan/" + n) / 1e6);
    if (measured.count(n) && plain.count(n)) {
      const RunMeasures& m = measured[n];
      const Plain& p = plain[n];
      const bool same = Same(m.hausdorff.inputToResult, p.ir) &&
                        Same(m.hausdorff.resultToInput, p.ri) && Same(m.deviation.max, p.dev.max) &&
                        Same(m.deviation.mean, p.dev.mean) && Same(m.deviation.rms, p.dev.rms) &&
                        m.resultCrossings.crossings == p.cross.crossings &&
                        m.resultCrossings.touchings == p.cross.touchings;
      std::printf(
          "  Hausdorff %.4f (%.4f / %.4f), deviation %.4f / %.4f / %.4f, %lld crossings, %lld "
          "touchings; "
          "plain scan %s\n",
          m.hausdorff.Max().value, m.hausdorff.inputToResult.value, m.hausdorff.resultToInput.value,
          m.deviation.max, m.deviation.mean, m.deviation.rms,
          static_cast<long long>(m.resultCrossings.crossings),
          static_cast<long long>(m.resultCrossings.touchings), same ? "identical" : "DIFFERS");
    }
  }
  benchmark::Shutdown();
  return 0;
}
