#include "core/CurveMeasures.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>

#include "core/PageArray.h"
#include "core/Parallel.h"

namespace pelorin {

namespace {

namespace bg = boost::geometry;

// The refinement stops where a sub-segment's bound is within this of the
// best distance found; the rest of the tolerance covers rounding.
constexpr double kRefine = kHausdorffTolerance - 1e-4;

// A piece of the curve distances are measured to: a segment from (ax, ay)
// along (dx, dy), or a lone point (dx = dy = 0). Integer coordinates and
// their differences are exact in double.
struct Piece {
  double ax, ay, dx, dy, len2;
};

// A segment's length in extended precision, from its exact integer
// differences; the lengths of a curve are summed in this precision.
inline long double SegmentLength(const CurveSegment& s) {
  const long double dx = static_cast<long double>(int64_t(s.b.x) - s.a.x);
  const long double dy = static_cast<long double>(int64_t(s.b.y) - s.a.y);
  return std::sqrt(dx * dx + dy * dy);
}

// Squared distance from (px, py) to the piece. Inside the segment's span the
// cross product gives it without forming the foot point.
inline double Dist2(const Piece& s, double px, double py) {
  const double wx = px - s.ax, wy = py - s.ay;
  const double t = wx * s.dx + wy * s.dy;
  if (t <= 0) return wx * wx + wy * wy;
  if (t >= s.len2) {
    const double ex = wx - s.dx, ey = wy - s.dy;
    return ex * ex + ey * ey;
  }
  const double c = wx * s.dy - wy * s.dx;
  return c * c / s.len2;
}

// The point of the piece nearest to (px, py).
PointF Foot(const Piece& s, double px, double py) {
  const double wx = px - s.ax, wy = py - s.ay;
  const double t = wx * s.dx + wy * s.dy;
  if (t <= 0) return {s.ax, s.ay};
  if (t >= s.len2) return {s.ax + s.dx, s.ay + s.dy};
  const double u = t / s.len2;
  return {s.ax + u * s.dx, s.ay + u * s.dy};
}

// The nearest piece so far; on equal distances the lowest id, so the answer
// does not depend on the order pieces are looked at.
struct Nearest {
  double d2 = INFINITY;
  uint32_t id = UINT32_MAX;
  void Take(double d, uint32_t i) {
    if (d < d2 || (d == d2 && i < id)) {
      d2 = d;
      id = i;
    }
  }
  bool Found() const { return id != UINT32_MAX; }
};

// The squared radius within which pieces are taken when r bounds the
// distance: r widened by far more than the rounding of the bound.
inline double SearchRadius2(double r) {
  const double w = r * (1 + 1e-9) + 1e-4;
  return w * w;
}

// Curves of fewer pieces (both together) than this are measured on the
// calling thread: below it, on a machine where other programs run, waking
// threads costs more than they save (docs/performance.md, "Measures").
constexpr size_t kParallelPieces = 16384;

// Pieces are indexed in chunks no longer than this, so that the boxes of
// long slanted segments do not cover wide areas they never come near.
constexpr double kChunkLength = 8;
constexpr int kMostChunks = 64;
// Pieces per run: the pieces and chunk boxes of runs of consecutive pieces
// are made in parallel.
constexpr int kPiecesPerRun = 512;
// Children per node.
constexpr int kFan = 16;

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Item = std::pair<BBox, uint32_t>;  // a chunk's box and its piece

// The candidates a search ends with: piece and squared distance.
using NearList = std::vector<std::pair<uint32_t, double>>;

// A node of the index: the boxes of up to kFan children
// side by side in single precision, rounded outwards, so that the loops
// over them vectorise. They only decide where to look: every distance is
// then taken exactly, in double, to the piece itself.
struct alignas(64) Node {
  float x0[kFan], y0[kFan], x1[kFan], y1[kFan];
  // The child: a node of the same array (kInner) or the chunk's piece (kLeaf).
  uint32_t ref[kFan];
  int32_t count;
  enum Kind : int32_t { kLeaf, kInner } kind;
};

// A float at or below v, and one at or above: the nearest float moved out
// by at least one unit in its last place (the rounding moved it by half a
// unit at most). Boxes only need to hold what they stand for.
inline float Down(double v) {
  const float f = static_cast<float>(v);
  return f - (std::fabs(f) * 0x1p-23f + 0x1p-126f);
}
inline float Up(double v) {
  const float f = static_cast<float>(v);
  return f + (std::fabs(f) * 0x1p-23f + 0x1p-126f);
}

// A point and how far around it boxes are looked into, in single
// precision: a box that lies within the reach exactly always passes (the
// reach is widened past the rounding of the point and of the test).
struct Probe {
  Probe(double px, double py)
      : x(static_cast<float>(px)),
        y(static_cast<float>(py)),
        slack(static_cast<float>(1e-6 * (std::fabs(px) + std::fabs(py)))) {}
  // Boxes within sqrt(r2) * (1 + 1e-9) + 1e-4 of the point, at least.
  void Reach(double r2) {
    const double w = std::sqrt(r2) * (1 + 1e-6) + 1e-4 + slack;
    reach2 = static_cast<float>(w * w * (1 + 1e-6));
  }
  float x, y, slack;
  float reach2 = INFINITY;
};

// The children of n whose boxes lie within the probe's reach, as a bit
// mask (their squared box distances in d2).
inline uint32_t ChildrenWithin(const Node& n, const Probe& p, float* d2) {
  uint32_t mask = 0;
#if defined(__SSE2__)
  const __m128 x = _mm_set1_ps(p.x), y = _mm_set1_ps(p.y), zero = _mm_setzero_ps(),
               reach = _mm_set1_ps(p.reach2);
  for (int k = 0; k < kFan; k += 4) {
    const __m128 gx = _mm_max_ps(
        _mm_max_ps(_mm_sub_ps(_mm_load_ps(n.x0 + k), x), _mm_sub_ps(x, _mm_load_ps(n.x1 + k))),
        zero);
    const __m128 gy = _mm_max_ps(
        _mm_max_ps(_mm_sub_ps(_mm_load_ps(n.y0 + k), y), _mm_sub_ps(y, _mm_load_ps(n.y1 + k))),
        zero);
    const __m128 d = _mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy));
    _mm_store_ps(d2 + k, d);
    mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmple_ps(d, reach))) << k;
  }
