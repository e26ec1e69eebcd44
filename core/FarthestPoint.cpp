#include "core/FarthestPoint.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/PlanarDistance.h"

namespace pelorin {

bool SmallSpan(std::span<const TPoint> points) {
  if (points.empty()) return true;
  int64_t loX = points[0].x, hiX = loX, loY = points[0].y, hiY = loY;
  for (const TPoint& p : points) {
    loX = std::min<int64_t>(loX, p.x), hiX = std::max<int64_t>(hiX, p.x);
    loY = std::min<int64_t>(loY, p.y), hiY = std::max<int64_t>(hiY, p.y);
  }
  constexpr int64_t kLimit = int64_t{1} << 25;
  return hiX - loX < kLimit && hiY - loY < kLimit;
}

namespace {

#if defined(__x86_64__)
constexpr int32_t kAvx2From = 32;

// Four items at a time: their cross products in doubles, exact below a 2^25
// span (differences below 2^25, products below 2^50), each lane keeping its
// first largest; then the largest over the lanes, the lowest position among
// equals, so the item is the scalar scan's. Returns the first position not
// scanned, with best and at so far.
__attribute__((target("avx2"))) int32_t ScanAvx2(const TPoint* points, int32_t first, int32_t last,
                                                 int64_t& best, int32_t& at) {
  const TPoint a = points[first], b = points[last];
  const __m256d bx = _mm256_set1_pd(static_cast<double>(int64_t{b.x} - a.x));
  const __m256d by = _mm256_set1_pd(static_cast<double>(int64_t{b.y} - a.y));
  const __m256d ax = _mm256_set1_pd(a.x), ay = _mm256_set1_pd(a.y);
  const __m256d sign = _mm256_set1_pd(-0.0), four = _mm256_set1_pd(4.0);
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);  // x0..x3, y0..y3
  __m256d top = _mm256_set1_pd(-1.0), topAt = _mm256_setzero_pd();
  __m256d position = _mm256_setr_pd(first + 1, first + 2, first + 3, first + 4);
  int32_t i = first + 1;
  for (; i + 3 < last; i += 4) {
    const __m256i xy = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i)), split);
    const __m256d x = _mm256_cvtepi32_pd(_mm256_castsi256_si128(xy));
    const __m256d y = _mm256_cvtepi32_pd(_mm256_extracti128_si256(xy, 1));
    const __m256d cross = _mm256_sub_pd(_mm256_mul_pd(bx, _mm256_sub_pd(y, ay)),
                                        _mm256_mul_pd(by, _mm256_sub_pd(x, ax)));
    const __m256d magnitude = _mm256_andnot_pd(sign, cross);
    const __m256d larger = _mm256_cmp_pd(magnitude, top, _CMP_GT_OQ);
    top = _mm256_blendv_pd(top, magnitude, larger);
    topAt = _mm256_blendv_pd(topAt, position, larger);
    position = _mm256_add_pd(position, four);
  }
  alignas(32) double tops[4], ats[4];
  _mm256_store_pd(tops, top);
  _mm256_store_pd(ats, topAt);
  for (int lane = 0; lane < 4; ++lane) {
    const auto magnitude = static_cast<int64_t>(tops[lane]);
    const auto lanePosition = static_cast<int32_t>(ats[lane]);
    if (tops[lane] < 0) continue;
    if (magnitude > best || (magnitude == best && lanePosition < at))
      best = magnitude, at = lanePosition;
  }
  return i;
}
#endif

}  // namespace

bool FarthestScanAvailable(FarthestScan scan) {
  if (scan == FarthestScan::kScalar) return true;
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

FarthestScan DefaultFarthestScan() {
  static const FarthestScan scan =
      FarthestScanAvailable(FarthestScan::kAvx2) ? FarthestScan::kAvx2 : FarthestScan::kScalar;
  return scan;
}

Farthest FarthestFromChord(std::span<const TPoint> points, int32_t first, int32_t last,
                           bool smallSpan, FarthestScan scan) {
  Farthest f{first, -1.0};
  if (last - first < 2) return f;
  const TPoint a = points[first], b = points[last];
  if (!smallSpan || a == b) {
    for (int32_t i = first + 1; i < last; ++i) {
      const double d = LineDistance(a, b, points[i]);
      if (d > f.distance) f = {i, d};
    }
    return f;
  }
  const int64_t bx = int64_t{b.x} - a.x, by = int64_t{b.y} - a.y;
  int64_t best = -1;
  int32_t i = first + 1;
#if defined(__x86_64__)
  // A short range costs more to set up and reduce than it saves.
  if (scan == FarthestScan::kAvx2 && last - first > kAvx2From)
    i = ScanAvx2(points.data(), first, last, best, f.at);
#else
  (void)scan;
#endif
  for (; i < last; ++i) {
    const int64_t cross = bx * (int64_t{points[i].y} - a.y) - by * (int64_t{points[i].x} - a.x);
    const int64_t magnitude = cross < 0 ? -cross : cross;
    if (magnitude > best) best = magnitude, f.at = i;
  }
  // LineDistance's own steps, |cross| / sqrt(|ab|^2), from the 64-bit values:
  // below 2^51 they convert to the same doubles as its 128-bit ones.
  f.distance = static_cast<double>(best) / std::sqrt(static_cast<double>(bx * bx + by * by));
  return f;
}

}  // namespace pelorin
