#pragma once
// The transform's sums with every sine/cosine evaluated once per distinct
// rounded angle that the work below can see, instead of once per (input,
// output) pair. Included by two units built for different instruction sets,
// so everything here has internal linkage and uses no library templates that
// the two units could instantiate differently.
//
// The angle of input j in output k is a(j, k) = j * w[k], rounded to a double.
// Two facts make values reusable without changing any bit:
//  - w[2k] is exactly 2 * w[k] (scaling by 2 is exact), so a(j, 2k) is the
//    same double as a(2j, k) whenever 2j < n;
//  - a(j, k) and a(k, j) are often the same double (about 65 % of pairs for
//    powers of two); comparing the two angles is cheap.
// The per-element value sin(a), cos(a) is a function of the double a alone,
// so a value taken from an equal angle is the value a fresh evaluation gives.
//
// Layout. Rows (inputs) and columns (outputs) from 1 up fall into groups
// t = 0, 1, ...: group t holds the j with 2^t j < n <= 2^(t+1) j, and
// x(j) = j * 2^(t+1) lies in [n, 2n). Doubling a row moves it from group t to
// t-1 with the same x, halving an even column moves it from group u to u+1
// with the same x; both keep t + u, the level. So a level holds every pair
// that either fact can relate to it, and within a level the pairs sit in one
// square of x coordinates, in layers t (row group t, column group level - t).
// The square is cut into NB blocks per side; blocks are gathered into pieces
// of kBlocksPerPiece; a unit is the pair of pieces (p, q) with (q, p) at one
// level, and one thread works through it. In each block pair the family
// (rows of p, columns of q) is evaluated first; its mirror (rows of q,
// columns of p) takes every value whose mirrored angle is the same double.
//
// Order. Every output's sum runs over its inputs in increasing order: levels
// from high to low (small rows first), within a level row pieces in order,
// within a unit row blocks in order. A unit may start once the unit before
// it on each of its two column pieces is done; ready units run earliest
// first (highest level, then p + q). The values added never depend on the
// thread that adds them, so the bits do not depend on the thread count.
//
// Rows and columns below the smallest group kept (the first n / 256 or so)
// are summed per element: rows before every unit starts, columns as tasks of
// their own.
//
// Measured by bench/core/bench_fourier_smoother (15-core AMD EPYC under KVM,
// shared with other work, 2026-12-23, the 32768-point ring): 51.4 % of the
// n * n angles evaluated. SmoothSpectrum on all threads, 7 alternating pairs:
// 1.05 s (1.00-1.19) against 1.24 s (1.12-1.33) with one evaluation per pair,
// 1.18x; one forward transform on one thread 5.89 s against 7.65 s, 1.30x.
// What is left beyond the evaluations (placing, comparing and adding the
// values, and the order between units) is about a third of the time.

#include <pthread.h>
#include <sched.h>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>
#include <new>

