/*
 * Checks the distance, deviation, length, area and self-crossing measures of an input curve
 * against a result curve. A list of points and a draw rule go through BuildDrawnCurve, and the
 * curves that come out go to MeasureRun or to one measure alone. Hand-worked tables give expected
 * values, and for area and crossings they test the plain reference versions too. Those reference
 * versions then judge seeded random curves and smoothed or simplified rings, with doubles compared
 * bit for bit. The last test compares MeasureRun with itself at several thread counts, which a
 * scope object sets around the calls.
 */
#include "core/CurveMeasures.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/DouglasPeucker.h"
#include "core/DrawnCurve.h"
#include "core/Fir.h"
#include "core/Parallel.h"
#include "core/Random.h"
#include "tests/reference/reference_measures.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"

namespace pelorin {
namespace {

using Points = std::vector<TPoint>;
constexpr TPoint S = kSeparator;
const double kRoot2 = std::sqrt(2.0);

// The fields are, in order: honour separators, closed, closing target. An open rule draws no
// closing line, so its target stays at the default.
const DrawRule kOpen{true, false, {}};
// Adds a line from the curve's end to the target. The target is passed separately and is not taken
// from the points, so callers give the first point when they want an ordinary closed outline.
DrawRule ClosedTo(TPoint target) { return {true, true, target}; }

// Perimeter 400 when closed and 300 when open; the closed outline's doubled area is +20000.
// Several rows below rest on these numbers.
const Points kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// One hand-worked case. The deviations run from the input's vertices to the result curve, while
// the directed distances also count the points inside segments, so the two can differ widely.
struct MeasureRow {
  const char* fault;
  Points input;
  DrawRule inputRule;
  Points result;
  DrawRule resultRule;
  // False when just one of the curves is empty. Two empty curves do have a distance, 0.
  bool defined;
  double inputToResult;  // the true directed distances
  double resultToInput;
  // With distances 0, 0, 50, 50 from four input vertices, the max is 50, the mean 25 and the rms
  // sqrt(5000 / 4) = sqrt(1250).
  double devMax, devMean, devRms;
  // Empty when the input has no length but the result has some, as no percentage leads away from
  // 0; from 0 to 0 it is 0.
  std::optional<double> lengthPercent;
  // In these rows it has a value just where both curves are closed, as an open curve encloses no
  // area.
  std::optional<double> areaPercent;
  // Crossings of the result with itself; the input's own crossings play no part.
  int64_t crossings;
};

// The certified value may lie up to the tolerance below the true distance,
// never above it, and the bound never below it.
void ExpectCertified(const DirectedDistance& d, double truth, const char* what) {
  // The slack absorbs rounding in small rows. In the full-range row the truth is about 3.04e9,
  // where neighbouring doubles lie about 4.8e-7 apart, so adding 1e-9 changes nothing and the
  // value may not exceed the truth at all.
  EXPECT_LE(d.value, truth + 1e-9) << what;
  EXPECT_GE(d.value, truth - kHausdorffTolerance) << what;
  EXPECT_GE(d.upper, truth - 1e-9) << what;
  // With the checks above, this makes value and upper a bracket around the truth that is no wider
  // than the tolerance.
  EXPECT_LE(d.upper - d.value, kHausdorffTolerance) << what;
  // from and to realise the value.
  EXPECT_NEAR(std::hypot(d.from.x - d.to.x, d.from.y - d.to.y), d.value, 1e-9 * (1 + d.value))
      << what;
}

// Runs each row through MeasureRun and compares the outcome with numbers worked out by geometry,
// so it does not depend on the reference versions being right.
TEST(MeasureRun, HandWorkedTable) {
  const double diag = 100 * kRoot2;
  // Closed triangle row: a point (t, t) on the closing side is t from the base and (100 - 2t) /
  // sqrt2 from the other side. These are equal at t = 100 / (2 + sqrt2), about 29.29, the farthest
  // the closing side gets from the open curve. Bow tie row: two diagonals and two sides make
  // 482.84 against 400, so the length grows by 20.7 percent, while its two halves turn opposite
  // ways and their areas sum to 0. Repeated points row: distances 0, 0, 0, 20 give mean 5 and rms
  // 10.
  const MeasureRow rows[] = {
      {"identical polylines give 0 everywhere", kSquare, ClosedTo({0, 0}), kSquare,
       ClosedTo({0, 0}), true, 0, 0, 0, 0, 0, 0.0, 0.0, 0},
      {"a square against its diagonal: corners at 100/sqrt2, the diagonal's middle 50 from the "
       "sides",
       kSquare,
       ClosedTo({0, 0}),
       {{0, 0}, {100, 100}},
       kOpen,
       true,
       100 / kRoot2,
       50,
       100 / kRoot2,
       50 / kRoot2,
       50,
       100 * (diag - 400) / 400,
       std::nullopt,
       0},
      {"a removed collinear point changes nothing",
       {{0, 0}, {50, 0}, {100, 0}, {100, 100}},
       kOpen,
       {{0, 0}, {100, 0}, {100, 100}},
       kOpen,
       true,
       0,
       0,
       0,
       0,
       0,
       0.0,
       std::nullopt,
       0},
      {"two strokes: the dropped stroke lies 50 away, the pen lift draws no line between them",
       {{0, 0}, {100, 0}, S, {0, 50}, {100, 50}},
       kOpen,
       {{0, 0}, {100, 0}},
       kOpen,
       true,
       50,
       0,
       50,
       25,
       std::sqrt(1250.0),
       -50.0,
       std::nullopt,
       0},
      {"open against closed: the closing side's middle is 50 from the open curve's ends", kSquare,
       kOpen, kSquare, ClosedTo({0, 0}), true, 0, 50, 0, 0, 0, 100.0 / 3, std::nullopt, 0},
      {"a bow tie: one crossing, the square's sides 35.36 from the diagonals, the area cancels",
       kSquare,
       ClosedTo({0, 0}),
       {{0, 0}, {100, 100}, {100, 0}, {0, 100}},
       ClosedTo({0, 0}),
       true,
       50 / kRoot2,
       50,
       0,
       0,
       0,
       100 * (2 * diag + 200 - 400) / 400,
       -100.0,
       1},
      {"the largest distance inside a segment, which vertex distances miss",
       {{0, 0}, {100, 0}},
       kOpen,
       {{0, 0}, {50, 10}, {100, 0}},
       kOpen,
       true,
       500 / std::sqrt(2600.0),
       10,
       0,
       0,
       0,
       100 * (2 * std::sqrt(2600.0) - 100) / 100,
       std::nullopt,
       0},
      {"the closing segment counts: a closed triangle against its open two sides",
       {{0, 0}, {100, 0}, {50, 50}},
       ClosedTo({0, 0}),
       {{0, 0}, {100, 0}, {50, 50}},
       kOpen,
       true,
       100 / (2 + kRoot2),
       0,
       0,
       0,
       0,
       100 * (100 + 50 * kRoot2 - (100 + 100 * kRoot2)) / (100 + 100 * kRoot2),
       std::nullopt,
       0},
      {"two empty curves are at distance 0",
       {},
       kOpen,
       {S},
       kOpen,
       true,
       0,
       0,
       0,
       0,
       0,
       0.0,
       std::nullopt,
       0},
      {"an empty result has no distance",
       kSquare,
       kOpen,
       {},
       kOpen,
       false,
       0,
       0,
       0,
       0,
       0,
       -100.0,
       std::nullopt,
       0},
      {"one point against another",
       {{0, 0}},
       kOpen,
       {{3, 4}},
       kOpen,
       true,
       5,
       5,
       5,
       5,
       5,
       0.0,
       std::nullopt,
       0},
      {"a point against a segment: the segment's ends are farthest; no length to change from",
       {{0, 10}},
       kOpen,
       {{-10, 0}, {10, 0}},
       kOpen,
       true,
       10,
       std::sqrt(200.0),
       10,
       10,
       10,
       std::nullopt,
       std::nullopt,
       0},
      {"repeated points are vertices that count in the mean",
       {{0, 0}, {0, 0}, {0, 0}, {0, 30}},
       kOpen,
       {{0, 0}, {0, 10}},
       kOpen,
       true,
       20,
       0,
       20,
       5,
       10,
       -200.0 / 3,
       std::nullopt,
       0},
      {"a long vertical pair: every chunk of the input's index has its centre on one x, so "
       "its grid of cells has no width",
       {{0, 0}, {0, 400}},
       kOpen,
       {{3, 0}, {3, 400}},
       kOpen,
       true,
       3,
       3,
       3,
       3,
       3,
       0.0,
       std::nullopt,
       0},
      {"32-bit extremes: the diagonals of the full range, no overflow, no NaN",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
       kOpen,
       {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}},
       kOpen,
       true,
       4294967295.0 / kRoot2,
       4294967295.0 / kRoot2,
       4294967295.0 / kRoot2,
       4294967295.0 / kRoot2,
       4294967295.0 / kRoot2,
       0.0,
       std::nullopt,
       0},
  };
  for (const MeasureRow& row : rows) {
    // Adds the row's text to any failure below, including those raised inside ExpectCertified.
    SCOPED_TRACE(row.fault);
    const DrawnCurve in = BuildDrawnCurve(row.input, row.inputRule);
    const DrawnCurve res = BuildDrawnCurve(row.result, row.resultRule);
    const RunMeasures m = MeasureRun(in, res);
    EXPECT_EQ(m.hausdorff.defined, row.defined);
    // Without a defined distance the directed values are not looked at, but the deviations, the
    // percentages and the crossings still are; the row with an empty result expects deviations of
    // 0 and a length change of -100.
    if (row.defined) {
      ExpectCertified(m.hausdorff.inputToResult, row.inputToResult, "input to result");
      ExpectCertified(m.hausdorff.resultToInput, row.resultToInput, "result to input");
      EXPECT_EQ(m.hausdorff.Max().value,
                std::max(m.hausdorff.inputToResult.value, m.hausdorff.resultToInput.value));
    }
    // Scales with the expected size: 1e-9 for a deviation of 0, but about 3 units for the
    // full-range row, where the deviation is about 3.04e9.
    const double tol = 1e-9 * (1 + row.devMax);
    EXPECT_NEAR(m.deviation.max, row.devMax, tol);
    EXPECT_NEAR(m.deviation.mean, row.devMean, tol);
    EXPECT_NEAR(m.deviation.rms, row.devRms, tol);
    // An ASSERT and not an EXPECT, since the next lines dereference both optionals. A mismatch
    // ends the whole test, so later rows do not run.
    ASSERT_EQ(m.lengthChangePercent.has_value(), row.lengthPercent.has_value());
    if (row.lengthPercent) {
      EXPECT_NEAR(*m.lengthChangePercent, *row.lengthPercent, 1e-9);
    }
    ASSERT_EQ(m.areaChangePercent.has_value(), row.areaPercent.has_value());
    if (row.areaPercent) {
      EXPECT_NEAR(*m.areaChangePercent, *row.areaPercent, 1e-9);
    }
    EXPECT_EQ(m.resultCrossings.crossings, row.crossings);
  }
}

// Checks the points that realise the distance, not just its size.
TEST(MeasureRun, InteriorMaximumIsRealisedByAnInteriorPoint) {
  // The input's point (50, 0) is 9.8 from the result; its vertices are on it.
  const RunMeasures m = MeasureRun(BuildDrawnCurve(Points{{0, 0}, {100, 0}}, kOpen),
                                   BuildDrawnCurve(Points{{0, 0}, {50, 10}, {100, 0}}, kOpen));
  // Both input vertices lie on the result, so a measure that looked at vertices alone would report
  // no difference at all.
  EXPECT_EQ(m.deviation.max, 0.0);
  const DirectedDistance& d = m.hausdorff.inputToResult;
  // The certified point may sit a little off the true maximum, so x gets a slack of 1. The segment
  // lies on y = 0, so y must be exact.
  EXPECT_NEAR(d.from.x, 50, 1.0);
  EXPECT_EQ(d.from.y, 0);
  // The nearest point to (50, 0) is the foot of the perpendicular on a sloping side, about (48.08,
  // 9.62) or its mirror image, and so lies off the input's line.
  EXPECT_GT(d.to.y, 0);
  // The larger direction is the result's apex.
  EXPECT_EQ(m.hausdorff.Max().from.x, 50);
  // Here the farthest point is a vertex, so its coordinates are compared exactly.
  EXPECT_EQ(m.hausdorff.Max().from.y, 10);
}

struct AreaRow {
  const char* fault;
  Points items;
  DrawRule rule;
  // Twice the signed area, which stays a whole number for integer points. The full-range square
  // reaches about 3.7e19, beyond even an unsigned 64-bit integer.
  __int128 doubled;
};

TEST(DoubledArea, Table) {
  // The width of the 32-bit range, INT_MAX - INT_MIN. Its 128-bit type makes the product 2 * side
  // * side in the last row a 128-bit one.
  const __int128 side = 4294967295;
  // Worked rows: the two triangles have legs of 10 and 20, so their doubled areas are 100 and 400.
  // The hole is a 10 by 10 square drawn the other way round, which takes 200 from 20000.
  const AreaRow rows[] = {
      {"clockwise on the screen is positive", kSquare, ClosedTo({0, 0}), 20000},
      {"the other turn is negative",
       {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
       ClosedTo({0, 0}),
       -20000},
      {"an open curve has no area", kSquare, kOpen, 0},
      {"two strokes are two outlines; the closing target is not used",
       {{0, 0}, {10, 0}, {10, 10}, S, {100, 100}, {120, 100}, {120, 120}},
       ClosedTo({0, 0}),
       100 + 400},
      {"a hole of opposite turn subtracts",
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}, S, {10, 10}, {10, 20}, {20, 20}, {20, 10}},
       ClosedTo({0, 0}),
       20000 - 200},
      {"the full 32-bit square needs more than 64 bits",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}},
       ClosedTo({INT_MIN, INT_MIN}),
       2 * side * side},
  };
  for (const AreaRow& row : rows) {
    const DrawnCurve c = BuildDrawnCurve(row.items, row.rule);
    // The comparison sits inside EXPECT_TRUE, so a failure shows the row's text and not the two
    // numbers.
    EXPECT_TRUE(DoubledArea(c) == row.doubled) << row.fault;
    EXPECT_TRUE(reference::DoubledArea(c) == row.doubled) << row.fault << " (reference)";
  }
}

