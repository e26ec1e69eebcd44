#pragma once
// Douglas-Peucker that adds no crossing: a chord is kept in place of the
// items it skips only when it is within the tolerance and meets no other
// segment; otherwise the range is split at its farthest item anyway.

#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The strokes in order, each range first .. last depth first (the lower
// half before the upper): a range with interior items takes its farthest
// one (LineDistance from the chord, core/PlanarDistance.h; the lowest
// position on equal distances). When that distance is at most tolerance
// (px; equal is within) and the chord conflicts (SegmentsConflict,
// core/SegmentIntersection.h) with no segment standing at that moment
// (every input segment not yet replaced, of every stroke, but the range's
// own; every chord kept so far), the chord replaces the range; otherwise the
// range splits at that item. So the result has no crossing, touching or
// overlap that the input does not have, within a stroke or between strokes.
// Separators are kept; a closed curve is the open path back to its first
// item (core/Strokes.h). A grid of the cells each segment passes through
// (core/SegmentGrid.h) finds the segments a chord may meet.
std::vector<TPoint> TopologyPreservingDouglasPeucker(std::span<const TPoint> items,
                                                     double tolerance, bool closed);
// Measured figures: docs/performance.md ("The catalogue").

}  // namespace pelorin
