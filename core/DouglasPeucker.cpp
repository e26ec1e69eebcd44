// The split and its scans. Measured gains: docs/performance.md,
// "Douglas-Peucker".

#include "core/DouglasPeucker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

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

// The fast scans find the farthest point by its cross product with the chord
// instead of its distance: for a given chord the distance is |cross| / |AB|,
// so the largest |cross| marks the largest distance, provided that distinct
// cross products give distinct distances when evaluated in doubles. Below
// 2^51 they do: neighbouring integers divided by the same chord length stay
// at least two units in the last place apart. Ties (equal cross products)
// are equal distances, and the lowest position wins either way.
//
// Cross products do not change when every point moves by the same integer
// offset, so the fast scans work on coordinates taken from the centre of the
// points' bounding box, and what bounds them is the half-span h, the largest
// distance of a coordinate from that centre.
//
// Doubles hold the cross product exactly for h <= 2^24 (differences within
// 2^25, cross products within 2^51).
constexpr int64_t kDoubleHalfSpan = int64_t{1} << 24;
// 32-bit integers hold it for h <= kInt32HalfSpan: |dx y|, |dy x| <= 2 h^2 and
// |k| <= 4 h^2, so |dx y - dy x - k| <= 8 h^2 < 2^31.
constexpr int64_t kInt32HalfSpan = (1 << 14) - 1;
// Beyond that the 32-bit scan checks each range (Int32Avx2Scan), which
// needs the differences of centred coordinates to stay within 2^31.
constexpr int64_t kCheckedHalfSpan = int64_t{1} << 30;
// Points per block: the block's largest |cross| is found first; only a block
// that beats the best so far is searched for its first position.
constexpr int kBlock = 256;
// The coordinate arrays run this far past the last point, so that vector
// code may read whole groups of eight.
constexpr int kPad = 8;

// The plain split (SplitScan::kExact): PointLineDistance of every interior
// point, strict '>' so that the lowest position wins ties.
bool SplitExact(const TPoint* points, int first, int last, double eps, int& at) {
  double best = -1.0;
  at = 0;
  for (int i = first + 1; i <= last - 1; ++i) {
    const double d = PointLineDistance(points[first], points[last], points[i]);
    if (d > best) {
      best = d;
      at = i;
    }
  }
  return best > eps && at > 0;
}

// Whether C / sqrt(len2), evaluated in doubles, exceeds eps, for exact
// integers C <= 2^51 and 0 < len2 <= 2^51. The squares decide unless they lie
// within 1e-12 of each other, far beyond the few rounding errors that
// separate them from the division; only then is the quotient formed.
inline bool Exceeds(double C, double len2, double eps) {
  const double lhs = C * C;
  const double rhs = eps * eps * len2;
  const bool above = lhs > rhs * (1 + 1e-12);
  const bool below = lhs < rhs * (1 - 1e-12);
  // One test that nearly always goes the same way: the answer itself follows
  // the data and would be mispredicted as a branch.
  if (above | below | (eps < 0)) return above | (eps < 0);  // a distance is never negative
  return C / std::sqrt(len2) > eps;
}

// The plain scan, for every range of the input.
struct ExactScan {
  const TPoint* points;
  bool Split(int first, int last, double eps, int& at) const {
    return SplitExact(points, first, last, eps, at);
  }
};

// Cross products in doubles, one point at a time. X and Y hold the points
// from `base` on, as doubles or as 32-bit integers.
template <class Coord>
struct DoubleScan {
  const TPoint* points;
  const Coord* X;
  const Coord* Y;
  int base;

  bool Split(int first, int last, double eps, int& at) const {
    const int f = first - base, l = last - base;
    const double dx = double(X[l]) - double(X[f]), dy = double(Y[l]) - double(Y[f]);
    // Coinciding ends make every distance 0 / 0: left to the plain split,
    // where PointLineDistance decides what that means.
    if (dx == 0 && dy == 0) return SplitExact(points, first, last, eps, at);
    const double k = dx * double(Y[f]) - dy * double(X[f]);
    double best = -1.0;
    at = 0;
    for (int i = f + 1; i < l; ++i) {
      const double c = std::fabs((dx * double(Y[i]) - dy * double(X[i])) - k);
      if (c > best) {
        best = c;
        at = base + i;
      }
    }
    return Exceeds(best, dx * dx + dy * dy, eps);
  }
};