struct CrossingRow {
  const char* fault;
  Points items;
  DrawRule rule;
  // A crossing is a point inside both segments. Any other contact between segments that are not
  // neighbours along the stroke is a touching, counted once per pair of segments.
  int64_t crossings, touchings;
};

// Holds both the real count and the reference count to the same hand-worked numbers.
TEST(SelfCrossingsOf, Table) {
  // Revisited vertex row: the third segment ends, and the fourth begins, at the first segment's
  // start, so two pairs touch. Zero-length row: the repeated (5, 0) must not come between its
  // neighbours, or the segments on either side would count as touching. Row without separators:
  // the line into (-1, -1) runs back along the first diagonal, so the last segment crosses both.
  const CrossingRow rows[] = {
      {"two strokes that cross", {{0, 0}, {10, 10}, S, {0, 10}, {10, 0}}, kOpen, 1, 0},
      {"an end on the other segment touches", {{0, 0}, {10, 0}, S, {5, 0}, {5, 5}}, kOpen, 0, 1},
      {"a pass through a point of another segment: two touchings, no proper crossing",
       {{0, 0}, {10, 0}, S, {5, -5}, {5, 0}, {5, 5}},
       kOpen,
       0,
       2},
      {"a collinear overlap touches", {{0, 0}, {10, 0}, S, {5, 0}, {15, 0}}, kOpen, 0, 1},
      {"collinear but apart", {{0, 0}, {10, 0}, S, {11, 0}, {15, 0}}, kOpen, 0, 0},
      {"adjacent segments never count, even folded back", {{0, 0}, {10, 0}, {0, 0}}, kOpen, 0, 0},
      {"a zero-length step makes no touching",
       {{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 5}},
       kOpen,
       0,
       0},
      {"a simple closed square", kSquare, ClosedTo({0, 0}), 0, 0},
      {"a bow tie crosses once", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, ClosedTo({0, 0}), 1, 0},
      {"the closing line can cross", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, ClosedTo({0, 0}), 1, 0},
      {"a revisited vertex touches: the pen comes back to (0, 0) mid-stroke",
       {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {-10, 5}},
       kOpen,
       0,
       2},
      {"separators not honoured: the point (-1, -1) joins the strokes, and the way back crosses "
       "too",
       {{0, 0}, {10, 10}, S, {0, 10}, {10, 0}},
       {false, false, {}},
       2,
       0},
      {"the full-range diagonals cross",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, S, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}},
       kOpen,
       1,
       0},
      {"an end exactly on the full-range diagonal, where 64-bit products would wrap",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, S, {INT_MAX - 1, INT_MAX - 1}, {INT_MAX - 1, 0}},
       kOpen,
       0,
       1},
      {"one step beside the full-range diagonal",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, S, {INT_MAX - 1, INT_MAX - 2}, {INT_MAX - 1, 0}},
       kOpen,
       0,
       0},
  };
  for (const CrossingRow& row : rows) {
    const DrawnCurve c = BuildDrawnCurve(row.items, row.rule);
    const SelfCrossings got = SelfCrossingsOf(c);
    EXPECT_EQ(got.crossings, row.crossings) << row.fault;
    EXPECT_EQ(got.touchings, row.touchings) << row.fault;
    const SelfCrossings want = reference::Crossings(c);
    EXPECT_EQ(want.crossings, row.crossings) << row.fault << " (reference)";
    EXPECT_EQ(want.touchings, row.touchings) << row.fault << " (reference)";
  }
}

