#pragma once
// Radial-distance simplification: walks each stroke from its first item and
// drops every item that lies within the tolerance of the last kept item.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// Ascending kept positions of an open path: position 0; then each item
// whose distance from the last kept item is greater than tolerance (px;
// equal is dropped, so 0 drops exact repeats only); the last position always,
// even when it lies within the tolerance of the item kept before it.
std::vector<int32_t> RadialDistanceKept(std::span<const TPoint> path, double tolerance);

// On the workspace's items: each stroke alone, separators kept; a closed
// curve as the open path back to its first item (core/Strokes.h).
std::vector<TPoint> RadialDistance(std::span<const TPoint> items, double tolerance, bool closed);

}  // namespace pelorin
