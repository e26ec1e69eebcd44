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
// The square is cut into NB blocks per side; a unit is the block pair (p, q)
// with p <= q at one level: the family (rows of p, columns of q) and its
// mirror (rows of q, columns of p).
//
// A unit, layer by layer from the lowest: the family's cells are evaluated
// (the lowest layer: all of them; above it: the odd columns, the even ones
// being the layer below's row 2j) and added to their columns' sums as the
// rows are filled. The mirror's cell (k, j) is kept in the family's shape at
// (j, k): it takes the family's value where its own angle k * w[j] is the same
// double, is listed and evaluated afterwards where it is not, and its even
// columns come from the mirror's layer below in the same way (the mirror's
// a(k, j) with k even is its a(k / 2, 2j)). The mirror's sums then run over
// its rows, the layer's columns, through 4 x 4 turns. The sine/cosine is
// called in loops of its own: every vector register is lost across its calls.
//
// Order. Every output's sum runs over its inputs in increasing order: levels
// from high to low (small rows first), within a level row blocks in order. A
// unit may start once the unit before it on each of its two column blocks is
// done; ready units run earliest first (highest level, then p + q). The values
// added never depend on the thread that adds them, so the bits do not depend
// on the thread count.
//
// Rows and columns below the smallest group kept (the first n / 256 or so)
// are summed per element: rows before every unit starts, columns as tasks of
// their own.
//
// Measured on the 15-core machine shared with other work (2026-12-24,
// bench/core/bench_fourier_smoother 9 2 0 2): SmoothSpectrum at 32768 points
// (both transforms paired), alternating in one process with the procedure
// that evaluates every pair through the library's calls, every record's bits
// equal. All 15 threads: 0.648 s (0.577-0.697) against 1.105 s
// (1.016-1.202), 1.71x (1.46-2.09); one thread: 7.71 s against 14.41 s,
// 1.87x. Of this, the reuse alone (this plan through the library's calls,
// TrigKernel::VectorCalls) gives 1.37x on all threads and 1.43x on one (the
// idle machine earlier: 0.681 s against 0.931 s, 1.37x; 1.48x on one), and
// the evaluation in line (core/FourierSinCosInline.h) 1.24x / 1.31x on top;
// against one evaluation per pair in line the reuse gives 1.28x / 1.49x.
// 51.4 % of the n * n angles are evaluated (48.6 % saved).
// What is left: on one thread the evaluated angles alone at the in-line
// routine's own rate take 69 % of a forward transform (2.78 of 4.04 s); the
// placing, comparing, the mirror's turned sums and the listed cells' scatter
// are the rest, about 1.2 ns per pair, and do not hide behind the
// evaluations. On all threads the evaluations are only 49 % (0.187 of
// 0.381 s): 15 threads run the plan 10.6x as fast as one. Part of that is the
// machine: 15 one-thread runs side by side take 4.35-5.13 s each (median
// 4.75 s) against 4.04 s alone, and the per-pair procedure loses as much
// (15-27 %). The rest, about 20 %, is the plan's own. Threads waiting for a
// ready unit were counted at 1.5 % of thread time on the idle machine and 5 %
// under load (most in the last units of level 0, where the wavefront
// narrows; a thread the system sets aside holds up the units behind it), so
// most of it is work that runs slower on 15 threads: sums and layers that
// arrive from another core's cache, the spin, the runtime.

#include <omp.h>
#include <pthread.h>
#include <time.h>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>