namespace pelorin::detail {
namespace {

namespace paired {

// Groups kept in the scheme: 0 .. kTopGroup. Rows and columns below group
// kTopGroup (the first n / 2^(kTopGroup+1) or so) are summed per element.
constexpr int kTopGroup = 7;
constexpr int kLevels = 2 * kTopGroup + 1;
// Block side in x units (a block holds kBlockWidth / 2^(t+1) rows of group
// t), and blocks per piece. Measured on the 15-core machine at n 8192 and
// 16384: narrower blocks lose more to per-block work than they gain in
// parallel width; at n 32768 there are 128 pieces per side.
constexpr int kBlockWidth = 256;
constexpr int kBlocksPerPiece = 1;
constexpr int kMinBlocks = 64;
// Outputs summed together by the per-element sums.
constexpr int kPlainLanes = 8;

inline bool SameAngle(double a, double b) {
  int64_t ia;
  int64_t ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia == ib;
}

#pragma GCC diagnostic push
// Only inlined helpers with internal linkage pass these by value.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V4 __attribute__((vector_size(32)));
typedef double V4u __attribute__((vector_size(32), aligned(8)));

inline V4 Load4(const double* p) { return *reinterpret_cast<const V4u*>(p); }
inline void Store4(double* p, V4 v) { *reinterpret_cast<V4u*>(p) = v; }
typedef int64_t I4 __attribute__((vector_size(32)));

// Adds, in order, the input rows rows[0 .. count-1] (or j0 .. j0+count-1 when
// rows is null) to the sums of outputs k0 .. k0+7 (those below n), one
// evaluation per pair. w must hold 8 readable entries from k0.
template <class Trig>
void RowSums(const double* xr, const double* xi, const double* w, const int* rows, int j0, int count, int k0,
             int n, double* re, double* im) {
  const int L = n - k0 < kPlainLanes ? n - k0 : kPlainLanes;
  double start[2 * kPlainLanes] = {};
  for (int l = 0; l < L; ++l) {
    start[l] = re[k0 + l];
    start[kPlainLanes + l] = im[k0 + l];
  }
  V4 r0 = Load4(start);
  V4 r1 = Load4(start + 4);
  V4 m0 = Load4(start + kPlainLanes);
  V4 m1 = Load4(start + kPlainLanes + 4);
  const V4 w0 = Load4(w + k0);
  const V4 w1 = Load4(w + k0 + 4);
  V4 s0, c0, s1, c1;
  for (int e = 0; e < count; ++e) {
    const int j = rows ? rows[e] : j0 + e;
    const double dj = j;
    const V4 j4 = {dj, dj, dj, dj};
    Trig::SinCos4(j4 * w0, s0, c0);
    Trig::SinCos4(j4 * w1, s1, c1);
    const V4 xa = {xr[j], xr[j], xr[j], xr[j]};
    const V4 xb = {xi[j], xi[j], xi[j], xi[j]};
    r0 = r0 + xa * c0 - xb * s0;
    m0 = m0 + xb * c0 + xa * s0;
    r1 = r1 + xa * c1 - xb * s1;
    m1 = m1 + xb * c1 + xa * s1;
  }
  Store4(start, r0);
  Store4(start + 4, r1);
  Store4(start + kPlainLanes, m0);
  Store4(start + kPlainLanes + 4, m1);
  for (int l = 0; l < L; ++l) {
    re[k0 + l] = start[l];
    im[k0 + l] = start[kPlainLanes + l];
  }
}

// One evaluation per pair over the listed inputs (increasing), all outputs;
// re and im start at zero.
template <class Trig>
void SparseSums(const double* xr, const double* xi, const int* rows, int count, const double* w, int n,
                double* re, double* im, bool parallel) {
  const int chunks = (n + kPlainLanes - 1) / kPlainLanes;
#pragma omp parallel for schedule(dynamic, 2) if (parallel)
  for (int ch = 0; ch < chunks; ++ch) RowSums<Trig>(xr, xi, w, rows, 0, count, ch * kPlainLanes, n, re, im);
}

struct Unit {
  int level;
  int p, q;          // pieces: rows of p against columns of q, and the mirror
  int nextP, nextQ;  // the following unit on column piece p and on q, or -1
  int waiting;       // units before this one on its pieces that are not done yet
};

// The rows (or columns) of one group inside one block, and the layer values.
struct Layer {
  int r0, r1;  // rows [r0, r1)
  int c0, c1;  // columns [c0, c1)
  double* s;   // (r1 - r0) x (c1 - c0), row-major
  double* c;
  int Width() const { return c1 - c0; }
};

struct Plan {
  int n = 0;
  int NB = 0;      // blocks per side
  int pieces = 0;  // pieces per side
  int J0 = 0;      // rows and columns below J0 are summed per element
  // start[t * (NB + 1) + b]: first row of group t in block b; b = NB gives the group's end.
  int* start = nullptr;
  Unit* units = nullptr;
  int unitCount = 0;
  int maxLayerCells = 0;  // cells of all layers of one family at one level, at most

  int Start(int t, int b) const { return start[t * (NB + 1) + b]; }
};

// Per thread: the layers of the two families of one block pair, and the
// angles still to evaluate.
struct Scratch {
  double* arena = nullptr;
  double* angles = nullptr;
  double* sOut = nullptr;
  double* cOut = nullptr;
  int* where = nullptr;
  Layer f1[kTopGroup + 1];
  Layer f2[kTopGroup + 1];

