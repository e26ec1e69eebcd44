#pragma once
// Console output plus the median of every repeated benchmark, so a program
// can print speed ratios measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pelorin::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the output is meant to be read in logs.
  MedianReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_[r.run_name.function_name] = r.GetAdjustedRealTime() * ToNs(r.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median real time in nanoseconds, or 0 when the benchmark did not run.
  double MedianNs(const std::string& name) const {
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
  static double ToNs(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1.0;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
    }
    return 1.0;
  }
  std::map<std::string, double> medians_;
};

}  // namespace pelorin::bench
