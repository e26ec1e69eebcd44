#pragma once
// How the catalogue's algorithms beyond the four treat separators and
// ClosedCurve, in one place:
//
// - Strokes: items between separators (-1, -1) are strokes, each worked on
//   alone; every separator of the input stands in the result between the
//   results of the strokes on either side (empty strokes stay empty).
// - Closed: ClosedCurve (the curve runs back from its last item to its
//   first) applies to a polyline of one stroke. With separators every
//   stroke is open: the window's closing line joins the last stroke to the
//   first, which is no curve of either.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The strokes of items, in order (empty ones included: n separators give
// n + 1 strokes).
std::vector<std::span<const TPoint>> SplitStrokes(std::span<const TPoint> items);

// A stroke's result from the stroke and whether it is closed (true only for
// a polyline of one stroke with closed set).
using StrokeFn = std::function<std::vector<TPoint>(std::span<const TPoint> stroke, bool closed)>;

// fn applied to every stroke, the results joined by the separators.
std::vector<TPoint> MapStrokes(std::span<const TPoint> items, bool closed, const StrokeFn& fn);

// Ascending kept positions of an open path (its first and last among them).
using KeepFn = std::function<std::vector<int32_t>(std::span<const TPoint> path)>;

// A simplifier's result from its open-path rule: an open stroke is
// simplified as it is; a closed one as the open path that runs on back to
// its first item (the first item, repeated at the end, then dropped again),
// so the first item is always kept and the closing segment is judged like
// any other. Strokes of fewer than 3 items are kept whole.
std::vector<TPoint> SimplifyStrokes(std::span<const TPoint> items, bool closed, const KeepFn& keep);

}  // namespace pelorin
