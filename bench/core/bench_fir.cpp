// FIR smoother at full capacity (32768 points) with the longest window (128),
// against the step-by-step reference loop, measured in the same run.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/Fir.h"
#include "core/Random.h"
#include "core/Ring.h"
#include "core/Workspace.h"
#include "tests/core/reference_smoothing.h"

namespace {

using namespace pelorin;

constexpr int kN = 32768;
constexpr int kM = 128;

std::vector<TPoint> Ring(int n) {
  Workspace ws;
  ws.Allocate();
  RandomSource rng;
  rng.randSeed = 2021;
  MakeRing(ws, rng, n, 180, 45, 250, 250);
  return std::vector<TPoint>(ws.pcur.begin(), ws.pcur.begin() + n);
}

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

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& r : reports) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      times_[name].push_back(r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
    }
  }
  double Median(const std::string& name) {
    auto it = times_.find(name);
    if (it == times_.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double all = reporter.Median("BM_Convolve/0");
  const double one = reporter.Median("BM_Convolve/1");
  const double ref = reporter.Median("BM_ReferenceConvolve");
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