// What a count capped at `cap` must say of a curve whose plain count is
// `plain`: the plain count below the cap, "at least cap" from it on.
void ExpectCappedCount(const SelfCrossings& got, const SelfCrossings& plain, int64_t cap,
                       const std::string& what) {
  // Reaching the cap already counts as capped: with a plain count of 30, a cap of 30 gives "at
  // least 30", while a cap of 31 gives the exact count and the touchings.
  if (plain.crossings < cap) {
    EXPECT_FALSE(got.capped) << what;
    EXPECT_EQ(got.crossings, plain.crossings) << what;
    EXPECT_EQ(got.touchings, plain.touchings) << what;
  } else {
    EXPECT_TRUE(got.capped) << what << ": " << plain.crossings << " crossings";
    EXPECT_EQ(got.crossings, cap) << what;
    EXPECT_EQ(got.touchings, 0) << what << ": touchings are unknown when capped";
  }
}

// A comb: `runs` horizontal runs 10 px apart (one stroke, a serpentine)
// under `teeth` vertical teeth 10 px apart (another), each tooth crossing
// each run once inside both, so teeth * runs crossings and no touching.
// split: each run drawn as one segment per tooth, so the crossings spread
// over many segments (and the parallel jobs). tail: a third stroke far to
// the right, a staircase of that many segments that meets nothing, which
// takes the count onto the threads.
Points Comb(int teeth, int runs, bool split, int tail) {
  const int width = 10 * teeth;
  Points v;
  for (int r = 1; r <= runs; ++r) {
    const bool rightward = r % 2 == 1;
    // Odd runs go right and even runs come back, so the links between runs lie at x = 0 or x =
    // width. The teeth stand between x = 5 and width - 5 and miss them.
    const int from = rightward ? 0 : width;
    const int step = rightward ? 10 : -10;
    v.push_back({from, 10 * r});
    if (split) {
      // The pieces end at multiples of 10 and the teeth stand at 5, 15, 25 and so on, so a tooth
      // cuts a piece in its middle. A cut at a shared point would count as touchings.
      for (int t = 1; t <= teeth; ++t) v.push_back({from + t * step, 10 * r});
    } else {
      v.push_back({from + teeth * step, 10 * r});
    }
  }
  // Lifts the pen; otherwise a line from the last run to the first tooth would join the two
  // strokes and could add contacts.
  v.push_back(S);
  for (int t = 0; t < teeth; ++t) {
    const int x = 5 + 10 * t;
    // The teeth reach 5 px past the first and last runs, so their ends touch no run.
    const int bottom = 5, top = 10 * runs + 5;
    // Alternate teeth are drawn in opposite directions, so the joins between them lie at y = 5 or
    // y = 10 * runs + 5, outside the band of runs from 10 to 10 * runs.
    v.push_back({x, t % 2 == 0 ? bottom : top});
    v.push_back({x, t % 2 == 0 ? top : bottom});
  }
  if (tail > 0) {
    v.push_back(S);
    // The gap of 100 keeps the staircase clear of the comb, so the tail adds segments but no
    // contacts.
    const int x0 = width + 100;
    // Steps right and down in turn: (x0, 0), (x0 + 1, 0), (x0 + 1, 1), (x0 + 2, 1). The tail + 1
    // points make tail segments of unit length.
    for (int s = 0; s <= tail; ++s) v.push_back({x0 + (s + 1) / 2, s / 2});
  }
  return v;
}

