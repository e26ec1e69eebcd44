/*
 * Lays all strokes' paths end to end in one array, so a position names both a point and the input
 * segment starting there. The grid changes with each accepted chord, so every decision depends on
 * those before it. The kept flags then rebuild the strokes.
 */
#include "core/TopologyPreservingDouglasPeucker.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/FarthestPoint.h"
#include "core/SegmentGrid.h"
#include "core/Strokes.h"

namespace pelorin {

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
    // An empty stroke gets last = first - 1: no points, but its entry still yields its separator.
    paths.emplace_back(first, static_cast<int32_t>(points.size()) - 1);
  }
  SegmentGrid grid(points, paths);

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
        // Replaced segments must leave the grid, or later chords would conflict with lines no
        // longer in the result.
        for (int32_t g = lo; g < hi; ++g) grid.Kill(g);
        grid.Add(points[lo], points[hi]);
        continue;
      }
      kept[at] = true;
      // Pushed first, the upper half is popped last, so its chords are tested against those the
      // lower half has settled.
      stack.emplace_back(at, hi);
      stack.emplace_back(lo, at);
    }
  }

  std::vector<TPoint> result;
  result.reserve(items.size());
  for (size_t s = 0; s < paths.size(); ++s) {
    if (s > 0) result.push_back(kSeparator);
    const auto [first, last] = paths[s];
    // Three closed items make a path of 4 points, the shortest with a repeat; 1 or 2 items got
    // none.
    const bool dropLast = oneClosed && last - first + 1 >= 4;  // the repeated first item
    for (int32_t g = first; g <= last - (dropLast ? 1 : 0); ++g)
      if (kept[g]) result.push_back(points[g]);
  }
  return result;
}

}  // namespace pelorin
