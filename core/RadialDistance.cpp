/*
 * Thins each stroke in one forward pass that picks positions, which SimplifyStrokes turns back
 * into points.
 */
#include "core/RadialDistance.h"

#include "core/PlanarDistance.h"
#include "core/Strokes.h"

namespace pelorin {

std::vector<int32_t> RadialDistanceKept(std::span<const TPoint> path, double tolerance) {
  const int32_t n = static_cast<int32_t>(path.size());
  std::vector<int32_t> kept;
  if (n == 0) return kept;
  kept.push_back(0);
  int32_t key = 0;
  for (int32_t i = 1; i + 1 < n; ++i) {
    // Measured from the last kept item: with tolerance 4 on x = 0, 3, 5, 9, 10, positions 0, 2 and
    // 4 stay.
    if (WithinRadius(path[key], path[i], tolerance)) continue;
    kept.push_back(i);
    key = i;
  }
  if (n > 1) kept.push_back(n - 1);
  return kept;
}

std::vector<TPoint> RadialDistance(std::span<const TPoint> items, double tolerance, bool closed) {
  return SimplifyStrokes(items, closed, [tolerance](std::span<const TPoint> path) {
    return RadialDistanceKept(path, tolerance);
  });
}

}  // namespace pelorin