  explicit Scratch(int cells) {
    // Two families, sine and cosine; angles, results and targets for one family.
    arena = new double[4 * static_cast<size_t>(cells) + 4];
    angles = new double[cells + 8];
    sOut = new double[cells + 4];
    cOut = new double[cells + 4];
    where = new int[cells + 8];
  }
  ~Scratch() {
    delete[] arena;
    delete[] angles;
    delete[] sOut;
    delete[] cOut;
    delete[] where;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// The layers of the family with row block rb and column block cb at a level:
// layer t has the rows of group t in rb and the columns of group level - t in cb.
inline void PlaceLayers(const Plan& plan, int level, int rb, int cb, Layer* layers, double*& free) {
  const int tLo = level > kTopGroup ? level - kTopGroup : 0;
  const int tHi = level < kTopGroup ? level : kTopGroup;
  for (int t = tLo; t <= tHi; ++t) {
    const int u = level - t;
    Layer& L = layers[t];
    L.r0 = plan.Start(t, rb);
    L.r1 = plan.Start(t, rb + 1);
    L.c0 = plan.Start(u, cb);
    L.c1 = plan.Start(u, cb + 1);
    const int cells = (L.r1 - L.r0) * (L.c1 - L.c0);
    L.s = free;
    L.c = free + cells;
    free += 2 * cells;
  }
}

#if defined(__AVX2__)
// For a 4-bit lane mask: the 32-bit halves of the chosen doubles, front first,
// and the chosen lane numbers.
struct PackTables {
  alignas(32) int doubles[16][8];
  alignas(16) int lanes[16][4];
  constexpr PackTables() : doubles(), lanes() {
    for (int m = 0; m < 16; ++m) {
      int e = 0;
      for (int l = 0; l < 4; ++l) {
        if (m & (1 << l)) {
          doubles[m][2 * e] = 2 * l;
          doubles[m][2 * e + 1] = 2 * l + 1;
          lanes[m][e] = l;
          ++e;
        }
      }
    }
  }
};
constexpr PackTables kPack{};
constexpr const int (&kPackDoubles)[16][8] = kPack.doubles;
constexpr const int (&kPackLanes)[16][4] = kPack.lanes;
#endif

// Evaluates the listed angles and puts each value in its cell.
template <class Trig>
void FinishPending(Layer& L, int pending, Scratch& sc) {
  Trig::SinCos(sc.angles, pending, sc.sOut, sc.cOut);
  for (int e = 0; e < pending; ++e) {
    L.s[sc.where[e]] = sc.sOut[e];
    L.c[sc.where[e]] = sc.cOut[e];
  }
}

// Row ends shorter than four lanes go to one list per layer, so no lane is
// evaluated in vain but the last few.
template <class Trig>
void Resolve(const double* w, int level, int t, Layer* layers, Scratch& sc) {
  const int tLo = level > kTopGroup ? level - kTopGroup : 0;
  Layer& L = layers[t];
  const int h = L.r1 - L.r0;
  const int wd = L.Width();
  if (h <= 0 || wd <= 0) return;
  int pending = 0;
  if (t == tLo) {
    const double* wc = w + L.c0;
    for (int i = 0; i < h; ++i) {
      const double j = L.r0 + i;
      const V4 j4 = {j, j, j, j};
      double* srow = L.s + static_cast<size_t>(i) * wd;
      double* crow = L.c + static_cast<size_t>(i) * wd;
      int k = 0;
      V4 sv;
      V4 cv;
      for (; k + 4 <= wd; k += 4) {
        Trig::SinCos4(j4 * Load4(wc + k), sv, cv);
        Store4(srow + k, sv);
        Store4(crow + k, cv);
      }
      for (; k < wd; ++k) {
        sc.angles[pending] = j * wc[k];
        sc.where[pending++] = i * wd + k;
      }
    }
    FinishPending<Trig>(L, pending, sc);
    return;
  }
  const Layer& P = layers[t - 1];
  const int pw = P.Width();
  const int odd0 = (L.c0 & 1) ? 0 : 1;  // first odd column's cell
  const int even0 = 1 - odd0;
  const int odds = odd0 < wd ? (wd - odd0 + 1) / 2 : 0;
  const int evens = even0 < wd ? (wd - even0 + 1) / 2 : 0;
  const int p0 = (L.c0 + even0) / 2 - P.c0;
  // w carries padding past n, so the pairs of loads below may read beyond it.
  const double* wo = w + L.c0 + odd0;
  const int pairs = evens < odds ? evens : odds;
  for (int i = 0; i < h; ++i) {
    const double j = L.r0 + i;
    const V4 j4 = {j, j, j, j};
    const size_t from = static_cast<size_t>(2 * (L.r0 + i) - P.r0) * pw + p0;
    double* srow = L.s + static_cast<size_t>(i) * wd;
    double* crow = L.c + static_cast<size_t>(i) * wd;
    const double* ps = P.s + from;
    const double* pc = P.c + from;
    // Four even and four fresh odd cells at a time, in the order the row holds them.
    int e = 0;
    V4 os;
    V4 oc;
    for (; e + 4 <= pairs; e += 4) {
      const V4 wodd = __builtin_shufflevector(Load4(wo + 2 * e), Load4(wo + 2 * e + 4), 0, 2, 4, 6);
      Trig::SinCos4(j4 * wodd, os, oc);
      const V4 es = Load4(ps + e);
      const V4 ec = Load4(pc + e);
      if (even0 == 0) {
        Store4(srow + 2 * e, __builtin_shufflevector(es, os, 0, 4, 1, 5));
        Store4(srow + 2 * e + 4, __builtin_shufflevector(es, os, 2, 6, 3, 7));
        Store4(crow + 2 * e, __builtin_shufflevector(ec, oc, 0, 4, 1, 5));
        Store4(crow + 2 * e + 4, __builtin_shufflevector(ec, oc, 2, 6, 3, 7));
      } else {
        Store4(srow + 2 * e, __builtin_shufflevector(os, es, 0, 4, 1, 5));
        Store4(srow + 2 * e + 4, __builtin_shufflevector(os, es, 2, 6, 3, 7));
        Store4(crow + 2 * e, __builtin_shufflevector(oc, ec, 0, 4, 1, 5));
        Store4(crow + 2 * e + 4, __builtin_shufflevector(oc, ec, 2, 6, 3, 7));
      }
    }
    for (int x = e; x < evens; ++x) {
      srow[even0 + 2 * x] = ps[x];
      crow[even0 + 2 * x] = pc[x];
    }
    for (int f = e; f < odds; ++f) {
      sc.angles[pending] = j * wo[2 * f];
      sc.where[pending++] = i * wd + odd0 + 2 * f;
    }
  }
  FinishPending<Trig>(L, pending, sc);
}

// The same for a layer of the mirrored family, stored transposed: cell
// (k, i) holds column k, row i. Its mirror, layer level - t of the first
// family, has exactly this shape and holds at (k, i) the value of the angle
// k * w[j] for j = L.r0 + i; a fresh cell takes it where j * w[k] is the same
// double and is evaluated only where it is not.
template <class Trig>
void ResolveMirrored(const double* w, int level, int t, Layer* layers, const Layer& mirror, Scratch& sc) {
  const int tLo = level > kTopGroup ? level - kTopGroup : 0;
  Layer& L = layers[t];
  const int h = L.r1 - L.r0;
  const int wd = L.Width();
  if (h <= 0 || wd <= 0) return;
  const bool root = t == tLo;
  const Layer* P = root ? nullptr : &layers[t - 1];
  const double* wr = w + L.r0;
  int pending = 0;
  for (int kk = 0; kk < wd; ++kk) {
    const int k = L.c0 + kk;
    double* srow = L.s + static_cast<size_t>(kk) * h;
    double* crow = L.c + static_cast<size_t>(kk) * h;
    if (!root && (k & 1) == 0) {
      // (j, k) is (2j, k/2) of the layer below: row k/2 there, every other cell.
      const int ph = P->r1 - P->r0;
      const double* ps = P->s + static_cast<size_t>(k / 2 - P->c0) * ph + (2 * L.r0 - P->r0);
      const double* pc = P->c + static_cast<size_t>(k / 2 - P->c0) * ph + (2 * L.r0 - P->r0);
      int i = 0;
      for (; i + 4 <= h; i += 4) {
        Store4(srow + i, __builtin_shufflevector(Load4(ps + 2 * i), Load4(ps + 2 * i + 4), 0, 2, 4, 6));
        Store4(crow + i, __builtin_shufflevector(Load4(pc + 2 * i), Load4(pc + 2 * i + 4), 0, 2, 4, 6));
      }
      for (; i < h; ++i) {
        srow[i] = ps[2 * i];
        crow[i] = pc[2 * i];
      }
      continue;
    }
    const double* ms = mirror.s + static_cast<size_t>(k - mirror.r0) * h;
    const double* mc = mirror.c + static_cast<size_t>(k - mirror.r0) * h;
    const double wk = w[k];
    const double dk = k;
    const int cell0 = kk * h;
    int i = 0;
    const V4 wk4 = {wk, wk, wk, wk};
    const V4 dk4 = {dk, dk, dk, dk};
    V4 j4 = {static_cast<double>(L.r0), static_cast<double>(L.r0 + 1), static_cast<double>(L.r0 + 2),
             static_cast<double>(L.r0 + 3)};
    const V4 four = {4, 4, 4, 4};
    for (; i + 4 <= h; i += 4) {
      Store4(srow + i, Load4(ms + i));
      Store4(crow + i, Load4(mc + i));
      const V4 a = j4 * wk4;
      const V4 b = dk4 * Load4(wr + i);
      j4 = j4 + four;
#if defined(__AVX2__)
      // Differing lanes packed to the front of the list.
      const __m256i eq = _mm256_cmpeq_epi64(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b));
      const int differ = ~_mm256_movemask_pd(_mm256_castsi256_pd(eq)) & 15;
      const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPackDoubles[differ]));
      _mm256_storeu_pd(sc.angles + pending,
                       _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(reinterpret_cast<__m256d>(a)), order)));
      const __m128i cells = _mm_add_epi32(_mm_set1_epi32(cell0 + i),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(kPackLanes[differ])));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sc.where + pending), cells);
      pending += __builtin_popcount(differ);
