/*
 * Thins a path greedily: LangKept tries the longest chord from the current key, shortens it until
 * AllWithin accepts it, and goes on from its end.
 */
#include "core/Lang.h"

#include <algorithm>

#include "core/PlanarDistance.h"
#include "core/Strokes.h"

namespace pelorin {

namespace {

bool AllWithin(std::span<const TPoint> path, int32_t key, int32_t end, double tolerance) {
  for (int32_t i = key + 1; i < end; ++i) {
    if (LineDistance(path[key], path[end], path[i]) > tolerance) return false;
  }
  return true;
}

}  // namespace

std::vector<int32_t> LangKept(std::span<const TPoint> path, double tolerance, int32_t lookAhead) {
  const int32_t n = static_cast<int32_t>(path.size());
  std::vector<int32_t> kept;
  if (n == 0) return kept;
  kept.push_back(0);
  int32_t key = 0;
  while (key < n - 1) {
    // With lookAhead 8 and n = 12, key 0 tries 8 first and key 8 tries 11. Shortening stops at key
    // + 1, so the key advances as long as lookAhead is at least 1.
    int32_t end = std::min(key + lookAhead, n - 1);
    while (end > key + 1 && !AllWithin(path, key, end, tolerance)) --end;
    kept.push_back(end);
    key = end;
  }
  return kept;
}

std::vector<TPoint> Lang(std::span<const TPoint> items, double tolerance, bool closed) {
  return SimplifyStrokes(items, closed, [tolerance](std::span<const TPoint> path) {
    return LangKept(path, tolerance, kLangLookAhead);
  });
}

}  // namespace pelorin
