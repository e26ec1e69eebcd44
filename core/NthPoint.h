#pragma once
// Every n-th point: keeps positions 0, n, 2n, ... of each stroke and its last.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// Ascending kept positions of an open path: the multiples of n (n >= 1)
// below its length, and the last position.
std::vector<int32_t> NthPointKept(std::span<const TPoint> path, int32_t n);

// On the workspace's items: each stroke counts from its own first item,
// separators kept; a closed curve as the open path back to its first item
// (core/Strokes.h), so its last kept item is the last multiple of n.
std::vector<TPoint> NthPoint(std::span<const TPoint> items, int32_t n, bool closed);

}  // namespace pelorin
