#pragma once
// Reumann-Witkam simplification: a strip along the direction of the last
// kept item swallows the items inside it; the last item inside is kept and
// starts the next strip.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// Ascending kept positions of an open path. From the key k (position 0
// first), the strip's axis is the line from k to the first later item that
// differs from it (d); the items after d are swallowed while their distance
// from the axis is at most width / 2 (px; equal stays inside). The last
// swallowed item, or d when none is, becomes the next key. Repeats of the
// key before d are dropped. The last position is always kept.
std::vector<int32_t> ReumannWitkamKept(std::span<const TPoint> path, double width);

// On the workspace's items: each stroke alone, separators kept; a closed
// curve as the open path back to its first item (core/Strokes.h).
std::vector<TPoint> ReumannWitkam(std::span<const TPoint> items, double width, bool closed);

}  // namespace pelorin
