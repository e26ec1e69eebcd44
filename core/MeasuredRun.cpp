/*
 * Runs an algorithm and measures its result against its input, turning both point lists into drawn
 * curves first so that the measures compare lines as drawn.
 */
#include "core/MeasuredRun.h"

namespace pelorin {

DrawRule DrawRuleFor(const Algorithm& algorithm, std::span<const TPoint> items, bool closed) {
  // An empty list has no front to read, so it gets a default point.
  return DrawRule{algorithm.honoursSeparators, closed, items.empty() ? TPoint{} : items.front()};
}

RunMeasures MeasureAlgorithmRun(const Algorithm& algorithm, std::span<const TPoint> items,
                                std::span<const TPoint> result, bool closed) {
  const DrawnCurve input = BuildDrawnCurve(items.data(), static_cast<int>(items.size()),
                                           DrawRuleFor(algorithm, items, closed));
  // The rule is built again from result, because its closing line must return to the result's own
  // first point, which can differ from the input's.
  const DrawnCurve drawn = BuildDrawnCurve(result.data(), static_cast<int>(result.size()),
                                           DrawRuleFor(algorithm, result, closed));
  return MeasureRun(input, drawn);
}

MeasuredRun RunAndMeasure(const Algorithm& algorithm, std::span<const TPoint> items,
                          double parameter, bool closed) {
  MeasuredRun run;
  run.result = RunAlgorithm(algorithm, items, parameter, closed);
  run.measures = MeasureAlgorithmRun(algorithm, items, run.result, closed);
  return run;
}

}  // namespace pelorin