#else
      const I4 differ = reinterpret_cast<I4>(a) != reinterpret_cast<I4>(b);
      for (int l = 0; l < 4; ++l) {
        sc.angles[pending] = a[l];
        sc.where[pending] = cell0 + i + l;
        pending += differ[l] ? 1 : 0;
      }
#endif
    }
    for (; i < h; ++i) {
      srow[i] = ms[i];
      crow[i] = mc[i];
      const double a = (L.r0 + i) * wk;
      const double b = dk * wr[i];
      sc.angles[pending] = a;
      sc.where[pending] = cell0 + i;
      pending += SameAngle(a, b) ? 0 : 1;
    }
  }
  Trig::SinCos(sc.angles, pending, sc.sOut, sc.cOut);
  for (int e = 0; e < pending; ++e) {
    L.s[sc.where[e]] = sc.sOut[e];
    L.c[sc.where[e]] = sc.cOut[e];
  }
}

// Adds the layer's rows, in order, to its columns' sums, eight columns at a
// time held in registers over all rows.
inline void Accumulate(const double* xr, const double* xi, const Layer& L, double* re, double* im) {
  const int wd = L.Width();
  const int h = L.r1 - L.r0;
  if (wd <= 0 || h <= 0) return;
  double* R = re + L.c0;
  double* M = im + L.c0;
  const double* xrs = xr + L.r0;
  const double* xis = xi + L.r0;
  int k = 0;
  for (; k + 8 <= wd; k += 8) {
    V4 r0 = Load4(R + k);
    V4 r1 = Load4(R + k + 4);
    V4 m0 = Load4(M + k);
    V4 m1 = Load4(M + k + 4);
    const double* s = L.s + k;
    const double* c = L.c + k;
    for (int i = 0; i < h; ++i, s += wd, c += wd) {
      const V4 xa = {xrs[i], xrs[i], xrs[i], xrs[i]};
      const V4 xb = {xis[i], xis[i], xis[i], xis[i]};
      const V4 s0 = Load4(s);
      const V4 s1 = Load4(s + 4);
      const V4 c0 = Load4(c);
      const V4 c1 = Load4(c + 4);
      r0 = r0 + xa * c0 - xb * s0;
      m0 = m0 + xb * c0 + xa * s0;
      r1 = r1 + xa * c1 - xb * s1;
      m1 = m1 + xb * c1 + xa * s1;
    }
    Store4(R + k, r0);
    Store4(R + k + 4, r1);
    Store4(M + k, m0);
    Store4(M + k + 4, m1);
  }
  for (; k + 4 <= wd; k += 4) {
    V4 r0 = Load4(R + k);
    V4 m0 = Load4(M + k);
    const double* s = L.s + k;
    const double* c = L.c + k;
    for (int i = 0; i < h; ++i, s += wd, c += wd) {
      const V4 xa = {xrs[i], xrs[i], xrs[i], xrs[i]};
      const V4 xb = {xis[i], xis[i], xis[i], xis[i]};
      const V4 s0 = Load4(s);
      const V4 c0 = Load4(c);
      r0 = r0 + xa * c0 - xb * s0;
      m0 = m0 + xb * c0 + xa * s0;
    }
    Store4(R + k, r0);
    Store4(M + k, m0);
  }
  for (; k < wd; ++k) {
    double r = R[k];
    double m = M[k];
    for (int i = 0; i < h; ++i) {
      const double sv = L.s[static_cast<size_t>(i) * wd + k];
      const double cv = L.c[static_cast<size_t>(i) * wd + k];
      r = r + xrs[i] * cv - xis[i] * sv;
      m = m + xis[i] * cv + xrs[i] * sv;
    }
    R[k] = r;
    M[k] = m;
  }
}