#else
  for (int k = 0; k < kFan; ++k) {
    const float gx = std::max({n.x0[k] - p.x, p.x - n.x1[k], 0.0f});
    const float gy = std::max({n.y0[k] - p.y, p.y - n.y1[k], 0.0f});
    d2[k] = gx * gx + gy * gy;
    mask |= uint32_t(d2[k] <= p.reach2) << k;
  }
#endif
  return mask & ((1u << n.count) - 1);
}

// The children of n whose boxes meet the box b (x0, y0, x1, y1), as a bit mask.
inline uint32_t ChildrenMeeting(const Node& n, const float* b) {
  uint32_t mask = 0;
#if defined(__SSE2__)
  const __m128 bx0 = _mm_set1_ps(b[0]), by0 = _mm_set1_ps(b[1]), bx1 = _mm_set1_ps(b[2]),
               by1 = _mm_set1_ps(b[3]);
  for (int k = 0; k < kFan; k += 4) {
    const __m128 meets = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(_mm_load_ps(n.x0 + k), bx1),
                                               _mm_cmple_ps(bx0, _mm_load_ps(n.x1 + k))),
                                    _mm_and_ps(_mm_cmple_ps(_mm_load_ps(n.y0 + k), by1),
                                               _mm_cmple_ps(by0, _mm_load_ps(n.y1 + k))));
    mask |= static_cast<uint32_t>(_mm_movemask_ps(meets)) << k;
  }
#else
  for (int k = 0; k < kFan; ++k) {
    mask |= uint32_t(n.x0[k] <= b[2] && b[0] <= n.x1[k] && n.y0[k] <= b[3] && b[1] <= n.y1[k]) << k;
  }
#endif
  return mask & ((1u << n.count) - 1);
}

// Node arrays kept on each thread for its next index. Mapping and unmapping
// megabytes on every measure cost more than the searches save on all
// threads (the first touch of every page, and every thread's address cache
// flushed when pages go); through the heap, freed arrays left megabytes
// resident. Two are kept: an input's and a result's.
std::vector<PageArray<Node>>& SpareNodes() {
  thread_local std::vector<PageArray<Node>> spare;
  return spare;
}

// An array of at least count nodes: the smallest spare that holds them, or
// a new one.
PageArray<Node> TakeNodes(size_t count) {
  std::vector<PageArray<Node>>& spare = SpareNodes();
  auto best = spare.end();
  for (auto it = spare.begin(); it != spare.end(); ++it)
    if (it->size() >= count && (best == spare.end() || it->size() < best->size())) best = it;
  if (best == spare.end()) return PageArray<Node>(count);
  PageArray<Node> nodes = std::move(*best);
  spare.erase(best);
  return nodes;
}

// Keeps the array for the next index, dropping the smallest beyond two.
void GiveNodes(PageArray<Node> nodes) noexcept {
  if (nodes.size() == 0) return;
  std::vector<PageArray<Node>>& spare = SpareNodes();
  try {
    spare.push_back(std::move(nodes));
  } catch (const std::bad_alloc&) {
    return;  // not kept: unmapped now
  }
  if (spare.size() > 2) {
    spare.erase(std::min_element(spare.begin(), spare.end(),
                                 [](const auto& a, const auto& b) { return a.size() < b.size(); }));
  }
}

// The curve distances are measured to: its segments and lone points, cut
// into chunks whose boxes are grouped, near ones together, into one tree of
// flat nodes that the searches walk.
class IndexedTarget {
 public:
  // Sizes only; BuildRun and the grouping steps do the rest.
  explicit IndexedTarget(const DrawnCurve& curve)
      : curve_(curve),
        count_(static_cast<uint32_t>(curve.segments.size() + curve.lonePoints.size())),
        pieces_(new Piece[count_]),
        lengths_(new long double[curve.segments.size()]),
        runs_((count_ + kPiecesPerRun - 1) / kPiecesPerRun) {}
  ~IndexedTarget() { GiveNodes(std::move(nodes_)); }
  IndexedTarget(const IndexedTarget&) = delete;
  IndexedTarget& operator=(const IndexedTarget&) = delete;

  int RunCount() const { return static_cast<int>(runs_.size()); }

  // Run t: its pieces, their lengths and their chunks' boxes. Different
  // runs may be built at the same time.
  void BuildRun(int t) {
    RunData& run = runs_[t];
    const uint32_t first = t * kPiecesPerRun, last = std::min(count_, first + kPiecesPerRun);
    const uint32_t nseg = static_cast<uint32_t>(curve_.segments.size());
    run.chunkStart.assign(last - first + 1, 0);
    for (uint32_t i = first; i < last; ++i) {
      if (i < nseg) {
        const CurveSegment& s = curve_.segments[i];
        const double dx = double(s.b.x) - double(s.a.x), dy = double(s.b.y) - double(s.a.y);
        pieces_[i] = {double(s.a.x), double(s.a.y), dx, dy, dx * dx + dy * dy};
        lengths_[i] = SegmentLength(s);
      } else {
        const TPoint v = curve_.vertices[curve_.lonePoints[i - nseg]];
        pieces_[i] = {double(v.x), double(v.y), 0, 0, 0};
      }
      run.chunkStart[i - first + 1] = run.chunkStart[i - first] + ChunkCount(pieces_[i]);
    }
    run.items.resize(run.chunkStart.back());
    for (uint32_t i = first; i < last; ++i) {
      const Piece& s = pieces_[i];
      const int count = static_cast<int>(run.chunkStart[i - first + 1] - run.chunkStart[i - first]);
      for (int k = 0; k < count; ++k) {
        const double t0 = double(k) / count, t1 = double(k + 1) / count;
        const double x0 = s.ax + t0 * s.dx, y0 = s.ay + t0 * s.dy;
        const double x1 = k + 1 == count ? s.ax + s.dx : s.ax + t1 * s.dx;
        const double y1 = k + 1 == count ? s.ay + s.dy : s.ay + t1 * s.dy;
        // Widened by far more than the rounding of the corners, so that the
        // box holds every point of the chunk and segments that touch have
        // boxes that meet.
        const double wx = 1e-14 * (1 + std::max(std::fabs(x0), std::fabs(x1)));
        const double wy = 1e-14 * (1 + std::max(std::fabs(y0), std::fabs(y1)));
        run.items[run.chunkStart[i - first] + k] = {
            BBox(BPoint(std::min(x0, x1) - wx, std::min(y0, y1) - wy),
                 BPoint(std::max(x0, x1) + wx, std::max(y0, y1) + wy)),
            i};
      }
    }
  }