namespace pelorin::detail {
namespace {

namespace paired {

// Groups kept in the scheme: 0 .. kTopGroup. Rows and columns below group
// kTopGroup (the first n / 2^(kTopGroup+1) or so) are summed per element.
constexpr int kTopGroup = 7;
constexpr int kLevels = 2 * kTopGroup + 1;
// The layers of a level: row groups t whose column group level - t is kept too.
constexpr int LowestLayer(int level) { return level > kTopGroup ? level - kTopGroup : 0; }
constexpr int HighestLayer(int level) { return level < kTopGroup ? level : kTopGroup; }
// Block side in x units (a block holds kBlockWidth / 2^(t+1) rows of group
// t); smaller transforms use narrower blocks down to kMinBlocks per side, so
// that they still have units for every thread.
constexpr int kBlockWidth = 256;
constexpr int kMinBlocks = 64;
// Outputs summed together by the per-element sums.
constexpr int kPlainLanes = 8;
// Levels up to this one are worked through in quarters of a block pair: their
// layers are the largest, and a quarter's stay in the core's cache.
constexpr int kSplitLevels = 1;

#pragma GCC diagnostic push
// Only inlined helpers with internal linkage pass these by value.
#pragma GCC diagnostic ignored "-Wpsabi"
// GCC's vector types: the attribute binds to a typedef's declarator, which
// `using` does not give the same way.
// NOLINTBEGIN(modernize-use-using)
typedef double V4 __attribute__((vector_size(32)));
typedef double V4u __attribute__((vector_size(32), aligned(8)));
typedef int64_t I4 __attribute__((vector_size(32)));
// NOLINTEND(modernize-use-using)

inline V4 Load4(const double* p) { return *reinterpret_cast<const V4u*>(p); }
inline void Store4(double* p, V4 v) { *reinterpret_cast<V4u*>(p) = v; }
inline V4 Splat(double v) { return V4{v, v, v, v}; }

inline bool SameAngle(double a, double b) {
  int64_t ia;
  int64_t ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia == ib;
}

// ---------------------------------------------------------------------------
// Per-element sums.

// Adds, in order, the input rows rows[0 .. count-1] (or j0 .. j0+count-1 when
// rows is null) to the sums re[0 .. L-1], im[0 .. L-1] of the outputs whose
// w are wk[0 .. L-1] (L <= 8), one evaluation per pair. wk must hold 8
// readable entries.
template <class Trig>
void RowSums(const double* xr, const double* xi, const double* wk, const int* rows, int j0,
             int count, int L, double* re, double* im) {
  double start[2 * kPlainLanes] = {};
  for (int l = 0; l < L; ++l) {
    start[l] = re[l];
    start[kPlainLanes + l] = im[l];
  }
  V4 r0 = Load4(start);
  V4 r1 = Load4(start + 4);
  V4 m0 = Load4(start + kPlainLanes);
  V4 m1 = Load4(start + kPlainLanes + 4);
  const V4 w0 = Load4(wk);
  const V4 w1 = Load4(wk + 4);
  V4 s0, c0, s1, c1;
  for (int e = 0; e < count; ++e) {
    const int j = rows ? rows[e] : j0 + e;
    const V4 j4 = Splat(j);
    Trig::SinCos4(j4 * w0, s0, c0);
    Trig::SinCos4(j4 * w1, s1, c1);
    const V4 xa = Splat(xr[j]);
    const V4 xb = Splat(xi[j]);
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
    re[l] = start[l];
    im[l] = start[kPlainLanes + l];
  }
}

// Outputs k0 .. k0+7 below kEnd.
template <class Trig>
void RowSums(const double* xr, const double* xi, const double* w, const int* rows, int j0,
             int count, int k0, int kEnd, double* re, double* im) {
  const int L = kEnd - k0 < kPlainLanes ? kEnd - k0 : kPlainLanes;
  RowSums<Trig>(xr, xi, w + k0, rows, j0, count, L, re + k0, im + k0);
}

// One evaluation per pair over the listed inputs (increasing), all outputs;
// re and im start at zero.
template <class Trig>
void SparseSums(const double* xr, const double* xi, const int* rows, int count, const double* w,
                int n, double* re, double* im, bool parallel) {
  const int chunks = (n + kPlainLanes - 1) / kPlainLanes;
#pragma omp parallel for schedule(dynamic, 2) if (parallel)
  for (int ch = 0; ch < chunks; ++ch)
    RowSums<Trig>(xr, xi, w, rows, 0, count, ch * kPlainLanes, n, re, im);
}

// ---------------------------------------------------------------------------
// The plan: groups, blocks and units.

struct Unit {
  int level;
  int p, q;          // blocks: rows of p against columns of q, and the mirror
  int nextP, nextQ;  // the following unit on column block p and on q, or -1
  int waiting;       // units before this one on its blocks that are not done yet
};

struct Plan {
  int n = 0;
  int NB = 0;  // blocks per side
  int J0 = 0;  // rows and columns below J0 are summed per element
  // start[t * (2 NB + 1) + h]: first row of group t in half-block h; h = 2 NB gives the group's
  // end.
  int* start = nullptr;
  Unit* units = nullptr;
  int unitCount = 0;
  int maxCells = 0;  // cells of all layers of one block at one level, at most
  int maxWidth = 0;  // columns of one layer of one block, at most

  int Start(int t, int h) const { return start[t * (2 * NB + 1) + h]; }
};

inline int GroupStart(int n, int t) {
  // ceil(n / 2^(t+1))
  const int64_t d = int64_t{1} << (t + 1);
  return static_cast<int>((n + d - 1) / d);
}

// Builds the blocks and the unit order for n.
inline void MakePlan(int n, Plan& plan) {
  plan.n = n;
  const int wide = n / kBlockWidth;
  const int narrow = n / (kBlockWidth / 4);
  plan.NB = wide >= kMinBlocks ? wide : (narrow < kMinBlocks ? narrow : kMinBlocks);
  if (plan.NB < 1) plan.NB = 1;
  plan.J0 = GroupStart(n, kTopGroup);
  const int NB = plan.NB;
  const int halves = 2 * NB;
  plan.start = new int[(kTopGroup + 1) * (halves + 1)];
  int widest[kTopGroup + 1];
  plan.maxWidth = 1;
  for (int t = 0; t <= kTopGroup; ++t) {
    const int lo = GroupStart(n, t);
    const int hi = t == 0 ? n : GroupStart(n, t - 1);
    int* st = plan.start + t * (halves + 1);
    int b = 0;
    for (int j = lo; j < hi; ++j) {
      const int64_t x = static_cast<int64_t>(j) << (t + 1);
      const int half = static_cast<int>((x - n) * halves / n);
      while (b <= half) st[b++] = j;
    }
    while (b <= halves) st[b++] = hi;
    widest[t] = 0;
    for (int k = 0; k < NB; ++k) {
      widest[t] = st[2 * k + 2] - st[2 * k] > widest[t] ? st[2 * k + 2] - st[2 * k] : widest[t];
    }
    plan.maxWidth = widest[t] > plan.maxWidth ? widest[t] : plan.maxWidth;
  }
  plan.maxCells = 1;
  for (int level = 0; level < kLevels; ++level) {
    const int tLo = LowestLayer(level);
    const int tHi = HighestLayer(level);
    int cells = 0;
    for (int t = tLo; t <= tHi; ++t) cells += widest[t] * widest[level - t];
    plan.maxCells = cells > plan.maxCells ? cells : plan.maxCells;
  }
  // Units in the order (highest level first) then p + q; each unit follows
  // the previous unit on each of its two column blocks.
  const int S = NB;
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
}

inline void FreePlan(Plan& plan) {
  delete[] plan.start;
  delete[] plan.units;
  plan.start = nullptr;
  plan.units = nullptr;
}

// ---------------------------------------------------------------------------
// The layers of one unit.

// Layer t of a block pair: rows [r0, r1) of group t and columns [c0, c1) of
// group level - t. s, c hold the family's values (rows of the row block
// against columns of the column block), row-major; gs, gc the mirror's in the
// same shape: gs[i][k] belongs to the mirror's row c0 + k and column r0 + i
// (null on the diagonal, which is its own mirror).
struct Layer {
  int r0, r1;
  int c0, c1;
  double* s;
  double* c;
  double* gs;
  double* gc;
  int Rows() const { return r1 - r0; }
  int Width() const { return c1 - c0; }
};

// Per thread: the layers of one unit and what building a layer needs.
struct Scratch {
  double* arena = nullptr;   // the layers
  double* angles = nullptr;  // the evaluated cells' angles, rows one after another
  double* fs = nullptr;      // their values
  double* fc = nullptr;
  double* listed = nullptr;  // the mirror's cells still to evaluate: angle, cell, values
  int64_t* where = nullptr;
  double* ls = nullptr;
  double* lc = nullptr;
  double* wf = nullptr;  // w and the index of the evaluated columns of one layer
  double* kf = nullptr;
  // The sums a unit adds to, copied out of re and im when it starts and back
  // once it is done: group g's outputs in half-blocks 2b, 2b+1 of the row
  // block (side 0) and of the column block (side 1) start at first[g][side]
  // and sit at sums + at[g][side] (side 1 is side 0 on the diagonal).
  double* sums = nullptr;
  int first[kTopGroup + 1][2];
  int count[kTopGroup + 1][2];
  int at[kTopGroup + 1][2];
  int sumsLength = 0;  // of re; im follows
  Layer layers[kTopGroup + 1];

