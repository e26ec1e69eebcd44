#pragma once
// Median and range of a set of timings: of the benchmarks that time their own
// alternating runs, and the timing reporter's medians of Google Benchmark's
// repetitions.

#include <algorithm>
#include <vector>

namespace pelorin::bench {

struct Spread {
  double median, lo, hi;
};

inline Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return {v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2, v.front(), v.back()};
}

}  // namespace pelorin::bench
