#pragma once
// How far a result strays from its input: the measures of one algorithm run,
// both curves taken as drawn (see DrawnCurve.h). Plain functions; the
// loops run through ParallelFor (core/Parallel.h) from a size on, and every
// figure has the same bits at any thread count.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/DrawnCurve.h"

namespace pelorin {

struct PointF {
  double x = 0;
  double y = 0;
};

// How close a certified distance is to the true one.
inline constexpr double kHausdorffTolerance = 0.01;

// The largest distance from a point of one curve (every point of its
// segments, not only its vertices) to the other curve.
struct DirectedDistance {
  // Attained: the distance from `from` to its nearest point `to`.
  double value = 0;
  // Proven: no point of the first curve lies farther than this from the
  // second. upper - value <= kHausdorffTolerance, so the true distance lies
  // in [value, upper]. (The bound carries a margin for floating-point
  // rounding, which stays below 1e-5 px for 32-bit coordinates.)
  double upper = 0;
  PointF from;  // on the first curve
  PointF to;    // on the second curve, nearest to `from`
};

struct HausdorffDistance {
  // False when exactly one curve is empty: no distance exists. Two empty
  // curves are at distance 0.
  bool defined = false;
  DirectedDistance inputToResult;
  DirectedDistance resultToInput;
  // The larger of the two directed distances (inputToResult on a tie): its
  // value is the Hausdorff distance and its from/to the segment that
  // realises it.
  const DirectedDistance& Max() const {
    return resultToInput.value > inputToResult.value ? resultToInput : inputToResult;
  }
};

// Distances from the input's vertices (every drawn item, repeats included)
// to the result curve.
struct VertexDeviation {
  int32_t count = 0;  // 0 when the input has no vertex or the result is empty
  double max = 0;
  double mean = 0;
  double rms = 0;
};

// Twice the enclosed area, exact, with sign (positive for a clockwise
// outline on the screen, y pointing down). It is the sum over the strokes of
// each stroke's shoelace sum, the stroke closed from its last vertex back to
// its first: the pen lifts between strokes, so each stroke is its own
// outline, and outlines of opposite turn (holes) subtract. For one stroke
// whose closing line returns to its first point this is exactly the drawn
// polygon; the closing target itself is not used. 0 for a curve that is not
// closed.
__int128 DoubledArea(const DrawnCurve& curve);

// Pairs of non-adjacent segments (adjacency: SegmentsAdjacent) that meet,
// decided with exact integer orientation tests.
struct SelfCrossings {
  // The two segments cross at one point inside both: each one's ends lie
  // strictly on opposite sides of the other's line.
  int64_t crossings = 0;
  // They share a point without crossing: an end on the other segment, a
  // shared vertex (a path that revisits a point), or a collinear overlap.
  // A pass through a vertex of the other part of the curve counts here.
  int64_t touchings = 0;
  // The count stopped at its cap: the curve has at least `crossings` (the
  // cap) crossings, and its touchings are unknown (left 0; how many were
  // seen before the stop depends on the threads). Never set below the cap:
  // a count under it is exact, touchings included.
  bool capped = false;
};
// No cap: every crossing is counted.
inline constexpr int64_t kNoCrossingCap = INT64_MAX;
// The crossings of a tangle grow with the square of its length (a 32768-point
// ring smoothed with a 128-point window has 169364), so a run's measures
// count them only this far.
inline constexpr int64_t kMeasuredCrossingCap = 10000;
// cap >= 1. Counting stops once `cap` crossings are found, so a tangle costs
// what finding that many does; the outcome is the same at any thread count.
SelfCrossings SelfCrossingsOf(const DrawnCurve& curve, int64_t cap = kNoCrossingCap);

// 100 * (after - before) / before; 0 when both are 0; empty when only before is 0.
std::optional<double> PercentChange(double before, double after);

// Everything measured for one run.
struct RunMeasures {
  HausdorffDistance hausdorff;
  VertexDeviation deviation;
  double inputLength = 0;
  double resultLength = 0;
  std::optional<double> lengthChangePercent;
  // Both curves closed: |area| of each (DoubledArea / 2) and the change of
  // the magnitude in percent (empty when the input's area is 0 and the
  // result's is not, or when either curve is open).
  bool areaDefined = false;
  double inputArea = 0;
  double resultArea = 0;
  std::optional<double> areaChangePercent;
  // Counted up to kMeasuredCrossingCap.
  SelfCrossings resultCrossings;
};
// Measured costs: docs/performance.md, "Measures".
RunMeasures MeasureRun(const DrawnCurve& input, const DrawnCurve& result);

// The distance from each vertex of `from` (every drawn item, repeats
// included, in drawing order) to the nearest point of `to`, and, when
// `from` ends with a closing line, one more entry: the distance from that
// line's end (its closing target). The same bits as a scan of every piece
// of `to`, at any thread count. Empty when `to` is empty: no distance
// exists.
std::vector<double> VertexDistancesTo(const DrawnCurve& from, const DrawnCurve& to);

}  // namespace pelorin
