#include "core/SegmentGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/SegmentIntersection.h"

namespace pelorin {

namespace {

// Tuned on the 32768-point ring, walk and spiral (docs/performance.md): a
// cell per segment or so, and a typical segment across a few cells, so a
// cell lists few segments and a segment few cells.
constexpr double kCellsPerSegment = 1.0;
constexpr double kCellsAlongTypical = 8.0;
constexpr double kMaxCells = double{1 << 20};
constexpr int32_t kNeighbours = 6;

// Whether the bounding boxes of ab and cd share a point: segments that meet do.
bool BoxesMeet(TPoint a, TPoint b, TPoint c, TPoint d) {
  return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x) &&
         std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

// Which side of the line through a and b c lies on (0: on it), by an exact
// 64-bit cross product (every coordinate difference below 2^31); whether c
// and d lie strictly on one side, so the segments share no point and
// SegmentsConflict is false.
int64_t Side(TPoint a, TPoint b, TPoint c) {
  return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}
bool StrictlyOneSide(TPoint a, TPoint b, TPoint c, TPoint d) {
  const int64_t oc = Side(a, b, c), od = Side(a, b, d);
  return (oc > 0 && od > 0) || (oc < 0 && od < 0);
}

}  // namespace

template <class Visit>
bool SegmentGrid::ForEachCell(TPoint a, TPoint b, Visit&& visit) const {
  return narrow_ ? ForEachCellWith<int64_t>(a, b, visit) : ForEachCellWith<__int128>(a, b, visit);
}

// Column by column from the left end: within a column the segment's rows
// run from the row of its y at the column's left border (or its left end)
// to that at the right border (or its right end). A border's row is
// floor(y / side) with y = ay + (x - ax) dy / dx, exact in Wide, stepped
// from border to border by a quotient and a remainder. A segment within two
// columns and two rows takes its bounding box's cells (two more at most).
template <class Wide, class Visit>
bool SegmentGrid::ForEachCellWith(TPoint a, TPoint b, Visit&& visit) const {
  if (a.x > b.x) std::swap(a, b);
  const int64_t ax = int64_t{a.x} - loX_, ay = int64_t{a.y} - loY_;
  const int64_t bx = int64_t{b.x} - loX_, by = int64_t{b.y} - loY_;
  const int64_t k0 = ax >> shift_, k1 = bx >> shift_;
  const int64_t rowA = ay >> shift_, rowB = by >> shift_;
  auto column = [&](int64_t k, int64_t r0, int64_t r1) {
    if (r0 > r1) std::swap(r0, r1);
    for (int64_t r = r0; r <= r1; ++r)
      if (!visit(static_cast<size_t>(r * nx_ + k))) return false;
    return true;
  };
  if (k0 == k1) return column(k0, rowA, rowB);
  if (k1 == k0 + 1 && (rowA - rowB <= 1 && rowB - rowA <= 1))
    return column(k0, rowA, rowB) && column(k1, rowA, rowB);
  // Past here bx > ax. At the border x, y * dx = ay * dx + (x - ax) * dy >= 0.
  const Wide side = Wide{1} << shift_;
  const Wide dx = bx - ax, dy = by - ay, den = dx * side;
  const Wide num = Wide{ay} * dx + ((Wide{k0} + 1) * side - ax) * dy;
  Wide row = num / den, rem = num % den;
  const Wide step = dy * side;
  Wide rowStep = step / den, remStep = step % den;
  if (remStep < 0) remStep += den, --rowStep;
  int64_t left = rowA;
  for (int64_t k = k0; k < k1; ++k) {
    const int64_t right = static_cast<int64_t>(row);
    if (!column(k, left, right)) return false;
    left = right;
    row += rowStep;
    rem += remStep;
    if (rem >= den) rem -= den, ++row;
  }
  return column(k1, left, rowB);
}

SegmentGrid::SegmentGrid(std::span<const TPoint> points,
                         std::span<const std::pair<int32_t, int32_t>> paths, int cellShift) {
  int64_t hiX = 0, hiY = 0;
  if (!points.empty()) {
    loX_ = hiX = points[0].x;
    loY_ = hiY = points[0].y;
  }
  for (const TPoint& p : points) {
    loX_ = std::min<int64_t>(loX_, p.x), hiX = std::max<int64_t>(hiX, p.x);
    loY_ = std::min<int64_t>(loY_, p.y), hiY = std::max<int64_t>(hiY, p.y);
  }
  constexpr int64_t kNarrow = int64_t{1} << 31;
  narrow_ = hiX - loX_ < kNarrow && hiY - loY_ < kNarrow;

  double along = 0;
  size_t count = 0;
  for (const auto& [first, last] : paths) {
    for (int32_t g = first; g < last; ++g) {
      along += static_cast<double>(std::max(std::llabs(int64_t{points[g + 1].x} - points[g].x),
                                            std::llabs(int64_t{points[g + 1].y} - points[g].y)));
      ++count;
    }
  }
  const double w = static_cast<double>(hiX - loX_) + 1, h = static_cast<double>(hiY - loY_) + 1;
  const double typical = count > 0 ? along / static_cast<double>(count) : 1;
  const double bySize =
      std::sqrt(w * h / (static_cast<double>(std::max<size_t>(count, 1)) * kCellsPerSegment));
  // A power of two, so a cell is a shift away.
  const double side = std::max({bySize, typical / kCellsAlongTypical, 1.0});
  if (cellShift >= 0)
    shift_ = std::min(cellShift, 32);
  else
    while (static_cast<double>(int64_t{1} << shift_) < side) ++shift_;
  auto cells = [&] {
    return (static_cast<double>((hiX - loX_) >> shift_) + 1) *
           (static_cast<double>((hiY - loY_) >> shift_) + 1);
  };
  while (cells() > kMaxCells) ++shift_;
  nx_ = ((hiX - loX_) >> shift_) + 1;
  ny_ = ((hiY - loY_) >> shift_) + 1;
  const size_t nCells = static_cast<size_t>(nx_ * ny_);

  firstAdded_ = static_cast<int32_t>(points.size());
  segments_.assign(points.size(), Segment{{}, {}, 0, 0});
  for (const auto& [first, last] : paths)
    for (int32_t g = first; g < last; ++g) segments_[g] = {points[g], points[g + 1], 0, 1};
  // Counted, then each segment's id written into its cells in id order.
  start_.assign(nCells + 1, 0);
  for (size_t g = 0; g < points.size(); ++g) {
    if (segments_[g].alive == 0) continue;
    ForEachCell(segments_[g].a, segments_[g].b, [&](size_t cell) {
      ++start_[cell + 1];
      return true;
    });
  }
  for (size_t c = 0; c < nCells; ++c) start_[c + 1] += start_[c];
  listed_.resize(static_cast<size_t>(start_[nCells]));
  std::vector<int32_t> next(start_.begin(), start_.end() - 1);
  for (size_t g = 0; g < points.size(); ++g) {
    if (segments_[g].alive == 0) continue;
    ForEachCell(segments_[g].a, segments_[g].b, [&](size_t cell) {
      listed_[static_cast<size_t>(next[cell]++)] = static_cast<int32_t>(g);
      return true;
    });
  }
  head_.assign(nCells, -1);
}

int32_t SegmentGrid::Add(TPoint a, TPoint b) {
  const int32_t id = static_cast<int32_t>(segments_.size());
  segments_.push_back({a, b, 0, 1});
  ForEachCell(a, b, [&](size_t cell) {
    added_.push_back({id, head_[cell]});
    head_[cell] = static_cast<int32_t>(added_.size()) - 1;
    return true;
  });
  return id;
}

void SegmentGrid::Kill(int32_t id) { segments_[static_cast<size_t>(id)].alive = 0; }

bool SegmentGrid::Conflicts(TPoint a, TPoint b, int32_t skipLo, int32_t skipHi) {
  if (++stamp_ == 0) {
    for (Segment& s : segments_) s.seen = 0;
    stamp_ = 1;
  }
  auto conflicts = [&](int32_t id) {
    if (id >= skipLo && id < skipHi) return false;
    Segment& s = segments_[static_cast<size_t>(id)];
    if (s.seen == stamp_) return false;
    s.seen = stamp_;
    if (s.alive == 0 || !BoxesMeet(a, b, s.a, s.b)) return false;
    if (!narrow_) return SegmentsConflict(a, b, s.a, s.b);
    const bool firstShared = s.a == a || s.a == b;
    if (firstShared || s.b == a || s.b == b) {
      // A path neighbour: sharing an end with ab, off its line at the other
      // end, it meets ab at that shared end alone.
      if (Side(a, b, firstShared ? s.b : s.a) != 0) return false;
    } else if (StrictlyOneSide(a, b, s.a, s.b) || StrictlyOneSide(s.a, s.b, a, b)) {
      return false;
    }
    return SegmentsConflictNarrow(a, b, s.a, s.b);
  };
  // The ids beside the skipped ones first, nearest first: on a path, the
  // likeliest to meet ab.
  for (int32_t d = 0; d < kNeighbours; ++d) {
    if (skipLo - 1 - d >= 0 && conflicts(skipLo - 1 - d)) return true;
    if (skipHi + d >= 0 && skipHi + d < firstAdded_ && conflicts(skipHi + d)) return true;
  }
  const bool all = ForEachCell(a, b, [&](size_t cell) {
    for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k)
      if (conflicts(listed_[static_cast<size_t>(k)])) return false;
    for (int32_t k = head_[cell]; k >= 0; k = added_[static_cast<size_t>(k)].next)
      if (conflicts(added_[static_cast<size_t>(k)].id)) return false;
    return true;
  });
  return !all;
}

}  // namespace pelorin