  // The nodes over every chunk, in four steps once every run is built:
  // the grid (Layout), each run's cells (CellsOfRun, runs at the same
  // time), where each cell's chunks go (Place), the chunks of each share of
  // the cells into the leaves (FillLeaves, shares at the same time), then
  // the levels above (Levels).
  void Layout();
  void CellsOfRun(int t);
  // shares: how many FillLeaves jobs split the cells; any number gives the
  // same nodes.
  void Place(int shares);
  int ShareCount() const { return shares_; }
  void FillLeaves(int share);
  void Levels();

  const Piece* pieces() const { return pieces_.get(); }
  uint32_t PieceCount() const { return count_; }

  // The sum of the segment lengths, in drawing order.
  double Length() const {
    long double sum = 0;
    for (size_t i = 0; i < curve_.segments.size(); ++i) sum += lengths_[i];
    return static_cast<double>(sum);
  }

  // Calls each(piece, d2) with the squared distance from the point, for
  // every piece with a chunk whose box lies within the probe's reach (at
  // least). With nearestFirst, nearer boxes are entered first, and each may
  // shrink the reach.
  template <bool nearestFirst, class Each>
  void Around(Probe& probe, double px, double py, Each&& each) const {
    Around<nearestFirst>(0, probe, px, py, each);
  }

  // Calls each(piece) for every chunk whose box meets the box.
  template <class Each>
  void Overlapping(const BBox& box, Each&& each) const {
    const float b[4] = {Down(box.min_corner().get<0>()), Down(box.min_corner().get<1>()),
                        Up(box.max_corner().get<0>()), Up(box.max_corner().get<1>())};
    Overlapping(0, b, each);
  }

  // The boxes of piece i's chunks.
  template <class Each>
  void ChunksOf(uint32_t i, Each&& each) const {
    const RunData& run = runs_[i / kPiecesPerRun];
    const uint32_t local = i % kPiecesPerRun;
    for (size_t k = run.chunkStart[local]; k < run.chunkStart[local + 1]; ++k)
      each(run.items[k].first);
  }

  // The nearest piece to (px, py). The candidate `start` and the guess
  // that some piece lies within sqrt(guess2) only save work: the answer is
  // the same from any start and any guess.
  Nearest NearestTo(double px, double py, Nearest start, double guess2) const {
    Nearest n = start;
    Probe probe(px, py);
    const auto walk = [&] {
      Around<true>(probe, px, py, [&](uint32_t id, double d2) {
        if (d2 < n.d2) probe.Reach(d2);
        n.Take(d2, id);
      });
    };
    probe.Reach(std::min(n.d2, guess2));
    walk();
    // Nothing within the guess: everything up to the best so far.
    if (n.d2 > guess2) {
      probe.Reach(n.d2);
      walk();
    }
    return n;
  }

  // The nearest piece to (px, py), whose distance must lie in [lo, hi].
  // Radii lo + 0.5, lo + 1, lo + 2, ... capped at hi are tried in turn; the
  // first within which (SearchRadius2) some piece lies ends the search, and
  // near receives every piece within it. If none lies within hi, near
  // receives every piece.
  Nearest Search(double px, double py, double lo, double hi, NearList& near) const {
    Nearest n;
    Probe probe(px, py);
    for (double step = 0.5;; step *= 2) {
      const double r = std::min(hi, lo + step);
      const double r2 = SearchRadius2(r);
      probe.Reach(r2);
      near.clear();
      Around<false>(probe, px, py, [&](uint32_t id, double d2) {
        if (d2 > r2) return;
        near.emplace_back(id, d2);
        n.Take(d2, id);
      });
      if (n.Found()) return n;
      if (r >= hi) break;
    }
    near.clear();
    for (uint32_t id = 0; id < count_; ++id) {
      const double d2 = Dist2(pieces_[id], px, py);
      n.Take(d2, id);
      near.emplace_back(id, d2);
    }
    return n;
  }

 private:
  // One run's chunk boxes (piece by piece), where each piece's chunks
  // start, and the flat copy (its root first).
  struct RunData {
    std::vector<Item> items;
    std::vector<uint32_t> chunkStart;
    std::vector<uint32_t> cells;  // each item's cell, in Z order
  };

  static int ChunkCount(const Piece& s) {
    return static_cast<int>(
        std::clamp(std::ceil(std::sqrt(s.len2) / kChunkLength), 1.0, double(kMostChunks)));
  }

  // Child k of n: the box around every child of `child`.
  static void SetBoxAround(Node& n, int k, const Node& child) {
    n.x0[k] = *std::min_element(child.x0, child.x0 + child.count);
    n.y0[k] = *std::min_element(child.y0, child.y0 + child.count);
    n.x1[k] = *std::max_element(child.x1, child.x1 + child.count);
    n.y1[k] = *std::max_element(child.y1, child.y1 + child.count);
  }

  // Unused slots: boxes that meet nothing.
  static void Pad(Node& n) {
    for (int k = n.count; k < kFan; ++k) {
      n.x0[k] = n.y0[k] = INFINITY;
      n.x1[k] = n.y1[k] = -INFINITY;
      n.ref[k] = UINT32_MAX;
    }
  }

