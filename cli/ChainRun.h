#pragma once
// A chain run on one input as the window runs the same commands one after
// the other: each step on the result of the one before, each judged and
// recorded as the window records it in runs.csv.

#include <span>
#include <vector>

#include "cli/BatchInput.h"
#include "cli/Chain.h"
#include "io/RunLog.h"

namespace pelorin {

// The window's automatic repetition, for the steps whose command reads the
// AutoMode box (SmartDecimation): the step runs again on its own result
// while ShouldRepeat says so, the reduction counted from the input's item
// count as the window counts it from NumPoints.
struct AutoRepeat {
  bool autoMode = false;  // off: a step is one run
  bool safeLimit = true;
  int safePercent = 80;
};

struct ChainSettings {
  bool closed = true;  // ClosedCurve
  AutoRepeat repeat;
};

struct ChainOutcome {
  std::vector<TPoint> result;
  const Algorithm* last = nullptr;  // the algorithm of the last run (its command draws the result)
  std::vector<RunLogRow> rows;      // one per run, repetitions included, in order
};

// Throws std::invalid_argument (RunAlgorithm's text) when a step refuses
// its input.
ChainOutcome RunChain(const BatchInput& input, std::span<const ChainStep> steps,
                      const ChainSettings& settings);

}  // namespace pelorin
