/*
 * Keeps every n-th position of each stroke, and its last.
 */
#include "core/NthPoint.h"

#include "core/Strokes.h"

namespace pelorin {

std::vector<int32_t> NthPointKept(std::span<const TPoint> path, int32_t n) {
  const int32_t size = static_cast<int32_t>(path.size());
  std::vector<int32_t> kept;
  // Stops before the last position so that it is not pushed twice: size 7 with n = 3 gives 0, 3,
  // then 6.
  for (int32_t i = 0; i < size - 1; i += n) kept.push_back(i);
  if (size > 0) kept.push_back(size - 1);
  return kept;
}

std::vector<TPoint> NthPoint(std::span<const TPoint> items, int32_t n, bool closed) {
  return SimplifyStrokes(items, closed,
                         [n](std::span<const TPoint> path) { return NthPointKept(path, n); });
}

}  // namespace pelorin
