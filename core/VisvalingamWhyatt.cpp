#include "core/VisvalingamWhyatt.h"

#include <algorithm>
#include <bit>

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

std::vector<StrokeDrops> DropsOfStrokes(std::span<const TPoint> items, bool closed,
                                        long double doubledLimit) {
  const std::vector<std::span<const TPoint>> strokes = SplitStrokes(items);
  const bool oneClosed = closed && strokes.size() == 1;
  std::vector<StrokeDrops> all;
  size_t start = 0;
  for (const std::span<const TPoint> stroke : strokes) {
    StrokeDrops s{std::vector<TPoint>(stroke.begin(), stroke.end()), {}, start, false};
    if (stroke.size() >= 3) {
      s.closed = oneClosed;
      if (s.closed) s.path.push_back(stroke.front());
      s.drops = VisvalingamDrops(s.path, doubledLimit);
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

// An indexed 8-ary min-heap of distinct keys, each key's low bits its
// position (so the heap knows where each position stands): a key changed in
// place moves up or down from there. Eight children fill about a cache line
// and halve the levels of a binary heap; the smallest of them is taken
// without branches on their order.
template <class Key>
class KeyHeap {
 public:
  KeyHeap(std::vector<Key> keys, Key positionMask, size_t positions)
      : heap_(std::move(keys)), mask_(positionMask), slot_(positions, 0) {
    for (size_t k = 0; k < heap_.size(); ++k) slot_[Position(heap_[k])] = static_cast<int32_t>(k);
    for (size_t k = heap_.size() / 8 + 1; k-- > 0;) Down(k);
  }
  bool Empty() const { return heap_.empty(); }
  Key Pop() {
    const Key top = heap_[0];
    const Key last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
      heap_[0] = last;
      slot_[Position(last)] = 0;
      Down(0);
    }
    return top;
  }
  // Replaces the key of the position `key` names.
  void Change(Key key) {
    const size_t k = static_cast<size_t>(slot_[Position(key)]);
    const Key old = heap_[k];
    heap_[k] = key;
    if (key < old)
      Up(k);
    else
      Down(k);
  }

 private:
  size_t Position(Key k) const { return static_cast<size_t>(k & mask_); }
  void Place(size_t k, Key key) {
    heap_[k] = key;
    slot_[Position(key)] = static_cast<int32_t>(k);
  }
  void Up(size_t k) {
    const Key key = heap_[k];
    while (k > 0 && key < heap_[(k - 1) / 8]) {
      Place(k, heap_[(k - 1) / 8]);
      k = (k - 1) / 8;
    }
    Place(k, key);
  }
  void Down(size_t k) {
    const Key key = heap_[k];
    const size_t n = heap_.size();
    for (;;) {
      const size_t c = 8 * k + 1;
      if (c >= n) break;
      size_t m = c;
      if (c + 7 < n) {
        const Key* h = &heap_[c];
        const size_t m01 = h[1] < h[0] ? 1 : 0, m23 = h[3] < h[2] ? 3 : 2;
        const size_t m45 = h[5] < h[4] ? 5 : 4, m67 = h[7] < h[6] ? 7 : 6;
        const size_t m03 = h[m23] < h[m01] ? m23 : m01, m47 = h[m67] < h[m45] ? m67 : m45;
        m = c + (h[m47] < h[m03] ? m47 : m03);
      } else {
        for (size_t d = c + 1; d < n; ++d)
          if (heap_[d] < heap_[m]) m = d;
      }
      if (!(heap_[m] < key)) break;
      Place(k, heap_[m]);
      k = m;
    }
    Place(k, key);
  }

  std::vector<Key> heap_;
  Key mask_;
  std::vector<int32_t> slot_;
};

// The drops, each item's key its effective area above its position's bits
// (so the smallest key is the smallest area, then the lowest position) in a
// Key wide enough for both.
template <class Key>
std::vector<AreaDrop> DropsWith(std::span<const TPoint> path, int positionBits,
                                long double doubledLimit) {
  const int32_t n = static_cast<int32_t>(path.size());
  std::vector<AreaDrop> drops;
  if (n < 3) return drops;
  drops.reserve(static_cast<size_t>(n - 2));
  std::vector<int32_t> prev(n), next(n);
  for (int32_t i = 0; i < n; ++i) {
    prev[i] = i - 1;
    next[i] = i + 1;
  }
  const Key positionMask = (Key{1} << positionBits) - 1;
  auto keyOf = [&](Key area, int32_t position) {
    return (area << positionBits) | static_cast<Key>(position);
  };
  auto areaOf = [&path](int32_t a, int32_t b, int32_t c) {
    if constexpr (sizeof(Key) == sizeof(int64_t)) {
      // Every area fits the key below its position bits: 64-bit products are exact.
      const TPoint u = path[a], v = path[b], w = path[c];
      const int64_t cross =
          (int64_t{v.x} - u.x) * (int64_t{w.y} - u.y) - (int64_t{v.y} - u.y) * (int64_t{w.x} - u.x);
      return static_cast<Key>(cross < 0 ? -cross : cross);
    } else {
      return static_cast<Key>(DoubledArea(path[a], path[b], path[c]));
    }
  };
  std::vector<Key> keys(static_cast<size_t>(n - 2));
  for (int32_t i = 1; i < n - 1; ++i) keys[i - 1] = keyOf(areaOf(i - 1, i, i + 1), i);
  KeyHeap<Key> heap(std::move(keys), positionMask, static_cast<size_t>(n));
  while (!heap.Empty()) {
    const Key top = heap.Pop();
    const auto position = static_cast<int32_t>(top & positionMask);
    const Key area = top >> positionBits;
    if (!(static_cast<long double>(area) < doubledLimit)) break;
    drops.push_back({position, static_cast<__int128>(area)});
    const int32_t p = prev[position], q = next[position];
    next[p] = q;
    prev[q] = p;
    for (const int32_t j : {p, q}) {
      if (j == 0 || j == n - 1) continue;
      heap.Change(keyOf(std::max(areaOf(prev[j], j, next[j]), area), j));
    }
  }
  return drops;
}

}  // namespace

std::vector<AreaDrop> VisvalingamDrops(std::span<const TPoint> path, long double doubledLimit) {
  if (path.size() < 3) return {};
  const int positionBits = static_cast<int>(std::bit_width(path.size() - 1));
  // A doubled area is at most 2 * (x span) * (y span).
  int64_t loX = path[0].x, hiX = loX, loY = path[0].y, hiY = loY;
  for (const TPoint& p : path) {
    loX = std::min<int64_t>(loX, p.x), hiX = std::max<int64_t>(hiX, p.x);
    loY = std::min<int64_t>(loY, p.y), hiY = std::max<int64_t>(hiY, p.y);
  }
  const unsigned __int128 largest =
      static_cast<unsigned __int128>(2 * (hiX - loX)) * static_cast<unsigned __int128>(hiY - loY);
  const bool fits = (largest >> (64 - positionBits)) == 0;
  return fits ? DropsWith<uint64_t>(path, positionBits, doubledLimit)
              : DropsWith<unsigned __int128>(path, positionBits, doubledLimit);
}

std::vector<TPoint> VisvalingamWhyatt(std::span<const TPoint> items, double threshold,
                                      bool closed) {
  // area < threshold, as doubled area < 2 * threshold
  const long double limit = 2.0L * threshold;
  const std::vector<StrokeDrops> strokes = DropsOfStrokes(items, closed, limit);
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
  const std::vector<StrokeDrops> strokes =
      DropsOfStrokes(items, closed, std::numeric_limits<long double>::infinity());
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
