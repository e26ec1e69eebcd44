#pragma once
// The window the point smoothers (Gaussian, moving average, running median)
// take around each point of a stroke, in one place.
//
// The window of point i is i - h .. i + h. Open: it shrinks near the ends to
// stay centred (h_i = min(h, i, n - 1 - i)), so the end points stay where
// they are and no end is pulled toward its neighbours. Closed: the positions
// wrap (mod n) and h is at most (n - 1) / 2, so no point is taken twice.

#include <algorithm>
#include <cstdint>

namespace pelorin {

struct CentredWindow {
  int32_t n;  // points of the stroke
  int32_t h;  // half-width asked for
  bool closed;

  // The half-width used at point i.
  int32_t HalfAt(int32_t i) const {
    if (closed) return std::min(h, (n - 1) / 2);
    return std::min({h, i, n - 1 - i});
  }
  // The stroke position of offset k (|k| <= HalfAt(i)) from point i.
  int32_t At(int32_t i, int32_t k) const {
    if (!closed) return i + k;
    const int32_t j = (i + k) % n;
    return j < 0 ? j + n : j;
  }
};

}  // namespace pelorin
