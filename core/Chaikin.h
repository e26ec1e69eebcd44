#pragma once
// Chaikin corner cutting: every segment is replaced by the points a quarter
// and three quarters along it, as often as asked.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// One cut of a stroke of n points held in reals: closed, the 2n points
// 3/4 p[i] + 1/4 p[i+1] and 1/4 p[i] + 3/4 p[i+1] of every segment, the
// closing one (from the last point to the first) included; open, the first
// point, the two points of each of the n - 1 segments, the last point
// (2n points, the ends kept). A stroke of fewer than 2 points stays.
struct RealPoint {
  double x, y;
};
std::vector<RealPoint> ChaikinCut(const std::vector<RealPoint>& stroke, bool closed);

// The iterations that fit: the largest k <= iterations for which the result
// (each stroke of n >= 2 points grown to n * 2^k, separators kept) holds at
// most kCapacity items; 0 when even one does not fit.
int ChaikinIterationsThatFit(std::span<const TPoint> items, int iterations);

// On the workspace's items: ChaikinIterationsThatFit cuts of each stroke in
// reals, then every coordinate rounded once with RoundHalfUp (whose rule
// moves a whole negative value up by one: -4.0 gives -3). Separators are
// kept; closed applies to a polyline of one stroke (core/Strokes.h). When no
// cut fits, the items are returned as they are.
std::vector<TPoint> Chaikin(std::span<const TPoint> items, int iterations, bool closed);

}  // namespace pelorin
