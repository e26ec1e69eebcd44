#pragma once
// Lang simplification: from each key, the farthest item within a fixed
// look-ahead whose chord keeps every item between within the tolerance.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The catalogue has one parameter: the look-ahead is fixed.
inline constexpr int32_t kLangLookAhead = 8;

// Ascending kept positions of an open path. From the key k (position 0
// first) the end e starts at k + lookAhead (at most the last position) and
// moves back while some item between k and e lies farther than tolerance
// (px; equal is within) from the line through k and e (LineDistance); e is
// kept and becomes the key. The last position is always kept.
std::vector<int32_t> LangKept(std::span<const TPoint> path, double tolerance, int32_t lookAhead);

// On the workspace's items, look-ahead kLangLookAhead: each stroke alone,
// separators kept; a closed curve as the open path back to its first item
// (core/Strokes.h).
std::vector<TPoint> Lang(std::span<const TPoint> items, double tolerance, bool closed);

}  // namespace pelorin
