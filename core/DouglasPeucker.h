#pragma once
// Ramer-Douglas-Peucker simplification: which positions a farthest-point split keeps.

#include <cstdint>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// Distance of P from the infinite line through A and B (A != B). The cross
// product and squared length are exact for every 32-bit input.
double PointLineDistance(TPoint A, TPoint B, TPoint P);

// The split of first .. last: appends split positions to indexes[count ..]
// (growing it when too short) and advances count. Uses an explicit stack, so any depth is safe; the positions
// appended and their order equal those of the recursive definition.
void DouglasPeucker(const TPoint* points, int first, int last, double eps,
                    std::vector<int32_t>& indexes, int& count);

struct SimplifyResult {
  int count = 0;  // kept positions in indexes[0 .. count-1], ascending
  int last = 0;   // the last position that differs from the first
};

// The driver: zeroes indexes[0 .. nPoints-1], keeps 0 and nPoints-1, finds
// `last`, calls onLast(last) before the split (the command logs it), splits
// and sorts. indexes must hold at least nPoints entries; nPoints >= 2.
template <class OnLast>
SimplifyResult Simplify(const TPoint* pcur, int nPoints, double eps,
                        std::vector<int32_t>& indexes, OnLast&& onLast);

// Finds `last`: the highest position whose point differs from points[0] (0 if none).
int FindLastDistinct(const TPoint* points, int nPoints);
// Sorts indexes[0 .. count-1] ascending (the values are distinct).
void SortIndexes(std::vector<int32_t>& indexes, int count);

template <class OnLast>
SimplifyResult Simplify(const TPoint* pcur, int nPoints, double eps,
                        std::vector<int32_t>& indexes, OnLast&& onLast) {
  for (int i = 0; i < nPoints; ++i) indexes[i] = 0;
  indexes[0] = 0;
  indexes[1] = nPoints - 1;
  int count = 2;
  const int last = FindLastDistinct(pcur, nPoints);
  onLast(last);
  DouglasPeucker(pcur, 0, last, eps, indexes, count);
  SortIndexes(indexes, count);
  return {count, last};
}

}  // namespace pelorin