struct CapRow {
  const char* fault;
  int teeth, runs;
  bool split;
};

// Checks that the capped answer is the same whichever thread finds the crossings, just below, at,
// just above and far above the cap.
TEST(SelfCrossingsOf, CountedUpToTheCapAtEveryThreadCount) {
  constexpr int64_t cap = kMeasuredCrossingCap;
  // Stops the build if the constant changes, as the rows would no longer lie around it.
  static_assert(cap == 10000, "the rows' teeth and runs are factors around 10000");
  // The products are 99 * 101 = 9999, 100 * 100 = 10000, 137 * 73 = 10001 and 400 * 250 = 100000.
  const CapRow rows[] = {
      {"one below the cap was reported as capped, or lost crossings", 99, 101, true},
      {"exactly the cap was not reported as reached", 100, 100, true},
      {"one above the cap gave a partial, thread-dependent count", 137, 73, true},
      {"far above the cap (crossings on few segments) gave a partial count", 400, 250, false},
  };
  // Read before the loop sets other thread counts.
  const int all = ParallelThreads();
  for (const CapRow& row : rows) {
    const int64_t truth = int64_t(row.teeth) * row.runs;
    // The fixture itself, by the plain count.
    const SelfCrossings plain =
        reference::Crossings(BuildDrawnCurve(Comb(row.teeth, row.runs, row.split, 0), kOpen));
    // The reference counts the comb without its tail, which is cheaper and gives the same answer,
    // as the tail meets nothing. A wrong comb stops the test here, before it can be blamed on the
    // measured code.
    ASSERT_EQ(plain.crossings, truth) << row.fault << " (reference)";
    ASSERT_EQ(plain.touchings, 0) << row.fault << " (reference)";
    const DrawnCurve comb = BuildDrawnCurve(Comb(row.teeth, row.runs, row.split, 20000), kOpen);
    for (const int threads : {1, 2, all}) {
      // Lives for one pass of the loop, so the calls below run at this thread count.
      ParallelThreadsScope scope(threads);
      const std::string what =
          std::string(row.fault) + " at " + std::to_string(threads) + " threads";
      ExpectCappedCount(SelfCrossingsOf(comb, cap), plain, cap, what + " (SelfCrossingsOf)");
      // MeasureRun takes no cap from the caller, so this shows that it applies the measures' cap
      // itself. The comb serves as both curves because just the result's crossings are looked at.
      ExpectCappedCount(MeasureRun(comb, comb).resultCrossings, plain, cap, what + " (MeasureRun)");
      const SelfCrossings uncapped = SelfCrossingsOf(comb);
      EXPECT_FALSE(uncapped.capped) << what << ": the default counts everything";
      EXPECT_EQ(uncapped.crossings, truth) << what << ": the default counts everything";
    }
  }
}

