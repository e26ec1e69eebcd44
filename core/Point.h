#pragma once
// A pixel coordinate pair and the polyline buffers built from it.

#include <cstdint>
#include <vector>

namespace pelorin {

// Origin top-left, x right, y down. Values off the surface are legal.
struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

using TPointArr = std::vector<TPoint>;

// An item equal to this is a break between strokes, not a point.
inline constexpr TPoint kSeparator{-1, -1};

inline constexpr bool IsSeparator(const TPoint& p) { return p == kSeparator; }

// Number of entries of pinn, pcur, pout and indexes; also the largest point count.
inline constexpr int kCapacity = 32768;

}  // namespace pelorin
