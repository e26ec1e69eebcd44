#pragma once
// A run's judgement as an undo level keeps it: the measures, and of each
// curve its drawn points, its stroke starts and its rule. The segments, three
// times the points' size, are rebuilt when the level comes back; the points
// are shared with a buffer of the level wherever one holds them.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "actions/RunJudge.h"
#include "core/DrawnCurve.h"
#include "core/Point.h"

namespace pelorin {

using SharedPoints = std::shared_ptr<const std::vector<TPoint>>;

struct KeptCurve {
  SharedPoints points;  // the curve's vertices are points[0 .. count - 1]
  int32_t count = 0;
  std::vector<int32_t> strokeStarts;
  DrawRule rule;
  long long Bytes() const;  // what it holds besides the shared points
};

struct KeptJudgement {
  KeptCurve input;
  KeptCurve result;
  RunMeasures measures;
  // The chain's original input (shared, never copied) and the result against
  // it, as the judgement had them.
  std::shared_ptr<const std::vector<TPoint>> original;
  std::optional<RunMeasures> againstOriginal;
  // The judgement it was kept from, or the one last rebuilt from it, while
  // anything still holds that: undo hands it back instead of a rebuild, and
  // a level compares with the present's judgement through it.
  mutable std::weak_ptr<const RunJudgement> live;

  // Whether judgement is the one this was kept from (or rebuilt as).
  bool Is(const std::shared_ptr<const RunJudgement>& judgement) const;
};

// The curve kept with its own copy of the points, and drawn again from them.
KeptCurve KeepCurve(const DrawnCurve& curve, const DrawRule& rule);
DrawnCurve RebuildCurve(const KeptCurve& kept);

// The judgement kept: each curve's points shared with the first of `holders`
// whose leading entries are those points, else copied.
std::shared_ptr<const KeptJudgement> KeepJudgement(
    const std::shared_ptr<const RunJudgement>& judgement, std::vector<SharedPoints> holders);

// The judgement back: the live one while it exists, else rebuilt (every
// curve equal to the original, item for item) and remembered as live.
std::shared_ptr<const RunJudgement> RestoreJudgement(const KeptJudgement& kept);

}  // namespace pelorin