// Caps far from the measures' one, on a comb that stays on the caller: the
// cap is the argument's, not a constant.
TEST(SelfCrossingsOf, TheCapIsTheArgument) {
  // Of the caps below, 1, 29 and 30 are reached by the 30 crossings and 31 is not, so both sides
  // of the boundary are covered.
  const DrawnCurve comb = BuildDrawnCurve(Comb(6, 5, true, 0), kOpen);  // 30 crossings
  const SelfCrossings plain = reference::Crossings(comb);
  for (const int64_t cap : {int64_t{1}, int64_t{29}, int64_t{30}, int64_t{31}, kNoCrossingCap})
    ExpectCappedCount(SelfCrossingsOf(comb, cap), plain, cap, "cap " + std::to_string(cap));
}

// The first argument is the starting value: (150 - 200) / 200 is -25 percent. From 0 to 0 is no
// change, from 0 to 5 has no percentage, and 5 to 0 is a loss of all of it.
TEST(PercentChange, Table) {
  EXPECT_EQ(PercentChange(200, 150), -25.0);
  EXPECT_EQ(PercentChange(0, 0), 0.0);
  EXPECT_FALSE(PercentChange(0, 5).has_value());
  EXPECT_EQ(PercentChange(5, 0), -100.0);
}

// ----- Against the plain versions

