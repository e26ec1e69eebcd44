/*
 * Compares two RunMeasures with exact ==, one named figure after another, and goes into the two
 * directed distances through SameDirected. There is no tolerance, so a NaN figure makes the answer
 * false even for a run compared with itself. A field added to either struct counts only once it is
 * named here.
 */
#pragma once
// Whether two runs' measures agree in every figure, bit for bit.

#include "core/CurveMeasures.h"

namespace pelorin::test_support {

// The end points count too: equal distances reached between different points are different.
inline bool SameDirected(const DirectedDistance& a, const DirectedDistance& b) {
  return a.value == b.value && a.upper == b.upper && a.from.x == b.from.x && a.from.y == b.from.y &&
         a.to.x == b.to.x && a.to.y == b.to.y;
}

// Figures are compared even when both defined flags are false.
inline bool SameMeasures(const RunMeasures& a, const RunMeasures& b) {
  return a.hausdorff.defined == b.hausdorff.defined &&
         SameDirected(a.hausdorff.inputToResult, b.hausdorff.inputToResult) &&
         SameDirected(a.hausdorff.resultToInput, b.hausdorff.resultToInput) &&
         a.deviation.count == b.deviation.count && a.deviation.max == b.deviation.max &&
         a.deviation.mean == b.deviation.mean && a.deviation.rms == b.deviation.rms &&
         a.inputLength == b.inputLength && a.resultLength == b.resultLength &&
         a.lengthChangePercent == b.lengthChangePercent && a.areaDefined == b.areaDefined &&
         a.inputArea == b.inputArea && a.resultArea == b.resultArea &&
         a.areaChangePercent == b.areaChangePercent &&
         a.resultCrossings.crossings == b.resultCrossings.crossings &&
         a.resultCrossings.touchings == b.resultCrossings.touchings &&
         a.resultCrossings.capped == b.resultCrossings.capped;
}

}  // namespace pelorin::test_support
