#pragma once
// Running median: every point becomes the median of its window, x and y
// apart; one stray point in a window moves nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// On the workspace's items, each stroke alone (separators kept; closed for
// a polyline of one stroke, core/Strokes.h): point i becomes (median of the
// x values, median of the y values) of the centred window of half-width
// window / 2 (core/CentredWindow.h; an even window takes one point more).
// The window holds an odd number of points, so the median is one of them:
// nothing is rounded. Open strokes keep their ends.
std::vector<TPoint> RunningMedian(std::span<const TPoint> items, int32_t window, bool closed);

}  // namespace pelorin
