#include "core/TopologyPreservingDouglasPeucker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/FarthestPoint.h"
#include "core/SegmentIntersection.h"
#include "core/Strokes.h"

namespace pelorin {

namespace {

// Whether the bounding boxes of ab and cd share a point: segments that meet do.
bool BoxesMeet(TPoint a, TPoint b, TPoint c, TPoint d) {
  return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x) &&
         std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

struct Segment {
  TPoint a, b;
  bool alive;
};

// Segments in the cells of a uniform grid over the points' bounding box; a
// segment is in every cell its bounding box touches, so two segments that
// meet share a cell.
class SegmentGrid {
 public:
  SegmentGrid(const std::vector<TPoint>& points, size_t expected) {
    int64_t loX = INT64_MAX, loY = INT64_MAX, hiX = INT64_MIN, hiY = INT64_MIN;
    for (const TPoint& p : points) {
      loX = std::min<int64_t>(loX, p.x), hiX = std::max<int64_t>(hiX, p.x);
      loY = std::min<int64_t>(loY, p.y), hiY = std::max<int64_t>(hiY, p.y);
    }
    if (points.empty()) loX = loY = hiX = hiY = 0;
    loX_ = static_cast<double>(loX), loY_ = static_cast<double>(loY);
    // About one cell per point, but no smaller than a typical segment: a
    // segment across many cells is listed in each, and scanned from each.
    double extent = 0;
    for (size_t i = 1; i < points.size(); ++i)
      extent += std::max(std::fabs(static_cast<double>(points[i].x) - points[i - 1].x),
                         std::fabs(static_cast<double>(points[i].y) - points[i - 1].y));
    const double typical = points.size() > 1 ? extent / static_cast<double>(points.size() - 1) : 1;
    const double w = static_cast<double>(hiX - loX) + 1, h = static_cast<double>(hiY - loY) + 1;
    const double bySize = std::sqrt(w * h / static_cast<double>(std::max<size_t>(expected, 1)));
    const double cell = std::max({bySize, typical, 1.0});
    nx_ = std::clamp(static_cast<int>(std::ceil(w / cell)), 1, kMaxSide);
    ny_ = std::clamp(static_cast<int>(std::ceil(h / cell)), 1, kMaxSide);
    cellW_ = w / nx_;
    cellH_ = h / ny_;
    cells_.resize(static_cast<size_t>(nx_) * ny_);
    segments_.reserve(expected * 2);
  }

  int32_t Add(TPoint a, TPoint b, bool alive) {
    const int32_t id = static_cast<int32_t>(segments_.size());
    segments_.push_back({a, b, alive});
    seen_.push_back(0);
    if (alive) Insert(id);
    return id;
  }
  void Kill(int32_t id) { segments_[id].alive = false; }

  // Whether ab conflicts with a living segment whose id is not in [skipLo, skipHi).
  bool Conflicts(TPoint a, TPoint b, int32_t skipLo, int32_t skipHi) {
    ++stamp_;
    const auto [x0, x1] = Span(a.x, b.x, loX_, cellW_, nx_);
    const auto [y0, y1] = Span(a.y, b.y, loY_, cellH_, ny_);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        for (const int32_t id : cells_[static_cast<size_t>(y) * nx_ + x]) {
          if (seen_[id] == stamp_) continue;
          seen_[id] = stamp_;
          const Segment& s = segments_[id];
          if (!s.alive || (id >= skipLo && id < skipHi)) continue;
          if (!BoxesMeet(a, b, s.a, s.b)) continue;
          if (SegmentsConflict(a, b, s.a, s.b)) return true;
        }
      }
    }
    return false;
  }

 private:
  static constexpr int kMaxSide = 1024;

  static std::pair<int, int> Span(int32_t u, int32_t v, double lo, double width, int n) {
    auto cell = [&](int32_t w) {
      return std::clamp(static_cast<int>(std::floor((w - lo) / width)), 0, n - 1);
    };
    return {cell(std::min(u, v)), cell(std::max(u, v))};
  }

  void Insert(int32_t id) {
    const Segment& s = segments_[id];
    const auto [x0, x1] = Span(s.a.x, s.b.x, loX_, cellW_, nx_);
    const auto [y0, y1] = Span(s.a.y, s.b.y, loY_, cellH_, ny_);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y) * nx_ + x].push_back(id);
  }

  double loX_ = 0, loY_ = 0, cellW_ = 1, cellH_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<int32_t>> cells_;
  std::vector<Segment> segments_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

}  // namespace

std::vector<TPoint> TopologyPreservingDouglasPeucker(std::span<const TPoint> items,
                                                     double tolerance, bool closed) {
  const std::vector<std::span<const TPoint>> strokes = SplitStrokes(items);
  const bool oneClosed = closed && strokes.size() == 1;
  // Every stroke's path one after another; the input segment from point g
  // to g + 1 of the same path has id g (a path's last point starts a dead one).
  std::vector<TPoint> points;
  std::vector<std::pair<int32_t, int32_t>> paths;  // first and last point of each
  points.reserve(items.size() + 1);
  for (const std::span<const TPoint> stroke : strokes) {
    const int32_t first = static_cast<int32_t>(points.size());
    points.insert(points.end(), stroke.begin(), stroke.end());
    if (oneClosed && stroke.size() >= 3) points.push_back(stroke.front());
    paths.emplace_back(first, static_cast<int32_t>(points.size()) - 1);
  }
  SegmentGrid grid(points, points.size());
  for (const auto& [first, last] : paths) {
    for (int32_t g = first; g <= last; ++g)
      grid.Add(points[g], g < last ? points[g + 1] : points[g], g < last);
  }

  const bool small = SmallSpan(points);
  std::vector<bool> kept(points.size(), false);
  std::vector<std::pair<int32_t, int32_t>> stack;
  for (const auto& [first, last] : paths) {
    if (last < first) continue;  // an empty stroke
    kept[first] = kept[last] = true;
    if (last - first + 1 < 3) {
      std::fill(kept.begin() + first, kept.begin() + last + 1, true);
      continue;
    }
    stack.emplace_back(first, last);
    while (!stack.empty()) {
      const auto [lo, hi] = stack.back();
      stack.pop_back();
      if (hi - lo < 2) continue;
      const Farthest far = FarthestFromChord(points, lo, hi, small);
      const double best = far.distance;
      const int32_t at = far.at;
      if (best <= tolerance && !grid.Conflicts(points[lo], points[hi], lo, hi)) {
        for (int32_t g = lo; g < hi; ++g) grid.Kill(g);
        grid.Add(points[lo], points[hi], true);
        continue;
      }
      kept[at] = true;
      stack.emplace_back(at, hi);
      stack.emplace_back(lo, at);
    }
  }

  std::vector<TPoint> result;
  result.reserve(items.size());
  for (size_t s = 0; s < paths.size(); ++s) {
    if (s > 0) result.push_back(kSeparator);
    const auto [first, last] = paths[s];
    const bool dropLast = oneClosed && last - first + 1 >= 4;  // the repeated first item
    for (int32_t g = first; g <= last - (dropLast ? 1 : 0); ++g)
      if (kept[g]) result.push_back(points[g]);
  }
  return result;
}

}  // namespace pelorin