#ifdef PELORIN_DP_X86
// Cross products in 32-bit integers, eight points at a time. X and Y hold
// the points from `base` on, centred, and run kPad entries past the last.
// The products wrap modulo 2^32, so what comes out is the cross product
// relative to the range's first point, exact whenever that fits in 32 bits.
// Where the whole input's half-span guarantees it, nothing is checked
// (kCheckSpan false). Otherwise each range is scanned all the same, and its
// points' distances from its first point are gathered on the way: up to
// kRangeReach in every coordinate, |dx y' - dy x'| <= 2 kRangeReach^2 < 2^31
// and the result stands; beyond, the range goes to the double scan (or the
// plain one, where the input is too wide for doubles). The parts of a range
// that passed are not checked again, so on a long wave only the first
// ranges are. Inlined into the AVX2 loops; generic code calls SplitOnce.
constexpr int32_t kRangeReach = 32767;

template <bool kCheckSpan>
struct Int32Avx2Scan {
  const TPoint* points;
  const int32_t* X;
  const int32_t* Y;
  int base;
  // For kCheckSpan: whether the centred coordinates hold cross products
  // exactly in doubles (the fallback for a range too wide for 32 bits), and
  // per position from base, whether the ranges starting there are known to
  // fit (ScanRange).
  bool doublesExact = false;
  uint8_t* fits = nullptr;

#define PELORIN_AVX2_INLINE __attribute__((target("avx2"), always_inline))

