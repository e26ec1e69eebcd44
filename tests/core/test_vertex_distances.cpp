// Each vertex's distance to the other curve (the workbench colours the
// input by it), against hand-worked values and the plain scan of every
// piece.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CurveMeasures.h"
#include "core/DouglasPeucker.h"
#include "core/DrawnCurve.h"
#include "core/Random.h"
#include "tests/reference/reference_measures.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/ThreadCount.h"

namespace pelorin {
namespace {

using Points = std::vector<TPoint>;
constexpr TPoint S = kSeparator;

// Draws no closing line, so the target is left at its default. ClosedTo differs in the second flag
// and in the target it names.
const DrawRule kOpen{true, false, {}};
DrawRule ClosedTo(TPoint target) { return {true, true, target}; }

// Compares bit patterns because == is too loose for an exact match: 0.0 == -0.0 holds although the
// bits differ.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::bit_cast<uint64_t>(a[k]) != std::bit_cast<uint64_t>(b[k])) return false;
  return true;
}

struct DistanceRow {
  const char* fault;
  Points from;
  DrawRule fromRule;
  Points to;
  DrawRule toRule;
  std::vector<double> expected;  // one per vertex, then the closing target's
};

// In the one-point row the distances from (30, 40) are 50, 50 and 40, and the closing target (0,
// 0) adds a fourth entry of 50. In the strokes row the separator yields no entry but the repeated
// point does, so four items give three distances.
TEST(VertexDistancesTo, HandWorkedTable) {
  const DistanceRow rows[] = {
      {"open: a vertex measured to the result's vertices instead of its segments (58.3, not 30)",
       {{0, 0}, {50, 30}, {100, 0}},
       kOpen,
       {{0, 0}, {100, 0}},
       kOpen,
       {0, 30, 0}},
      {"closed: the closing target left out, or taken as the first vertex (0, not 40)",
       {{0, 0}, {100, 0}},
       ClosedTo({50, 40}),
       {{0, 0}, {100, 0}},
       kOpen,
       {0, 0, 40}},
      {"closed result: its closing line not measured to (10, not the 70.7 to its other sides)",
       {{-10, 50}},
       kOpen,
       {{0, 0}, {100, 0}, {0, 100}},
       ClosedTo({0, 0}),
       {10}},
      {"strokes: a line drawn across the result's pen lift (35.4, not 50), or the separator "
       "or a repeat dropped from the vertices",
       {{0, 50}, S, {100, 50}, {100, 50}},
       kOpen,
       {{0, 0}, {100, 0}, S, {0, 100}, {100, 100}},
       kOpen,
       {50, 50, 50}},
      {"empty result: a distance invented (0 or infinity) where none exists",
       {{0, 0}, {3, 4}},
       kOpen,
       {S},
       kOpen,
       {}},
      {"one-point result: a lone point taken as no curve",
       {{0, 0}, {60, 80}, {30, 0}},
       ClosedTo({0, 0}),
       {{30, 40}},
       kOpen,
       {50, 50, 40, 50}},
      {"empty input: entries made up for vertices that are not there",
       {S},
       kOpen,
       {{0, 0}, {1, 0}},
       kOpen,
       {}},
  };
  for (const DistanceRow& row : rows) {
    SCOPED_TRACE(row.fault);
    const DrawnCurve from = BuildDrawnCurve(row.from, row.fromRule);
    const DrawnCurve to = BuildDrawnCurve(row.to, row.toRule);
    const std::vector<double> got = VertexDistancesTo(from, to);
    // Sizes must match before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(got.size(), row.expected.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], row.expected[k], 1e-12) << k;
    // The hand values allow 1e-12 for rounding; against the plain scan not one bit may differ.
    EXPECT_TRUE(SameBits(got, reference::VertexDistances(from, to)));
  }
}

// Returns at least one item, so callers may read the first element. That item can be a separator,
// and so can the whole list, which brings curves without a vertex into the trials.
Points RandomItems(RandomSource& rng, int range, int maxCount) {
  const int n = 1 + static_cast<int>(rng.RandomInt(maxCount));
  Points v;
  for (int k = 0; k < n; ++k) {
    if (rng.RandomInt(6) == 0) {
      v.push_back(S);
    } else if (!v.empty() && rng.RandomInt(8) == 0) {
      // Repeats the last item, whatever it is: a point gives a piece of length zero, a separator
      // gives two pen lifts in a row.
      v.push_back(v.back());
    } else {
      // The braces fix the order of the draws, x before y. The upper bound is not drawn, so a
      // range of 6 gives -6 to 5.
      v.push_back({rng.RandomBetween(-range, range), rng.RandomBetween(-range, range)});
    }
  }
  return v;
}

TEST(VertexDistancesTo, RandomCurvesEqualThePlainScan) {
  RandomSource rng;
  // One generator runs through all trials, so the curves of a trial depend on the draws before it;
  // repeating a failed trial means starting from this seed.
  rng.randSeed = 7;
  // A small grid (ties between pieces everywhere), drawings, the 32-bit range.
  for (const int range : {6, 300, INT32_MAX}) {
    for (int trial = 0; trial < 200; ++trial) {
      const Points a = RandomItems(rng, range, 30), b = RandomItems(rng, range, 30);
      // The closing line is drawn in about half of the trials, and its target is the first item,
      // which may itself be a separator.
      const DrawRule ra{rng.RandomInt(4) != 0, rng.RandomInt(2) == 0, a[0]};
      const DrawRule rb{rng.RandomInt(4) != 0, rng.RandomInt(2) == 0, b[0]};
      const DrawnCurve from = BuildDrawnCurve(a, ra), to = BuildDrawnCurve(b, rb);
      ASSERT_TRUE(SameBits(VertexDistancesTo(from, to), reference::VertexDistances(from, to)))
          << "range " << range << " trial " << trial;
    }
  }
}

TEST(VertexDistancesTo, ParallelRingEqualsThePlainScanAtEveryThreadCount) {
  // 32768 vertices: past the size the searches are split over the threads.
  const Points ring = test_support::ReferenceRing(2021, kCapacity);
  std::vector<int32_t> idx(ring.size());
  const SimplifyResult s =
      Simplify(ring.data(), static_cast<int>(ring.size()), 8.0, idx, [](int) {});
  Points dp;
  // The indices that Simplify kept are turned back into points; entries of idx from s.count on are
  // not read.
  for (int i = 0; i < s.count; ++i) dp.push_back(ring[idx[i]]);
  const DrawnCurve from = BuildDrawnCurve(ring, ClosedTo({250, 250}));
  const DrawnCurve to = BuildDrawnCurve(dp, ClosedTo(dp[0]));
  const std::vector<double> want = reference::VertexDistances(from, to);
  // The closing target (250, 250) is not a ring point and adds one entry after the vertices.
  ASSERT_EQ(want.size(), ring.size() + 1);
  // 32769 entries do not divide evenly by 2 or by 7, so an entry lost or computed twice at the
  // seam between unequal shares would show.
  for (const int threads : {1, 2, 7}) {
    test_support::ThreadCount tc(threads);
    EXPECT_TRUE(SameBits(VertexDistancesTo(from, to), want)) << threads << " threads";
  }
}

}  // namespace
}  // namespace pelorin