  template <bool nearestFirst, class Each>
  void Around(uint32_t at, Probe& probe, double px, double py, Each& each) const {
    const Node& n = nodes_[at];
    alignas(16) float d2[kFan];
    uint32_t within = ChildrenWithin(n, probe, d2);
    if (n.kind == Node::kLeaf) {
      for (; within; within &= within - 1) {
        const uint32_t id = n.ref[__builtin_ctz(within)];
        each(id, Dist2(pieces_[id], px, py));
      }
      return;
    }
    const auto enter = [&](int k) { Around<nearestFirst>(n.ref[k], probe, px, py, each); };
    if (!nearestFirst) {
      for (; within; within &= within - 1) enter(__builtin_ctz(within));
      return;
    }
    int order[kFan];
    int count = 0;
    for (; within; within &= within - 1) {
      const int k = __builtin_ctz(within);
      int i = count++;
      for (; i > 0 && d2[order[i - 1]] > d2[k]; --i) order[i] = order[i - 1];
      order[i] = k;
    }
    for (int j = 0; j < count; ++j) {
      if (d2[order[j]] > probe.reach2) break;
      enter(order[j]);
    }
  }

  template <class Each>
  void Overlapping(uint32_t at, const float* b, Each& each) const {
    const Node& n = nodes_[at];
    for (uint32_t meets = ChildrenMeeting(n, b); meets; meets &= meets - 1) {
      const int k = __builtin_ctz(meets);
      if (n.kind == Node::kLeaf) {
        each(n.ref[k]);
      } else {
        Overlapping(n.ref[k], b, each);
      }
    }
  }

  const DrawnCurve& curve_;
  uint32_t count_;
  std::unique_ptr<Piece[]> pieces_;
  std::unique_ptr<long double[]> lengths_;  // of the segments
  std::vector<RunData> runs_;
  PageArray<Node> nodes_;  // the root first
  // The grid over the chunks' centres: 2^bits cells a side from (x0, y0),
  // sx and sy cells a unit.
  float gridX0_ = 0, gridY0_ = 0, gridSx_ = 0, gridSy_ = 0;
  uint32_t gridSide_ = 1;
  size_t chunks_ = 0;
  std::vector<uint32_t> cellStart_;  // the first place of each cell's chunks
  // Node counts of the levels from the leaves up, and where each level
  // starts (the levels are stored from the root down).
  std::vector<size_t> levelSizes_;
  std::vector<uint32_t> levelStart_;
  int shares_ = 1;
};

// The chunks go into leaves by cell of a 2^k by 2^k grid over the box of
// their centres, the cells in Z order (so that 16 cells in a row form a
// square of 4 by 4), 4 to 16 chunks a cell on average, and within a cell in
// curve order: a counting sort, one pass to count and one to place. Above
// the leaves, each node takes kFan consecutive nodes of the level below, up
// to one. The searches' answers do not depend on how the chunks are
// grouped. The library's R-tree packing, which sorts by position at every
// level, took most of the index's time; grouping in curve order alone
// keeps each leaf on a short run of the curve, but the box around a run of
// zigzags is as large as the zigzags: on a dense band the searches took 2.5
// to 5 times as long.
// A chunk's centre: single precision is enough to choose cells.
std::pair<float, float> CentreOf(const BBox& b) {
  return {static_cast<float>(0.5 * (b.min_corner().get<0>() + b.max_corner().get<0>())),
          static_cast<float>(0.5 * (b.min_corner().get<1>() + b.max_corner().get<1>()))};
}

// The bits of v (below 256) moved to the even places.
uint32_t Spread(uint32_t v) {
  v = (v | v << 4) & 0x0F0Fu;
  v = (v | v << 2) & 0x3333u;
  return (v | v << 1) & 0x5555u;
}

void IndexedTarget::Layout() {
  chunks_ = 0;
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const RunData& run : runs_) {
    for (const Item& item : run.items) {
      const auto [x, y] = CentreOf(item.first);
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    chunks_ += run.items.size();
  }
  int bits = 0;
  while (bits < 8 && (size_t(1) << (2 * bits + 2)) * 4 <= chunks_) ++bits;
  gridSide_ = 1u << bits;
  const float cells = static_cast<float>(gridSide_);
  gridX0_ = x0, gridY0_ = y0;
  gridSx_ = x1 > x0 ? cells / (x1 - x0) : 0;
  gridSy_ = y1 > y0 ? cells / (y1 - y0) : 0;
}

void IndexedTarget::CellsOfRun(int t) {
  RunData& run = runs_[t];
  run.cells.resize(run.items.size());
  for (size_t i = 0; i < run.items.size(); ++i) {
    const auto [x, y] = CentreOf(run.items[i].first);
    const uint32_t gx = std::min(gridSide_ - 1, static_cast<uint32_t>((x - gridX0_) * gridSx_));
    const uint32_t gy = std::min(gridSide_ - 1, static_cast<uint32_t>((y - gridY0_) * gridSy_));
    run.cells[i] = Spread(gx) | Spread(gy) << 1;
  }
}

void IndexedTarget::Place(int shares) {
  const uint32_t cells = gridSide_ * gridSide_;
  cellStart_.assign(cells + 1, 0);
  for (const RunData& run : runs_)
    for (const uint32_t cell : run.cells) ++cellStart_[cell + 1];
  for (uint32_t z = 0; z < cells; ++z) cellStart_[z + 1] += cellStart_[z];

  levelSizes_ = {std::max<size_t>(1, (chunks_ + kFan - 1) / kFan)};
  while (levelSizes_.back() > 1) levelSizes_.push_back((levelSizes_.back() + kFan - 1) / kFan);
  levelStart_.assign(levelSizes_.size(), 0);
  uint32_t total = 0;
  for (size_t l = levelSizes_.size(); l-- > 0;) {
    levelStart_[l] = total;
    total += static_cast<uint32_t>(levelSizes_[l]);
  }
  GiveNodes(std::move(nodes_));
  nodes_ = TakeNodes(total);
  for (uint32_t j = 0; j < levelSizes_[0]; ++j) {
    Node& n = nodes_[levelStart_[0] + j];
    n.kind = Node::kLeaf;
    n.count = static_cast<int32_t>(std::min<size_t>(kFan, chunks_ - size_t(j) * kFan));
    Pad(n);
  }
  shares_ = std::clamp<int>(shares, 1, static_cast<int>(cells));
}

