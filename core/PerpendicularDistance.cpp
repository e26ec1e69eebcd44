/*
 * Thins each stroke in repeated passes, each reading the positions the previous one kept, so an
 * item spared once can still go later.
 */
#include "core/PerpendicularDistance.h"

#include "core/PlanarDistance.h"
#include "core/Strokes.h"

namespace pelorin {

std::vector<int32_t> PerpendicularDistanceKept(std::span<const TPoint> path, double tolerance) {
  std::vector<int32_t> kept(path.size());
  for (size_t i = 0; i < path.size(); ++i) kept[i] = static_cast<int32_t>(i);
  for (int pass = 0; pass < kPerpendicularPasses && kept.size() > 2; ++pass) {
    std::vector<int32_t> next;
    next.reserve(kept.size());
    next.push_back(kept[0]);
    size_t key = 0;
    size_t c = 1;
    while (c + 1 < kept.size()) {
      const TPoint k = path[kept[key]], p = path[kept[c]], s = path[kept[c + 1]];
      // The successor is kept untested after a drop. On a straight line of positions 0 to 4, the
      // first pass drops 1 and 3, and the second drops 2.
      if (LineDistance(k, s, p) <= tolerance) {
        next.push_back(kept[c + 1]);
        key = c + 1;
        c += 2;
      } else {
        next.push_back(kept[c]);
        key = c;
        c += 1;
      }
    }
    // After a final drop c is already past the end, since the last position was pushed as the
    // successor; after a final keep it still names that position.
    if (c < kept.size()) next.push_back(kept[c]);  // the last, not yet pushed
    kept.swap(next);
  }
  return kept;
}

std::vector<TPoint> PerpendicularDistance(std::span<const TPoint> items, double tolerance,
                                          bool closed) {
  return SimplifyStrokes(items, closed, [tolerance](std::span<const TPoint> path) {
    return PerpendicularDistanceKept(path, tolerance);
  });
}

}  // namespace pelorin
