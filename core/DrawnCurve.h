#pragma once
// A polyline as a command draws it: the strokes the pen makes, the closing
// line, and the segments those leave on the surface. The measures of a run
// compare two such curves.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// How a list of items is drawn.
struct DrawRule {
  // A separator item (-1, -1) lifts the pen and starts a new stroke; when
  // false it is an ordinary point.
  bool honourSeparators = true;
  // A line from the last drawn point to closeTarget follows the strokes.
  // Without any drawn point there is no closing line (the pen's position is
  // not part of the curve).
  bool closed = false;
  TPoint closeTarget{};
};

struct CurveSegment {
  TPoint a;  // where the pen starts
  TPoint b;  // where it ends
  // Positions of a and b in the curve's vertices; vb is -1 for the closing
  // line, whose end is the target.
  int32_t va = 0;
  int32_t vb = 0;
};

struct DrawnCurve {
  // Every drawn point in drawing order, repeats included (the separators
  // left out where they are honoured). The closing target is not a vertex.
  std::vector<TPoint> vertices;
  // vertices[strokeStarts[k] ..] begins stroke k; one entry per stroke that
  // has at least one point.
  std::vector<int32_t> strokeStarts;
  // The pieces of positive length, in drawing order, the closing line last.
  // A pen step between equal points draws nothing and gives no segment.
  std::vector<CurveSegment> segments;
  // Positions in vertices of the drawn points that lie on no segment (a
  // stroke of one point, or of one point repeated, that no closing line
  // leaves). Part of the curve.
  std::vector<int32_t> lonePoints;
  // Whether a closing line was drawn (it may have had zero length).
  bool closed = false;

  bool Empty() const { return segments.empty() && lonePoints.empty(); }
};

// The curve that drawing items[0 .. count-1] by the rule leaves.
DrawnCurve BuildDrawnCurve(const TPoint* items, int count, const DrawRule& rule);
inline DrawnCurve BuildDrawnCurve(const std::vector<TPoint>& items, const DrawRule& rule) {
  return BuildDrawnCurve(items.data(), static_cast<int>(items.size()), rule);
}

// Segments i and j of a curve are adjacent when they follow each other in
// drawing order (the last and the first count as following each other) and
// the later one starts where the earlier one ends. Consecutive segments of a
// stroke, the closing line and the segment before it, and a closing line
// that returns to the start of the first segment are adjacent; across a pen
// lift segments are adjacent only when the new stroke starts where the last
// segment ended.
inline bool SegmentsAdjacent(const DrawnCurve& curve, int i, int j) {
  const int n = static_cast<int>(curve.segments.size());
  if (i > j) std::swap(i, j);
  if (i < 0 || j >= n || i == j) return false;
  if (j == i + 1 && curve.segments[j].a == curve.segments[i].b) return true;
  return i == 0 && j == n - 1 && curve.segments[0].a == curve.segments[n - 1].b;
}

}  // namespace pelorin