  Scratch(int cells, int width) {
    sums = new double[4 * (kTopGroup + 1) * static_cast<size_t>(width) + 16];
    arena = new double[4 * static_cast<size_t>(cells) + 8];
    angles = new double[cells + 8];
    fs = new double[cells + 8];
    fc = new double[cells + 8];
    listed = new double[cells + 8];
    where = new int64_t[cells + 8];
    ls = new double[cells + 8];
    lc = new double[cells + 8];
    wf = new double[width + 8];
    kf = new double[width + 8];
  }
  ~Scratch() {
    delete[] arena;
    delete[] angles;
    delete[] fs;
    delete[] fc;
    delete[] listed;
    delete[] where;
    delete[] ls;
    delete[] lc;
    delete[] wf;
    delete[] kf;
    delete[] sums;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

#if defined(__AVX2__)
// For a 4-bit lane mask: the 32-bit halves of the chosen 64-bit lanes, front
// first (AVX2 has no compress instruction).
struct PackTable {
  alignas(32) int halves[16][8] = {};
  constexpr PackTable() {
    for (int m = 0; m < 16; ++m) {
      int e = 0;
      for (int l = 0; l < 4; ++l) {
        if (m & (1 << l)) {
          halves[m][2 * e] = 2 * l;
          halves[m][2 * e + 1] = 2 * l + 1;
          ++e;
        }
      }
    }
  }
};
constexpr PackTable kPack{};
#endif

// Appends the lanes of b that differ from a (bit for bit) to the list, with
// their cells. The list must have room for four more.
inline void AppendDiffering(V4 a, V4 b, I4 cells, double* angles, int64_t* where, int& count) {
#if defined(__AVX2__)
  const __m256i eq = _mm256_cmpeq_epi64(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b));
  const int differ = _mm256_movemask_pd(_mm256_castsi256_pd(eq)) ^ 15;
  const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPack.halves[differ]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(angles + count),
                      _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(b), order));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(where + count),
                      _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(cells), order));
  count += __builtin_popcount(differ);
#else
  const I4 differ = reinterpret_cast<I4>(a) != reinterpret_cast<I4>(b);
  for (int l = 0; l < 4; ++l) {
    angles[count] = b[l];
    where[count] = cells[l];
    count += differ[l] ? 1 : 0;
  }
#endif
}

// One cell of the mirror's layer outside the vector loops, at index cell:
// with kCopy it takes the family's values s, c (its own where its angle b is
// the family's a), and like AppendDiffering it is listed where b differs.
template <bool kCopy>
inline void MirrorCell(double s, double c, double a, double b, int64_t cell, double* gs, double* gc,
                       double* listed, int64_t* where, int& count) {
  if (kCopy) {
    gs[cell] = s;
    gc[cell] = c;
  }
  listed[count] = b;
  where[count] = cell;
  count += SameAngle(a, b) ? 0 : 1;
}

// es, os: four even and four odd cells of a row; r0, r1: the eight cells in
// order, an even one first (kEvenFirst) or an odd one.
template <bool kEvenFirst>
inline void Interleave(V4 es, V4 os, V4& r0, V4& r1) {
  const V4 f = kEvenFirst ? es : os;
  const V4 g = kEvenFirst ? os : es;
#if defined(__AVX2__)
  const __m256d lo = _mm256_unpacklo_pd(reinterpret_cast<__m256d>(f), reinterpret_cast<__m256d>(g));
  const __m256d hi = _mm256_unpackhi_pd(reinterpret_cast<__m256d>(f), reinterpret_cast<__m256d>(g));
  r0 = reinterpret_cast<V4>(_mm256_permute2f128_pd(lo, hi, 0x20));
  r1 = reinterpret_cast<V4>(_mm256_permute2f128_pd(lo, hi, 0x31));
#else
  r0 = __builtin_shufflevector(f, g, 0, 4, 1, 5);
  r1 = __builtin_shufflevector(f, g, 2, 6, 3, 7);
#endif
}

// One row's cells added to their columns' sums, in the reference's order of
// operations: (re + xr * c) - xi * s and (im + xi * c) + xr * s.
inline void AddCells(V4 xa, V4 xb, V4 s, V4 c, double* R, double* M) {
  Store4(R, Load4(R) + xa * c - xb * s);
  Store4(M, Load4(M) + xb * c + xa * s);
}
inline void AddCell(double xa, double xb, double s, double c, double* R, double* M) {
  *R = *R + xa * c - xb * s;
  *M = *M + xb * c + xa * s;
}

