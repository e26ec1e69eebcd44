#pragma once
// Plain, literal versions of the geometry loops. The production code computes
// the same results faster; these are the yardstick the tests hold it to.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Point.h"
#include "core/Random.h"
#include "core/Rounding.h"

namespace pelorin::reference {

// The ring point by point: one draw, then extended-precision cosine and sine
// of i * step, products and sums, each rounded half up.
inline void MakeRing(TPoint* out, RandomSource& rng, int N, int R, int rr, int cx, int cy) {
  const double step = 6.283185307179586 / N;
  for (int i = 0; i <= N - 1; ++i) {
    const int32_t d = rng.RandomBetween(-rr, rr);
    const long double r = static_cast<long double>(R) + d;
    const long double angle = static_cast<long double>(i) * step;
    out[i] = TPoint{RoundHalfUp(cosl(angle) * r + cx), RoundHalfUp(sinl(angle) * r + cy)};
  }
}

// The six-term cross product and the squared length of core's
// PointLineDistance, but in 128 bits so nothing wraps; then 2 * |cross * 0.5| / sqrt(len2).
inline double PointLineDistance(TPoint A, TPoint B, TPoint P) {
  using I = __int128;
  const I cross =
      I(A.x) * B.y + I(B.x) * P.y + I(P.x) * A.y - I(B.x) * A.y - I(P.x) * B.y - I(A.x) * P.y;
  const I len2 = (I(A.x) - B.x) * (I(A.x) - B.x) + (I(A.y) - B.y) * (I(A.y) - B.y);
  return 2.0 * std::fabs(static_cast<double>(cross) * 0.5) / std::sqrt(static_cast<double>(len2));
}

// The same formula in 32-bit arithmetic that wraps on overflow (done in
// unsigned so the wrap is defined): what the formula gives in plain int.
inline double PointLineDistanceWrapping32(TPoint A, TPoint B, TPoint P) {
  using U = uint32_t;
  const U ax = U(A.x), ay = U(A.y), bx = U(B.x), by = U(B.y), px = U(P.x), py = U(P.y);
  const int32_t cross = int32_t(ax * by + bx * py + px * ay - bx * ay - px * by - ax * py);
  const int32_t len2 = int32_t((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
  return 2.0 * std::fabs(cross * 0.5) / std::sqrt(static_cast<double>(len2));
}

// The recursive split: the point farthest from the chord first .. last (the
// first of equal distances) is kept when farther than eps, then the part
// before it and the part after it are split the same way.
inline void DouglasPeucker(const TPoint* points, int first, int last, double eps,
                           std::vector<int32_t>& indexes, int& count) {
  double best = -1.0;
  int at = 0;
  for (int i = first + 1; i <= last - 1; ++i) {
    const double d = reference::PointLineDistance(points[first], points[last], points[i]);
    if (d > best) {
      best = d;
      at = i;
    }
  }
  if (best > eps && at > 0) {
    indexes[count] = at;
    count = count + 1;
    reference::DouglasPeucker(points, first, at, eps, indexes, count);
    reference::DouglasPeucker(points, at, last, eps, indexes, count);
  }
}

struct SimplifyOut {
  std::vector<int32_t> kept;  // indexes[0 .. count-1] after the sort
  int last = 0;
};

// Simplify's driver: the ends kept, the trailing copies of the first point
// left out, the split, then the kept indexes put in order by exchange sort.
inline SimplifyOut Simplify(const TPoint* pcur, int nPoints, double eps) {
  std::vector<int32_t> indexes(nPoints, 0);
  indexes[0] = 0;
  indexes[1] = nPoints - 1;
  int count = 2;
  int last = nPoints - 1;
  while (last > 0 && pcur[last] == pcur[0]) last = last - 1;
  reference::DouglasPeucker(pcur, 0, last, eps, indexes, count);
  for (int j = 0; j <= count - 2; ++j) {
    for (int k = j + 1; k <= count - 1; ++k) {
      if (indexes[k] < indexes[j]) {
        const int32_t t = indexes[j];
        indexes[j] = indexes[k];
        indexes[k] = t;
      }
    }
  }
  indexes.resize(count);
  return {indexes, last};
}

// Greatest common divisor by repeated subtraction, -1 for non-positive input.
inline int32_t GCD(int32_t a, int32_t b) {
  if (a < 1 || b < 1) return -1;
  while (a != b) {
    if (a > b)
      a = a - b;
    else
      b = b - a;
  }
  return a;
}

// Every source point repeated M times, the N*M samples cut into M runs of N,
// each run's double sums rounded: O(N*M).
inline void DecimateByAveraging(const TPoint* src, int N, TPoint* dst, int M) {
  if (N < 3 || M < 3) return;
  double sx = 0;
  double sy = 0;
  for (int i = 0; i <= N - 1; ++i) {
    for (int k = 0; k <= M - 1; ++k) {
      const int p = i * M + k;
      sx = sx + src[i].x;
      sy = sy + src[i].y;
      if (p % N == N - 1) {
        dst[p / N] = TPoint{RoundHalfUp(sx / N), RoundHalfUp(sy / N)};
        sx = 0;
        sy = 0;
      }
    }
  }
}

}  // namespace pelorin::reference
