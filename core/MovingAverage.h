#pragma once
// Moving average: every point becomes the plain mean of its window.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// On the workspace's items, each stroke alone (separators kept; closed for
// a polyline of one stroke, core/Strokes.h): point i becomes the mean of
// the centred window of half-width window / 2 (core/CentredWindow.h; an
// even window takes one point more, to stay centred), the sums exact in
// integers, each mean rounded with RoundHalfUp. Open strokes keep their ends.
std::vector<TPoint> MovingAverage(std::span<const TPoint> items, int32_t window, bool closed);

}  // namespace pelorin
