#pragma once
// Ramer-Douglas-Peucker simplification: which positions a farthest-point split keeps.

#include <cstdint>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// Distance of P from the infinite line through A and B (A != B). The cross
// product and squared length are exact for every 32-bit input.
double PointLineDistance(TPoint A, TPoint B, TPoint P);

// How the split finds the farthest point of a range. Every scan appends the
// same positions in the same order. The cross-product scans take coordinates
// from the centre of the points' bounding box; the half-span is the largest
// distance of a coordinate from it.
enum class SplitScan {
  kExact,   // PointLineDistance of every interior point: the plain split
  kScalar,  // exact integer cross products in doubles, one point at a time;
            // for a half-span up to 2^24, else as kExact
  kAvx2,    // exact cross products in 32-bit integers, eight points at a time
            // (x86 with AVX2); for a half-span up to 2^30, else as kScalar.
            // Beyond a half-span of 16383 each range is checked: one whose
            // points lie more than 32767 from its first point in x or y is
            // scanned as kScalar (half-span up to 2^24) or kExact
};
// Measured gains of each scan: docs/performance.md, "Douglas-Peucker".
// Whether this machine can run the scan.
bool SplitScanAvailable(SplitScan scan);
// The fastest scan this machine can run.
SplitScan DefaultSplitScan();
// The scan that runs when `wanted` is asked for points[first .. last]: the
// default for one this machine cannot run, then a slower one where the
// half-span is too large for it.
SplitScan EffectiveSplitScan(const TPoint* points, int first, int last, SplitScan wanted);

// The split of first .. last: appends split positions to indexes[count ..]
// (growing it when too short) and advances count. The positions appended and
// their order equal those of the plain recursive split (reference::DouglasPeucker
// in tests/reference/reference_geometry.h); no recursion is used, so a split tree
// as deep as the polyline is long is safe. A chord whose ends coincide is
// always scanned with PointLineDistance itself (kExact), since its distances
// are 0 / 0. A scan the machine cannot run is replaced by the default.
void DouglasPeucker(const TPoint* points, int first, int last, double eps,
                    std::vector<int32_t>& indexes, int& count, SplitScan scan = DefaultSplitScan());
// The same positions in ascending order, found sooner (the split tree is
// walked level by level).
void DouglasPeuckerAscending(const TPoint* points, int first, int last, double eps,
                             std::vector<int32_t>& indexes, int& count,
                             SplitScan scan = DefaultSplitScan());

struct SimplifyResult {
  int count = 0;  // kept positions in indexes[0 .. count-1], ascending
  int last = 0;   // the last position that differs from the first
};

// The driver: zeroes indexes[0 .. nPoints-1], keeps 0 and nPoints-1, finds
// `last`, calls onLast(last) before the split (the command logs it) and
// splits 0 .. last; the kept positions come out ascending, all split
// positions lying between 0 and last. indexes must hold at least nPoints
// entries; nPoints >= 2.
template <class OnLast>
SimplifyResult Simplify(const TPoint* pcur, int nPoints, double eps, std::vector<int32_t>& indexes,
                        OnLast&& onLast, SplitScan scan = DefaultSplitScan());

// Finds `last`: the highest position whose point differs from points[0] (0 if none).
int FindLastDistinct(const TPoint* points, int nPoints);

template <class OnLast>
SimplifyResult Simplify(const TPoint* pcur, int nPoints, double eps, std::vector<int32_t>& indexes,
                        OnLast&& onLast, SplitScan scan) {
  for (int i = 0; i < nPoints; ++i) indexes[i] = 0;
  indexes[0] = 0;
  int count = 1;
  const int last = FindLastDistinct(pcur, nPoints);
  onLast(last);
  DouglasPeuckerAscending(pcur, 0, last, eps, indexes, count, scan);
  indexes[count++] = nPoints - 1;
  return {count, last};
}

}  // namespace pelorin
