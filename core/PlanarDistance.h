#pragma once
// The distances the simplifiers beyond the four compare with a tolerance,
// exact in their integer parts for every 32-bit coordinate (the differences
// and products in 128 bits), so a tie is a tie on every path.

#include <cmath>

#include "core/DouglasPeucker.h"
#include "core/Point.h"

namespace pelorin {

// |a - b|^2, from the exact integer square in extended precision.
inline long double SquaredDistance(TPoint a, TPoint b) {
  using I = __int128;
  const I dx = I(a.x) - b.x, dy = I(a.y) - b.y;
  return static_cast<long double>(dx * dx + dy * dy);
}

// Whether |a - b| <= tolerance (a negative tolerance holds nothing).
inline bool WithinRadius(TPoint a, TPoint b, double tolerance) {
  if (tolerance < 0) return false;
  const long double t = tolerance;
  return SquaredDistance(a, b) <= t * t;
}

// Distance of p from the line through a and b; from the point a when a
// equals b (a chord whose ends coincide has no direction).
inline double LineDistance(TPoint a, TPoint b, TPoint p) {
  if (a == b) return static_cast<double>(std::sqrt(SquaredDistance(a, p)));
  return PointLineDistance(a, b, p);
}

// Distance of p from the ray that starts at a and runs through b (a != b):
// from the line where p projects onto the ray, else from a.
inline double RayDistance(TPoint a, TPoint b, TPoint p) {
  using I = __int128;
  const I dot = (I(b.x) - a.x) * (I(p.x) - a.x) + (I(b.y) - a.y) * (I(p.y) - a.y);
  if (dot < 0) return static_cast<double>(std::sqrt(SquaredDistance(a, p)));
  return LineDistance(a, b, p);
}

}  // namespace pelorin
