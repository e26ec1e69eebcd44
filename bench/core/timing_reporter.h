#pragma once
// The benchmarks' timing reporter: the console output, and the real time of
// every repetition kept, so that a program can print medians and speed
// ratios measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/core/spread.h"

namespace pelorin::bench {

class TimingReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the output is meant to be read in logs.
  TimingReporter() : ConsoleReporter(OO_Tabular) {}

  // Keeps the real time of every repetition, and the library's median where
  // only the aggregates are reported (ReportAggregatesOnly).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const double ns = r.GetAdjustedRealTime() * ToNs(r.time_unit);
      if (r.run_type == Run::RT_Iteration) {
        times_[NameOf(r)].push_back(ns);
      } else if (r.aggregate_name == "median") {
        medians_[NameOf(r)] = ns;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median real time in nanoseconds, or 0 when the benchmark did not run.
  // The name is the benchmark's function name, followed by "/" and its
  // arguments when it has any: "BM_Convolve/1", "Decimate/32768to16385".
  double MedianNs(const std::string& name) const {
    if (const auto it = times_.find(name); it != times_.end()) return SpreadOf(it->second).median;
    const auto it = medians_.find(name);
    return it == medians_.end() ? 0.0 : it->second;
  }

  // Prints "label: slow / fast = ratio" when both ran.
  void PrintRatio(const char* label, const std::string& slow, const std::string& fast) const {
    const double s = MedianNs(slow);
    const double f = MedianNs(fast);
    if (s > 0 && f > 0) {
      std::printf("%s: %s %.3f ms / %s %.3f ms = %.2fx\n", label, slow.c_str(), s / 1e6,
                  fast.c_str(), f / 1e6, s / f);
    }
  }

 private:
  static std::string NameOf(const Run& r) {
    return r.run_name.args.empty() ? r.run_name.function_name
                                   : r.run_name.function_name + "/" + r.run_name.args;
  }
  static double ToNs(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond:
        return 1.0;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kSecond:
        return 1e9;
    }
    return 1.0;
  }
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace pelorin::bench