void IndexedTarget::FillLeaves(int share) {
  const uint64_t cells = uint64_t{gridSide_} * gridSide_;
  const uint32_t lo = static_cast<uint32_t>(cells * share / shares_);
  const uint32_t hi = static_cast<uint32_t>(cells * (share + 1) / shares_);
  // Every share reads every run's cells and places the chunks of its own;
  // within a cell the chunks keep curve order, so the leaves are the same
  // whichever share places them.
  std::vector<uint32_t> next(cellStart_.begin() + lo, cellStart_.begin() + hi);
  for (const RunData& run : runs_) {
    for (size_t i = 0; i < run.items.size(); ++i) {
      const uint32_t cell = run.cells[i];
      if (cell < lo || cell >= hi) continue;
      const uint32_t place = next[cell - lo]++;
      const Item& item = run.items[i];
      Node& n = nodes_[levelStart_[0] + place / kFan];
      const int k = static_cast<int>(place % kFan);
      n.x0[k] = Down(item.first.min_corner().get<0>());
      n.y0[k] = Down(item.first.min_corner().get<1>());
      n.x1[k] = Up(item.first.max_corner().get<0>());
      n.y1[k] = Up(item.first.max_corner().get<1>());
      n.ref[k] = item.second;
    }
  }
}

void IndexedTarget::Levels() {
  for (size_t l = 1; l < levelSizes_.size(); ++l) {
    for (uint32_t j = 0; j < levelSizes_[l]; ++j) {
      Node& n = nodes_[levelStart_[l] + j];
      n.kind = Node::kInner;
      n.count = static_cast<int32_t>(std::min<size_t>(kFan, levelSizes_[l - 1] - size_t(j) * kFan));
      for (int k = 0; k < n.count; ++k) {
        const uint32_t at = levelStart_[l - 1] + j * kFan + k;
        SetBoxAround(n, k, nodes_[at]);
        n.ref[k] = at;
      }
      Pad(n);
    }
  }
  cellStart_ = {};
  for (RunData& run : runs_) run.cells = {};
}

// The largest vertex distance and where (an index into the per-vertex
// list, the closing target last); the lowest index on a tie.
struct VertexMax {
  double value = 0;
  int at = 0;
};

VertexMax MaxOverVertices(const std::vector<Nearest>& atVertex) {
  VertexMax m;
  for (int k = 0; k < static_cast<int>(atVertex.size()); ++k) {
    const double f = std::sqrt(atVertex[k].d2);
    if (f > m.value) m = {f, k};
  }
  return m;
}

// What the search of one segment found.
struct SegmentSearch {
  double best = -1;  // largest distance met inside the segment
  double t = 0;      // where, as a fraction of the segment
  uint32_t id = 0;   // the nearest piece there
  double upper = 0;  // largest bound of the sub-segments it left
};

// A sub-segment left to search: its ends as fractions of the segment, the
// distances there, and its bound.
struct Span {
  double t0, t1, f0, f1, ub;
};

// Branch and bound along segment i of `from`. The distance to the other
// curve changes by at most the distance moved, and the distance to any one
// piece is convex along a line, so a sub-segment with distances f0, f1 at
// its ends and length L stays below (f0 + f1 + L) / 2 and below the larger
// end distance to any single piece. Sub-segments whose bound exceeds the
// best distance known (the vertices' largest, floor, or one found inside
// this segment) by more than kRefine are halved at their midpoint, depth
// first, left half first; the midpoint's distance is searched between
// max(f0, f1) - L/2 and min(bound, min(f0, f1) + L/2), and the pieces found
// there tighten the halves' convex bounds. Everything depends only on this
// segment and floor, so the answer is the same whichever thread runs it.
SegmentSearch SearchSegment(const DrawnCurve& from, int i, const std::vector<Nearest>& atVertex,
                            double floor, const IndexedTarget& to, NearList& near,
                            std::vector<Span>& stack) {
  const Piece* pieces = to.pieces();
  const CurveSegment& s = from.segments[i];
  const Nearest& n0 = atVertex[s.va];
  const Nearest& n1 = atVertex[s.vb < 0 ? from.vertices.size() : static_cast<size_t>(s.vb)];
  const double ax = s.a.x, ay = s.a.y;
  const double dx = double(s.b.x) - ax, dy = double(s.b.y) - ay;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double f0 = std::sqrt(n0.d2), f1 = std::sqrt(n1.d2);
  double ub = 0.5 * (f0 + f1 + length);
  for (const uint32_t id : {n0.id, n1.id}) {
    ub = std::min(
        ub, std::sqrt(std::max(Dist2(pieces[id], ax, ay), Dist2(pieces[id], ax + dx, ay + dy))));
  }
  SegmentSearch r;
  stack.assign(1, {0.0, 1.0, f0, f1, ub});
  while (!stack.empty()) {
    const Span sp = stack.back();
    stack.pop_back();
    if (sp.ub <= std::max(floor, r.best) + kRefine) {
      r.upper = std::max(r.upper, sp.ub);
      continue;
    }
    const double tm = 0.5 * (sp.t0 + sp.t1);
    const double mx = ax + tm * dx, my = ay + tm * dy;
    const double half = length * (sp.t1 - sp.t0) * 0.5;
    const double lo = std::max(0.0, std::max(sp.f0, sp.f1) - half);
    const Nearest n = to.Search(mx, my, lo, std::min(sp.ub, std::min(sp.f0, sp.f1) + half), near);
    const double fm = std::sqrt(n.d2);
    if (fm > r.best) r = {fm, tm, n.id, r.upper};
    // A half's bound: the parent's, the Lipschitz one, and the convex one
    // of every piece near the midpoint that could lower it.
    const auto child = [&](double te, double fe) {
      double u = std::min(sp.ub, 0.5 * (fe + fm + half));
      const double ex = ax + te * dx, ey = ay + te * dy;
      for (const auto& [id, d2] : near) {
        if (std::sqrt(d2) >= u) continue;
        u = std::min(u, std::sqrt(std::max(d2, Dist2(pieces[id], ex, ey))));
      }
      return u;
    };
    const Span left{sp.t0, tm, sp.f0, fm, child(sp.t0, sp.f0)};
    const Span right{tm, sp.t1, fm, sp.f1, child(sp.t1, sp.f1)};
    stack.push_back(right);
    stack.push_back(left);
  }
  return r;
}

