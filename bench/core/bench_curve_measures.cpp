// The run measures at full capacity: a 32768-point ring against its FIR
// smoothing (window 128, and the window 2 of the default KernelParam) and
// against its Douglas-Peucker simplification (tolerance 2), indexed and
// parallel, next to the plain scan of every piece and every pair in the same
// run, with the results compared bit for bit. Then the crossing count of the
// FIR result up to the measures' cap against the full count, alternating,
// idle and under load; then all threads, two and one in alternating rounds,
// at small sizes and at full capacity, under each of the standard loads
// (busy_processes.h).

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/core/busy_processes.h"
#include "bench/core/spread.h"
#include "bench/core/timing_reporter.h"
#include "core/CurveMeasures.h"
#include "core/DouglasPeucker.h"
#include "core/DrawnCurve.h"
#include "core/Fir.h"
#include "core/Parallel.h"
#include "tests/reference/reference_measures.h"
#include "tests/support/ReferenceRing.h"

namespace {

using namespace pelorin;

// Builds two pairs of input and result curves once, times the indexed measures and the plain scan
// on them, and compares the outcomes after all timing is done. Cases() owns the curves under a
// short name that also ends each benchmark's name. Both benchmark functions look their case up
// there, time it and leave the outcome in a global map under that name. After the run main reads
// the two maps and the reporter's medians, so registration, maps and report must keep using the
// same names.
constexpr int kN = kCapacity;

struct Case {
  DrawnCurve input, result;
};

std::map<std::string, Case>& Cases() {
  static std::map<std::string, Case> cases = [] {
    const std::vector<TPoint> ring = test_support::ReferenceRing(2021, kN);
    std::vector<TPoint> fir(kN), firDefault(kN);
    Convolve(ring.data(), kN, BuildKernel(128), fir.data());
    Convolve(ring.data(), kN, BuildKernel(FirWindowLength(2, kN)), firDefault.data());
    std::vector<int32_t> idx(kN);
    const SimplifyResult s = Simplify(ring.data(), kN, 2.0, idx, [](int) {});
    std::vector<TPoint> dp;
    for (int i = 0; i < s.count; ++i) dp.push_back(ring[idx[i]]);
    // As the commands draw them with ClosedCurve checked: the ring and the
    // simplification honour separators, the smoother does not.
    const DrawnCurve in = BuildDrawnCurve(ring, {true, true, ring[0]});
    std::map<std::string, Case> m;
    m["fir128"] = {in, BuildDrawnCurve(fir, {false, true, fir[0]})};
    m["fir2"] = {in, BuildDrawnCurve(firDefault, {false, true, firDefault[0]})};
    m["dp2"] = {in, BuildDrawnCurve(dp, {true, true, dp[0]})};
    return m;
  }();
  return cases;
}

std::map<std::string, RunMeasures> measured;

void BM_MeasureRun(benchmark::State& state, std::string name, int threads) {
  const Case& c = Cases().at(name);
  ParallelThreadsScope scope(threads);  // 0: all
  RunMeasures m;
  for (auto _ : state) {
    m = MeasureRun(c.input, c.result);
    benchmark::DoNotOptimize(&m);
  }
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

// The default ring (seed 2021) at n points against its Douglas-Peucker
// result (tolerance 2) and its FIR smoothing at the default M 2, drawn as the
// commands draw them with ClosedCurve checked.
Case SmallCase(int n, bool fir) {
  const std::vector<TPoint> ring = test_support::ReferenceRing(2021, n);
  const DrawnCurve in = BuildDrawnCurve(ring, {true, true, ring[0]});
  std::vector<TPoint> out;
  if (fir) {
    out.resize(n);
    Convolve(ring.data(), n, BuildKernel(FirWindowLength(2, n)), out.data());
    return {in, BuildDrawnCurve(out, {false, true, out[0]})};
  }
  std::vector<int32_t> idx(n);
  const SimplifyResult s = Simplify(ring.data(), n, 2.0, idx, [](int) {});
  for (int i = 0; i < s.count; ++i) out.push_back(ring[idx[i]]);
  return {in, BuildDrawnCurve(out, {true, true, out[0]})};
}

// Milliseconds per MeasureRun on the given threads, over calls lasting
// about 20 ms together (one call at least).
double MsPerMeasure(const Case& c, int threads) {
  ParallelThreadsScope scope(threads);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int calls = 0;
  do {
    RunMeasures m = MeasureRun(c.input, c.result);
    benchmark::DoNotOptimize(&m);
    ++calls;
  } while (Clock::now() - start < std::chrono::milliseconds(20));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
}

// All threads, two and one in alternating rounds, so that load on the
// machine falls on all alike; the ratios to one thread are taken round by
// round.
void CompareThreads(const char* name, const Case& c, int rounds) {
  std::vector<double> all, two, one, allRatio, twoRatio;
  for (int r = 0; r < rounds; ++r) {
    all.push_back(MsPerMeasure(c, 0));
    two.push_back(MsPerMeasure(c, 2));
    one.push_back(MsPerMeasure(c, 1));
    allRatio.push_back(all.back() / one.back());
    twoRatio.push_back(two.back() / one.back());
  }
  const auto show = [](const std::vector<double>& v) {
    const pelorin::bench::Spread s = pelorin::bench::SpreadOf(v);
    std::printf(" %.3f (%.3f-%.3f)", s.median, s.lo, s.hi);
  };
  std::printf("%-16s ms all", name);
  show(all);
  std::printf(", 2");
  show(two);
  std::printf(", 1");
  show(one);
  std::printf("; all/1");
  show(allRatio);
  std::printf(", 2/1");
  show(twoRatio);
  std::printf("\n");
}

// Milliseconds per SelfCrossingsOf(curve, cap) on the given threads, over
// calls lasting about 20 ms together (one call at least); `out` gets the count.
double MsPerCount(const DrawnCurve& curve, int64_t cap, int threads, SelfCrossings& out) {
  ParallelThreadsScope scope(threads);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int calls = 0;
  do {
    out = SelfCrossingsOf(curve, cap);
    benchmark::DoNotOptimize(&out);
    ++calls;
  } while (Clock::now() - start < std::chrono::milliseconds(20));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
}

// The count up to the measures' cap, the full count, and a cap of 1 (about
// the index alone, which MeasureRun builds for its distances anyway), in
// alternating rounds, under each standard load, on all threads, 2 and 1.
// Every capped outcome must be what the full count implies, at every
// thread count. Returns false when one is not.
bool CompareCaps(const DrawnCurve& curve, int rounds) {
  bool right = true;
  SelfCrossings full;
  {
    ParallelThreadsScope one(1);
    full = SelfCrossingsOf(curve);
  }
  const auto implied = [&](int64_t cap, const SelfCrossings& got) {
    if (full.crossings < cap)
      return !got.capped && got.crossings == full.crossings && got.touchings == full.touchings;
    return got.capped && got.crossings == cap && got.touchings == 0;
  };
  std::printf("\nCrossings of fir128 32768 (%lld in full), ms per count, alternating rounds:\n",
              static_cast<long long>(full.crossings));
  const auto show = [](const char* what, const std::vector<double>& v) {
    const pelorin::bench::Spread s = pelorin::bench::SpreadOf(v);
    std::printf(" %s %.2f (%.2f-%.2f)", what, s.median, s.lo, s.hi);
  };
  for (const pelorin::bench::Load& load : pelorin::bench::StandardLoads()) {
    pelorin::bench::BusyProcesses busy(load.busy);
    for (const int threads : {0, 2, 1}) {
      std::vector<double> capped, uncapped, index, ratio;
      for (int r = 0; r < rounds; ++r) {
        SelfCrossings got;
        capped.push_back(MsPerCount(curve, kMeasuredCrossingCap, threads, got));
        right = right && implied(kMeasuredCrossingCap, got);
        uncapped.push_back(MsPerCount(curve, kNoCrossingCap, threads, got));
        right = right && implied(kNoCrossingCap, got);
        index.push_back(MsPerCount(curve, 1, threads, got));
        right = right && implied(1, got);
        ratio.push_back(uncapped.back() / capped.back());
      }
      std::printf("%s, %s:", load.name.c_str(),
                  threads == 0   ? "all threads"
                  : threads == 2 ? "2 threads"
                                 : "1 thread");
      show("cap 10000", capped);
      show("; full", uncapped);
      show("; cap 1", index);
      show("; full / cap 10000", ratio);
      std::printf("\n");
    }
  }
  std::printf("capped outcomes %s\n", right ? "as the full count implies" : "WRONG");
  return right;
}

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool Same(const DirectedDistance& a, const DirectedDistance& b) {
  return Same(a.value, b.value) && Same(a.upper, b.upper) && Same(a.from.x, b.from.x) &&
         Same(a.from.y, b.from.y) && Same(a.to.x, b.to.x) && Same(a.to.y, b.to.y);
}

}  // namespace

int main(int argc, char** argv) {
  // --no_rounds: Google Benchmark's runs only, for scripts that alternate
  // this program with another build.
  bool rounds = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no_rounds") {
      rounds = false;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const char* name : {"fir128", "fir2", "dp2"}) {
    benchmark::RegisterBenchmark((std::string("MeasureRun/") + name).c_str(), BM_MeasureRun, name,
                                 0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(9);
    // Two threads: what a desktop with few free cores sees.
    benchmark::RegisterBenchmark((std::string("MeasureRun2T/") + name).c_str(), BM_MeasureRun, name,
                                 2)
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
              ParallelThreads());
  for (const char* name : {"fir128", "fir2", "dp2"}) {
    const std::string n = name;
    std::printf(
        "%s: indexed %.2f ms (two threads %.2f ms, one thread %.2f ms), plain scan %.1f ms\n", name,
        reporter.MedianNs("MeasureRun/" + n) / 1e6, reporter.MedianNs("MeasureRun2T/" + n) / 1e6,
        reporter.MedianNs("MeasureRun1T/" + n) / 1e6, reporter.MedianNs("PlainScan/" + n) / 1e6);
    if (measured.count(n) && plain.count(n)) {
      const RunMeasures& m = measured[n];
      const Plain& p = plain[n];
      const bool same =
          Same(m.hausdorff.inputToResult, p.ir) && Same(m.hausdorff.resultToInput, p.ri) &&
          Same(m.deviation.max, p.dev.max) && Same(m.deviation.mean, p.dev.mean) &&
          Same(m.deviation.rms, p.dev.rms) &&
          (p.cross.crossings < kMeasuredCrossingCap
               ? !m.resultCrossings.capped && m.resultCrossings.crossings == p.cross.crossings &&
                     m.resultCrossings.touchings == p.cross.touchings
               : m.resultCrossings.capped && m.resultCrossings.crossings == kMeasuredCrossingCap &&
                     m.resultCrossings.touchings == 0);
      std::printf(
          "  Hausdorff %.4f (%.4f / %.4f), deviation %.4f / %.4f / %.4f, %s%lld crossings, %lld "
          "touchings; "
          "plain scan (%lld crossings) %s\n",
          m.hausdorff.Max().value, m.hausdorff.inputToResult.value, m.hausdorff.resultToInput.value,
          m.deviation.max, m.deviation.mean, m.deviation.rms,
          m.resultCrossings.capped ? "at least " : "",
          static_cast<long long>(m.resultCrossings.crossings),
          static_cast<long long>(m.resultCrossings.touchings),
          static_cast<long long>(p.cross.crossings), same ? "identical" : "DIFFERS");
    }
  }
  if (!rounds) {
    benchmark::Shutdown();
    return 0;
  }
  const bool capsRight = CompareCaps(Cases().at("fir128").result, 7);
  std::vector<std::pair<std::string, Case>> small;
  for (const int n : {200, 1000, 2048, 4096}) {
    for (const bool fir : {false, true})
      small.emplace_back(std::string(fir ? "fir" : "dp") + " " + std::to_string(n),
                         SmallCase(n, fir));
  }
  for (const pelorin::bench::Load& load : pelorin::bench::StandardLoads()) {
    const pelorin::bench::BusyProcesses busy(load.busy);
    std::printf("\nThreads against one, alternating rounds (median, range), %d threads, %s:\n",
                ParallelThreads(), load.name.c_str());
    for (const auto& [name, c] : small) CompareThreads(name.c_str(), c, 21);
    for (const char* name : {"dp2", "fir128", "fir2"})
      CompareThreads((std::string(name) + " 32768").c_str(), Cases().at(name), 7);
  }
  benchmark::Shutdown();
  return capsRight ? 0 : 1;
}