  // |dx Y - dy X - k| of the eight points from p.
  PELORIN_AVX2_INLINE static __m256i AbsCross(const int32_t* xs, const int32_t* ys, int p,
                                              __m256i dx, __m256i dy, __m256i k) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + p));
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + p));
    const __m256i c =
        _mm256_sub_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(dx, y), _mm256_mullo_epi32(dy, x)), k);
    return _mm256_abs_epi32(c);
  }

  // |X - x0| | |Y - y0| of the eight points from p: its bits above
  // kRangeReach are set when some point lies too far from (x0, y0).
  PELORIN_AVX2_INLINE static __m256i Reach(const int32_t* xs, const int32_t* ys, int p, __m256i x0,
                                           __m256i y0) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + p));
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + p));
    return _mm256_or_si256(_mm256_abs_epi32(_mm256_sub_epi32(x, x0)),
                           _mm256_abs_epi32(_mm256_sub_epi32(y, y0)));
  }

  PELORIN_AVX2_INLINE static int32_t LargestLane(__m256i v) {
    __m128i h = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0x4E));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0xB1));
    return _mm_cvtsi128_si32(h);
  }

  // The lanes of v holding m, one bit each.
  PELORIN_AVX2_INLINE static unsigned LanesOf(__m256i v, int32_t m) {
    const __m256i eq = _mm256_cmpeq_epi32(v, _mm256_set1_epi32(m));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(eq)));
  }

  // The lanes of the group from p that lie before n, as all ones.
  PELORIN_AVX2_INLINE static __m256i Before(int n, int p) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n - p), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }

  // The range handed on when it is too wide for 32-bit cross products.
  bool SplitWide(int first, int last, double eps, int& at) const {
    if (doublesExact) return DoubleScan<int32_t>{points, X, Y, base}.Split(first, last, eps, at);
    return SplitExact(points, first, last, eps, at);
  }

  PELORIN_AVX2_INLINE bool Split(int first, int last, double eps, int& at) const {
    if (kCheckSpan && fits[first - base] == 0) return ScanRange<true>(first, last, eps, at);
    return ScanRange<false>(first, last, eps, at);
  }

  // The scan of one range, checking its reach when kCheck. A range that
  // passes holds its parts: every later range that starts where it or one
  // of its parts starts lies inside it (ranges only ever split), so
  // fits[start] spares them the check.
  template <bool kCheck>
  PELORIN_AVX2_INLINE bool ScanRange(int first, int last, double eps, int& at) const {
    const int f = first - base, l = last - base;
    const int64_t dx64 = int64_t{X[l]} - X[f], dy64 = int64_t{Y[l]} - Y[f];
    if (dx64 == 0 && dy64 == 0) return SplitExact(points, first, last, eps, at);
    if (kCheck && (std::abs(dx64) > kRangeReach || std::abs(dy64) > kRangeReach))
      return SplitWide(first, last, eps, at);
    const int32_t dx = static_cast<int32_t>(dx64), dy = static_cast<int32_t>(dy64);
    const __m256i vdx = _mm256_set1_epi32(dx);
    const __m256i vdy = _mm256_set1_epi32(dy);
    // Formed modulo 2^32, as the vector products are.
    const __m256i vk = _mm256_set1_epi32(
        static_cast<int32_t>(static_cast<uint32_t>(dx) * static_cast<uint32_t>(Y[f]) -
                             static_cast<uint32_t>(dy) * static_cast<uint32_t>(X[f])));
    const __m256i x0 = _mm256_set1_epi32(X[f]), y0 = _mm256_set1_epi32(Y[f]);
    const int n = l - f - 1;
    const int32_t* xs = X + f + 1;
    const int32_t* ys = Y + f + 1;
    __m256i reach = _mm256_setzero_si256();
    // Lanes beyond n count as 0, which no maximum lies below.
    int32_t best = -1;
    int where = 0;
    if (n <= 8) {
      // Most ranges: one group, whose values also give the position.
      const __m256i before = Before(n, 0);
      const __m256i c = _mm256_and_si256(before, AbsCross(xs, ys, 0, vdx, vdy, vk));
      if (kCheck) reach = _mm256_and_si256(before, Reach(xs, ys, 0, x0, y0));
      best = LargestLane(c);
      where = __builtin_ctz(LanesOf(c, best));
    } else {
      // Blocks of kBlock: the block's largest value first, its position only
      // when it beats the best so far.
      for (int b = 0; b < n; b += kBlock) {
        const int len = std::min(kBlock, n - b);
        __m256i m0 = _mm256_setzero_si256(), m1 = _mm256_setzero_si256();
        int i = 0;
        for (; i + 16 <= len; i += 16) {
          m0 = _mm256_max_epi32(m0, AbsCross(xs, ys, b + i, vdx, vdy, vk));
          m1 = _mm256_max_epi32(m1, AbsCross(xs, ys, b + i + 8, vdx, vdy, vk));
          if (kCheck) {
            reach = _mm256_or_si256(reach, _mm256_or_si256(Reach(xs, ys, b + i, x0, y0),
                                                           Reach(xs, ys, b + i + 8, x0, y0)));
          }
        }
        for (; i < len; i += 8) {
          const __m256i before = Before(len, i);
          m0 =
              _mm256_max_epi32(m0, _mm256_and_si256(before, AbsCross(xs, ys, b + i, vdx, vdy, vk)));
          if (kCheck)
            reach = _mm256_or_si256(reach, _mm256_and_si256(before, Reach(xs, ys, b + i, x0, y0)));
        }
        const int32_t m = LargestLane(_mm256_max_epi32(m0, m1));
        if (m <= best) continue;
        best = m;
        // A lane beyond the block can match only after the lane that holds m.
        for (int g = 0;; g += 8) {
          const unsigned lanes = LanesOf(AbsCross(xs, ys, b + g, vdx, vdy, vk), m);
          if (lanes != 0) {
            where = b + g + __builtin_ctz(lanes);
            break;
          }
        }
      }
    }
    if (kCheck && !_mm256_testz_si256(reach, _mm256_set1_epi32(~kRangeReach)))
      return SplitWide(first, last, eps, at);
    at = first + 1 + where;
    const double ddx = dx, ddy = dy;
    const bool split = Exceeds(best, ddx * ddx + ddy * ddy, eps);
    if (kCheck && split) fits[f] = fits[at - base] = 1;
    return split;
  }