// The rows of the lowest layer (every value evaluated, in L.s and L.c) added
// to the sums; with kMirror each cell whose mirror angle differs is listed,
// and with kCopy the values are copied to the mirror's layer first.
template <bool kMirror, bool kCopy>
void RootRows(const double* xr, const double* xi, const double* w, const Layer& L, const double* wf,
              const double* kf, double* R, double* M, double* listed, int64_t* where,
              int& listedCount) {
  // Locals throughout: a count or pointer reached through a reference would
  // be stored and reloaded around every store into the arrays.
  const int h = L.Rows();
  const int wd = L.Width();
  const double* const ls = L.s;
  const double* const lc = L.c;
  double* const gs = L.gs;
  double* const gc = L.gc;
  int n = listedCount;
  for (int i = 0; i < h; ++i) {
    const int row = i * wd;
    const double xa = xr[L.r0 + i];
    const double xb = xi[L.r0 + i];
    const V4 xa4 = Splat(xa);
    const V4 xb4 = Splat(xb);
    const double j = L.r0 + i;
    const V4 j4 = Splat(j);
    const double wj = w[L.r0 + i];
    const V4 wj4 = Splat(wj);
    const double* s = ls + row;
    const double* c = lc + row;
    I4 cells = I4{0, 1, 2, 3} + static_cast<int64_t>(row);
    int e = 0;
    for (; e + 4 <= wd; e += 4) {
      const V4 sv = Load4(s + e);
      const V4 cv = Load4(c + e);
      AddCells(xa4, xb4, sv, cv, R + e, M + e);
      if (kMirror) {
        if (kCopy) {
          Store4(gs + row + e, sv);
          Store4(gc + row + e, cv);
        }
        AppendDiffering(j4 * Load4(wf + e), Load4(kf + e) * wj4, cells, listed, where, n);
        cells += 4;
      }
    }
    for (; e < wd; ++e) {
      AddCell(xa, xb, s[e], c[e], R + e, M + e);
      if (kMirror)
        MirrorCell<kCopy>(s[e], c[e], j * wf[e], kf[e] * wj, row + e, gs, gc, listed, where, n);
    }
  }
  listedCount = n;
}

// The rows of a layer above the lowest: the odd columns' values (fs, fc, in
// rows of `fresh`) and the even ones from the layer below, P, are placed and
// added to the sums; with kMirror the mirror's layer is built alike (its even
// cells from P's mirror) and each odd cell whose mirror angle differs is
// listed. kKeep: the family's layer is stored (the layer above reads it).
template <bool kMirror, bool kEvenFirst, bool kKeep>
void PlaceRows(const double* xr, const double* xi, const double* w, const Layer& L, const Layer& P,
               const double* fs, const double* fc, const double* wf, const double* kf, int fresh,
               double* R, double* M, double* listed, int64_t* where, int& listedCount) {
  const int h = L.Rows();
  const int wd = L.Width();
  double* const ls = L.s;
  double* const lc = L.c;
  double* const gs = L.gs;
  double* const gc = L.gc;
  const double* const pls = P.s;
  const double* const plc = P.c;
  const double* const pgs = P.gs;
  const double* const pgc = P.gc;
  int n = listedCount;
  const int first = kEvenFirst ? 1 : 0;
  const int even0 = 1 - first;
  const int evens = even0 < wd ? (wd - even0 + 1) / 2 : 0;
  const int quads = (fresh < evens ? fresh : evens) / 4 * 4;
  const int pw = P.Width();
  const int p0 = (L.c0 + even0) / 2 - P.c0;
  for (int i = 0; i < h; ++i) {
    const int row = i * wd;
    const double xa = xr[L.r0 + i];
    const double xb = xi[L.r0 + i];
    const V4 xa4 = Splat(xa);
    const V4 xb4 = Splat(xb);
    const double j = L.r0 + i;
    const V4 j4 = Splat(j);
    const double wj = w[L.r0 + i];
    const V4 wj4 = Splat(wj);
    // Row 2j of the layer below, from column k / 2 of the first even k.
    const size_t from = static_cast<size_t>(2 * (L.r0 + i) - P.r0) * pw + p0;
    const size_t at = static_cast<size_t>(i) * fresh;
    double* s = ls + row;
    double* c = lc + row;
    const double* ps = pls + from;
    const double* pc = plc + from;
    // The family's row, then the mirror's: one loop for both would hold more
    // pointers than there are registers.
    const double* const fsr = fs + at;
    const double* const fcr = fc + at;
    for (int e = 0; e < quads; e += 4) {
      const V4 sv = Load4(fsr + e);
      const V4 cv = Load4(fcr + e);
      V4 s0, s1, c0, c1;
      Interleave<kEvenFirst>(Load4(ps + e), sv, s0, s1);
      Interleave<kEvenFirst>(Load4(pc + e), cv, c0, c1);
      if (kKeep) {
        Store4(s + 2 * e, s0);
        Store4(s + 2 * e + 4, s1);
        Store4(c + 2 * e, c0);
        Store4(c + 2 * e + 4, c1);
      }
      AddCells(xa4, xb4, s0, c0, R + 2 * e, M + 2 * e);
      AddCells(xa4, xb4, s1, c1, R + 2 * e + 4, M + 2 * e + 4);
    }
    if (kMirror) {
      const double* const pgsr = pgs + from;
      const double* const pgcr = pgc + from;
      double* const gsr = gs + row;
      double* const gcr = gc + row;
      I4 cells = I4{0, 2, 4, 6} + static_cast<int64_t>(row + first);
      for (int e = 0; e < quads; e += 4) {
        const V4 sv = Load4(fsr + e);
        const V4 cv = Load4(fcr + e);
        V4 g0, g1;
        Interleave<kEvenFirst>(Load4(pgsr + e), sv, g0, g1);
        Store4(gsr + 2 * e, g0);
        Store4(gsr + 2 * e + 4, g1);
        Interleave<kEvenFirst>(Load4(pgcr + e), cv, g0, g1);
        Store4(gcr + 2 * e, g0);
        Store4(gcr + 2 * e + 4, g1);
        AppendDiffering(j4 * Load4(wf + e), Load4(kf + e) * wj4, cells, listed, where, n);
        cells += 8;
      }
    }
    for (int x = quads; x < evens; ++x) {
      const int k = even0 + 2 * x;
      s[k] = ps[x];
      c[k] = pc[x];
      AddCell(xa, xb, s[k], c[k], R + k, M + k);
      if (kMirror) {
        gs[row + k] = pgs[from + x];
        gc[row + k] = pgc[from + x];
      }
    }
    for (int f = quads; f < fresh; ++f) {
      const int k = first + 2 * f;
      s[k] = fs[at + f];
      c[k] = fc[at + f];
      AddCell(xa, xb, s[k], c[k], R + k, M + k);
      if (kMirror)
        MirrorCell<true>(s[k], c[k], j * wf[f], kf[f] * wj, row + k, gs, gc, listed, where, n);
    }
  }
  listedCount = n;
}

