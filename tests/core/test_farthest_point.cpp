// The farthest item from a chord, as the count and topology splits take it:
// the 64-bit scan and the four-wide AVX2 scan against the plain distance scan
// of tests/reference, on every range length up to past the AVX2 scan's start
// (its tails and its lane ties) and on long ranges, on inputs with many
// equal distances.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "core/FarthestPoint.h"
#include "tests/reference/reference_catalogue.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/Shapes.h"

namespace pelorin {
namespace {

struct ScanRow {
  FarthestScan scan;
  const char* name;
  // Printed on a mismatch, to say which mistakes in this scan would cause it.
  const char* fault;
};

const ScanRow kScans[] = {
    {FarthestScan::kScalar, "scalar", "a larger cross product is passed over, or a tie taken late"},
    {FarthestScan::kAvx2, "avx2",
     "a lane's tie is resolved to a later position, a tail item is skipped, or the doubles round"},
};

struct ShapeRow {
  const char* name;
  std::vector<TPoint> points;
};

std::vector<ShapeRow> Shapes() {
  std::vector<TPoint> collinear, far, lattice;
  // x repeats every 50 items and y is constant, so all items lie on one line, and a range whose
  // ends are 50 items apart has a chord of zero length.
  for (int i = 0; i < 400; ++i) collinear.push_back({100 + 3 * (i % 50), 200});
  // Moves the ring's points by 250 and scales them by 150, so a coordinate of 450 becomes 30000
  // and the cross products grow large.
  for (const TPoint& p : test_support::ReferenceRing(3, 600))
    far.push_back({(p.x - 250) * 150, (p.y - 250) * 150});
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> step(-1, 1);
  TPoint p{0, 0};
  for (int i = 0; i < 800; ++i) {
    // The walk itself moves in unit steps and is scaled by 8 only when stored, so points fall on a
    // coarse grid where equal distances are common.
    lattice.push_back({p.x * 8, p.y * 8});
    p = {p.x + step(rng), p.y + step(rng)};
  }
  return {{"ring", test_support::ReferenceRing(2021, 3000)},
          {"walk", test_support::RandomWalk(3000, 2021)},
          {"spiral", test_support::Spiral(3000)},
          {"collinear, equal distances", collinear},
          {"+-30000", far},
          {"lattice, equal distances", lattice}};
}

TEST(FarthestFromChord, EveryScanEqualsThePlainDistanceScan) {
  for (const ScanRow& row : kScans) {
    // A scan the machine lacks is reported and skipped, so a pass there says nothing about it.
    if (!FarthestScanAvailable(row.scan)) {
      std::printf("The %s scan cannot run on this machine: not tested.\n", row.name);
      continue;
    }
    for (const ShapeRow& shape : Shapes()) {
      ASSERT_TRUE(SmallSpan(shape.points)) << shape.name;
      const auto n = static_cast<int32_t>(shape.points.size());
      std::vector<std::pair<int32_t, int32_t>> ranges;
      // The length is last minus first: 2 leaves a single item between the chord's ends.
      for (int32_t length = 2; length <= 80; ++length)
        for (const int32_t first : {0, 1, 5, n / 2})
          if (first + length < n) ranges.emplace_back(first, first + length);
      // Seeded afresh for each shape, so both scans get the same random ranges.
      std::mt19937 rng(7);
      for (int k = 0; k < 200; ++k) {
        std::uniform_int_distribution<int32_t> pick(0, n - 1);
        int32_t i = pick(rng), j = pick(rng);
        // Keeps first at or before last; the two picks may also be equal.
        if (i > j) std::swap(i, j);
        ranges.emplace_back(i, j);
      }
      ranges.emplace_back(0, n - 1);
      for (const auto& [first, last] : ranges) {
        const Farthest f = FarthestFromChord(shape.points, first, last, true, row.scan);
        const auto [at, distance] = reference::FarthestFromChord(shape.points, first, last);
        // With many equal distances the distance alone would match, so the position must show that
        // the tie went to the same item as in the reference.
        ASSERT_EQ(f.at, at) << row.name << " on " << shape.name << " " << first << ".." << last
                            << ": " << row.fault;
        ASSERT_EQ(f.distance, distance) << row.name << " on " << shape.name << " " << first << ".."
                                        << last << ": " << row.fault;
      }
    }
  }
}

}  // namespace
}  // namespace pelorin
