#pragma once
// Visvalingam-Whyatt simplification: repeatedly drops the item whose
// triangle with its two kept neighbours has the smallest effective area.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// One drop: the position in the path and its effective area, doubled (the
// exact integer |cross product| of the triangle, or more: an item's area is
// never less than that of the drop that made it a neighbour, so the areas of
// successive drops never decrease).
struct AreaDrop {
  int32_t position;
  __int128 doubledArea;
};

// Every drop of an open path in order until only its ends remain, in
// O(N log N) (an 8-ary heap of keys that pack the area above the position,
// 64 bits wide when every area fits beside the position and 128 otherwise,
// that knows each item's place, so a drop moves its two neighbours to their
// new areas in place). Ties: the smallest effective area, then the lowest
// position. With a limit, the drops end before the first whose doubled area
// is not below it (the later ones, never smaller, are not worked out).
std::vector<AreaDrop> VisvalingamDrops(
    std::span<const TPoint> path,
    long double doubledLimit = std::numeric_limits<long double>::infinity());
// Measured figures: docs/performance.md ("The catalogue").

// On the workspace's items, each stroke alone (separators kept; a closed
// curve as the open path back to its first item, core/Strokes.h): drops
// every item whose effective area is less than threshold px² (equal stays).
std::vector<TPoint> VisvalingamWhyatt(std::span<const TPoint> items, double threshold, bool closed);

// The same drops taken over all strokes at once, smallest effective area
// first (ties: the lowest position among the items), until at most
// targetPoints items that are not separators remain or only the ends of the
// strokes (and the first item of a closed curve) are left.
std::vector<TPoint> VisvalingamWhyattToCount(std::span<const TPoint> items, int32_t targetPoints,
                                             bool closed);

}  // namespace pelorin