// Fills layer t of a unit and adds it to its columns' sums; with kMirror
// also the mirror's layer. Without P (the lowest layer) every cell is
// evaluated; above it the odd columns are, the even ones being values of the
// layer below: a(j, k) == a(2j, k / 2). keep: the family's layer is read
// later (by the layer above). R, M: the sums of column c0 on.
template <class Trig, bool kMirror>
void BuildLayer(const double* xr, const double* xi, const double* w, Layer& L, const Layer* P,
                bool keep, double* R, double* M, Scratch& sc) {
  const int h = L.Rows();
  const int wd = L.Width();
  if (h <= 0 || wd <= 0) return;
  const int first = P ? ((L.c0 & 1) ? 0 : 1) : 0;  // the first evaluated column
  const int step = P ? 2 : 1;
  const int fresh = first < wd ? (wd - first + step - 1) / step : 0;
  double* const wf = sc.wf;
  double* const kf = sc.kf;
  for (int e = 0; e < fresh; ++e) {
    const int k = L.c0 + first + step * e;
    wf[e] = w[k];
    kf[e] = k;
  }
  for (int e = fresh; e < fresh + 4; ++e) wf[e] = kf[e] = 0;

  // The evaluated cells' values, rows one after another.
  double* const fs = P ? sc.fs : L.s;
  double* const fc = P ? sc.fc : L.c;
  if (fresh % 4 == 0) {
    V4 sv;
    V4 cv;
    for (int i = 0; i < h; ++i) {
      const V4 j4 = Splat(L.r0 + i);
      double* s = fs + static_cast<size_t>(i) * fresh;
      double* c = fc + static_cast<size_t>(i) * fresh;
      for (int e = 0; e < fresh; e += 4) {
        Trig::SinCos4(j4 * Load4(wf + e), sv, cv);
        Store4(s + e, sv);
        Store4(c + e, cv);
      }
    }
  } else {
    // Angles first, so that rows of a width that is no multiple of four leave
    // no lane unused but at the end.
    double* const angles = sc.angles;
    for (int i = 0; i < h; ++i) {
      const V4 j4 = Splat(L.r0 + i);
      double* a = angles + static_cast<size_t>(i) * fresh;
      for (int e = 0; e < fresh; e += 4) Store4(a + e, j4 * Load4(wf + e));
    }
    Trig::SinCos(angles, h * fresh, fs, fc);
  }

  double* const listed = sc.listed;
  int64_t* const where = sc.where;
  int n = 0;  // cells listed
  if (P) {
    if (first == 1 && keep) {
      PlaceRows<kMirror, true, true>(xr, xi, w, L, *P, fs, fc, wf, kf, fresh, R, M, listed, where,
                                     n);
    } else if (first == 1) {
      PlaceRows<kMirror, true, false>(xr, xi, w, L, *P, fs, fc, wf, kf, fresh, R, M, listed, where,
                                      n);
    } else if (keep) {
      PlaceRows<kMirror, false, true>(xr, xi, w, L, *P, fs, fc, wf, kf, fresh, R, M, listed, where,
                                      n);
    } else {
      PlaceRows<kMirror, false, false>(xr, xi, w, L, *P, fs, fc, wf, kf, fresh, R, M, listed, where,
                                       n);
    }
  } else if (kMirror && L.gs != L.s) {
    RootRows<kMirror, true>(xr, xi, w, L, wf, kf, R, M, listed, where, n);
  } else {
    RootRows<kMirror, false>(xr, xi, w, L, wf, kf, R, M, listed, where, n);
  }
  if (kMirror && n > 0) {
    double* const ls = sc.ls;
    double* const lc = sc.lc;
    Trig::SinCos(listed, n, ls, lc);
    double* const gs = L.gs;
    double* const gc = L.gc;
    int e = 0;
    for (; e + 4 <= n; e += 4) {
      const int64_t w0 = where[e];
      const int64_t w1 = where[e + 1];
      const int64_t w2 = where[e + 2];
      const int64_t w3 = where[e + 3];
      gs[w0] = ls[e];
      gs[w1] = ls[e + 1];
      gs[w2] = ls[e + 2];
      gs[w3] = ls[e + 3];
      gc[w0] = lc[e];
      gc[w1] = lc[e + 1];
      gc[w2] = lc[e + 2];
      gc[w3] = lc[e + 3];
    }
    for (; e < n; ++e) {
      gs[where[e]] = ls[e];
      gc[where[e]] = lc[e];
    }
  }
}

// The cells k and k + 1 of four rows p0 .. p3, turned: a[l] = pl[k], b[l] = pl[k+1].
inline void Turn2(const double* p0, const double* p1, const double* p2, const double* p3, V4& a,
                  V4& b) {
#if defined(__AVX2__)
  const __m256d t0 =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p0)), _mm_loadu_pd(p2), 1);
  const __m256d t1 =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p1)), _mm_loadu_pd(p3), 1);
  a = reinterpret_cast<V4>(_mm256_unpacklo_pd(t0, t1));
  b = reinterpret_cast<V4>(_mm256_unpackhi_pd(t0, t1));
#else
  a = V4{p0[0], p1[0], p2[0], p3[0]};
  b = V4{p0[1], p1[1], p2[1], p3[1]};
#endif
}

