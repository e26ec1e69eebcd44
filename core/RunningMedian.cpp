/*
 * Smooths each stroke through MapStrokes, reading only the input stroke and writing to a separate
 * buffer, so medians already found never feed later windows.
 */
#include "core/RunningMedian.h"

#include <algorithm>

#include "core/CentredWindow.h"
#include "core/Strokes.h"

namespace pelorin {

std::vector<TPoint> RunningMedian(std::span<const TPoint> items, int32_t window, bool closed) {
  return MapStrokes(items, closed, [window](std::span<const TPoint> stroke, bool isClosed) {
    const int32_t n = static_cast<int32_t>(stroke.size());
    const CentredWindow w{n, window / 2, isClosed};
    std::vector<TPoint> out(stroke.size());
    std::vector<int32_t> xs, ys;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t hi = w.HalfAt(i);
      xs.clear();
      ys.clear();
      for (int32_t k = -hi; k <= hi; ++k) {
        xs.push_back(stroke[w.At(i, k)].x);
        ys.push_back(stroke[w.At(i, k)].y);
      }
      // The window holds 2 * hi + 1 values, so index hi is the middle; a full sort is not needed.
      // Points (0,9), (5,0), (7,4) give (5,4), which is none of them.
      std::nth_element(xs.begin(), xs.begin() + hi, xs.end());
      std::nth_element(ys.begin(), ys.begin() + hi, ys.end());
      out[i] = {xs[hi], ys[hi]};
    }
    return out;
  });
}

}  // namespace pelorin
