/*
 * Settles first how many cuts the capacity allows for the whole polyline, then applies that number
 * to every stroke. Points stay in doubles between cuts and become integers once at the end, so
 * rounding does not build up from cut to cut.
 */
#include "core/Chaikin.h"

#include "core/Rounding.h"
#include "core/Strokes.h"

namespace pelorin {

std::vector<RealPoint> ChaikinCut(const std::vector<RealPoint>& stroke, bool closed) {
  const size_t n = stroke.size();
  if (n < 2) return stroke;
  std::vector<RealPoint> out;
  out.reserve(2 * n);
  auto cut = [&out](const RealPoint& p, const RealPoint& q) {
    out.push_back({0.75 * p.x + 0.25 * q.x, 0.75 * p.y + 0.25 * q.y});
    out.push_back({0.25 * p.x + 0.75 * q.x, 0.25 * p.y + 0.75 * q.y});
  };
  // The two kept ends make up for the missing closing segment: 1 + 2(n - 1) + 1 = 2n, the same as
  // closed. The size estimate below relies on this.
  if (!closed) out.push_back(stroke.front());
  for (size_t i = 0; i + 1 < n; ++i) cut(stroke[i], stroke[i + 1]);
  if (closed)
    cut(stroke.back(), stroke.front());
  else
    out.push_back(stroke.back());
  return out;
}

int ChaikinIterationsThatFit(std::span<const TPoint> items, int iterations) {
  const std::vector<std::span<const TPoint>> strokes = SplitStrokes(items);
  for (int k = iterations; k > 0; --k) {
    long long total = static_cast<long long>(strokes.size()) - 1;  // the separators
    // Strokes of 10 points and 1 point with k = 2 total 1 + 40 + 1 = 42.
    for (const std::span<const TPoint> s : strokes)
      total +=
          s.size() < 2 ? static_cast<long long>(s.size()) : static_cast<long long>(s.size()) << k;
    if (total <= kCapacity) return k;
  }
  return 0;
}

std::vector<TPoint> Chaikin(std::span<const TPoint> items, int iterations, bool closed) {
  const int k = ChaikinIterationsThatFit(items, iterations);
  // No cut, no reals: RoundHalfUp would move every negative coordinate by one.
  if (k == 0) return std::vector<TPoint>(items.begin(), items.end());
  return MapStrokes(items, closed, [k](std::span<const TPoint> stroke, bool isClosed) {
    std::vector<RealPoint> real;
    real.reserve(stroke.size());
    for (const TPoint& p : stroke)
      real.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    for (int i = 0; i < k; ++i) real = ChaikinCut(real, isClosed);
    std::vector<TPoint> out;
    out.reserve(real.size());
    for (const RealPoint& p : real) out.push_back({RoundHalfUp(p.x), RoundHalfUp(p.y)});
    return out;
  });
}

}  // namespace pelorin
