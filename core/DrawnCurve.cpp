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

}  // namespace pelorin
