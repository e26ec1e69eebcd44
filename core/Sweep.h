#pragma once
// A parameter sweep: one algorithm run over a range of its parameter on one
// input, each step measured as a single run at that value would be. The
// workbench's plot and the command line's sweep are this function.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Algorithms.h"
#include "core/CurveMeasures.h"

namespace pelorin {

// steps values from `from` to `to`, both included (one step: `from`), evenly
// spaced or, with logScale, in equal ratios (then both must be positive).
// Values of a whole-number parameter are rounded to the nearest whole number
// (so neighbouring steps may repeat a value). Throws std::invalid_argument
// for steps < 1 or a log scale over a range that is not positive.
std::vector<double> SweepValues(const AlgorithmParameter& parameter, double from, double to,
                                int steps, bool logScale);

struct SweepStep {
  double parameter = 0;
  int32_t kept = 0;  // the result's item count
  RunMeasures measures;
};

// Optional: a flag that cancels the sweep (the steps not yet begun are
// dropped), and a count of finished steps to show progress from another
// thread.
struct SweepControl {
  const std::atomic<bool>* cancel = nullptr;
  std::atomic<int>* finished = nullptr;
};

// RunAndMeasure at every value, steps side by side on the parallel helper;
// the rows come in the order of values and equal single runs at the same
// values, whatever the thread count. Cancelled: the rows finished before
// the cancel, still in order, without gaps (a step that fails to start stops
// the rows there). Throws what RunAlgorithm throws for the first failing
// value.
std::vector<SweepStep> Sweep(const Algorithm& algorithm, std::span<const TPoint> items, bool closed,
                             std::span<const double> values, SweepControl control = {});

}  // namespace pelorin
