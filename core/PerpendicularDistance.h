#pragma once
// Perpendicular-distance simplification: an item is dropped when it lies
// within the tolerance of the line from the last kept item to its successor.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The passes over each stroke. One pass never drops two neighbours (after
// a drop the successor becomes the key), so more passes reach further.
inline constexpr int kPerpendicularPasses = 4;

// Ascending kept positions of an open path after kPerpendicularPasses
// passes. A pass walks the kept positions with key k, candidate c and its
// successor s: c is dropped when LineDistance(k, s, c) <= tolerance (px;
// equal is dropped), and s becomes the key with the next two as candidate
// and successor; otherwise c becomes the key. The ends are always kept.
std::vector<int32_t> PerpendicularDistanceKept(std::span<const TPoint> path, double tolerance);

// On the workspace's items: each stroke alone, separators kept; a closed
// curve as the open path back to its first item (core/Strokes.h).
std::vector<TPoint> PerpendicularDistance(std::span<const TPoint> items, double tolerance,
                                          bool closed);

}  // namespace pelorin
