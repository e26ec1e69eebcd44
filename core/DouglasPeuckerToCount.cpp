/*
 * Thins strokes to a requested number of points by ranking every possible split by how far its
 * point lies from its chord. Each stroke is first split on its own, through a heap of ranges, into
 * a list of splits in the order they would be taken. Those lists are then merged: the best next
 * split over all strokes is taken until the target is met or none is left. Only flags are set
 * along the way, so the output keeps the input order.
 */
#include "core/DouglasPeuckerToCount.h"

#include <algorithm>
#include <queue>

#include "core/FarthestPoint.h"
#include "core/Strokes.h"

namespace pelorin {

namespace {

struct Range {
  int32_t first, last;
  // Set to -1 when the range has no farthest item, which stops it from being split.
  int32_t at;  // the farthest interior position
  double deviation;
};

struct Smaller {
  // The priority queue puts its greatest element on top, so on equal deviations the higher
  // position must count as smaller for the lowest one to come out first.
  bool operator()(const Range& a, const Range& b) const {
    if (a.deviation != b.deviation) return a.deviation < b.deviation;
    return a.at > b.at;
  }
};

Range FarthestOf(std::span<const TPoint> path, int32_t first, int32_t last, bool small) {
  const Farthest f = FarthestFromChord(path, first, last, small);
  return Range{first, last, f.distance < 0 ? -1 : f.at, f.distance};
}

}  // namespace

std::vector<Split> SplitsByDeviation(std::span<const TPoint> path, size_t maxSplits) {
  std::vector<Split> splits;
  const int32_t n = static_cast<int32_t>(path.size());
  if (n < 3) return splits;
  // Computed once for the whole path, since a bound on all points also holds for each subrange.
  const bool small = SmallSpan(path);
  std::priority_queue<Range, std::vector<Range>, Smaller> queue;
  queue.push(FarthestOf(path, 0, n - 1, small));
  while (!queue.empty() && splits.size() < maxSplits) {
    const Range r = queue.top();
    queue.pop();
    if (r.at < 0 || !(r.deviation > 0)) continue;
    splits.push_back({r.at, r.deviation});
    // A half needs an interior item to be queued: splitting 0..4 at 1 drops 0..1 and queues 1..4.
    // A half may deviate more than its parent, so the deviations returned need not decrease.
    if (r.at - r.first >= 2) queue.push(FarthestOf(path, r.first, r.at, small));
    if (r.last - r.at >= 2) queue.push(FarthestOf(path, r.at, r.last, small));
  }
  return splits;
}

std::vector<TPoint> DouglasPeuckerToCount(std::span<const TPoint> items, int32_t targetPoints,
                                          bool closed) {
  const std::vector<std::span<const TPoint>> strokes = SplitStrokes(items);
  // With several strokes the closed flag has no effect.
  const bool oneClosed = closed && strokes.size() == 1;
  struct Stroke {
    std::vector<TPoint> path;
    std::vector<Split> splits;
    size_t start;
    size_t taken = 0;
    std::vector<bool> kept;
  };
  std::vector<Stroke> all;
  long long keptPoints = 0;
  size_t start = 0;
  for (const std::span<const TPoint> stroke : strokes) {
    Stroke s{std::vector<TPoint>(stroke.begin(), stroke.end()), {}, start, 0, {}};
    s.kept.assign(s.path.size(), stroke.size() < 3);
    if (stroke.size() >= 3) {
      if (oneClosed) s.path.push_back(stroke.front());
      // No stroke takes more splits than the whole target.
      s.splits = SplitsByDeviation(s.path, static_cast<size_t>(std::max(targetPoints, 0)));
      s.kept.assign(s.path.size(), false);
      s.kept.front() = true;
      s.kept.back() = true;
      // A closed path ends in a copy of its first item, which counts once and is left out of the
      // output.
      keptPoints += oneClosed ? 1 : 2;
    } else {
      keptPoints += static_cast<long long>(stroke.size());
    }
    // Skips the separator too, so start plus a split's position orders ties across strokes by
    // place in items.
    start += stroke.size() + 1;
    all.push_back(std::move(s));
  }
  // Each stroke's splits are its own heap's order; the next split over all
  // strokes is the largest of their next ones, as one heap over all would give.
  while (keptPoints < targetPoints) {
    // Two long open strokes start at 4 kept points, so a target of 5 takes one split. If the ends
    // alone reach the target, nothing is split and the result may exceed it.
    Stroke* best = nullptr;
    for (Stroke& s : all) {
      if (s.taken == s.splits.size()) continue;
      if (best == nullptr) {
        best = &s;
        continue;
      }
      const Split& a = s.splits[s.taken];
      const Split& b = best->splits[best->taken];
      if (a.deviation > b.deviation ||
          (a.deviation == b.deviation && s.start + a.position < best->start + b.position))
        best = &s;
    }
    if (best == nullptr) break;
    best->kept[best->splits[best->taken++].position] = true;
    ++keptPoints;
  }
  std::vector<TPoint> result;
  for (size_t s = 0; s < all.size(); ++s) {
    if (s > 0) result.push_back(kSeparator);
    // A closed stroke of one or two items got no copy, so its path stays below 4 and is output
    // whole.
    const size_t end =
        oneClosed && all[s].path.size() >= 4 ? all[s].path.size() - 1 : all[s].path.size();
    for (size_t i = 0; i < end; ++i)
      if (all[s].kept[i]) result.push_back(all[s].path[i]);
  }
  return result;
}

}  // namespace pelorin
