#include "core/FarthestPoint.h"

#include <algorithm>
#include <cmath>

#include "core/PlanarDistance.h"

namespace pelorin {

bool SmallSpan(std::span<const TPoint> points) {
  if (points.empty()) return true;
  int64_t loX = points[0].x, hiX = loX, loY = points[0].y, hiY = loY;
  for (const TPoint& p : points) {
    loX = std::min<int64_t>(loX, p.x), hiX = std::max<int64_t>(hiX, p.x);
    loY = std::min<int64_t>(loY, p.y), hiY = std::max<int64_t>(hiY, p.y);
  }
  constexpr int64_t kLimit = int64_t{1} << 25;
  return hiX - loX < kLimit && hiY - loY < kLimit;
}

Farthest FarthestFromChord(std::span<const TPoint> points, int32_t first, int32_t last,
                           bool smallSpan) {
  Farthest f{first, -1.0};
  if (last - first < 2) return f;
  const TPoint a = points[first], b = points[last];
  if (!smallSpan || a == b) {
    for (int32_t i = first + 1; i < last; ++i) {
      const double d = LineDistance(a, b, points[i]);
      if (d > f.distance) f = {i, d};
    }
    return f;
  }
  const int64_t bx = int64_t{b.x} - a.x, by = int64_t{b.y} - a.y;
  int64_t best = -1;
  for (int32_t i = first + 1; i < last; ++i) {
    const int64_t cross = bx * (int64_t{points[i].y} - a.y) - by * (int64_t{points[i].x} - a.x);
    const int64_t magnitude = cross < 0 ? -cross : cross;
    if (magnitude > best) best = magnitude, f.at = i;
  }
  // LineDistance's own steps, |cross| / sqrt(|ab|^2), from the 64-bit values:
  // below 2^51 they convert to the same doubles as its 128-bit ones.
  f.distance = static_cast<double>(best) / std::sqrt(static_cast<double>(bx * bx + by * by));
  return f;
}

}  // namespace pelorin
