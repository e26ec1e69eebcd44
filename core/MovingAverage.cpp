/*
 * Averages each point with its neighbours at equal weight, reading the stroke and writing a
 * separate array so that no mean feeds into the next.
 */
#include "core/MovingAverage.h"

#include "core/CentredWindow.h"
#include "core/Rounding.h"
#include "core/Strokes.h"

namespace pelorin {

std::vector<TPoint> MovingAverage(std::span<const TPoint> items, int32_t window, bool closed) {
  return MapStrokes(items, closed, [window](std::span<const TPoint> stroke, bool isClosed) {
    const int32_t n = static_cast<int32_t>(stroke.size());
    // Integer halving: windows of 4 and 5 both give half-width 2.
    const CentredWindow w{n, window / 2, isClosed};
    std::vector<TPoint> out(stroke.size());
    for (int32_t i = 0; i < n; ++i) {
      const int32_t hi = w.HalfAt(i);
      int64_t sx = 0, sy = 0;
      for (int32_t k = -hi; k <= hi; ++k) {
        sx += stroke[w.At(i, k)].x;
        sy += stroke[w.At(i, k)].y;
      }
      // Follows hi, not window: 2 gives five points, 0 gives the point alone.
      const double count = 2.0 * hi + 1;
      out[i] = {RoundHalfUp(static_cast<double>(sx) / count),
                RoundHalfUp(static_cast<double>(sy) / count)};
    }
    return out;
  });
}

}  // namespace pelorin