// The directed distance from the vertex maximum and the segments' searches:
// the largest value, the vertices before the segments and lower indices
// first on a tie.
DirectedDistance Combine(const DrawnCurve& from, const VertexMax& vm,
                         const std::vector<SegmentSearch>& found, const Piece* pieces,
                         const std::vector<Nearest>& atVertex) {
  DirectedDistance d;
  const TPoint v = vm.at < static_cast<int>(from.vertices.size()) ? from.vertices[vm.at]
                                                                  : from.segments.back().b;
  d.value = vm.value;
  d.from = {double(v.x), double(v.y)};
  uint32_t id = atVertex[vm.at].id;
  double upper = vm.value;
  for (size_t i = 0; i < found.size(); ++i) {
    upper = std::max(upper, found[i].upper);
    if (found[i].best > d.value) {
      const CurveSegment& s = from.segments[i];
      const double ax = s.a.x, ay = s.a.y;
      const double dx = double(s.b.x) - ax, dy = double(s.b.y) - ay;
      d.value = found[i].best;
      d.from = {ax + found[i].t * dx, ay + found[i].t * dy};
      id = found[i].id;
    }
  }
  d.upper = std::max(upper, d.value);
  d.to = Foot(pieces[id], d.from.x, d.from.y);
  return d;
}

VertexDeviation DeviationOf(const std::vector<Nearest>& atVertex, int count) {
  VertexDeviation v;
  if (count <= 0) return v;
  long double sum = 0, sum2 = 0;
  double mx = 0;
  for (int k = 0; k < count; ++k) {
    const double f = std::sqrt(atVertex[k].d2);
    mx = std::max(mx, f);
    sum += f;
    sum2 += atVertex[k].d2;
  }
  v.count = count;
  v.max = mx;
  v.mean = static_cast<double>(sum / count);
  v.rms = static_cast<double>(std::sqrt(sum2 / count));
  return v;
}

// Orientation of c against the line a -> b, exact: differences of 32-bit
// values fit in 33 bits, their products in 66. Where every coordinate lies
// within +-2^30 (Wide = int64_t), differences fit in 32 bits and the
// difference of the products in 63, so 64-bit integers are exact as well.
template <class Wide>
inline Wide Orient(TPoint a, TPoint b, TPoint c) {
  const int64_t ux = int64_t(b.x) - a.x, uy = int64_t(b.y) - a.y;
  const int64_t wx = int64_t(c.x) - a.x, wy = int64_t(c.y) - a.y;
  return Wide(ux) * wy - Wide(uy) * wx;
}

template <class Wide>
inline bool Opposite(Wide p, Wide q) {
  return (p > 0 && q < 0) || (p < 0 && q > 0);
}
template <class Wide>
inline bool SameSide(Wide p, Wide q) {
  return (p > 0 && q > 0) || (p < 0 && q < 0);
}

