#pragma once
// One run of a catalogue algorithm with its measures, as the window would
// judge it: both curves taken as the algorithm's command draws them.

#include <span>
#include <vector>

#include "core/Algorithms.h"
#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"

namespace pelorin {

// How the algorithm's command draws items: separators as the algorithm
// says, and, when closed, a closing line back to the first item.
DrawRule DrawRuleFor(const Algorithm& algorithm, std::span<const TPoint> items, bool closed);

// The measures of result against items, both as the algorithm's command
// draws them (MeasureRun of the two drawn curves).
RunMeasures MeasureAlgorithmRun(const Algorithm& algorithm, std::span<const TPoint> items,
                                std::span<const TPoint> result, bool closed);

struct MeasuredRun {
  std::vector<TPoint> result;
  RunMeasures measures;  // the result against the input
};

// RunAlgorithm, then MeasureAlgorithmRun.
// Throws what RunAlgorithm throws.
MeasuredRun RunAndMeasure(const Algorithm& algorithm, std::span<const TPoint> items,
                          double parameter, bool closed);

}  // namespace pelorin
