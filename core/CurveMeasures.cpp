#include "core/CurveMeasures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <boost/iterator/function_output_iterator.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace pelorin {

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Item = std::pair<BBox, uint32_t>;
using Tree = bgi::rtree<Item, bgi::quadratic<16>>;

// The refinement stops where a sub-segment's bound is within this of the
// best distance found; the rest of the tolerance covers rounding.
constexpr double kRefine = kHausdorffTolerance - 1e-4;

// A piece of the curve distances are measured to: a segment from (ax, ay)
// along (dx, dy), or a lone point (dx = dy = 0). Integer coordinates and
// their differences are exact in double.
struct Piece {
  double ax, ay, dx, dy, len2;
};

std::vector<Piece> PiecesOf(const DrawnCurve& c) {
  std::vector<Piece> out;
  out.reserve(c.segments.size() + c.lonePoints.size());
  for (const CurveSegment& s : c.segments) {
    const double dx = double(s.b.x) - double(s.a.x), dy = double(s.b.y) - double(s.a.y);
    out.push_back({double(s.a.x), double(s.a.y), dx, dy, dx * dx + dy * dy});
  }
  for (int32_t v : c.lonePoints) out.push_back({double(c.vertices[v].x), double(c.vertices[v].y), 0, 0, 0});
  return out;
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

// Loops shorter than this stay on the calling thread.
constexpr int kParallelItems = 512;

// Pieces are indexed in chunks no longer than this, so that the boxes of
// long slanted segments do not cover wide areas they never come near.
constexpr double kChunkLength = 8;
constexpr int kMostChunks = 64;
// Items per R-tree of the forest; the trees are built in parallel.
constexpr size_t kItemsPerTree = 4096;

// The candidates a search ends with: piece and squared distance.
using NearList = std::vector<std::pair<uint32_t, double>>;

// The curve distances are measured to: its segments and lone points, and a
// forest of R-trees over the boxes of their chunks. Each tree holds a run of
// consecutive chunks along the curve, so its bounds stay compact.
class IndexedTarget {
 public:
  explicit IndexedTarget(const DrawnCurve& curve) : pieces_(PiecesOf(curve)) {
    chunkStart_.reserve(pieces_.size() + 1);
    for (size_t i = 0; i < pieces_.size(); ++i) {
      chunkStart_.push_back(items_.size());
      const Piece& s = pieces_[i];
      const double length = std::sqrt(s.len2);
      const int n = static_cast<int>(std::clamp(std::ceil(length / kChunkLength), 1.0, double(kMostChunks)));
      for (int k = 0; k < n; ++k) {
        const double t0 = double(k) / n, t1 = double(k + 1) / n;
        const double x0 = s.ax + t0 * s.dx, y0 = s.ay + t0 * s.dy;
        const double x1 = k + 1 == n ? s.ax + s.dx : s.ax + t1 * s.dx;
        const double y1 = k + 1 == n ? s.ay + s.dy : s.ay + t1 * s.dy;
        items_.emplace_back(BBox(BPoint(std::min(x0, x1), std::min(y0, y1)), BPoint(std::max(x0, x1), std::max(y0, y1))),
                            static_cast<uint32_t>(i));
      }
    }
    chunkStart_.push_back(items_.size());
    const int trees = static_cast<int>((items_.size() + kItemsPerTree - 1) / kItemsPerTree);
    trees_.resize(trees);
    bounds_.resize(trees);
#pragma omp parallel for schedule(dynamic, 1) if (trees > 1)
    for (int t = 0; t < trees; ++t) {
      const auto first = items_.begin() + t * kItemsPerTree;
      const auto last = items_.begin() + std::min(items_.size(), (t + 1) * kItemsPerTree);
      trees_[t] = Tree(first, last);  // packed: one bulk build
      bounds_[t] = trees_[t].bounds();
    }
  }

  const std::vector<Piece>& pieces() const { return pieces_; }

  // Calls each(item) for every chunk whose box meets the box.
  template <class Each>
  void Query(const BBox& box, Each&& each) const {
    for (size_t t = 0; t < trees_.size(); ++t) {
      if (!bg::intersects(bounds_[t], box)) continue;
      trees_[t].query(bgi::intersects(box), boost::make_function_output_iterator(each));
    }
  }

  // The boxes of piece i's chunks.
  template <class Each>
  void ChunksOf(uint32_t i, Each&& each) const {
    for (size_t k = chunkStart_[i]; k < chunkStart_[i + 1]; ++k) each(items_[k].first);
  }

  // The nearest piece to (px, py), whose distance must lie in [lo, hi] (hi
  // may be infinite). Radii lo + 0.5, lo + 1, lo + 2, ... capped at hi are
  // tried in turn; the first within which (SearchRadius2) some piece lies
  // ends the search, and near (when given) receives every piece within it.
  // If none lies within hi, everything is scanned.
  Nearest Search(double px, double py, double lo, double hi, NearList* near) const {
    Nearest n;
    for (double step = 0.5;; step *= 2) {
      const double r = std::min(hi, lo + step);
      const double r2 = SearchRadius2(r);
      // The box reaches a little beyond r so that rounding in the distance
      // cannot hide a piece the plain scan would take.
      const double reach = std::sqrt(r2) * (1 + 1e-9) + 1e-4;
      if (near) near->clear();
      Query(BBox(BPoint(px - reach, py - reach), BPoint(px + reach, py + reach)), [&](const Item& item) {
        const double d2 = Dist2(pieces_[item.second], px, py);
        if (d2 <= r2) {
          n.Take(d2, item.second);
          if (near) near->emplace_back(item.second, d2);
        }
      });
      if (n.Found()) return n;
      if (r >= hi) break;
    }
    if (near) near->clear();
    for (uint32_t id = 0; id < pieces_.size(); ++id) {
      const double d2 = Dist2(pieces_[id], px, py);
      n.Take(d2, id);
      if (near) near->emplace_back(id, d2);
    }
    return n;
  }

 private:
  std::vector<Piece> pieces_;
  std::vector<Item> items_;  // chunk boxes, piece by piece
  std::vector<size_t> chunkStart_;
  std::vector<Tree> trees_;
  std::vector<BBox> bounds_;
};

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
  double best = -1;   // largest distance met inside the segment
  double t = 0;       // where, as a fraction of the segment
  uint32_t id = 0;    // the nearest piece there
  double upper = 0;   // largest bound of the sub-segments it left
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
SegmentSearch SearchSegment(const DrawnCurve& from, int i, const std::vector<Nearest>& atVertex, double floor,
                            const IndexedTarget& to, NearList& near) {
  const std::vector<Piece>& pieces = to.pieces();
  const CurveSegment& s = from.segments[i];
  const Nearest& n0 = atVertex[s.va];
  const Nearest& n1 = atVertex[s.vb < 0 ? from.vertices.size() : static_cast<size_t>(s.vb)];
  const double ax = s.a.x, ay = s.a.y;
  const double dx = double(s.b.x) - ax, dy = double(s.b.y) - ay;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double f0 = std::sqrt(n0.d2), f1 = std::sqrt(n1.d2);
  double ub = 0.5 * (f0 + f1 + length);
  for (const uint32_t id : {n0.id, n1.id}) {
    ub = std::min(ub, std::sqrt(std::max(Dist2(pieces[id], ax, ay), Dist2(pieces[id], ax + dx, ay + dy))));
  }
  struct Span {
    double t0, t1, f0, f1, ub;
  };
  SegmentSearch r;
  std::vector<Span> stack{{0.0, 1.0, f0, f1, ub}};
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
    const Nearest n = to.Search(mx, my, lo, std::min(sp.ub, std::min(sp.f0, sp.f1) + half), &near);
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
DirectedDistance Combine(const DrawnCurve& from, const VertexMax& vm, const std::vector<SegmentSearch>& found,
                         const std::vector<Piece>& pieces, const std::vector<Nearest>& atVertex) {
  DirectedDistance d;
  const TPoint v = vm.at < static_cast<int>(from.vertices.size()) ? from.vertices[vm.at] : from.segments.back().b;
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
// values fit in 33 bits, their products in 66.
inline __int128 Orient(TPoint a, TPoint b, TPoint c) {
  const int64_t ux = int64_t(b.x) - a.x, uy = int64_t(b.y) - a.y;
  const int64_t wx = int64_t(c.x) - a.x, wy = int64_t(c.y) - a.y;
  return __int128(ux) * wy - __int128(uy) * wx;
}

inline bool Opposite(__int128 p, __int128 q) { return (p > 0 && q < 0) || (p < 0 && q > 0); }

// p, known to lie on the line a -> b, lies on the segment.
inline bool InBox(TPoint a, TPoint b, TPoint p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

enum class Meeting { None, Cross, Touch };

// How two segments of positive length meet. If they share a point without
// crossing properly, an end of one lies on the other.
Meeting Meet(const CurveSegment& s, const CurveSegment& t) {
  const __int128 o1 = Orient(s.a, s.b, t.a), o2 = Orient(s.a, s.b, t.b);
  const __int128 o3 = Orient(t.a, t.b, s.a), o4 = Orient(t.a, t.b, s.b);
  if (Opposite(o1, o2) && Opposite(o3, o4)) return Meeting::Cross;
  if ((o1 == 0 && InBox(s.a, s.b, t.a)) || (o2 == 0 && InBox(s.a, s.b, t.b)) ||
      (o3 == 0 && InBox(t.a, t.b, s.a)) || (o4 == 0 && InBox(t.a, t.b, s.b))) {
    return Meeting::Touch;
  }
  return Meeting::None;
}

double Length(const DrawnCurve& c) {
  long double sum = 0;
  for (const CurveSegment& s : c.segments) {
    const long double dx = static_cast<long double>(int64_t(s.b.x) - s.a.x);
    const long double dy = static_cast<long double>(int64_t(s.b.y) - s.a.y);
    sum += std::sqrt(dx * dx + dy * dy);
  }
  return static_cast<double>(sum);
}

__int128 Doubled(const DrawnCurve& c) {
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

// The per-vertex nearest pieces of `from` against `to`: one entry per vertex,
// and one more for the closing target when the curve has a closing line.
// Each search starts from the previous vertex's distance, which only saves
// work: the nearest piece found is the same from any start.
std::vector<Nearest> VertexNearest(const DrawnCurve& from, const IndexedTarget& to) {
  const bool target = !from.segments.empty() && from.segments.back().vb < 0;
  std::vector<TPoint> points = from.vertices;
  if (target) points.push_back(from.segments.back().b);
  const int n = static_cast<int>(points.size());
  std::vector<Nearest> out(n);
  constexpr int kRun = 256;
#pragma omp parallel for schedule(dynamic, 1) if (n > kParallelItems)
  for (int first = 0; first < n; first += kRun) {
    const int last = std::min(n, first + kRun);
    double prev = -1;
    for (int k = first; k < last; ++k) {
      const TPoint p = points[k];
      double lo = 0, hi = INFINITY;
      if (prev >= 0) {
        const TPoint q = points[k - 1];
        const double step = std::hypot(double(p.x) - q.x, double(p.y) - q.y);
        lo = std::max(0.0, prev - step);
        hi = prev + step;
      }
      out[k] = to.Search(p.x, p.y, lo, hi, nullptr);
      prev = std::sqrt(out[k].d2);
    }
  }
  return out;
}

DirectedDistance Directed(const DrawnCurve& from, const IndexedTarget& to, const std::vector<Nearest>& atVertex) {
  const VertexMax vm = MaxOverVertices(atVertex);
  const int nseg = static_cast<int>(from.segments.size());
  std::vector<SegmentSearch> found(nseg);
#pragma omp parallel if (nseg > kParallelItems)
  {
    NearList near;
#pragma omp for schedule(dynamic, 64)
    for (int i = 0; i < nseg; ++i) found[i] = SearchSegment(from, i, atVertex, vm.value, to, near);
  }
  return Combine(from, vm, found, to.pieces(), atVertex);
}

// index: the curve's own.
SelfCrossings CrossingsWith(const DrawnCurve& curve, const IndexedTarget& index) {
  const int nseg = static_cast<int>(curve.segments.size());
  int64_t crossings = 0, touchings = 0;
#pragma omp parallel reduction(+ : crossings, touchings) if (nseg > kParallelItems)
  {
    std::vector<uint32_t> later;
#pragma omp for schedule(dynamic, 256)
    for (int i = 0; i < nseg; ++i) {
      // The later segments whose chunks meet one of segment i's chunks, once each.
      later.clear();
      index.ChunksOf(i, [&](const BBox& box) {
        index.Query(box, [&](const Item& item) {
          if (item.second > static_cast<uint32_t>(i) && item.second < static_cast<uint32_t>(nseg)) {
            later.push_back(item.second);
          }
        });
      });
      std::sort(later.begin(), later.end());
      later.erase(std::unique(later.begin(), later.end()), later.end());
      for (const uint32_t j : later) {
        if (SegmentsAdjacent(curve, i, static_cast<int>(j))) continue;
        switch (Meet(curve.segments[i], curve.segments[j])) {
          case Meeting::Cross: ++crossings; break;
          case Meeting::Touch: ++touchings; break;
          case Meeting::None: break;
        }
      }
    }
  }
  return {crossings, touchings};
}

}  // namespace

DirectedDistance DirectedHausdorff(const DrawnCurve& from, const DrawnCurve& to) {
  if (from.Empty() || to.Empty()) return {};
  const IndexedTarget target(to);
  return Directed(from, target, VertexNearest(from, target));
}

HausdorffDistance Hausdorff(const DrawnCurve& input, const DrawnCurve& result) {
  return MeasureRun(input, result).hausdorff;
}

VertexDeviation VertexDeviationOf(const DrawnCurve& input, const DrawnCurve& result) {
  if (input.vertices.empty() || result.Empty()) return {};
  const IndexedTarget target(result);
  return DeviationOf(VertexNearest(input, target), static_cast<int>(input.vertices.size()));
}

double CurveLength(const DrawnCurve& curve) { return Length(curve); }

__int128 DoubledArea(const DrawnCurve& curve) { return Doubled(curve); }

SelfCrossings SelfCrossingsOf(const DrawnCurve& curve) {
  if (curve.segments.size() < 2) return {};
  return CrossingsWith(curve, IndexedTarget(curve));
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
  m.inputLength = Length(input);
  m.resultLength = Length(result);
  m.lengthChangePercent = PercentChange(m.inputLength, m.resultLength);
  if (input.closed && result.closed) {
    m.areaDefined = true;
    const __int128 ai = Doubled(input);
    const __int128 ar = Doubled(result);
    const __int128 mi = ai < 0 ? -ai : ai;
    const __int128 mr = ar < 0 ? -ar : ar;
    m.inputArea = static_cast<double>(static_cast<long double>(mi) / 2);
    m.resultArea = static_cast<double>(static_cast<long double>(mr) / 2);
    if (mi == 0) {
      m.areaChangePercent = mr == 0 ? std::optional<double>(0.0) : std::nullopt;
    } else {
      m.areaChangePercent =
          static_cast<double>(100.0L * static_cast<long double>(mr - mi) / static_cast<long double>(mi));
    }
  }
  if (input.Empty() || result.Empty()) {
    m.hausdorff.defined = input.Empty() && result.Empty();
    m.resultCrossings = SelfCrossingsOf(result);
    return m;
  }
  m.hausdorff.defined = true;
  const IndexedTarget inIndex(input);
  const IndexedTarget resIndex(result);
  m.resultCrossings = result.segments.size() < 2 ? SelfCrossings{} : CrossingsWith(result, resIndex);
  const std::vector<Nearest> inNearest = VertexNearest(input, resIndex);
  const std::vector<Nearest> resNearest = VertexNearest(result, inIndex);
  m.deviation = DeviationOf(inNearest, static_cast<int>(input.vertices.size()));
  m.hausdorff.inputToResult = Directed(input, resIndex, inNearest);
  m.hausdorff.resultToInput = Directed(result, inIndex, resNearest);
  return m;
}

}  // namespace pelorin