// p, known to lie on the line a -> b, lies on the segment.
inline bool InBox(TPoint a, TPoint b, TPoint p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

enum class Meeting { None, Cross, Touch };

// How two segments of positive length meet. If they share a point without
// crossing properly, an end of one lies on the other; if one lies strictly
// on one side of the other's line, they share none.
template <class Wide>
Meeting Meet(const CurveSegment& s, const CurveSegment& t) {
  const Wide o1 = Orient<Wide>(s.a, s.b, t.a), o2 = Orient<Wide>(s.a, s.b, t.b);
  if (SameSide(o1, o2)) return Meeting::None;
  const Wide o3 = Orient<Wide>(t.a, t.b, s.a), o4 = Orient<Wide>(t.a, t.b, s.b);
  if (SameSide(o3, o4)) return Meeting::None;
  if (Opposite(o1, o2) && Opposite(o3, o4)) return Meeting::Cross;
  if ((o1 == 0 && InBox(s.a, s.b, t.a)) || (o2 == 0 && InBox(s.a, s.b, t.b)) ||
      (o3 == 0 && InBox(t.a, t.b, s.a)) || (o4 == 0 && InBox(t.a, t.b, s.b))) {
    return Meeting::Touch;
  }
  return Meeting::None;
}

// Every end of every segment lies within +-2^30.
bool Within30Bits(const DrawnCurve& c) {
  constexpr int32_t kLimit = 1 << 30;
  const auto in = [](TPoint p) {
    return -kLimit <= p.x && p.x <= kLimit && -kLimit <= p.y && p.y <= kLimit;
  };
  return std::all_of(c.segments.begin(), c.segments.end(),
                     [&](const CurveSegment& s) { return in(s.a) && in(s.b); });
}

double Length(const DrawnCurve& c) {
  long double sum = 0;
  for (const CurveSegment& s : c.segments) sum += SegmentLength(s);
  return static_cast<double>(sum);
}

// Items per job of the parallel loops.
constexpr int kVertexRun = 256;
constexpr int kSegmentRun = 32;
constexpr int kCrossingRun = 256;

int Jobs(int items, int run) { return (items + run - 1) / run; }

// The nearest pieces of `from`'s vertices against `to`: one entry per
// vertex, and one more for the closing target when the curve has a closing
// line.
struct VertexPass {
  VertexPass(const DrawnCurve& from, const IndexedTarget& to)
      : from(from),
        to(to),
        count(static_cast<int>(from.vertices.size())),
        nearest(count + (!from.segments.empty() && from.segments.back().vb < 0 ? 1 : 0)) {}

  int JobCount() const { return Jobs(static_cast<int>(nearest.size()), kVertexRun); }

  // One run of vertices. Each search starts from the previous vertex's
  // nearest piece and first looks within its distance plus half a pixel,
  // which only saves work: the nearest piece found is the same from any
  // start.
  void Run(int job) {
    const int first = job * kVertexRun,
              last = std::min(static_cast<int>(nearest.size()), first + kVertexRun);
    const Piece* pieces = to.pieces();
    for (int k = first; k < last; ++k) {
      const TPoint p = k < count ? from.vertices[k] : from.segments.back().b;
      Nearest start;
      double guess2 = INFINITY;
      if (k > first) {
        start = {Dist2(pieces[nearest[k - 1].id], p.x, p.y), nearest[k - 1].id};
        const double g = std::sqrt(nearest[k - 1].d2) + 0.5;
        guess2 = g * g;
      }
      nearest[k] = to.NearestTo(p.x, p.y, start, guess2);
    }
  }

  const DrawnCurve& from;
  const IndexedTarget& to;
  int count;
  std::vector<Nearest> nearest;
};

// The branch and bound of every segment of `from`, once its vertex pass is done.
struct SegmentPass {
  explicit SegmentPass(const VertexPass& vertices)
      : vertices(vertices), found(vertices.from.segments.size()) {}

  // Once the vertex pass is done.
  void Prepare() { vm = MaxOverVertices(vertices.nearest); }

  int JobCount() const { return Jobs(static_cast<int>(found.size()), kSegmentRun); }

  void Run(int job) {
    static thread_local NearList near;
    static thread_local std::vector<Span> stack;
    const int first = job * kSegmentRun,
              last = std::min(static_cast<int>(found.size()), first + kSegmentRun);
    for (int i = first; i < last; ++i) {
      found[i] =
          SearchSegment(vertices.from, i, vertices.nearest, vm.value, vertices.to, near, stack);
    }
  }

  DirectedDistance Result() const {
    return Combine(vertices.from, vm, found, vertices.to.pieces(), vertices.nearest);
  }

  const VertexPass& vertices;
  VertexMax vm;
  std::vector<SegmentSearch> found;
};

// The crossings and touchings of a curve with itself (index: its own), up
// to a cap. The jobs share the number of crossings found and stop at the
// next segment once it reaches the cap. A count under the cap never stops a
// job, so it is exact; one at or above it always reaches it, so whether the
// cap is reached does not depend on which jobs ran first.
struct CrossingPass {
  CrossingPass(const DrawnCurve& curve, const IndexedTarget& index, int64_t cap)
      : curve(curve),
        index(index),
        nseg(static_cast<int>(curve.segments.size())),
        narrow(Within30Bits(curve)),
        pass(NextPass()),
        cap(cap),
        counts(Jobs(nseg, kCrossingRun)) {}

  int JobCount() const { return nseg < 2 ? 0 : static_cast<int>(counts.size()); }

  void Run(int job) {
    // marks[j] == mark(i): segment j is already a candidate of segment i.
    // The pass's number in the upper half keeps other passes' marks apart.
    static thread_local std::vector<uint64_t> marks;
    if (marks.size() < static_cast<size_t>(nseg)) marks.resize(nseg, 0);
    const auto mark = [this](int i) { return (uint64_t(pass) << 32) | uint32_t(i); };
    const int first = job * kCrossingRun, last = std::min(nseg, first + kCrossingRun);
    std::vector<uint32_t> later;
    int64_t crossings = 0, touchings = 0;
    for (int i = first; i < last; ++i) {
      if (Capped()) break;
      const int64_t crossingsBefore = crossings;
      // The later segments whose chunks meet one of segment i's chunks, once each.
      later.clear();
      index.ChunksOf(i, [&](const BBox& box) {
        index.Overlapping(box, [&](uint32_t j) {
          if (j > static_cast<uint32_t>(i) && j < static_cast<uint32_t>(nseg) &&
              marks[j] != mark(i)) {
            marks[j] = mark(i);
            later.push_back(j);
          }
        });
      });
      for (const uint32_t j : later) {
        if (SegmentsAdjacent(curve, i, static_cast<int>(j))) continue;
        const Meeting m = narrow ? Meet<int64_t>(curve.segments[i], curve.segments[j])
                                 : Meet<__int128>(curve.segments[i], curve.segments[j]);
        crossings += m == Meeting::Cross;
        touchings += m == Meeting::Touch;
      }
      if (cap != kNoCrossingCap && crossings > crossingsBefore)
        found.fetch_add(crossings - crossingsBefore, std::memory_order_relaxed);
    }
    counts[job] = {crossings, touchings};
  }

  // Once every job has run.
  SelfCrossings Result() const {
    if (Capped()) return {cap, 0, true};
    SelfCrossings total;
    for (const SelfCrossings& c : counts) {
      total.crossings += c.crossings;
      total.touchings += c.touchings;
    }
    return total;
  }

  const DrawnCurve& curve;
  const IndexedTarget& index;
  int nseg;
  bool narrow;
  uint32_t pass;
  int64_t cap;
  std::atomic<int64_t> found{0};  // crossings found by all jobs so far (capped counts only)
  std::vector<SelfCrossings> counts;
  bool Capped() const { return found.load(std::memory_order_relaxed) >= cap; }
  // Never 0, the mark of no pass.
  static uint32_t NextPass() {
    static std::atomic<uint32_t> passes{0};
    uint32_t p = ++passes;
    while (p == 0) p = ++passes;
    return p;
  }
};

// A pass's jobs: run(0 .. jobs - 1), each writing only its own results.
struct PassJobs {
  int count;
  std::function<void(int)> run;
};

// Every job of the passes, in the order given (free threads take the
// earlier ones first): through ParallelFor when parallel, otherwise in
// order on the calling thread. Returns once all have run.
void RunJobs(const std::vector<PassJobs>& passes, bool parallel) {
  std::vector<const PassJobs*> of;  // the pass of each job
  std::vector<int> index;           // the job's number in its pass
  for (const PassJobs& p : passes) {
    for (int j = 0; j < p.count; ++j) {
      of.push_back(&p);
      index.push_back(j);
    }
  }
  const auto run = [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) of[k]->run(index[k]);
  };
  if (parallel) {
    ParallelFor(of.size(), 1, run);
  } else {
    run(0, of.size());
  }
}

