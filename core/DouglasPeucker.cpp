#include "core/DouglasPeucker.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PELORIN_DP_X86 1
#endif

namespace pelorin {

double PointLineDistance(TPoint A, TPoint B, TPoint P) {
  // Differences reach 2^32 and products 2^64, so the cross product and the
  // squared length are formed in 128 bits: 32-bit arithmetic would wrap for
  // coordinates beyond about +-23000. Where it does not wrap the values, and
  // so the distances, are the same.
  const int64_t bx = static_cast<int64_t>(B.x) - A.x;
  const int64_t by = static_cast<int64_t>(B.y) - A.y;
  const int64_t px = static_cast<int64_t>(P.x) - A.x;
  const int64_t py = static_cast<int64_t>(P.y) - A.y;
  const __int128 cross = static_cast<__int128>(bx) * py - static_cast<__int128>(by) * px;
  const __int128 len2 = static_cast<__int128>(bx) * bx + static_cast<__int128>(by) * by;
  // 2 * |cross * 0.5| is |cross| exactly.
  return std::fabs(static_cast<double>(cross)) / std::sqrt(static_cast<double>(len2));
}

namespace {

// With every coordinate within +-2^24, the chord's differences stay within
// 2^25, each cross product term within 2^50 and the cross product within
// 2^51, so it is an exact integer when formed in doubles. Below 2^51,
// neighbouring integers divided by the same chord length stay at least two
// units in the last place apart, so distinct cross products give distinct
// distances and the largest cross product marks the same point as the
// largest distance.
constexpr int32_t kFastCoordinate = 1 << 24;
// Ranges with fewer interior points than this are scanned in plain code.
constexpr int kSmallRange = 48;
// Points per block: the block's largest |cross| is found with vector code;
// only a block that beats the best so far is searched for its first position.
constexpr int kBlock = 256;

// The chord from A to B as c(P) = dx*P.y - dy*P.x - k, with c(P) the cross
// product of B - A and P - A.
struct Chord {
  double dx, dy, k;
};

inline double AbsCross(const Chord& ch, double x, double y) {
  return std::fabs((ch.dx * y - ch.dy * x) - ch.k);
}

// The largest |cross| over X[0 .. n-1], Y[0 .. n-1] and its lowest position.
struct ArgMax {
  double value;
  int at;
};

ArgMax ArgMaxScalar(const double* X, const double* Y, int n, const Chord& ch) {
  ArgMax r{-1.0, 0};
  for (int i = 0; i < n; ++i) {
    const double c = AbsCross(ch, X[i], Y[i]);
    if (c > r.value) r = {c, i};
  }
  return r;
}

#ifdef PELORIN_DP_X86
__attribute__((target("avx2"))) double BlockMaxAvx2(const double* X, const double* Y, int n,
                                                    const Chord& ch) {
  const __m256d vdx = _mm256_set1_pd(ch.dx);
  const __m256d vdy = _mm256_set1_pd(ch.dy);
  const __m256d vk = _mm256_set1_pd(ch.k);
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256d m0 = _mm256_setzero_pd();
  __m256d m1 = _mm256_setzero_pd();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256d c0 = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(vdx, _mm256_loadu_pd(Y + i)),
                                             _mm256_mul_pd(vdy, _mm256_loadu_pd(X + i))), vk);
    __m256d c1 = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(vdx, _mm256_loadu_pd(Y + i + 4)),
                                             _mm256_mul_pd(vdy, _mm256_loadu_pd(X + i + 4))), vk);
    m0 = _mm256_max_pd(m0, _mm256_andnot_pd(sign, c0));
    m1 = _mm256_max_pd(m1, _mm256_andnot_pd(sign, c1));
  }
  m0 = _mm256_max_pd(m0, m1);
  __m128d h = _mm_max_pd(_mm256_castpd256_pd128(m0), _mm256_extractf128_pd(m0, 1));
  double m = std::max(_mm_cvtsd_f64(h), _mm_cvtsd_f64(_mm_unpackhi_pd(h, h)));
  for (; i < n; ++i) m = std::max(m, AbsCross(ch, X[i], Y[i]));
  return m;
}