bool SameBits(double a, double b) {
  // Stricter than ==: it tells 0.0 from -0.0, and it accepts two NaNs when their bits agree.
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Compares the realising points as well as the values, so where several points are equally far,
// both sides must settle on the same one.
void ExpectSameDirected(const DirectedDistance& got, const DirectedDistance& want,
                        const std::string& what) {
  EXPECT_TRUE(SameBits(got.value, want.value))
      << what << ": value " << got.value << " vs " << want.value;
  EXPECT_TRUE(SameBits(got.upper, want.upper))
      << what << ": upper " << got.upper << " vs " << want.upper;
  EXPECT_TRUE(SameBits(got.from.x, want.from.x) && SameBits(got.from.y, want.from.y))
      << what << ": from";
  EXPECT_TRUE(SameBits(got.to.x, want.to.x) && SameBits(got.to.y, want.to.y)) << what << ": to";
}

// Judges a full MeasureRun by the plain versions. The distances and deviations must agree bit for
// bit, so a faster search may skip work but may not change the rounding or the choice between
// ties.
void ExpectSameAsReference(const DrawnCurve& in, const DrawnCurve& res, const std::string& what) {
  const RunMeasures m = MeasureRun(in, res);
  // MeasureRun has already run by now, so for an empty curve the test still shows that the call
  // returns; nothing further is compared.
  if (in.Empty() || res.Empty()) return;
  ExpectSameDirected(m.hausdorff.inputToResult, reference::Directed(in, res),
                     what + " input to result");
  ExpectSameDirected(m.hausdorff.resultToInput, reference::Directed(res, in),
                     what + " result to input");
  const VertexDeviation dev = reference::Deviation(in, res);
  EXPECT_EQ(m.deviation.count, dev.count) << what;
  EXPECT_TRUE(SameBits(m.deviation.max, dev.max) && SameBits(m.deviation.mean, dev.mean) &&
              SameBits(m.deviation.rms, dev.rms))
      << what << ": deviation";
  // The reference counts without a cap, so its count is compared through the cap that MeasureRun
  // uses.
  ExpectCappedCount(m.resultCrossings, reference::Crossings(res), kMeasuredCrossingCap, what);
}

struct Shape {
  int range;  // coordinates in [-range, range)
  int maxCount;
  int separatorOneIn;  // 0: none
};

// Draws a list with separators and repeated points mixed in. The order of the draws matters:
// changing it changes all later trials of a seed.
Points RandomItems(RandomSource& rng, const Shape& shape) {
  // The list has at least one item, but it may hold nothing except separators, so the curve built
  // from it can still be empty.
  const int n = 1 + static_cast<int>(rng.RandomInt(shape.maxCount));
  Points v;
  for (int k = 0; k < n; ++k) {
    if (shape.separatorOneIn > 0 && rng.RandomInt(shape.separatorOneIn) == 0) {
      v.push_back(S);
    } else if (!v.empty() && rng.RandomInt(8) == 0) {
      // The last item may be a separator, so this also produces two pen lifts in a row.
      v.push_back(v.back());  // a repeat
    } else {
      // Inside braces the arguments are evaluated from left to right, so x is drawn before y with
      // any compiler and a seed gives the same points everywhere. On the small grid, a drawn point
      // can also equal the separator by chance.
      v.push_back({rng.RandomBetween(-shape.range, shape.range),
                   rng.RandomBetween(-shape.range, shape.range)});
    }
  }
  return v;
}

DrawRule RandomRule(RandomSource& rng, const Points& items) {
  DrawRule r;
  // About one curve in four treats separators as ordinary points, and about half are closed.
  r.honourSeparators = rng.RandomInt(4) != 0;
  r.closed = rng.RandomInt(2) == 0;
  // The first item may itself be a separator, in which case a closed curve gets the separator's
  // coordinates as its target.
  r.closeTarget = items.empty() ? TPoint{} : items[0];
  return r;
}

TEST(MeasureRun, RandomPolylinesEqualThePlainScan) {
  const Shape shapes[] = {
      {6, 12, 5},          // a small grid: ties, touchings and collinear overlaps everywhere
      {200, 40, 10},       // ordinary drawings
      {1 << 30, 20, 0},    // near the 32-bit limits
      {INT32_MAX, 20, 0},  // the whole 32-bit range: 128-bit orientations, single-precision boxes
                           // far wider than the pixels
  };
  RandomSource rng;
  // A fixed seed repeats the same curves on each run, so a range and trial number in a failure
  // message are enough to find the case again.
  rng.randSeed = 12;
  for (const Shape& shape : shapes) {
    for (int trial = 0; trial < 150; ++trial) {
      const Points a = RandomItems(rng, shape), b = RandomItems(rng, shape);
      const DrawnCurve in = BuildDrawnCurve(a, RandomRule(rng, a));
      const DrawnCurve res = BuildDrawnCurve(b, RandomRule(rng, b));
      ExpectSameAsReference(
          in, res, "range " + std::to_string(shape.range) + " trial " + std::to_string(trial));
      // Stops at the first trial that fails; the rest would bury it in messages.
      if (HasFailure()) return;
    }
  }
}

// A check independent of the plain scan: points sampled densely along one curve give a lower and
// an upper limit for the true distance.
TEST(MeasureRun, DenseSamplingBracketsTheCertifiedDistance) {
  RandomSource rng;
  rng.randSeed = 99;
  const double h =
      0.01;  // samples this far apart: the true distance is within h / 2 of the largest
  for (int trial = 0; trial < 40; ++trial) {
    const Shape shape{40, 8, 6};
    const Points a = RandomItems(rng, shape), b = RandomItems(rng, shape);
    const DrawnCurve in = BuildDrawnCurve(a, RandomRule(rng, a));
    const DrawnCurve res = BuildDrawnCurve(b, RandomRule(rng, b));
    // An empty curve has nothing to sample.
    if (in.Empty() || res.Empty()) continue;
    const HausdorffDistance hd = MeasureRun(in, res).hausdorff;
    // Pairs each directed distance with its own source and target. The curves go in as pointers,
    // so the tuples do not copy them.
    for (const auto& [d, from, to] :
         {std::tuple{hd.inputToResult, &in, &res}, std::tuple{hd.resultToInput, &res, &in}}) {
      // Samples are points of the curve, so their largest distance cannot exceed the true one.
      const double lower = reference::SampledMax(*from, *to, h);
      // Distance to a curve changes no faster than the point moves, and no point is more than h /
      // 2 from a sample. With h = 0.01 the truth is therefore at most 0.005 above the sampled
      // maximum.
      const double upper = lower + h / 2;
      SCOPED_TRACE("trial " + std::to_string(trial));
      EXPECT_LE(d.value, upper + 1e-9);
      EXPECT_GE(d.upper, lower - 1e-9);
      EXPECT_GE(d.value, lower - kHausdorffTolerance);
    }
  }
}

// The default-shaped ring and two of its results at a size the plain scan
// can still afford.
struct RingRun {
  // The smoothed curve keeps one point per ring point; the simplified one is a selection of the
  // ring's own points, in the order of their indices in idx.
  Points ring, fir, dp;
};

RingRun Runs(int n) {
  RingRun r;
  r.ring = test_support::ReferenceRing(2021, n);
  // Sized beforehand, because Convolve gets a bare pointer and writes n points through it.
  r.fir.resize(n);
  Convolve(r.ring.data(), n, BuildKernel(128), r.fir.data());
  // Room for all n indices, as simplification may keep every point. Just the first s.count entries
  // are read afterwards.
  std::vector<int32_t> idx(n);
  const SimplifyResult s = Simplify(r.ring.data(), n, 2.0, idx, [](int) {});
  for (int i = 0; i < s.count; ++i) r.dp.push_back(r.ring[idx[i]]);
  return r;
}

TEST(MeasureRun, RingResultsEqualThePlainScan) {
  const RingRun r = Runs(1500);
  const DrawnCurve in = BuildDrawnCurve(r.ring, ClosedTo(r.ring[0]));
  // Separators are not honoured here: averaging can produce a point with the separator's
  // coordinates, and it must stay a point of the curve. The simplified curve holds ring points and
  // so uses the ring's own rule.
  ExpectSameAsReference(in, BuildDrawnCurve(r.fir, {false, true, r.fir[0]}), "FIR 128");
  ExpectSameAsReference(in, BuildDrawnCurve(r.dp, ClosedTo(r.dp[0])), "Douglas-Peucker 2");
}

TEST(MeasureRun, ManyLevelsEqualThePlainScan) {
  // A ring of so many pieces that its index stacks four levels of nodes
  // above its leaves, against a coarse polygon through every 500th of its
  // points, which keeps the plain scan affordable.
  const Points ring = test_support::ReferenceRing(2021, 17000);
  Points coarse;
  // Takes points 0, 500, up to 16500, which makes 34 vertices.
  for (size_t k = 0; k < ring.size(); k += 500) coarse.push_back(ring[k]);
  ExpectSameAsReference(BuildDrawnCurve(ring, ClosedTo(ring[0])),
                        BuildDrawnCurve(coarse, ClosedTo(coarse[0])), "every 500th point of 17000");
}

// Compares two runs of MeasureRun bit for bit.
void ExpectSameMeasures(const RunMeasures& a, const RunMeasures& b, const std::string& what) {
  ExpectSameDirected(a.hausdorff.inputToResult, b.hausdorff.inputToResult, what);
  ExpectSameDirected(a.hausdorff.resultToInput, b.hausdorff.resultToInput, what);
  EXPECT_TRUE(SameBits(a.deviation.max, b.deviation.max) &&
              SameBits(a.deviation.mean, b.deviation.mean) &&
              SameBits(a.deviation.rms, b.deviation.rms))
      << what;
  EXPECT_TRUE(SameBits(a.inputLength, b.inputLength) && SameBits(a.resultLength, b.resultLength))
      << what;
  // Both area changes are dereferenced, so the caller must pass runs that have one, as the pairs
  // of closed curves below do.
  EXPECT_TRUE(SameBits(*a.areaChangePercent, *b.areaChangePercent)) << what;
  EXPECT_EQ(a.resultCrossings.crossings, b.resultCrossings.crossings) << what;
  EXPECT_EQ(a.resultCrossings.touchings, b.resultCrossings.touchings) << what;
  EXPECT_EQ(a.resultCrossings.capped, b.resultCrossings.capped) << what;
}

// Sums of doubles depend on the order of adding, so equal bits show that the division of work
// among threads does not reach the result.
TEST(MeasureRun, SameBitsAtOneTwoAndSevenThreads) {
  const RingRun r = Runs(kCapacity);
  const DrawnCurve in = BuildDrawnCurve(r.ring, ClosedTo(r.ring[0]));
  for (const auto& [name, res] :
       {std::pair{"FIR 128", BuildDrawnCurve(r.fir, {false, true, r.fir[0]})},
        std::pair{"Douglas-Peucker 2", BuildDrawnCurve(r.dp, ClosedTo(r.dp[0]))}}) {
    // Holds the one-thread run, the first in the list, as the standard for the others. It is
    // declared inside the outer loop, so each result curve gets its own.
    std::optional<RunMeasures> first;
    for (const int threads : {1, 2, 7}) {
      ParallelThreadsScope tc(threads);
      const RunMeasures m = MeasureRun(in, res);
      if (!first) {
        first = m;
      } else {
        ExpectSameMeasures(m, *first,
                           std::string(name) + " at " + std::to_string(threads) + " threads");
      }
    }
  }
}

}  // namespace
}  // namespace pelorin
