#include "core/MeasuredRun.h"

namespace pelorin {

DrawRule DrawRuleFor(const Algorithm& algorithm, std::span<const TPoint> items, bool closed) {
  return DrawRule{algorithm.honoursSeparators, closed, items.empty() ? TPoint{} : items.front()};
}

MeasuredRun RunAndMeasure(const Algorithm& algorithm, std::span<const TPoint> items,
                          double parameter, bool closed) {
  MeasuredRun run;
  run.result = RunAlgorithm(algorithm, items, parameter, closed);
  const DrawnCurve input = BuildDrawnCurve(items.data(), static_cast<int>(items.size()),
                                           DrawRuleFor(algorithm, items, closed));
  const DrawnCurve result = BuildDrawnCurve(run.result, DrawRuleFor(algorithm, run.result, closed));
  run.measures = MeasureRun(input, result);
  return run;
}

}  // namespace pelorin
