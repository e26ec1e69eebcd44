#pragma once
// Whether two segments meet in a way that makes a crossing: the exact test
// the topology-preserving simplifier applies to a chord it would keep.

#include "core/Point.h"

namespace pelorin {

// Whether segments ab and cd share a point other than a common end: a
// proper crossing, an end of one on the inside of the other, a collinear
// overlap. Two segments that meet only at an end they share (the
// neighbours of a chain, a stroke touching another at a vertex) do not.
// Exact for every 32-bit coordinate (orientations in 128 bits). A segment
// whose ends coincide is a point.
bool SegmentsConflict(TPoint a, TPoint b, TPoint c, TPoint d);

// The same answer in 64-bit arithmetic, for four points whose coordinates
// differ by less than 2^31 (each x from each x, each y from each y).
bool SegmentsConflictNarrow(TPoint a, TPoint b, TPoint c, TPoint d);

}  // namespace pelorin
