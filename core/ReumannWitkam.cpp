/*
 * Simplifies each stroke by choosing positions strip by strip; SimplifyStrokes does the splitting
 * and copying.
 */
#include "core/ReumannWitkam.h"

#include "core/PlanarDistance.h"
#include "core/Strokes.h"

namespace pelorin {

std::vector<int32_t> ReumannWitkamKept(std::span<const TPoint> path, double width) {
  const int32_t n = static_cast<int32_t>(path.size());
  std::vector<int32_t> kept;
  if (n == 0) return kept;
  kept.push_back(0);
  const double half = width / 2;
  int32_t key = 0;
  for (;;) {
    // Two equal points give no direction, so repeats of the key are skipped before the axis is
    // drawn.
    int32_t d = key + 1;
    while (d < n && path[d] == path[key]) ++d;
    if (d >= n - 1) break;
    int32_t i = d + 1;
    while (i < n && LineDistance(path[key], path[d], path[i]) <= half) ++i;
    if (i >= n) break;
    // Since i starts at d + 1, the new key is at least d, past the old one, so the loop ends.
    key = i - 1;
    kept.push_back(key);
  }
  if (n > 1) kept.push_back(n - 1);
  return kept;
}

std::vector<TPoint> ReumannWitkam(std::span<const TPoint> items, double width, bool closed) {
  return SimplifyStrokes(items, closed, [width](std::span<const TPoint> path) {
    return ReumannWitkamKept(path, width);
  });
}

}  // namespace pelorin