// Accumulate for a layer stored transposed (cell (k, i) at k * h + i): four
// columns at a time, 4 x 4 cells turned in registers.
inline void AccumulateTransposed(const double* xr, const double* xi, const Layer& L, double* re, double* im) {
  const int wd = L.Width();
  const int h = L.r1 - L.r0;
  if (wd <= 0 || h <= 0) return;
  double* R = re + L.c0;
  double* M = im + L.c0;
  const double* xrs = xr + L.r0;
  const double* xis = xi + L.r0;
  int k = 0;
  for (; k + 4 <= wd; k += 4) {
    V4 r = Load4(R + k);
    V4 m = Load4(M + k);
    const double* s0 = L.s + static_cast<size_t>(k) * h;
    const double* c0 = L.c + static_cast<size_t>(k) * h;
    int i = 0;
    for (; i + 4 <= h; i += 4) {
      const V4 a0 = Load4(s0 + i), a1 = Load4(s0 + h + i), a2 = Load4(s0 + 2 * h + i), a3 = Load4(s0 + 3 * h + i);
      const V4 b0 = Load4(c0 + i), b1 = Load4(c0 + h + i), b2 = Load4(c0 + 2 * h + i), b3 = Load4(c0 + 3 * h + i);
      // Rows of the turned block: lane l holds column k + l.
      const V4 lo01 = __builtin_shufflevector(a0, a1, 0, 4, 2, 6), hi01 = __builtin_shufflevector(a0, a1, 1, 5, 3, 7);
      const V4 lo23 = __builtin_shufflevector(a2, a3, 0, 4, 2, 6), hi23 = __builtin_shufflevector(a2, a3, 1, 5, 3, 7);
      const V4 st[4] = {__builtin_shufflevector(lo01, lo23, 0, 1, 4, 5), __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5),
                        __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7), __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7)};
      const V4 clo01 = __builtin_shufflevector(b0, b1, 0, 4, 2, 6), chi01 = __builtin_shufflevector(b0, b1, 1, 5, 3, 7);
      const V4 clo23 = __builtin_shufflevector(b2, b3, 0, 4, 2, 6), chi23 = __builtin_shufflevector(b2, b3, 1, 5, 3, 7);
      const V4 ct[4] = {
          __builtin_shufflevector(clo01, clo23, 0, 1, 4, 5), __builtin_shufflevector(chi01, chi23, 0, 1, 4, 5),
          __builtin_shufflevector(clo01, clo23, 2, 3, 6, 7), __builtin_shufflevector(chi01, chi23, 2, 3, 6, 7)};
      for (int l = 0; l < 4; ++l) {
        const V4 xa = {xrs[i + l], xrs[i + l], xrs[i + l], xrs[i + l]};
        const V4 xb = {xis[i + l], xis[i + l], xis[i + l], xis[i + l]};
        r = r + xa * ct[l] - xb * st[l];
        m = m + xb * ct[l] + xa * st[l];
      }
    }
    for (; i < h; ++i) {
      const V4 sv = {s0[i], s0[h + i], s0[2 * h + i], s0[3 * h + i]};
      const V4 cv = {c0[i], c0[h + i], c0[2 * h + i], c0[3 * h + i]};
      const V4 xa = {xrs[i], xrs[i], xrs[i], xrs[i]};
      const V4 xb = {xis[i], xis[i], xis[i], xis[i]};
      r = r + xa * cv - xb * sv;
      m = m + xb * cv + xa * sv;
    }
    Store4(R + k, r);
    Store4(M + k, m);
  }
  for (; k < wd; ++k) {
    double r = R[k];
    double m = M[k];
    const double* sv = L.s + static_cast<size_t>(k) * h;
    const double* cv = L.c + static_cast<size_t>(k) * h;
    for (int i = 0; i < h; ++i) {
      r = r + xrs[i] * cv[i] - xis[i] * sv[i];
      m = m + xis[i] * cv[i] + xrs[i] * sv[i];
    }
    R[k] = r;
    M[k] = m;
  }
}

