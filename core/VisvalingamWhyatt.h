#pragma once
// Visvalingam-Whyatt simplification: repeatedly drops the item whose
// triangle with its two kept neighbours has the smallest effective area.

#include <cstdint>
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
// O(N log N) (a binary heap that knows each item's place, so a drop moves
// its two neighbours to their new areas in place). Ties: the smallest effective area, then the
// lowest position.
std::vector<AreaDrop> VisvalingamDrops(std::span<const TPoint> path);
// Measured by bench/core/bench_catalogue (15-core machine shared with other
// builds, load 11-45, 2027-01-05, 32768 points, area 20, medians of 5):
// 5.8 ms on the ring, 5.1 on the walk, 3.5 on the spiral, against 1.8-2.1 s
// for the plain rescan of tests/reference (about 400x); 6.1, 5.9 and 4.5 ms
// with the parallel helper at 2 threads (no threads are used: the spread is
// the machine's). The 5 ms aim is missed by up to 1 ms on the ring and walk.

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