// Adds the mirror's rows (the layer's columns), in order, to the sums of
// 4 * NG of its columns (the layer's rows) held in registers, two rows at a
// time.
template <int NG>
inline void AddTurnedStrip(const double* xs, const double* ys, const double* gs, const double* gc,
                           int wd, double* R, double* M) {
  V4 r[NG];
  V4 m[NG];
  for (int g = 0; g < NG; ++g) {
    r[g] = Load4(R + 4 * g);
    m[g] = Load4(M + 4 * g);
  }
  const size_t w = static_cast<size_t>(wd);
  int k = 0;
  for (; k + 2 <= wd; k += 2) {
    const V4 xa0 = Splat(xs[k]);
    const V4 xb0 = Splat(ys[k]);
    const V4 xa1 = Splat(xs[k + 1]);
    const V4 xb1 = Splat(ys[k + 1]);
    for (int g = 0; g < NG; ++g) {
      const double* ps = gs + 4 * g * w + k;
      const double* pc = gc + 4 * g * w + k;
      V4 s0, s1, c0, c1;
      Turn2(ps, ps + w, ps + 2 * w, ps + 3 * w, s0, s1);
      Turn2(pc, pc + w, pc + 2 * w, pc + 3 * w, c0, c1);
      r[g] = r[g] + xa0 * c0 - xb0 * s0;
      m[g] = m[g] + xb0 * c0 + xa0 * s0;
      r[g] = r[g] + xa1 * c1 - xb1 * s1;
      m[g] = m[g] + xb1 * c1 + xa1 * s1;
    }
  }
  if (k < wd) {
    const V4 xa = Splat(xs[k]);
    const V4 xb = Splat(ys[k]);
    for (int g = 0; g < NG; ++g) {
      const double* ps = gs + 4 * g * w + k;
      const double* pc = gc + 4 * g * w + k;
      const V4 sv = {ps[0], ps[w], ps[2 * w], ps[3 * w]};
      const V4 cv = {pc[0], pc[w], pc[2 * w], pc[3 * w]};
      r[g] = r[g] + xa * cv - xb * sv;
      m[g] = m[g] + xb * cv + xa * sv;
    }
  }
  for (int g = 0; g < NG; ++g) {
    Store4(R + 4 * g, r[g]);
    Store4(M + 4 * g, m[g]);
  }
}

// The mirror's layer: its columns (rows r0 .. r1 of L; sums R, M from r0 on)
// summed over its rows (columns c0 .. c1 of L) in order. Sixteen sums at a
// time keep enough additions in flight to hide their latency.
inline void AccumulateMirror(const double* xr, const double* xi, const Layer& L, double* R,
                             double* M) {
  const int wd = L.Width();
  const int h = L.Rows();
  if (wd <= 0 || h <= 0) return;
  const double* xs = xr + L.c0;
  const double* ys = xi + L.c0;
  const size_t w = static_cast<size_t>(wd);
  int i = 0;
  for (; i + 16 <= h; i += 16)
    AddTurnedStrip<4>(xs, ys, L.gs + i * w, L.gc + i * w, wd, R + i, M + i);
  for (; i + 8 <= h; i += 8)
    AddTurnedStrip<2>(xs, ys, L.gs + i * w, L.gc + i * w, wd, R + i, M + i);
  for (; i + 4 <= h; i += 4)
    AddTurnedStrip<1>(xs, ys, L.gs + i * w, L.gc + i * w, wd, R + i, M + i);
  for (; i < h; ++i) {
    double r = R[i];
    double m = M[i];
    const double* sv = L.gs + i * w;
    const double* cv = L.gc + i * w;
    for (int k = 0; k < wd; ++k) {
      r = r + xs[k] * cv[k] - ys[k] * sv[k];
      m = m + ys[k] * cv[k] + xs[k] * sv[k];
    }
    R[i] = r;
    M[i] = m;
  }
}

#pragma GCC diagnostic pop

// Rows of half-blocks [rh0, rh1) against columns of half-blocks [ch0, ch1)
// at one level and, with mirror, the mirror; the sums are the unit's.
template <class Trig>
void Tile(const Plan& plan, const double* xr, const double* xi, const double* w, int level, int rh0,
          int rh1, int ch0, int ch1, bool mirror, Scratch& sc) {
  const int tLo = LowestLayer(level);
  const int tHi = HighestLayer(level);
  double* free = sc.arena;
  for (int t = tLo; t <= tHi; ++t) {
    Layer& L = sc.layers[t];
    L.r0 = plan.Start(t, rh0);
    L.r1 = plan.Start(t, rh1);
    L.c0 = plan.Start(level - t, ch0);
    L.c1 = plan.Start(level - t, ch1);
    const size_t cells = static_cast<size_t>(L.Rows()) * L.Width();
    L.s = free;
    L.c = free + cells;
    free += 2 * cells;
    L.gs = L.gc = nullptr;
    if (mirror && tLo == tHi) {
      // A single layer: the family's values are added to their sums before
      // the mirror's replace them in place.
      L.gs = L.s;
      L.gc = L.c;
    } else if (mirror) {
      L.gs = free;
      L.gc = free + cells;
      free += 2 * cells;
    }
  }
  double* const re = sc.sums;
  double* const im = sc.sums + sc.sumsLength;
  for (int t = tLo; t <= tHi; ++t) {
    const Layer* below = t > tLo ? &sc.layers[t - 1] : nullptr;
    const bool keep = t < tHi;
    const int u = level - t;
    const int col = sc.at[u][1] + (sc.layers[t].c0 - sc.first[u][1]);
    if (mirror) {
      BuildLayer<Trig, true>(xr, xi, w, sc.layers[t], below, keep, re + col, im + col, sc);
    } else {
      BuildLayer<Trig, false>(xr, xi, w, sc.layers[t], below, keep, re + col, im + col, sc);
    }
  }
  if (mirror) {
    for (int t = tLo; t <= tHi; ++t) {
      const int row = sc.at[t][0] + (sc.layers[t].r0 - sc.first[t][0]);
      AccumulateMirror(xr, xi, sc.layers[t], re + row, im + row);
    }
  }
}

