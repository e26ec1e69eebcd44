/*
 * Thins each stroke by following a ray from the current key while the items stay close to it and
 * within reach, then starting again from the last item swallowed.
 */
#include "core/Opheim.h"

#include "core/PlanarDistance.h"
#include "core/Strokes.h"

namespace pelorin {

std::vector<int32_t> OpheimKept(std::span<const TPoint> path, double tolerance, double reach) {
  const int32_t n = static_cast<int32_t>(path.size());
  std::vector<int32_t> kept;
  if (n == 0) return kept;
  kept.push_back(0);
  int32_t key = 0;
  for (;;) {
    int32_t r = key + 1;
    while (r < n - 1 && WithinRadius(path[key], path[r], tolerance)) ++r;
    // No item before the last leaves the radius, so only the end remains to be kept.
    if (r >= n - 1) break;
    int32_t i = r + 1;
    while (i < n && RayDistance(path[key], path[r], path[i]) <= tolerance &&
           WithinRadius(path[key], path[i], reach))
      ++i;
    if (i >= n) break;
    // i is at least r + 1, so the key moves forward even when nothing was swallowed.
    key = i - 1;
    kept.push_back(key);
  }
  if (n > 1) kept.push_back(n - 1);
  return kept;
}

std::vector<TPoint> Opheim(std::span<const TPoint> items, double tolerance, bool closed) {
  return SimplifyStrokes(items, closed, [tolerance](std::span<const TPoint> path) {
    return OpheimKept(path, tolerance, kOpheimReachRatio * tolerance);
  });
}

}  // namespace pelorin