#pragma GCC diagnostic pop

// Block pair (rb, cb) and its mirror (cb, rb) at one level; rb == cb is one
// block whose mirror is itself (no mirrored reuse there).
template <class Trig>
void BlockPair(const Plan& plan, const double* xr, const double* xi, const double* w, int level, int rb,
               int cb, double* re, double* im, Scratch& sc) {
  const int tLo = level > kTopGroup ? level - kTopGroup : 0;
  const int tHi = level < kTopGroup ? level : kTopGroup;
  double* free = sc.arena;
  PlaceLayers(plan, level, rb, cb, sc.f1, free);
  for (int t = tLo; t <= tHi; ++t) Resolve<Trig>(w, level, t, sc.f1, sc);
  if (rb != cb) {
    PlaceLayers(plan, level, cb, rb, sc.f2, free);
    for (int t = tLo; t <= tHi; ++t) ResolveMirrored<Trig>(w, level, t, sc.f2, sc.f1[level - t], sc);
  }
  for (int t = tLo; t <= tHi; ++t) Accumulate(xr, xi, sc.f1[t], re, im);
  if (rb != cb) {
    for (int t = tLo; t <= tHi; ++t) AccumulateTransposed(xr, xi, sc.f2[t], re, im);
  }
}

template <class Trig>
void RunUnit(const Plan& plan, const double* xr, const double* xi, const double* w, const Unit& u, double* re,
             double* im, Scratch& sc) {
  const int p0 = u.p * kBlocksPerPiece;
  const int p1 = p0 + kBlocksPerPiece < plan.NB ? p0 + kBlocksPerPiece : plan.NB;
  const int q0 = u.q * kBlocksPerPiece;
  const int q1 = q0 + kBlocksPerPiece < plan.NB ? q0 + kBlocksPerPiece : plan.NB;
  // Row blocks of piece p in order against every column block of piece q: the
  // mirror's columns (blocks of p) then see the rows of q in order within one
  // outer step. For p == q only block pairs rb <= cb, in the order that keeps
  // each column's rows increasing.
  for (int rb = p0; rb < p1; ++rb) {
    for (int cb = u.p == u.q ? rb : q0; cb < q1; ++cb) BlockPair<Trig>(plan, xr, xi, w, u.level, rb, cb, re, im, sc);
  }
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The units whose predecessors are done, earliest in the unit order first: a
// thread never waits for one particular unit while another could run, so a
// thread that loses its core delays only the units behind its own.
class ReadyUnits {
 public:
  explicit ReadyUnits(int capacity) : heap_(new int[capacity > 0 ? capacity : 1]) {
    pthread_mutex_init(&lock_, nullptr);
  }
  ~ReadyUnits() {
    pthread_mutex_destroy(&lock_);
    delete[] heap_;
  }
  ReadyUnits(const ReadyUnits&) = delete;
  ReadyUnits& operator=(const ReadyUnits&) = delete;

  void Push(int unit) {
    pthread_mutex_lock(&lock_);
    int i = size_++;
    while (i > 0 && heap_[(i - 1) / 2] > unit) {
      heap_[i] = heap_[(i - 1) / 2];
      i = (i - 1) / 2;
    }
    heap_[i] = unit;
    pthread_mutex_unlock(&lock_);
  }
  // -1 when none is ready.
  int Pop() {
    if (__atomic_load_n(&size_, __ATOMIC_RELAXED) == 0) return -1;
    pthread_mutex_lock(&lock_);
    int top = -1;
    if (size_ > 0) {
      top = heap_[0];
      const int last = heap_[--size_];
      int i = 0;
      for (;;) {
        int c = 2 * i + 1;
        if (c >= size_) break;
        if (c + 1 < size_ && heap_[c + 1] < heap_[c]) ++c;
        if (heap_[c] >= last) break;
        heap_[i] = heap_[c];
        i = c;
      }
      heap_[i] = last;
    }
    pthread_mutex_unlock(&lock_);
    return top;
  }

 private:
  pthread_mutex_t lock_;
  int* heap_;
  int size_ = 0;
};

inline int GroupStart(int n, int t) {
  // ceil(n / 2^(t+1))
  const int64_t d = int64_t{1} << (t + 1);
  return static_cast<int>((n + d - 1) / d);
}

// Builds the blocks and the unit order for n; false when n is too small for
// the scheme to pay (the caller then sums per element).
inline bool MakePlan(int n, Plan& plan) {
  plan.n = n;
  // At least kMinBlocks blocks per side where blocks of a quarter width
  // allow it, so that smaller transforms still have units for every thread.
  const int wide = n / kBlockWidth;
  const int narrow = n / (kBlockWidth / 4);
  plan.NB = wide >= kMinBlocks ? wide : (narrow < kMinBlocks ? narrow : kMinBlocks);
  if (plan.NB < 1) plan.NB = 1;
  plan.pieces = (plan.NB + kBlocksPerPiece - 1) / kBlocksPerPiece;
  plan.J0 = GroupStart(n, kTopGroup);
  const int NB = plan.NB;
  plan.start = new int[(kTopGroup + 1) * (NB + 1)];
  int widest[kTopGroup + 1];
  for (int t = 0; t <= kTopGroup; ++t) {
    const int lo = GroupStart(n, t);
    const int hi = t == 0 ? n : GroupStart(n, t - 1);
    int* st = plan.start + t * (NB + 1);
    int b = 0;
    for (int j = lo; j < hi; ++j) {
      const int64_t x = static_cast<int64_t>(j) << (t + 1);
      const int blk = static_cast<int>((x - n) * NB / n);
      while (b <= blk) st[b++] = j;
    }
    while (b <= NB) st[b++] = hi;
    widest[t] = 0;
    for (int k = 0; k < NB; ++k) widest[t] = st[k + 1] - st[k] > widest[t] ? st[k + 1] - st[k] : widest[t];
  }
  plan.maxLayerCells = 1;
  for (int level = 0; level < kLevels; ++level) {
    const int tLo = level > kTopGroup ? level - kTopGroup : 0;
    const int tHi = level < kTopGroup ? level : kTopGroup;
    int cells = 0;
    for (int t = tLo; t <= tHi; ++t) cells += widest[t] * widest[level - t];
    plan.maxLayerCells = cells > plan.maxLayerCells ? cells : plan.maxLayerCells;
  }
  // Units in the order (highest level first) then p + q; each unit follows
  // the previous unit on each of its two column pieces.
  const int S = plan.pieces;
  plan.unitCount = kLevels * S * (S + 1) / 2;
  plan.units = new Unit[plan.unitCount];
  int* seen = new int[S];
  for (int c = 0; c < S; ++c) seen[c] = -1;
  int e = 0;
  const int steps = (kLevels + 1) * S;
  const auto follow = [&](int c, int unit) {
    const int before = seen[c];
    if (before >= 0) {
      Unit& b = plan.units[before];
      (b.p == c ? b.nextP : b.nextQ) = unit;
      ++plan.units[unit].waiting;
    }
    seen[c] = unit;
  };
  for (int g = 0; g < steps; ++g) {
    // g = (kLevels - 1 - level) * S + p + q
    for (int level = kLevels - 1; level >= 0; --level) {
      const int sum = g - (kLevels - 1 - level) * S;
      if (sum < 0 || sum > 2 * (S - 1)) continue;
      for (int p = sum - (S - 1) > 0 ? sum - (S - 1) : 0; 2 * p <= sum; ++p) {
        const int q = sum - p;
        Unit& u = plan.units[e];
        u.level = level;
        u.p = p;
        u.q = q;
        u.nextP = -1;
        u.nextQ = -1;
        u.waiting = 0;
        follow(p, e);
        if (q != p) follow(q, e);
        ++e;
      }
    }
  }
  delete[] seen;
  plan.unitCount = e;
  return true;
}

inline void FreePlan(Plan& plan) {
  delete[] plan.start;
  delete[] plan.units;
  plan.start = nullptr;
  plan.units = nullptr;
}

// Trig gives SinCos(a, count, s, c) over arrays and SinCos4(a, s, c) over four
// lanes, each value a function of its angle alone.
// re[k], im[k] := sum over j = 0 .. n-1, in this order, of xr[j]*c - xi[j]*s
// and xi[j]*c + xr[j]*s with s, c the Trig values of j * w[k], for all k;
// the same bits as one evaluation per pair.
template <class Trig>
void PairedSums(const double* xr, const double* xi, const double* w, int n, double* re, double* im,
                bool parallel) {
  for (int k = 0; k < n; ++k) {
    re[k] = 0;
    im[k] = 0;
  }
  Plan plan;
  MakePlan(n, plan);
  const int J0 = plan.J0 < n ? plan.J0 : n;
  // The first rows of every output, per element.
  const int chunks = (n + kPlainLanes - 1) / kPlainLanes;
#pragma omp parallel for schedule(dynamic, 8) if (parallel)
  for (int ch = 0; ch < chunks; ++ch) {
    const int k0 = ch * kPlainLanes;
    RowSums<Trig>(xr, xi, w, nullptr, 0, J0, k0, n, re, im);
  }
  // The units, then the remaining rows of the first columns, per element.
  const int plainTasks = (J0 + kPlainLanes - 1) / kPlainLanes;
  const int total = plan.unitCount + plainTasks;
  // Ready units first; the per-element column tasks (numbered after the
  // units) fill the gaps.
  ReadyUnits ready(total);
  for (int i = 0; i < plan.unitCount; ++i) {
    if (plan.units[i].waiting == 0) ready.Push(i);
  }
  for (int i = plan.unitCount; i < total; ++i) ready.Push(i);
  int finished = 0;
#pragma omp parallel if (parallel)
  {
    Scratch sc(plan.maxLayerCells);
    int idle = 0;
    int own = -1;  // a successor this thread made ready and keeps: its columns are in this cache
    while (__atomic_load_n(&finished, __ATOMIC_ACQUIRE) < total) {
      const int i = own >= 0 ? own : ready.Pop();
      own = -1;
      if (i < 0) {
        if (++idle < 2000) {
          Pause();
        } else {
          sched_yield();
        }
        continue;
      }
      idle = 0;
      if (i < plan.unitCount) {
        Unit& u = plan.units[i];
        RunUnit<Trig>(plan, xr, xi, w, u, re, im, sc);
        // The counters (and the lock in Push) order the sums this unit wrote
        // before the next unit on the same columns reads them.
        const int nexts[2] = {u.nextP, u.nextQ};
        for (const int next : nexts) {
          if (next >= 0 && __atomic_sub_fetch(&plan.units[next].waiting, 1, __ATOMIC_ACQ_REL) == 0) {
            if (own < 0) {
              own = next;
            } else {
              ready.Push(next > own ? next : own);
              own = next > own ? own : next;
            }
          }
        }
      } else {
        // Columns k0 .. k0+7 below J0; RowSums may also reach columns at or
        // above J0, which belong to units: keep to the ones below.
        const int k0 = (i - plan.unitCount) * kPlainLanes;
        RowSums<Trig>(xr, xi, w, nullptr, J0, n - J0, k0, k0 + kPlainLanes < J0 ? k0 + kPlainLanes : J0, re, im);
      }
      __atomic_fetch_add(&finished, 1, __ATOMIC_RELEASE);
    }
  }
  FreePlan(plan);
}

}  // namespace paired

}  // namespace
}  // namespace pelorin::detail
