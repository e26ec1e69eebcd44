#include "cli/ChainRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "actions/Commands.h"
#include "core/Decimation.h"
#include "core/MeasuredRun.h"

namespace pelorin {
namespace {

// The window's command of that algorithm; null for an entry without one.
const Command* CommandOf(const Algorithm& algorithm) {
  for (const Command& c : Commands())
    if (c.name == algorithm.name) return &c;
  return nullptr;
}

// The box the command reads its parameter from: its first spin box read.
std::string ParameterBoxName(const Algorithm& algorithm, double value) {
  if (const Command* c = CommandOf(algorithm); c != nullptr && c->parameterBox) {
    const SpinBox& box = SpinBoxOf(*c->parameterBox);
    if (value == std::floor(value) && value >= box.min && value <= box.max)
      return std::string(box.name);
  }
  return std::string(algorithm.parameter.name);
}

// Whether the command repeats under AutoMode (and records its settings).
bool ReadsAutoMode(const Algorithm& algorithm) {
  if (const Command* c = CommandOf(algorithm)) {
    for (const SettingRead& read : c->reads)
      if (read.kind == SettingRead::Kind::Check && read.check == CheckSetting::AutoMode)
        return true;
  }
  return false;
}

}  // namespace

ChainOutcome RunChain(const BatchInput& input, std::span<const ChainStep> steps,
                      const ChainSettings& settings) {
  using Clock = std::chrono::steady_clock;
  using Ms = std::chrono::duration<double, std::milli>;
  ChainOutcome outcome;
  std::vector<TPoint> current = input.items;
  // NumPoints: the input's item count, as a load or InitRandom sets it.
  const int32_t numPoints = static_cast<int32_t>(input.items.size());
  for (const ChainStep& step : steps) {
    const Algorithm& algorithm = *step.algorithm;
    const bool repeats = ReadsAutoMode(algorithm);
    for (;;) {
      const Clock::time_point begun = Clock::now();
      std::vector<TPoint> result =
          RunAlgorithm(algorithm, current, step.parameter, settings.closed);
      const Clock::time_point computed = Clock::now();
      RunLogRow row;
      row.measures = MeasureAlgorithmRun(algorithm, current, result, settings.closed);
      const Clock::time_point measured = Clock::now();
      row.command = std::string(algorithm.name);
      // As the window's RunAlgorithm logs it: a value the command's box takes
      // under the box's name, any other exactly under the parameter's.
      row.parameterName = ParameterBoxName(algorithm, step.parameter);
      row.parameterValue = step.parameter;
      if (repeats) {
        row.decimation = DecimationSettings{settings.repeat.autoMode, settings.repeat.safeLimit,
                                            settings.repeat.safePercent};
        row.percent = ReductionPercent(static_cast<int32_t>(result.size()), numPoints);
      }
      // Against the chain's original input, drawn by the running command's
      // rule; the chain's first run has that as its own input.
      row.originalCount = static_cast<int32_t>(input.items.size());
      row.againstOriginal = outcome.rows.empty() ? row.measures
                                                 : MeasureAlgorithmRun(algorithm, input.items,
                                                                       result, settings.closed);
      row.seedText = input.seedText;
      row.source = input.source;
      row.inputCount = static_cast<int32_t>(current.size());
      row.outputCount = static_cast<int32_t>(result.size());
      row.algorithmMs = Ms(computed - begun).count();
      // The command's own work; the measuring is not its, as in the window.
      row.commandMs = Ms(Clock::now() - begun - (measured - computed)).count();
      row.time = LocalTimeOf(std::time(nullptr));
      const std::optional<double> percent = row.percent;
      outcome.rows.push_back(std::move(row));
      current = std::move(result);
      outcome.last = &algorithm;
      const AutoRepeat& r = settings.repeat;
      if (!repeats || !ShouldRepeat(*percent, r.autoMode, r.safeLimit, r.safePercent)) break;
    }
  }
  outcome.result = std::move(current);
  return outcome;
}

}  // namespace pelorin
