/*
 * Runs a per-stroke function over a list with separators and joins the results in order.
 * SplitStrokes cuts, MapStrokes calls and joins, and SimplifyStrokes adapts functions that return
 * kept positions. The strokes are views into items, which must outlive them.
 */
#include "core/Strokes.h"

namespace pelorin {

std::vector<std::span<const TPoint>> SplitStrokes(std::span<const TPoint> items) {
  std::vector<std::span<const TPoint>> strokes;
  size_t start = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!IsSeparator(items[i])) continue;
    strokes.push_back(items.subspan(start, i - start));
    start = i + 1;
  }
  // Pushed even when empty, so k separators always give k + 1 strokes and joining restores each
  // separator, leading, trailing or doubled.
  strokes.push_back(items.subspan(start));
  return strokes;
}

std::vector<TPoint> MapStrokes(std::span<const TPoint> items, bool closed, const StrokeFn& fn) {
  const std::vector<std::span<const TPoint>> strokes = SplitStrokes(items);
  const bool oneClosed = closed && strokes.size() == 1;
  std::vector<TPoint> result;
  result.reserve(items.size());
  for (size_t s = 0; s < strokes.size(); ++s) {
    if (s > 0) result.push_back(kSeparator);
    const std::vector<TPoint> part = fn(strokes[s], oneClosed);
    result.insert(result.end(), part.begin(), part.end());
  }
  return result;
}

std::vector<TPoint> SimplifyStrokes(std::span<const TPoint> items, bool closed,
                                    const KeepFn& keep) {
  return MapStrokes(items, closed, [&keep](std::span<const TPoint> stroke, bool isClosed) {
    if (stroke.size() < 3) return std::vector<TPoint>(stroke.begin(), stroke.end());
    std::vector<TPoint> path(stroke.begin(), stroke.end());
    // Lets the closing side be simplified too. For 4 items the path has positions 0 to 4; kept 0,
    // 2, 4 returns items 0 and 2.
    if (isClosed) path.push_back(stroke.front());
    const std::vector<int32_t> kept = keep(path);
    std::vector<TPoint> result;
    result.reserve(kept.size());
    for (const int32_t k : kept) {
      if (isClosed && k == static_cast<int32_t>(stroke.size())) continue;  // the repeated first
      result.push_back(path[static_cast<size_t>(k)]);
    }
    return result;
  });
}

}  // namespace pelorin