#undef PELORIN_AVX2_INLINE
};
#endif

struct Range {
  int first, last;
};

// A range waiting to be split, with the split that made it (for the
// recursive order): node -1 for the first range.
struct NodeRange {
  int first, last;
  int parent;
  bool right;
};

// The ranges of one level of the split tree, and the parts of those that
// split: the next level. The ranges of a level hold disjoint interior points,
// so a level holds at most half as many ranges as there are points, and the
// parts are written without a branch on each outcome.
class Levels {
 public:
  Levels(int first, int last)
      : most_(static_cast<size_t>(last - first) / 2 + 2),
        a_(new Range[most_]),
        b_(new Range[most_]) {
    level_ = a_.get();
    parts_ = b_.get();
    level_[0] = {first, last};
  }
  int Size() const { return size_; }
  const Range& operator[](int j) const { return level_[j]; }
  // The outcome of range r: split at `at`, or not. A split at p sets bit
  // p - first of kept.
  void Record(const Range& r, bool split, int at, int first, uint64_t* kept) {
    const int bit = (at - first) & -static_cast<int>(split);  // `at` means nothing without a split
    kept[bit >> 6] |= static_cast<uint64_t>(split) << (bit & 63);
    parts_[n_] = {r.first, at};
    n_ += split & (at - r.first >= 2);
    parts_[n_] = {at, r.last};
    n_ += split & (r.last - at >= 2);
  }
  // The parts recorded become the level.
  void Next() {
    std::swap(level_, parts_);
    size_ = n_;
    n_ = 0;
  }

 private:
  size_t most_;
  std::unique_ptr<Range[]> a_, b_;
  Range* level_;
  Range* parts_;
  int size_ = 1;
  int n_ = 0;
};

// The split of first .. last level by level: every range of a level is
// split before any of the next, so that deciding one range never holds up
// the scan of the next (depth first, the next range is known only once the
// last one is decided).
template <class Scan>
void SplitByLevels(const Scan& scan, int first, int last, double eps, uint64_t* kept) {
  for (Levels levels(first, last); levels.Size() > 0; levels.Next()) {
    for (int j = 0; j < levels.Size(); ++j) {
      int at = 0;
      const bool split = scan.Split(levels[j].first, levels[j].last, eps, at);
      levels.Record(levels[j], split, at, first, kept);
    }
  }
}

#ifdef PELORIN_DP_X86
template <bool kCheckSpan>
__attribute__((target("avx2"))) bool SplitOnce(const Int32Avx2Scan<kCheckSpan>& scan, int first,
                                               int last, double eps, int& at) {
  return scan.Split(first, last, eps, at);
}

// The 32-bit scan as generic code sees it: one call per range.
template <bool kCheckSpan>
struct Int32Avx2Calls {
  const Int32Avx2Scan<kCheckSpan>& scan;
  bool Split(int first, int last, double eps, int& at) const {
    return SplitOnce(scan, first, last, eps, at);
  }
};
// Spelt out: clang 14 deduces no template arguments for an aggregate.
template <bool kCheckSpan>
Int32Avx2Calls(const Int32Avx2Scan<kCheckSpan>&) -> Int32Avx2Calls<kCheckSpan>;

// The level loop built for AVX2, so that the scan is inlined into it.
template <bool kCheckSpan>
__attribute__((target("avx2"))) void SplitByLevelsAvx2(const Int32Avx2Scan<kCheckSpan>& scan,
                                                       int first, int last, double eps,
                                                       uint64_t* kept) {
  for (Levels levels(first, last); levels.Size() > 0; levels.Next()) {
    for (int j = 0; j < levels.Size(); ++j) {
      int at = 0;
      const bool split = scan.Split(levels[j].first, levels[j].last, eps, at);
      levels.Record(levels[j], split, at, first, kept);
    }
  }
}
#endif

