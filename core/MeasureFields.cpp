/*
 * Flattens a run's measures into a fixed list of named figures. Three small lambdas each tie a
 * group of numbers to the condition under which that group exists, so a number from an undefined
 * group comes out empty instead of looking like a result.
 */
#include "core/MeasureFields.h"

#include <algorithm>

namespace pelorin {

std::vector<MeasureField> MeasureFieldsOf(const RunMeasures& m) {
  const HausdorffDistance& h = m.hausdorff;
  auto distance = [&h](double v) { return h.defined ? std::optional<double>(v) : std::nullopt; };
  auto deviation = [&m](double v) {
    return m.deviation.count > 0 ? std::optional<double>(v) : std::nullopt;
  };
  auto area = [&m](double v) { return m.areaDefined ? std::optional<double>(v) : std::nullopt; };
  // The from and to coordinates below are taken from the same direction as the hausdorff figure,
  // so they describe one pair of points.
  const DirectedDistance& worst = h.Max();
  const SelfCrossings& c = m.resultCrossings;
  // The upper bound takes the larger of both directions' bounds, since the direction with the
  // larger value need not have it: values 5 and 4 with bounds 5.1 and 5.3 give 5.3.
  return {
      {"hausdorff", distance(worst.value)},
      {"hausdorff_input_to_result", distance(h.inputToResult.value)},
      {"hausdorff_result_to_input", distance(h.resultToInput.value)},
      {"hausdorff_upper", distance(std::max(h.inputToResult.upper, h.resultToInput.upper))},
      {"hausdorff_from_x", distance(worst.from.x)},
      {"hausdorff_from_y", distance(worst.from.y)},
      {"hausdorff_to_x", distance(worst.to.x)},
      {"hausdorff_to_y", distance(worst.to.y)},
      {"deviation_max", deviation(m.deviation.max)},
      {"deviation_mean", deviation(m.deviation.mean)},
      {"deviation_rms", deviation(m.deviation.rms)},
      {"input_length", m.inputLength},
      {"result_length", m.resultLength},
      {"length_change_percent", m.lengthChangePercent},
      {"input_area", area(m.inputArea)},
      {"result_area", area(m.resultArea)},
      {"area_change_percent", m.areaChangePercent},
      {"crossings", static_cast<double>(c.crossings), true, c.capped},
      {"touchings", c.capped ? std::nullopt : std::optional<double>(c.touchings), true},
  };
}

}  // namespace pelorin