// The runs of the indexes, then each index's nodes.
void BuildIndexes(std::initializer_list<IndexedTarget*> indexes, bool parallel) {
  std::vector<PassJobs> runs;
  for (IndexedTarget* index : indexes)
    runs.push_back({index->RunCount(), [index](int t) { index->BuildRun(t); }});
  RunJobs(runs, parallel);
  std::vector<PassJobs> cells;
  for (IndexedTarget* index : indexes) {
    index->Layout();
    cells.push_back({index->RunCount(), [index](int t) { index->CellsOfRun(t); }});
  }
  RunJobs(cells, parallel);
  // A share per thread at most: each reads every chunk's cell.
  const int shares = parallel ? std::min(16, ParallelThreads()) : 1;
  std::vector<PassJobs> leaves;
  for (IndexedTarget* index : indexes) {
    index->Place(shares);
    leaves.push_back({index->ShareCount(), [index](int share) { index->FillLeaves(share); }});
  }
  RunJobs(leaves, parallel);
  for (IndexedTarget* index : indexes) index->Levels();
}

}  // namespace

__int128 DoubledArea(const DrawnCurve& c) {
  if (!c.closed) return 0;
  __int128 sum = 0;
  const int strokes = static_cast<int>(c.strokeStarts.size());
  for (int k = 0; k < strokes; ++k) {
    const int first = c.strokeStarts[k];
    const int end = k + 1 < strokes ? c.strokeStarts[k + 1] : static_cast<int>(c.vertices.size());
    for (int j = first; j < end; ++j) {
      const TPoint p = c.vertices[j];
      const TPoint q = c.vertices[j + 1 < end ? j + 1 : first];
      sum += __int128(p.x) * q.y - __int128(q.x) * p.y;
    }
  }
  return sum;
}

SelfCrossings SelfCrossingsOf(const DrawnCurve& curve, int64_t cap) {
  if (curve.segments.size() < 2) return {};
  IndexedTarget index(curve);
  const bool parallel = index.PieceCount() >= kParallelPieces;
  BuildIndexes({&index}, parallel);
  CrossingPass crossings(curve, index, cap);
  RunJobs({{crossings.JobCount(), [&crossings](int job) { crossings.Run(job); }}}, parallel);
  return crossings.Result();
}

std::optional<double> PercentChange(double before, double after) {
  if (before == 0) {
    if (after == 0) return 0.0;
    return std::nullopt;
  }
  return 100.0 * (after - before) / before;
}

RunMeasures MeasureRun(const DrawnCurve& input, const DrawnCurve& result) {
  RunMeasures m;
  if (input.closed && result.closed) {
    m.areaDefined = true;
    const __int128 ai = DoubledArea(input);
    const __int128 ar = DoubledArea(result);
    const __int128 mi = ai < 0 ? -ai : ai;
    const __int128 mr = ar < 0 ? -ar : ar;
    m.inputArea = static_cast<double>(static_cast<long double>(mi) / 2);
    m.resultArea = static_cast<double>(static_cast<long double>(mr) / 2);
    if (mi == 0) {
      m.areaChangePercent = mr == 0 ? std::optional<double>(0.0) : std::nullopt;
    } else {
      m.areaChangePercent = static_cast<double>(100.0L * static_cast<long double>(mr - mi) /
                                                static_cast<long double>(mi));
    }
  }
  if (input.Empty() || result.Empty()) {
    m.inputLength = Length(input);
    m.resultLength = Length(result);
    m.lengthChangePercent = PercentChange(m.inputLength, m.resultLength);
    m.hausdorff.defined = input.Empty() && result.Empty();
    m.resultCrossings = SelfCrossingsOf(result, kMeasuredCrossingCap);
    return m;
  }
  // Both indexes (with the segment lengths on the way); then the vertices
  // of both directions and the crossings; then the segments, which need
  // their direction's largest vertex distance. The heavier direction (the
  // result against the input, whose index is the larger one) comes first.
  IndexedTarget inIndex(input), resIndex(result);
  const bool parallel = inIndex.PieceCount() + resIndex.PieceCount() >= kParallelPieces;
  BuildIndexes({&inIndex, &resIndex}, parallel);
  VertexPass inVertices(input, resIndex), resVertices(result, inIndex);
  SegmentPass inSegments(inVertices), resSegments(resVertices);
  CrossingPass crossings(result, resIndex, kMeasuredCrossingCap);
  RunJobs({{resVertices.JobCount(), [&](int job) { resVertices.Run(job); }},
           {inVertices.JobCount(), [&](int job) { inVertices.Run(job); }},
           {crossings.JobCount(), [&](int job) { crossings.Run(job); }}},
          parallel);
  resSegments.Prepare();
  inSegments.Prepare();
  RunJobs({{resSegments.JobCount(), [&](int job) { resSegments.Run(job); }},
           {inSegments.JobCount(), [&](int job) { inSegments.Run(job); }}},
          parallel);
  m.inputLength = inIndex.Length();
  m.resultLength = resIndex.Length();
  m.lengthChangePercent = PercentChange(m.inputLength, m.resultLength);
  m.hausdorff.defined = true;
  m.resultCrossings = crossings.Result();
  m.deviation = DeviationOf(inVertices.nearest, inVertices.count);
  m.hausdorff.inputToResult = inSegments.Result();
  m.hausdorff.resultToInput = resSegments.Result();
  return m;
}

std::vector<double> VertexDistancesTo(const DrawnCurve& from, const DrawnCurve& to) {
  if (to.Empty()) return {};
  IndexedTarget index(to);
  VertexPass vertices(from, index);
  const bool parallel =
      index.PieceCount() + static_cast<size_t>(vertices.nearest.size()) >= kParallelPieces;
  BuildIndexes({&index}, parallel);
  RunJobs({{vertices.JobCount(), [&vertices](int job) { vertices.Run(job); }}}, parallel);
  std::vector<double> distances(vertices.nearest.size());
  for (size_t k = 0; k < distances.size(); ++k) distances[k] = std::sqrt(vertices.nearest[k].d2);
  return distances;
}

}  // namespace pelorin