__attribute__((target("avx2"))) int FindFirstAvx2(const double* X, const double* Y, int n,
                                                  const Chord& ch, double m) {
  const __m256d vdx = _mm256_set1_pd(ch.dx);
  const __m256d vdy = _mm256_set1_pd(ch.dy);
  const __m256d vk = _mm256_set1_pd(ch.k);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d vm = _mm256_set1_pd(m);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m256d c = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(vdx, _mm256_loadu_pd(Y + i)),
                                            _mm256_mul_pd(vdy, _mm256_loadu_pd(X + i))), vk);
    const int mask =
        _mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, c), vm, _CMP_EQ_OQ));
    if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask));
  }
  while (AbsCross(ch, X[i], Y[i]) != m) ++i;
  return i;
}

__attribute__((target("avx2"))) ArgMax ArgMaxAvx2(const double* X, const double* Y, int n,
                                                   const Chord& ch) {
  ArgMax r{-1.0, 0};
  for (int b = 0; b < n; b += kBlock) {
    const int len = std::min(kBlock, n - b);
    const double m = BlockMaxAvx2(X + b, Y + b, len, ch);
    if (m > r.value) r = {m, b + FindFirstAvx2(X + b, Y + b, len, ch, m)};
  }
  return r;
}
#endif

using ArgMaxFn = ArgMax (*)(const double*, const double*, int, const Chord&);

bool HasAvx2() {
#ifdef PELORIN_DP_X86
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

ArgMaxFn ArgMaxOf(SplitScan scan) {
#ifdef PELORIN_DP_X86
  if (scan == SplitScan::kAvx2) return ArgMaxAvx2;
#endif
  (void)scan;
  return ArgMaxScalar;
}

// The split as defined: strict '>' so that the lowest position wins ties.
void ScanExact(const TPoint* points, int first, int last, double& best, int& at) {
  best = -1.0;
  at = 0;
  for (int i = first + 1; i <= last - 1; ++i) {
    const double d = PointLineDistance(points[first], points[last], points[i]);
    if (d > best) {
      best = d;
      at = i;
    }
  }
}

// Whether C / sqrt(len2), evaluated in doubles, exceeds eps, for exact
// integers C <= 2^51 and 0 < len2 <= 2^51. The squares decide unless they lie
// within 1e-12 of each other, far beyond the few rounding errors that
// separate them from the division; only then is the quotient formed.
bool Exceeds(double C, double len2, double eps) {
  if (eps < 0) return true;  // the distance is never negative
  const double lhs = C * C;
  const double rhs = eps * eps * len2;
  if (lhs > rhs * (1 + 1e-12)) return true;
  if (lhs < rhs * (1 - 1e-12)) return false;
  return C / std::sqrt(len2) > eps;
}

enum class Split { kNone, kAt, kUndecided };

// The split from exact integer cross products held in doubles. kUndecided
// when the chord ends coincide: every distance is then 0 / 0, which the
// exact scan handles as defined.
Split ScanFast(ArgMaxFn argMax, const TPoint* points, const double* X, const double* Y,
               int base, int first, int last, double eps, int& at) {
  const TPoint A = points[first];
  const TPoint B = points[last];
  if (A == B) return Split::kUndecided;
  Chord ch;
  ch.dx = static_cast<double>(B.x) - A.x;
  ch.dy = static_cast<double>(B.y) - A.y;
  ch.k = ch.dx * A.y - ch.dy * A.x;
  const int n = last - first - 1;
  const double* xs = X + (first + 1 - base);
  const double* ys = Y + (first + 1 - base);
  const ArgMax m = n < kSmallRange ? ArgMaxScalar(xs, ys, n, ch) : argMax(xs, ys, n, ch);
  at = first + 1 + m.at;
  return Exceeds(m.value, ch.dx * ch.dx + ch.dy * ch.dy, eps) ? Split::kAt : Split::kNone;
}

struct Range {
  int first, last;
};

}  // namespace

