#include "core/VisvalingamWhyatt.h"

#include <algorithm>

#include "core/FarthestPoint.h"
#include "core/Strokes.h"

namespace pelorin {

namespace {

__int128 DoubledArea(TPoint a, TPoint b, TPoint c) {
  using I = __int128;
  const I cross = (I(b.x) - a.x) * (I(c.y) - a.y) - (I(b.y) - a.y) * (I(c.x) - a.x);
  return cross < 0 ? -cross : cross;
}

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

namespace {

// The drops with the areas held as Area: __int128 always does; int64_t
// does when every coordinate difference stays below 2^25 (areas below 2^51),
// and halves the heap's nodes.
template <class Area>
std::vector<AreaDrop> DropsWith(std::span<const TPoint> path) {
  const int32_t n = static_cast<int32_t>(path.size());
  std::vector<AreaDrop> drops;
  if (n < 3) return drops;
  drops.reserve(static_cast<size_t>(n - 2));
  std::vector<int32_t> prev(n), next(n);
  for (int32_t i = 0; i < n; ++i) {
    prev[i] = i - 1;
    next[i] = i + 1;
  }
  auto areaOf = [&path](int32_t a, int32_t b, int32_t c) {
    return static_cast<Area>(DoubledArea(path[a], path[b], path[c]));
  };

  // A binary heap of the interior positions with their areas beside them
  // (no look-up elsewhere while sifting) that knows where each one is, so a
  // neighbour's new area moves it in place: smallest area on top, the lowest
  // position on a tie.
  struct Node {
    Area area;
    int32_t position;
  };
  std::vector<Node> heap(static_cast<size_t>(n - 2));
  std::vector<int32_t> slot(n, -1);
  auto before = [](const Node& a, const Node& b) {
    return a.area < b.area || (a.area == b.area && a.position < b.position);
  };
  auto place = [&](size_t k, const Node& node) {
    heap[k] = node;
    slot[node.position] = static_cast<int32_t>(k);
  };
  auto up = [&](size_t k) {
    const Node node = heap[k];
    while (k > 0 && before(node, heap[(k - 1) / 2])) {
      place(k, heap[(k - 1) / 2]);
      k = (k - 1) / 2;
    }
    place(k, node);
    return k;
  };
  auto down = [&](size_t k) {
    const Node node = heap[k];
    for (;;) {
      size_t c = 2 * k + 1;
      if (c >= heap.size()) break;
      if (c + 1 < heap.size() && before(heap[c + 1], heap[c])) ++c;
      if (!before(heap[c], node)) break;
      place(k, heap[c]);
      k = c;
    }
    place(k, node);
  };
  for (int32_t i = 1; i < n - 1; ++i)
    place(static_cast<size_t>(i - 1), Node{areaOf(i - 1, i, i + 1), i});
  for (size_t k = heap.size() / 2 + 1; k-- > 0;) down(k);

  while (!heap.empty()) {
    const Node top = heap[0];
    drops.push_back({top.position, static_cast<__int128>(top.area)});
    slot[top.position] = -1;
    const Node last = heap.back();
    heap.pop_back();
    if (!heap.empty()) {
      place(0, last);
      down(0);
    }
    const int32_t p = prev[top.position], q = next[top.position];
    next[p] = q;
    prev[q] = p;
    for (const int32_t j : {p, q}) {
      if (j == 0 || j == n - 1) continue;
      const size_t k = static_cast<size_t>(slot[j]);
      heap[k].area = std::max(areaOf(prev[j], j, next[j]), top.area);
      down(up(k));
    }
  }
  return drops;
}

}  // namespace

std::vector<AreaDrop> VisvalingamDrops(std::span<const TPoint> path) {
  return SmallSpan(path) ? DropsWith<int64_t>(path) : DropsWith<__int128>(path);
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
