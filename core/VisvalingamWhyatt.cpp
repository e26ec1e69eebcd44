#include "core/VisvalingamWhyatt.h"

#include <algorithm>
#include <queue>

#include "core/Strokes.h"

namespace pelorin {

namespace {

__int128 DoubledArea(TPoint a, TPoint b, TPoint c) {
  using I = __int128;
  const I cross = (I(b.x) - a.x) * (I(c.y) - a.y) - (I(b.y) - a.y) * (I(c.x) - a.x);
  return cross < 0 ? -cross : cross;
}

struct Entry {
  __int128 area;
  int32_t position;
  uint32_t stamp;
};

// Orders the heap so that the smallest area, then the lowest position, is on top.
struct Later {
  bool operator()(const Entry& a, const Entry& b) const {
    if (a.area != b.area) return a.area > b.area;
    return a.position > b.position;
  }
};

// A stroke's path and drops, and where its items start among all items.
struct StrokeDrops {
  std::vector<TPoint> path;
  std::vector<AreaDrop> drops;
  size_t start;
  bool closed;
};

std::vector<StrokeDrops> DropsOfStrokes(std::span<const TPoint> items, bool closed) {
  const std::vector<std::span<const TPoint>> strokes = SplitStrokes(items);
  const bool oneClosed = closed && strokes.size() == 1;
  std::vector<StrokeDrops> all;
  size_t start = 0;
  for (const std::span<const TPoint> stroke : strokes) {
    StrokeDrops s{std::vector<TPoint>(stroke.begin(), stroke.end()), {}, start, false};
    if (stroke.size() >= 3) {
      s.closed = oneClosed;
      if (s.closed) s.path.push_back(stroke.front());
      s.drops = VisvalingamDrops(s.path);
    }
    start += stroke.size() + 1;
    all.push_back(std::move(s));
  }
  return all;
}

// The strokes with the first `taken[s]` drops of each removed, joined by separators.
std::vector<TPoint> Assemble(const std::vector<StrokeDrops>& strokes,
                             const std::vector<size_t>& taken) {
  std::vector<TPoint> result;
  for (size_t s = 0; s < strokes.size(); ++s) {
    if (s > 0) result.push_back(kSeparator);
    const StrokeDrops& st = strokes[s];
    std::vector<bool> dropped(st.path.size(), false);
    for (size_t d = 0; d < taken[s]; ++d) dropped[st.drops[d].position] = true;
    const size_t end = st.closed ? st.path.size() - 1 : st.path.size();
    for (size_t i = 0; i < end; ++i)
      if (!dropped[i]) result.push_back(st.path[i]);
  }
  return result;
}

}  // namespace

std::vector<AreaDrop> VisvalingamDrops(std::span<const TPoint> path) {
  const int32_t n = static_cast<int32_t>(path.size());
  std::vector<AreaDrop> drops;
  if (n < 3) return drops;
  drops.reserve(static_cast<size_t>(n - 2));
  std::vector<int32_t> prev(n), next(n);
  std::vector<uint32_t> stamp(n, 0);
  std::vector<__int128> area(n, 0);
  std::vector<Entry> heap;
  heap.reserve(static_cast<size_t>(n) * 2);
  for (int32_t i = 0; i < n; ++i) {
    prev[i] = i - 1;
    next[i] = i + 1;
  }
  for (int32_t i = 1; i < n - 1; ++i) {
    area[i] = DoubledArea(path[i - 1], path[i], path[i + 1]);
    heap.push_back({area[i], i, 0});
  }
  std::priority_queue<Entry, std::vector<Entry>, Later> queue(Later{}, std::move(heap));
  while (!queue.empty()) {
    const Entry top = queue.top();
    queue.pop();
    if (top.stamp != stamp[top.position]) continue;  // stale: updated or dropped since
    const int32_t i = top.position;
    drops.push_back({i, top.area});
    stamp[i] = UINT32_MAX;
    const int32_t p = prev[i], q = next[i];
    next[p] = q;
    prev[q] = p;
    for (const int32_t j : {p, q}) {
      if (j == 0 || j == n - 1) continue;
      const __int128 a = DoubledArea(path[prev[j]], path[j], path[next[j]]);
      area[j] = std::max(a, top.area);
      queue.push({area[j], j, ++stamp[j]});
    }
  }
  return drops;
}

std::vector<TPoint> VisvalingamWhyatt(std::span<const TPoint> items, double threshold,
                                      bool closed) {
  const std::vector<StrokeDrops> strokes = DropsOfStrokes(items, closed);
  // area < threshold, as doubled area < 2 * threshold
  const long double limit = 2.0L * threshold;
  std::vector<size_t> taken(strokes.size(), 0);
  for (size_t s = 0; s < strokes.size(); ++s) {
    const std::vector<AreaDrop>& d = strokes[s].drops;
    while (taken[s] < d.size() && static_cast<long double>(d[taken[s]].doubledArea) < limit)
      ++taken[s];
  }
  return Assemble(strokes, taken);
}

std::vector<TPoint> VisvalingamWhyattToCount(std::span<const TPoint> items, int32_t targetPoints,
                                             bool closed) {
  const std::vector<StrokeDrops> strokes = DropsOfStrokes(items, closed);
  long long points = 0;
  for (const TPoint& p : items) points += IsSeparator(p) ? 0 : 1;
  std::vector<size_t> taken(strokes.size(), 0);
  // Each stroke's drops are its own heap's order; the next drop over all
  // strokes is the smallest of their next ones, as one heap over all would give.
  while (points > targetPoints) {
    size_t best = strokes.size();
    for (size_t s = 0; s < strokes.size(); ++s) {
      if (taken[s] == strokes[s].drops.size()) continue;
      if (best == strokes.size()) {
        best = s;
        continue;
      }
      const AreaDrop& a = strokes[s].drops[taken[s]];
      const AreaDrop& b = strokes[best].drops[taken[best]];
      if (a.doubledArea < b.doubledArea ||
          (a.doubledArea == b.doubledArea &&
           strokes[s].start + a.position < strokes[best].start + b.position))
        best = s;
    }
    if (best == strokes.size()) break;
    ++taken[best];
    --points;
  }
  return Assemble(strokes, taken);
}

}  // namespace pelorin