// The same, keeping the split tree, and the positions written in the
// recursive order: each split, then those of its first part, then those of
// its second.
template <class Scan>
void SplitInOrder(const Scan& scan, int first, int last, double eps, int32_t* out, int& count) {
  std::vector<int32_t> at, firstChild, secondChild;  // per split
  std::vector<NodeRange> level{{first, last, -1, false}}, next;
  while (!level.empty()) {
    next.resize(2 * level.size());
    NodeRange* parts = next.data();
    int n = 0;
    for (const NodeRange& r : level) {
      int a = 0;
      if (!scan.Split(r.first, r.last, eps, a)) continue;
      const int node = static_cast<int>(at.size());
      at.push_back(a);
      firstChild.push_back(-1);
      secondChild.push_back(-1);
      if (r.parent >= 0) (r.right ? secondChild : firstChild)[static_cast<size_t>(r.parent)] = node;
      parts[n] = {r.first, a, node, false};
      n += a - r.first >= 2;
      parts[n] = {a, r.last, node, true};
      n += r.last - a >= 2;
    }
    next.resize(static_cast<size_t>(n));
    std::swap(level, next);
  }
  if (at.empty()) return;
  std::vector<int32_t> pending{0};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    out[count++] = at[static_cast<size_t>(node)];
    if (secondChild[static_cast<size_t>(node)] >= 0)
      pending.push_back(secondChild[static_cast<size_t>(node)]);
    if (firstChild[static_cast<size_t>(node)] >= 0)
      pending.push_back(firstChild[static_cast<size_t>(node)]);
  }
}

// The split in the recursive order into out[count ..], or as bits of kept
// when out is null.
template <class Scan>
void Split(const Scan& scan, int first, int last, double eps, int32_t* out, int& count,
           uint64_t* kept) {
  if (out != nullptr) {
    SplitInOrder(scan, first, last, eps, out, count);
  } else {
    SplitByLevels(scan, first, last, eps, kept);
  }
}

