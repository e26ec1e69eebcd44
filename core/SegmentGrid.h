#pragma once
// The segments that may meet a segment: a uniform grid of whole-pixel cells
// over the points' bounding box, each segment listed in the cells it passes
// through (not the cells of its bounding box), so a cell holds only the
// segments that run through it.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/Point.h"

namespace pelorin {

class SegmentGrid {
 public:
  // The paths' segments: segment g runs from points[g] to points[g + 1] for
  // every g from first to last - 1 of a path (first, last); every other
  // position g (a path's last point) takes the id g but no segment. Every
  // segment added later must have its ends among the points' bounding box.
  // The cell side is a power of two: cellShift's, or when that is negative
  // one chosen from the points (tests fix it to put segments on borders).
  SegmentGrid(std::span<const TPoint> points, std::span<const std::pair<int32_t, int32_t>> paths,
              int cellShift = -1);

  // Adds the living segment ab; its id is the next one after the points'.
  int32_t Add(TPoint a, TPoint b);
  void Kill(int32_t id);

  // Whether ab (ends within the bounding box) conflicts (SegmentsConflict,
  // core/SegmentIntersection.h) with a living segment whose id is not in
  // [skipLo, skipHi): exactly what testing every such segment gives.
  bool Conflicts(TPoint a, TPoint b, int32_t skipLo, int32_t skipHi);

  // The cell side in pixels; the cells' lowest corner is the bounding box's
  // lowest x and y.
  int64_t CellSide() const { return int64_t{1} << shift_; }

 private:
  // A segment with what a query asks of it, in one place: when a query last
  // looked at it, and whether it stands.
  struct Segment {
    TPoint a, b;
    uint32_t seen;
    uint32_t alive;
  };
  // Calls visit(cell) for every cell whose half-open square [x, x + side) x
  // [y, y + side) holds a point of ab, and for some neighbours of those where
  // ab runs along a border or through a corner, each once; stops at the
  // first visit that returns false and then returns false.
  template <class Visit>
  bool ForEachCell(TPoint a, TPoint b, Visit&& visit) const;
  template <class Wide, class Visit>
  bool ForEachCellWith(TPoint a, TPoint b, Visit&& visit) const;

  int64_t loX_ = 0, loY_ = 0;
  int shift_ = 0;  // the cell side is 2^shift_
  int64_t nx_ = 1, ny_ = 1;
  bool narrow_ = true;  // every coordinate difference below 2^31: 64-bit products
  // The points' segments by cell (counted, then filled: one array).
  std::vector<int32_t> start_, listed_;
  // Segments added later, by cell: a list through `added_` from `head_`.
  std::vector<int32_t> head_;
  struct Link {
    int32_t id, next;
  };
  std::vector<Link> added_;
  int32_t firstAdded_ = 0;  // the id of the first segment added after the points'
  std::vector<Segment> segments_;
  uint32_t stamp_ = 0;
};

}  // namespace pelorin