// Block pair (rb, cb) and its mirror (cb, rb) at one level; rb == cb is one
// block whose mirror is itself (no mirrored reuse there). Split into quarters,
// rows outer: each family's columns still see their rows in order, and so do
// the mirror's. The sums are taken in sc.sums (from re, im).
template <class Trig>
void BlockPair(const Plan& plan, const double* xr, const double* xi, const double* w, int level,
               int rb, int cb, const double* re, const double* im, Scratch& sc) {
  const int tLo = LowestLayer(level);
  const int tHi = HighestLayer(level);
  const int r = 2 * rb;
  const int c = 2 * cb;
  int length = 0;
  for (int g = tLo; g <= tHi; ++g) {
    for (int side = 0; side < 2; ++side) {
      const int h = side == 0 ? r : c;
      sc.first[g][side] = plan.Start(g, h);
      sc.count[g][side] = plan.Start(g, h + 2) - plan.Start(g, h);
      sc.at[g][side] = side == 1 && rb == cb ? sc.at[g][0] : length;
      if (side == 0 || rb != cb) length += sc.count[g][side];
    }
  }
  sc.sumsLength = length;
  for (int g = tLo; g <= tHi; ++g) {
    for (int side = 0; side < (rb == cb ? 1 : 2); ++side) {
      const size_t bytes = sc.count[g][side] * sizeof(double);
      std::memcpy(sc.sums + sc.at[g][side], re + sc.first[g][side], bytes);
      std::memcpy(sc.sums + length + sc.at[g][side], im + sc.first[g][side], bytes);
    }
  }
  if (level > kSplitLevels) {
    Tile<Trig>(plan, xr, xi, w, level, r, r + 2, c, c + 2, rb != cb, sc);
  } else if (rb != cb) {
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < 2; ++y)
        Tile<Trig>(plan, xr, xi, w, level, r + x, r + x + 1, c + y, c + y + 1, true, sc);
    }
  } else {
    // The quarter (1, 0) is the mirror of (0, 1).
    Tile<Trig>(plan, xr, xi, w, level, r, r + 1, r, r + 1, false, sc);
    Tile<Trig>(plan, xr, xi, w, level, r, r + 1, r + 1, r + 2, true, sc);
    Tile<Trig>(plan, xr, xi, w, level, r + 1, r + 2, r + 1, r + 2, false, sc);
  }
}

// The sums BlockPair took, into re and im.
inline void CommitSums(int level, bool diagonal, const Scratch& sc, double* re, double* im) {
  const int tLo = LowestLayer(level);
  const int tHi = HighestLayer(level);
  for (int g = tLo; g <= tHi; ++g) {
    for (int side = 0; side < (diagonal ? 1 : 2); ++side) {
      const size_t bytes = sc.count[g][side] * sizeof(double);
      std::memcpy(re + sc.first[g][side], sc.sums + sc.at[g][side], bytes);
      std::memcpy(im + sc.first[g][side], sc.sums + sc.sumsLength + sc.at[g][side], bytes);
    }
  }
}

// ---------------------------------------------------------------------------
// The order between units.

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

inline int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The tasks whose predecessors are done, earliest in the task order first: a
// thread never waits for one particular task while another could run. A
// thread that finds none sleeps after a short spin, which leaves its core to
// the other threads of this transform.
class ReadyTasks {
 public:
  static constexpr int kDone = -1;
  static constexpr int kNone = -2;

  explicit ReadyTasks(int capacity) : heap_(new int[capacity > 0 ? capacity : 1]) {
    pthread_mutex_init(&lock_, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&wake_, &attr);
    pthread_condattr_destroy(&attr);
  }
  ~ReadyTasks() {
    pthread_cond_destroy(&wake_);
    pthread_mutex_destroy(&lock_);
    delete[] heap_;
  }
  ReadyTasks(const ReadyTasks&) = delete;
  ReadyTasks& operator=(const ReadyTasks&) = delete;