bool SplitScanAvailable(SplitScan scan) {
  // Asked once: the answer cannot change while the program runs.
  static const bool avx2 = HasAvx2();
  return scan != SplitScan::kAvx2 || avx2;
}

SplitScan DefaultSplitScan() {
  return SplitScanAvailable(SplitScan::kAvx2) ? SplitScan::kAvx2 : SplitScan::kScalar;
}

void DouglasPeucker(const TPoint* points, int first, int last, double eps,
                    std::vector<int32_t>& indexes, int& count, SplitScan scan) {
  if (last - first < 2) return;
  if (!SplitScanAvailable(scan)) scan = DefaultSplitScan();

  bool fast = scan != SplitScan::kExact;
  for (int i = first; i <= last && fast; ++i) {
    fast = points[i].x >= -kFastCoordinate && points[i].x <= kFastCoordinate &&
           points[i].y >= -kFastCoordinate && points[i].y <= kFastCoordinate;
  }
  std::vector<double> X, Y;
  if (fast) {
    X.resize(static_cast<size_t>(last - first) + 1);
    Y.resize(X.size());
    for (int i = first; i <= last; ++i) {
      X[i - first] = points[i].x;
      Y[i - first] = points[i].y;
    }
  }

  // Depth-first with an explicit stack: the split tree may be as deep as the
  // polyline is long, too deep for the call stack. Pushing the right range
  // below the left one appends positions in the recursive order.
  const ArgMaxFn argMax = ArgMaxOf(scan);
  std::vector<Range> pending;
  pending.push_back({first, last});
  while (!pending.empty()) {
    const Range r = pending.back();
    pending.pop_back();
    int at = 0;
    Split split = fast ? ScanFast(argMax, points, X.data(), Y.data(), first, r.first, r.last,
                                  eps, at)
                       : Split::kUndecided;
    if (split == Split::kUndecided) {
      double best = -1.0;
      ScanExact(points, r.first, r.last, best, at);
      split = best > eps && at > 0 ? Split::kAt : Split::kNone;
    }
    if (split == Split::kAt) {
      if (count >= static_cast<int>(indexes.size())) indexes.resize(static_cast<size_t>(count) + 1);
      indexes[count] = at;
      ++count;
      if (r.last - at >= 2) pending.push_back({at, r.last});
      if (at - r.first >= 2) pending.push_back({r.first, at});
    }
  }
}

int FindLastDistinct(const TPoint* points, int nPoints) {
  int last = nPoints - 1;
  while (last > 0 && points[last] == points[0]) --last;
  return last;
}

void SortIndexes(std::vector<int32_t>& indexes, int count) {
  // The kept positions are distinct, so any correct sort orders them exactly
  // as an exchange sort would. They are also dense within their span, so a
  // bit set read out in order is the cheapest sort; duplicates (which the
  // driver never produces) or a sparse span fall back to std::sort.
  if (count < 2) return;
  int32_t* v = indexes.data();
  const auto [lo, hi] = std::minmax_element(v, v + count);
  const int32_t base = *lo;
  const int64_t span = static_cast<int64_t>(*hi) - base + 1;
  if (span > static_cast<int64_t>(count) * 64) {
    std::sort(v, v + count);
    return;
  }
  std::vector<uint64_t> bits(static_cast<size_t>((span + 63) / 64), 0);
  for (int i = 0; i < count; ++i) {
    const int64_t off = static_cast<int64_t>(v[i]) - base;
    const uint64_t bit = uint64_t{1} << (off & 63);
    uint64_t& word = bits[static_cast<size_t>(off >> 6)];
    if (word & bit) {
      std::sort(v, v + count);
      return;
    }
    word |= bit;
  }
  int k = 0;
  for (size_t w = 0; w < bits.size(); ++w) {
    for (uint64_t word = bits[w]; word != 0; word &= word - 1) {
      v[k++] = static_cast<int32_t>(base + static_cast<int64_t>(w) * 64 + __builtin_ctzll(word));
    }
  }
}

}  // namespace pelorin
