#pragma once
// Opheim simplification: Reumann-Witkam with a ray instead of a line and two
// tolerances, a radius that skips items near the key and a reach beyond
// which the search stops.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The catalogue has one parameter: the reach is this many times the
// tolerance.
inline constexpr double kOpheimReachRatio = 5.0;

// Ascending kept positions of an open path. From the key k (position 0
// first): the items within tolerance of k (px, equal is within) are
// skipped; the first item r beyond gives the ray from k through r; the items
// after r are swallowed while their distance from the ray is at most
// tolerance and their distance from k at most reach. The last swallowed
// item, or r when none is, becomes the next key. The last position is
// always kept.
std::vector<int32_t> OpheimKept(std::span<const TPoint> path, double tolerance, double reach);

// On the workspace's items, reach = kOpheimReachRatio * tolerance: each
// stroke alone, separators kept; a closed curve as the open path back to its
// first item (core/Strokes.h).
std::vector<TPoint> Opheim(std::span<const TPoint> items, double tolerance, bool closed);

}  // namespace pelorin