  void Push(int task) {
    pthread_mutex_lock(&lock_);
    int i = size_++;
    while (i > 0 && heap_[(i - 1) / 2] > task) {
      heap_[i] = heap_[(i - 1) / 2];
      i = (i - 1) / 2;
    }
    heap_[i] = task;
    if (sleepers_ > 0) pthread_cond_signal(&wake_);
    pthread_mutex_unlock(&lock_);
  }
  // The earliest ready task; kNone when none came within about waitNs,
  // kDone once Finish has been called.
  int Pop(int64_t waitNs) {
    for (int spin = 0; spin < 256 && __atomic_load_n(&size_, __ATOMIC_RELAXED) == 0; ++spin) {
      if (__atomic_load_n(&done_, __ATOMIC_ACQUIRE)) return kDone;
      Pause();
    }
    pthread_mutex_lock(&lock_);
    if (size_ == 0 && !done_) {
      const int64_t until = NowNs() + waitNs;
      timespec ts;
      ts.tv_sec = until / 1000000000;
      ts.tv_nsec = until % 1000000000;
      ++sleepers_;
      while (size_ == 0 && !done_ && pthread_cond_timedwait(&wake_, &lock_, &ts) == 0) {
      }
      --sleepers_;
    }
    int top = done_ ? kDone : kNone;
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
  // Every task is done: waiting threads return.
  void Finish() {
    pthread_mutex_lock(&lock_);
    __atomic_store_n(&done_, true, __ATOMIC_RELEASE);
    pthread_cond_broadcast(&wake_);
    pthread_mutex_unlock(&lock_);
  }

 private:
  pthread_mutex_t lock_;
  pthread_cond_t wake_;
  int* heap_;
  int size_ = 0;
  int sleepers_ = 0;
  bool done_ = false;
};

// What each thread works on: a thread with nothing ready repeats a task that
// has run for much longer than it should (its thread has most likely been set
// aside by the system for a while, and the tasks behind it wait). A task
// changes re and im only when it is done, and only the first of its runs to
// finish does so: every run gives the same sums, so the bits stay the same.
struct Running {
  int task = -1;
  int64_t since = 0;   // NowNs() when it started
  int64_t expect = 0;  // how long it should take, ns
};

// Trig gives SinCos(a, count, s, c) over arrays and SinCos4(a, s, c) over four
// lanes, each value a function of its angle alone.
// re[k], im[k] := sum over j = 0 .. n-1, in this order, of xr[j]*c - xi[j]*s
// and xi[j]*c + xr[j]*s with s, c the Trig values of j * w[k], for all k;
// the same bits as one evaluation per pair. w must hold n + 8 entries.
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
  // Tasks: the units, then the remaining rows of the first columns (eight
  // columns each), per element.
  const int plainTasks = (J0 + kPlainLanes - 1) / kPlainLanes;
  const int total = plan.unitCount + plainTasks;
  int* const done = new int[total > 0 ? total : 1]();      // the first finished run commits
  int* const repeated = new int[total > 0 ? total : 1]();  // a second run has been started
  // Ready units first; the per-element column tasks (numbered after the
  // units) fill the gaps.
  ReadyTasks ready(total);
  for (int i = 0; i < plan.unitCount; ++i) {
    if (plan.units[i].waiting == 0) ready.Push(i);
  }
  for (int i = plan.unitCount; i < total; ++i) ready.Push(i);
  if (total == 0) ready.Finish();
  const int threads = parallel ? omp_get_max_threads() : 1;
  Running* const running = new Running[threads];
  int finished = 0;
  // A run is repeated after kLateNs, or four times its expected time when
  // that is longer (about 10 ns a cell pair).
  constexpr int64_t kLateNs = 2000000;
  constexpr int64_t kIdleWaitNs = 500000;
  const auto expected = [&](int i) -> int64_t {
    if (i >= plan.unitCount) return static_cast<int64_t>(n - J0) * kPlainLanes * 10;
    const Unit& u = plan.units[i];
    const int tLo = LowestLayer(u.level);
    const int tHi = HighestLayer(u.level);
    int64_t cells = 0;
    for (int t = tLo; t <= tHi; ++t) {
      cells += static_cast<int64_t>(plan.Start(t, 2 * u.p + 2) - plan.Start(t, 2 * u.p)) *
               (plan.Start(u.level - t, 2 * u.q + 2) - plan.Start(u.level - t, 2 * u.q));
    }
    return cells * 2 * 10;
  };
#pragma omp parallel if (parallel)
  {
    const int me = omp_get_thread_num() < threads ? omp_get_thread_num() : 0;
    Scratch sc(plan.maxCells, plan.maxWidth);
    int own = -1;  // a successor this thread made ready and keeps: its columns are in this cache
    for (;;) {
      int i = own >= 0 ? own : ready.Pop(kIdleWaitNs);
      own = -1;
      if (i == ReadyTasks::kDone) break;
      const bool repeat = i == ReadyTasks::kNone;
      if (repeat) {
        // The earliest task among those running too long that no one repeats yet.
        i = -1;
        const int64_t now = NowNs();
        for (int t = 0; t < threads; ++t) {
          const int task = __atomic_load_n(&running[t].task, __ATOMIC_ACQUIRE);
          if (task < 0 || (i >= 0 && task > i) || __atomic_load_n(&done[task], __ATOMIC_ACQUIRE))
            continue;
          const int64_t late = running[t].expect * 4 > kLateNs ? running[t].expect * 4 : kLateNs;
          if (now - __atomic_load_n(&running[t].since, __ATOMIC_RELAXED) > late) i = task;
        }
        if (i < 0 || __atomic_exchange_n(&repeated[i], 1, __ATOMIC_ACQ_REL)) continue;
      } else {
        __atomic_store_n(&running[me].since, NowNs(), __ATOMIC_RELAXED);
        __atomic_store_n(&running[me].expect, expected(i), __ATOMIC_RELAXED);
        __atomic_store_n(&running[me].task, i, __ATOMIC_RELEASE);
      }
      // A repeated run may read sums while the first run, finishing, writes
      // them; it then loses below and its sums are dropped.
      double plainRe[kPlainLanes];
      double plainIm[kPlainLanes];
      int k0 = 0;
      int lanes = 0;
      if (i < plan.unitCount) {
        const Unit& u = plan.units[i];
        BlockPair<Trig>(plan, xr, xi, w, u.level, u.p, u.q, re, im, sc);
      } else {
        // Columns k0 .. k0+7 below J0 (the others belong to units).
        k0 = (i - plan.unitCount) * kPlainLanes;
        lanes = J0 - k0 < kPlainLanes ? J0 - k0 : kPlainLanes;
        std::memcpy(plainRe, re + k0, lanes * sizeof(double));
        std::memcpy(plainIm, im + k0, lanes * sizeof(double));
        RowSums<Trig>(xr, xi, w + k0, nullptr, J0, n - J0, lanes, plainRe, plainIm);
      }
      if (!repeat) __atomic_store_n(&running[me].task, -1, __ATOMIC_RELEASE);
      int expectedDone = 0;
      if (!__atomic_compare_exchange_n(&done[i], &expectedDone, 1, false, __ATOMIC_ACQ_REL,
                                       __ATOMIC_ACQUIRE)) {
        continue;
      }
      if (i < plan.unitCount) {
        const Unit& u = plan.units[i];
        CommitSums(u.level, u.p == u.q, sc, re, im);
        // The counters (and the lock in Push) order the sums written here
        // before the next unit on the same columns reads them.
        const int nexts[2] = {u.nextP, u.nextQ};
        for (const int next : nexts) {
          if (next >= 0 &&
              __atomic_sub_fetch(&plan.units[next].waiting, 1, __ATOMIC_ACQ_REL) == 0) {
            if (own < 0) {
              own = next;
            } else {
              ready.Push(next > own ? next : own);
              own = next > own ? own : next;
            }
          }
        }
      } else {
        std::memcpy(re + k0, plainRe, lanes * sizeof(double));
        std::memcpy(im + k0, plainIm, lanes * sizeof(double));
      }
      if (__atomic_add_fetch(&finished, 1, __ATOMIC_ACQ_REL) == total) ready.Finish();
    }
  }
  delete[] running;
  delete[] done;
  delete[] repeated;
  FreePlan(plan);
}

}  // namespace paired

}  // namespace
}  // namespace pelorin::detail
