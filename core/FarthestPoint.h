#pragma once
// The farthest interior item from a chord, as the Douglas-Peucker variants
// beyond the window's take it: the largest LineDistance
// (core/PlanarDistance.h), the lowest position on equal distances.

#include <cstdint>
#include <span>

#include "core/Point.h"

namespace pelorin {

// Whether every coordinate difference between the points stays below 2^25,
// so a cross product stays below 2^51.
bool SmallSpan(std::span<const TPoint> points);

struct Farthest {
  int32_t at;       // first when the range has no interior item
  double distance;  // -1 when the range has no interior item
};

// How a small span is scanned: exact 64-bit cross products one item at a
// time, or four at a time as exact doubles with AVX2 (the same items).
enum class FarthestScan { kScalar, kAvx2 };
bool FarthestScanAvailable(FarthestScan scan);
// kAvx2 where the processor has it.
FarthestScan DefaultFarthestScan();

// The farthest of points[first + 1 .. last - 1] from the chord first-last.
// smallSpan (SmallSpan of the points): the scan compares exact cross
// products and takes one distance at the end; below 2^51 distinct cross
// products give distinct distances in doubles (see core/DouglasPeucker.cpp),
// so the item and its distance are those of the distance scan. `scan` must
// be available.
Farthest FarthestFromChord(std::span<const TPoint> points, int32_t first, int32_t last,
                           bool smallSpan, FarthestScan scan = DefaultFarthestScan());

}  // namespace pelorin