bool HasAvx2() {
#ifdef PELORIN_DP_X86
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// The centre of the bounding box of points first .. last and the largest
// distance of a coordinate from it.
struct Frame {
  int64_t cx, cy, halfSpan;
};

Frame FrameOf(const TPoint* points, int first, int last) {
  int32_t x0 = points[first].x, x1 = x0, y0 = points[first].y, y1 = y0;
  for (int i = first; i <= last; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  Frame f;
  f.cx = (static_cast<int64_t>(x0) + x1) >> 1;
  f.cy = (static_cast<int64_t>(y0) + y1) >> 1;
  f.halfSpan = std::max({x1 - f.cx, f.cx - x0, y1 - f.cy, f.cy - y0});
  return f;
}

// The scan that runs for `wanted` (see EffectiveSplitScan), and the frame
// its coordinates are taken in.
SplitScan Choose(const TPoint* points, int first, int last, SplitScan wanted, Frame& frame) {
  SplitScan scan = SplitScanAvailable(wanted) ? wanted : DefaultSplitScan();
  if (scan == SplitScan::kExact) return scan;
  frame = FrameOf(points, first, last);
  if (scan == SplitScan::kAvx2 && frame.halfSpan > kCheckedHalfSpan) scan = SplitScan::kScalar;
  if (scan == SplitScan::kScalar && frame.halfSpan > kDoubleHalfSpan) scan = SplitScan::kExact;
  return scan;
}

// The split positions of first .. last with the chosen scan: in the
// recursive order into out[count ..], or as bits of kept when out is null.
void SplitWith(SplitScan wanted, const TPoint* points, int first, int last, double eps,
               int32_t* out, int& count, uint64_t* kept) {
  Frame frame{};
  const SplitScan scan = Choose(points, first, last, wanted, frame);
  const size_t size = static_cast<size_t>(last - first) + 1;
#ifdef PELORIN_DP_X86
  if (scan == SplitScan::kAvx2) {
    std::vector<int32_t> X(size + kPad), Y(size + kPad);
    for (size_t i = 0; i < size; ++i) {
      X[i] = static_cast<int32_t>(points[first + static_cast<int>(i)].x - frame.cx);
      Y[i] = static_cast<int32_t>(points[first + static_cast<int>(i)].y - frame.cy);
    }
    const auto run = [&](const auto& int32Scan) {
      if (out != nullptr) {
        SplitInOrder(Int32Avx2Calls{int32Scan}, first, last, eps, out, count);
      } else {
        SplitByLevelsAvx2(int32Scan, first, last, eps, kept);
      }
    };
    if (frame.halfSpan <= kInt32HalfSpan) {
      run(Int32Avx2Scan<false>{points, X.data(), Y.data(), first});
    } else {
      std::vector<uint8_t> fits(size, 0);
      run(Int32Avx2Scan<true>{points, X.data(), Y.data(), first, frame.halfSpan <= kDoubleHalfSpan,
                              fits.data()});
    }
    return;
  }
#endif
  if (scan == SplitScan::kScalar) {
    std::vector<double> X(size), Y(size);
    for (size_t i = 0; i < size; ++i) {
      X[i] = static_cast<double>(points[first + static_cast<int>(i)].x - frame.cx);
      Y[i] = static_cast<double>(points[first + static_cast<int>(i)].y - frame.cy);
    }
    Split(DoubleScan<double>{points, X.data(), Y.data(), first}, first, last, eps, out, count,
          kept);
    return;
  }
  Split(ExactScan{points}, first, last, eps, out, count, kept);
}

}  // namespace

bool SplitScanAvailable(SplitScan scan) {
  // Asked once: the answer cannot change while the program runs.
  static const bool avx2 = HasAvx2();
  return scan != SplitScan::kAvx2 || avx2;
}

SplitScan DefaultSplitScan() {
  return SplitScanAvailable(SplitScan::kAvx2) ? SplitScan::kAvx2 : SplitScan::kScalar;
}

SplitScan EffectiveSplitScan(const TPoint* points, int first, int last, SplitScan wanted) {
  Frame frame{};
  return Choose(points, first, last, wanted, frame);
}

void DouglasPeucker(const TPoint* points, int first, int last, double eps,
                    std::vector<int32_t>& indexes, int& count, SplitScan scan) {
  if (last - first < 2) return;
  // At most one position per interior point.
  std::vector<int32_t> found(static_cast<size_t>(last - first));
  int n = 0;
  SplitWith(scan, points, first, last, eps, found.data(), n, nullptr);
  if (indexes.size() < static_cast<size_t>(count) + static_cast<size_t>(n))
    indexes.resize(static_cast<size_t>(count) + static_cast<size_t>(n));
  std::copy(found.begin(), found.begin() + n, indexes.begin() + count);
  count += n;
}

void DouglasPeuckerAscending(const TPoint* points, int first, int last, double eps,
                             std::vector<int32_t>& indexes, int& count, SplitScan scan) {
  if (last - first < 2) return;
  std::vector<uint64_t> kept(static_cast<size_t>(last - first) / 64 + 1, 0);
  int n = 0;
  SplitWith(scan, points, first, last, eps, nullptr, n, kept.data());
  for (const uint64_t word : kept) n += __builtin_popcountll(word);
  if (indexes.size() < static_cast<size_t>(count) + static_cast<size_t>(n))
    indexes.resize(static_cast<size_t>(count) + static_cast<size_t>(n));
  int32_t* out = indexes.data() + count;
  for (size_t w = 0; w < kept.size(); ++w) {
    for (uint64_t word = kept[w]; word != 0; word &= word - 1) {
      *out++ = first + static_cast<int32_t>(w * 64) + __builtin_ctzll(word);
    }
  }
  count += n;
}

int FindLastDistinct(const TPoint* points, int nPoints) {
  int last = nPoints - 1;
  while (last > 0 && points[last] == points[0]) --last;
  return last;
}

}  // namespace pelorin
