#pragma once
// Douglas-Peucker to a point count: the farthest-point split, taken largest
// deviation first until the result has the asked number of points.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// One split: the position it keeps and its deviation (LineDistance from the
// chord it splits, core/PlanarDistance.h).
struct Split {
  int32_t position;
  double deviation;
};

// The splits of an open path in the order a heap of its ranges gives them:
// the range whose farthest interior item deviates most first (ties: the
// lowest position); within a range the farthest item, the lowest position on
// equal distances. Only positive deviations split; at most maxSplits are
// found (the first ones of the whole order).
std::vector<Split> SplitsByDeviation(std::span<const TPoint> path, size_t maxSplits);
// Measured: docs/performance.md, "Figures moved from the code".

// On the workspace's items: the ends of every stroke (and, for a closed
// curve, its first item: the open path back to it, core/Strokes.h) are kept;
// then splits over all strokes at once, largest deviation first (ties: the
// lowest position among the items), while fewer than targetPoints items that
// are not separators are kept. Fewer remain when every dropped item lies on
// its kept chord. Separators are kept.
std::vector<TPoint> DouglasPeuckerToCount(std::span<const TPoint> items, int32_t targetPoints,
                                          bool closed);

}  // namespace pelorin
