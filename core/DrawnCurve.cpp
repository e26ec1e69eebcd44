#include "core/DrawnCurve.h"

#include <optional>
#include <utility>

namespace pelorin {

DrawnCurve BuildDrawnCurve(const TPoint* items, int count, const DrawRule& rule) {
  DrawnCurve c;
  bool inStroke = false;
  bool strokeHasSegment = false;
  TPoint pen{};
  int32_t penAt = 0;  // position of pen in vertices
  // A stroke without a segment is a lone point unless the closing line
  // leaves it, which is known only once no other stroke follows.
  std::optional<int32_t> pendingLone;
  for (int l = 0; l < count; ++l) {
    const TPoint p = items[l];
    if (rule.honourSeparators && IsSeparator(p)) {
      if (inStroke && !strokeHasSegment) pendingLone = penAt;
      inStroke = false;
      continue;
    }
    c.vertices.push_back(p);
    const int32_t at = static_cast<int32_t>(c.vertices.size() - 1);
    if (!inStroke) {
      if (pendingLone) c.lonePoints.push_back(*std::exchange(pendingLone, std::nullopt));
      c.strokeStarts.push_back(at);
      inStroke = true;
      strokeHasSegment = false;
      pen = p;
      penAt = at;
      continue;
    }
    if (!(p == pen)) {
      c.segments.push_back({pen, p, penAt, at});
      strokeHasSegment = true;
      pen = p;
    }
    // A repeat moves the pen's position to the latest copy; both are equal.
    penAt = at;
  }
  if (inStroke && !strokeHasSegment) pendingLone = penAt;
  if (rule.closed && !c.vertices.empty()) {
    c.closed = true;
    if (!(rule.closeTarget == pen)) {
      c.segments.push_back({pen, rule.closeTarget, penAt, -1});
      pendingLone.reset();
    }
  }
  if (pendingLone) c.lonePoints.push_back(*pendingLone);
  return c;
}

bool SegmentsAdjacent(const DrawnCurve& curve, int i, int j) {
  const int n = static_cast<int>(curve.segments.size());
  if (i > j) std::swap(i, j);
  if (i < 0 || j >= n || i == j) return false;
  if (j == i + 1 && curve.segments[j].a == curve.segments[i].b) return true;
  return i == 0 && j == n - 1 && curve.segments[0].a == curve.segments[n - 1].b;
}

}  // namespace pelorin
