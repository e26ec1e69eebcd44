/*
 * Replaces each point of a stroke by the normal-weighted mean of its neighbours. The weights are
 * tabulated once per call, and MapStrokes hands each stroke to the lambda, which reads that shared
 * table.
 */
#include "core/GaussianSmoother.h"

#include <cmath>

#include "core/CentredWindow.h"
#include "core/Rounding.h"
#include "core/Strokes.h"

namespace pelorin {

int GaussianHalfWidth(double sigma) { return static_cast<int>(std::ceil(3 * sigma)); }

std::vector<TPoint> GaussianSmooth(std::span<const TPoint> items, double sigma, bool closed) {
  const int32_t h = GaussianHalfWidth(sigma);
  std::vector<double> weight(static_cast<size_t>(h) + 1);
  // A sigma of 1.5 gives h = ceil(4.5) = 5, hence six weights; a sigma of 0 would divide 0 by 0
  // here.
  for (int32_t k = 0; k <= h; ++k)
    weight[k] = std::exp(-(static_cast<double>(k) * k) / (2 * sigma * sigma));
  return MapStrokes(items, closed, [&](std::span<const TPoint> stroke, bool isClosed) {
    const int32_t n = static_cast<int32_t>(stroke.size());
    const CentredWindow window{n, h, isClosed};
    std::vector<TPoint> out(stroke.size());
    for (int32_t i = 0; i < n; ++i) {
      const int32_t hi = window.HalfAt(i);
      double sx = 0, sy = 0, sw = 0;
      for (int32_t k = -hi; k <= hi; ++k) {
        const double w = weight[static_cast<size_t>(k < 0 ? -k : k)];
        const TPoint& p = stroke[window.At(i, k)];
        sx += w * p.x;
        sy += w * p.y;
        // Summed per point because the window can be narrower than h, so the weights used have no
        // fixed total.
        sw += w;
      }
      out[i] = {RoundHalfUp(sx / sw), RoundHalfUp(sy / sw)};
    }
    return out;
  });
}

}  // namespace pelorin
