// The simplifiers and smoothers beyond the four: each against its plain
// reference (tests/reference/reference_catalogue.h) on every input shape,
// open and closed, directly and through its catalogue entry; rows worked
// out by hand; the rules every one of them keeps (strokes, separators,
// ends, the workspace's capacity, no new crossings).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/Algorithms.h"
#include "core/Chaikin.h"
#include "core/CurveMeasures.h"
#include "core/DouglasPeuckerToCount.h"
#include "core/DrawnCurve.h"
#include "core/GaussianSmoother.h"
#include "core/Lang.h"
#include "core/MovingAverage.h"
#include "core/NthPoint.h"
#include "core/Opheim.h"
#include "core/PerpendicularDistance.h"
#include "core/RadialDistance.h"
#include "core/Random.h"
#include "core/ReumannWitkam.h"
#include "core/RunningMedian.h"
#include "core/TopologyPreservingDouglasPeucker.h"
#include "core/VisvalingamWhyatt.h"
#include "tests/reference/reference_catalogue.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/Shapes.h"

namespace pelorin {
namespace {

using test_support::PrintTo;
using Items = std::vector<TPoint>;
using Fn = std::function<Items(std::span<const TPoint>, bool closed)>;

// ------------------------------------------------------------ the inputs

// The ring cut into strokes: an empty one, one of a single point, one of two.
Items Strokes() {
  Items ring = test_support::ReferenceRing(2021, 300);
  Items v(ring.begin(), ring.begin() + 120);
  v.push_back(kSeparator);
  v.push_back(kSeparator);  // an empty stroke
  v.push_back(ring[130]);
  v.push_back(kSeparator);
  v.push_back(ring[140]);
  v.push_back(ring[141]);
  v.push_back(kSeparator);
  v.insert(v.end(), ring.begin() + 150, ring.end());
  return v;
}

// Every point three times.
Items Repeated() {
  Items v;
  for (const TPoint& p : test_support::ReferenceRing(7, 100)) v.insert(v.end(), {p, p, p});
  return v;
}

// Straight runs with many points on each: a square outline.
Items Collinear() {
  Items v;
  for (int i = 0; i < 50; ++i) v.push_back({100 + 4 * i, 100});
  for (int i = 0; i < 50; ++i) v.push_back({300, 100 + 4 * i});
  for (int i = 0; i < 50; ++i) v.push_back({300 - 4 * i, 300});
  for (int i = 0; i < 50; ++i) v.push_back({100, 300 - 4 * i});
  return v;
}

// The ring stretched to +-30000.
Items Far() {
  Items v;
  for (const TPoint& p : test_support::ReferenceRing(3, 400))
    v.push_back({(p.x - 250) * 150, (p.y - 250) * 150});
  return v;
}

// The ring stretched across the 32-bit plane: the scans leave their 64-bit
// shortcuts for the exact 128-bit distances.
Items Plane() {
  Items v;
  for (const TPoint& p : test_support::ReferenceRing(5, 300))
    v.push_back({(p.x - 250) * 9000000, (p.y - 250) * 9000000});
  return v;
}

// Moves of 8 or 16 px along x, along y or a diagonal: segments along the
// topology grid's cell borders and through its corners, and many equal areas.
Items Lattice() {
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> kind(0, 3), run(1, 2), sign(0, 1);
  Items v;
  TPoint p{248, 248};
  for (int i = 0; i < 600; ++i) {
    v.push_back(p);
    const int d = 8 * run(rng) * (sign(rng) != 0 ? 1 : -1);
    const int k = kind(rng);
    p.x = std::clamp(p.x + (k == 1 ? 0 : d), 0, 496);
    p.y = std::clamp(p.y + (k == 0 ? 0 : k == 3 ? -d : d), 0, 496);
  }
  return v;
}

struct Input {
  const char* name;
  Items items;
};

const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs = {
      {"ring", test_support::ReferenceRing(2021)},
      {"walk", test_support::RandomWalk(3000, 2021)},
      {"spiral", test_support::Spiral(2000)},
      {"strokes", Strokes()},
      {"repeated", Repeated()},
      {"collinear", Collinear()},
      {"far", Far()},
      {"plane", Plane()},
      {"lattice", Lattice()},
      {"three", {{10, 10}, {200, 40}, {30, 300}}},
  };
  return inputs;
}

// ---------------------------------------------------- core against reference

struct IdentityRow {
  const char* entry;  // the catalogue's short name
  double parameter;
  Fn fast;
  Fn plain;
  const char* fault;
};

std::vector<IdentityRow> IdentityRows() {
  using S = std::span<const TPoint>;
  return {
      {"radial", 6, [](S s, bool c) { return RadialDistance(s, 6, c); },
       [](S s, bool c) { return reference::RadialDistance(s, 6, c); },
       "the key does not move to the kept item, or the last item is dropped"},
      {"radial", 0, [](S s, bool c) { return RadialDistance(s, 0, c); },
       [](S s, bool c) { return reference::RadialDistance(s, 0, c); },
       "a zero tolerance drops items that differ, or keeps repeats"},
      {"nth", 3, [](S s, bool c) { return NthPoint(s, 3, c); },
       [](S s, bool c) { return reference::NthPoint(s, 3, c); },
       "a stroke counts on from the last one's position"},
      {"perp", 3, [](S s, bool c) { return PerpendicularDistance(s, 3, c); },
       [](S s, bool c) { return reference::PerpendicularDistance(s, 3, c, kPerpendicularPasses); },
       "after a drop the successor is not the new key"},
      {"rw", 6, [](S s, bool c) { return ReumannWitkam(s, 6, c); },
       [](S s, bool c) { return reference::ReumannWitkam(s, 6, c); },
       "the strip's axis is taken through a repeat of the key"},
      {"opheim", 3, [](S s, bool c) { return Opheim(s, 3, c); },
       [](S s, bool c) { return reference::Opheim(s, 3, kOpheimReachRatio * 3, c); },
       "the ray or the reach is measured from the wrong key"},
      {"lang", 3, [](S s, bool c) { return Lang(s, 3, c); },
       [](S s, bool c) { return reference::Lang(s, 3, kLangLookAhead, c); },
       "the look-ahead shrinks past an end that fits"},
      {"vw", 40, [](S s, bool c) { return VisvalingamWhyatt(s, 40, c); },
       [](S s, bool c) { return reference::Visvalingam(s, c, 80.0L, 0); },
       "a neighbour keeps its old area after a drop, or the effective area falls"},
      {"vwn", 60, [](S s, bool c) { return VisvalingamWhyattToCount(s, 60, c); },
       [](S s, bool c) { return reference::Visvalingam(s, c, 1e30L, 60); },
       "the strokes' drops are not merged smallest first"},
      {"dpn", 40, [](S s, bool c) { return DouglasPeuckerToCount(s, 40, c); },
       [](S s, bool c) { return reference::DouglasPeuckerToCount(s, 40, c); },
       "a range is split before one of larger deviation"},
      {"dptp", 4, [](S s, bool c) { return TopologyPreservingDouglasPeucker(s, 4, c); },
       [](S s, bool c) { return reference::TopologyPreservingDouglasPeucker(s, 4, c); },
       "the grid misses a segment the plain scan finds"},
      {"dptp", 40, [](S s, bool c) { return TopologyPreservingDouglasPeucker(s, 40, c); },
       [](S s, bool c) { return reference::TopologyPreservingDouglasPeucker(s, 40, c); },
       "long chords (many cells) are checked against other segments than the plain scan's"},
      {"chaikin", 3, [](S s, bool c) { return Chaikin(s, 3, c); },
       [](S s, bool c) { return reference::Chaikin(s, 3, c); },
       "the cuts are rounded after every iteration, or a closed curve misses its closing cut"},
      {"gauss", 2.5, [](S s, bool c) { return GaussianSmooth(s, 2.5, c); },
       [](S s, bool c) { return reference::GaussianSmooth(s, 2.5, c); },
       "the weights are not renormalised over a shrunk window"},
      {"avg", 7, [](S s, bool c) { return MovingAverage(s, 7, c); },
       [](S s, bool c) { return reference::MovingAverage(s, 7, c); },
       "the window wraps on an open stroke, or not on a closed one"},
      {"avg", 4, [](S s, bool c) { return MovingAverage(s, 4, c); },
       [](S s, bool c) { return reference::MovingAverage(s, 4, c); },
       "an even window is off centre"},
      {"median", 5, [](S s, bool c) { return RunningMedian(s, 5, c); },
       [](S s, bool c) { return reference::RunningMedian(s, 5, c); },
       "the median is taken of points, not of x and y apart"},
  };
}

// Every row on every input, open and closed, and the catalogue entry gives
// the same as the function.
TEST(CatalogueAlgorithms, EqualTheReferenceOnEveryInput) {
  for (const IdentityRow& row : IdentityRows()) {
    const Algorithm* entry = FindAlgorithm(row.entry);
    ASSERT_NE(entry, nullptr) << row.entry;
    for (const Input& in : Inputs()) {
      for (const bool closed : {false, true}) {
        const Items fast = row.fast(in.items, closed);
        EXPECT_EQ(fast, row.plain(in.items, closed))
            << row.entry << " " << row.parameter << " on " << in.name
            << (closed ? " closed" : " open") << ": " << row.fault;
        EXPECT_EQ(RunAlgorithm(*entry, in.items, row.parameter, closed), fast)
            << row.entry << " through the catalogue on " << in.name;
      }
    }
  }
}

// At the workspace's capacity: the ring of 32768 points, one test per row
// (the plain Visvalingam-Whyatt scans every item for every drop: seconds).
class AtCapacity : public ::testing::TestWithParam<size_t> {};

TEST_P(AtCapacity, EqualsTheReference) {
  static const Items ring = test_support::ReferenceRing(2021, kCapacity);
  const IdentityRow row = IdentityRows()[GetParam()];
  for (const bool closed : {false, true}) {
    EXPECT_EQ(row.fast(ring, closed), row.plain(ring, closed))
        << row.entry << " " << row.parameter << (closed ? " closed" : " open") << ": " << row.fault;
  }
}

INSTANTIATE_TEST_SUITE_P(CatalogueAlgorithms, AtCapacity,
                         ::testing::Range<size_t>(0, IdentityRows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           const IdentityRow row = IdentityRows()[info.param];
                           return std::string(row.entry) + "_" + std::to_string(info.param);
                         });

// -------------------------------------------------------- worked by hand

struct HandRow {
  const char* entry;
  double parameter;
  bool closed;
  Items input;
  Items expected;
  const char* fault;
};

const HandRow kHandRows[] = {
    // Distances from (0,0): 1, 5, 5.83..., the last kept anyway.
    {"radial",
     5,
     false,
     {{0, 0}, {1, 0}, {5, 0}, {5, 3}, {6, 3}},
     {{0, 0}, {5, 3}, {6, 3}},
     "a distance equal to the tolerance keeps the item"},
    {"nth",
     2,
     false,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 5}},
     {{0, 0}, {2, 0}, {4, 1}, {5, 5}},
     "the last item is dropped when it is no multiple"},
    // Closed: the path back to (0,0); positions 0, 2 and 4 of 5 kept, the
    // repeated first dropped.
    {"nth",
     2,
     true,
     {{0, 0}, {9, 0}, {9, 9}, {0, 9}},
     {{0, 0}, {9, 9}},
     "the closing item is returned twice, or a closed curve counts differently"},
    // (1,1) is 1 from the line (0,0)-(2,0); then (2,0) is the key, (3,5)
    // lies 4.47 from (2,0)-(4,0)... no: (3,5) is 5 from it and stays.
    {"perp",
     1,
     false,
     {{0, 0}, {1, 1}, {2, 0}, {3, 5}, {4, 0}},
     {{0, 0}, {2, 0}, {3, 5}, {4, 0}},
     "a distance equal to the tolerance keeps the item"},
    // Strip of width 2 along the x axis: (2,1) inside, (3,3) outside, so
    // (2,1) is the next key; (4,3) lies on the axis through (3,3).
    {"rw",
     2,
     false,
     {{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 5}, {9, 9}},
     {{0, 0}, {2, 1}, {4, 5}, {9, 9}},
     "the first item outside the strip is kept, not the last inside"},
    // Tolerance 1, reach 5: (1,0) is within 1 of the key and skipped; the
    // ray runs through (2,0); (4,1) is 1 from it; (6,0) is beyond the reach.
    {"opheim",
     1,
     false,
     {{0, 0}, {1, 0}, {2, 0}, {4, 1}, {6, 0}, {7, 0}},
     {{0, 0}, {4, 1}, {7, 0}},
     "the reach is not applied, or the near item starts the ray"},
    // Look-ahead 8 covers all. From (0,0): the chords to (9,0) and (6,0)
    // leave (4,2) 2 away; the chord to (4,2) holds (2,0) at 0.89. From (4,2):
    // the chord to (9,0) leaves (6,0) at 6 / sqrt(29) = 1.11, so (6,0) is kept.
    {"lang",
     1,
     false,
     {{0, 0}, {2, 0}, {4, 2}, {6, 0}, {9, 0}},
     {{0, 0}, {4, 2}, {6, 0}, {9, 0}},
     "the end is not moved back while an item lies outside"},
    // Doubled areas: (1,0): 0, (2,3): 9... (1,0) goes first (area 0), then
    // (2,3) with area 4.5 of (0,0),(2,3),(4,0)... 12/2 = 6 >= 5 stays.
    {"vw",
     5,
     false,
     {{0, 0}, {1, 0}, {2, 3}, {4, 0}},
     {{0, 0}, {2, 3}, {4, 0}},
     "a collinear item (area 0) survives, or the area is not halved"},
    // (2,2) has doubled area 8: area 4, equal to the threshold, so it stays.
    {"vw",
     4,
     false,
     {{0, 0}, {2, 2}, {4, 0}},
     {{0, 0}, {2, 2}, {4, 0}},
     "an area equal to the threshold is dropped"},
    // (1,1) has doubled area 7, just below twice the threshold: it goes.
    {"vw",
     4,
     false,
     {{0, 0}, {1, 1}, {7, 0}},
     {{0, 0}, {7, 0}},
     "the drops stop before an area just below the threshold"},
    // Doubled areas 2 at positions 1, 2 and 3 alike: one drop takes the lowest.
    {"vwn",
     4,
     false,
     {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}},
     {{0, 0}, {2, 0}, {3, 1}, {4, 0}},
     "a tie is not broken by the lowest position"},
    // Deviations 4 at (2,4), 1 at (6,1): the larger is kept first.
    {"dpn",
     3,
     false,
     {{0, 0}, {2, 4}, {4, 0}, {6, 1}, {8, 0}},
     {{0, 0}, {2, 4}, {8, 0}},
     "the split is taken by position, not by deviation"},
    // A zigzag within tolerance 3 of the chord whose chord would cross the
    // second stroke's segment (4,-1)-(4,1): a split is forced at (5,2).
    {"dptp",
     3,
     false,
     {{0, 0}, {5, 2}, {10, 0}, kSeparator, {4, -1}, {4, 1}},
     {{0, 0}, {5, 2}, {10, 0}, kSeparator, {4, -1}, {4, 1}},
     "a chord that crosses another stroke is kept"},
    {"dptp",
     3,
     false,
     {{0, 0}, {5, 2}, {10, 0}, kSeparator, {4, 5}, {4, 7}},
     {{0, 0}, {10, 0}, kSeparator, {4, 5}, {4, 7}},
     "a split is forced where nothing is crossed"},
    // One cut of (0,0)-(8,0)-(8,8): 2, 6 along each segment; ends kept.
    {"chaikin",
     1,
     false,
     {{0, 0}, {8, 0}, {8, 8}},
     {{0, 0}, {2, 0}, {6, 0}, {8, 2}, {8, 6}, {8, 8}},
     "an open curve loses its ends"},
    // Closed: the closing segment (8,8)-(0,0) is cut too: (6,6), (2,2).
    {"chaikin",
     1,
     true,
     {{0, 0}, {8, 0}, {8, 8}},
     {{2, 0}, {6, 0}, {8, 2}, {8, 6}, {6, 6}, {2, 2}},
     "a closed curve is cut as an open one"},
    // Window 3: (0,0),(3,3),(6,0) -> middle (3,1); the ends stay.
    {"avg",
     3,
     false,
     {{0, 0}, {3, 3}, {6, 0}, {9, 3}},
     {{0, 0}, {3, 1}, {6, 2}, {9, 3}},
     "the end points are averaged with a one-sided window"},
    // Closed, window 3: point 0 averages (9,3),(0,0),(3,3) -> (4, 2).
    {"avg",
     3,
     true,
     {{0, 0}, {3, 3}, {6, 0}, {9, 3}},
     {{4, 2}, {3, 1}, {6, 2}, {5, 1}},
     "a closed curve does not wrap around"},
    // Means 7/3 and -7/3: RoundHalfUp adds 0.5 and truncates, so -2.33 gives -1.
    {"avg",
     3,
     false,
     {{0, 0}, {0, 0}, {7, -7}, {9, 9}},
     {{0, 0}, {2, -1}, {5, 1}, {9, 9}},
     "a mean is rounded by another rule than the workspace's RoundHalfUp"},
    // One spike among five: the median ignores it.
    {"median",
     5,
     false,
     {{0, 0}, {1, 0}, {2, 90}, {3, 0}, {4, 0}},
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
     "the spike moves the median"},
    // Sigma 1 on a step: point 1 weighs (0, 0, 10) by e^-1/2, 1, e^-1/2: 2.74;
    // point 2 (0, 0, 10, 10, 10) by e^-2, e^-1/2, 1, ...: 7.01; point 3's
    // window shrinks to its neighbours, all 10.
    {"gauss",
     1,
     false,
     {{0, 0}, {0, 0}, {0, 10}, {0, 10}, {0, 10}},
     {{0, 0}, {0, 3}, {0, 7}, {0, 10}, {0, 10}},
     "the weights are not normalised"},
    // Separators stay; each stroke smoothed alone.
    {"avg",
     3,
     false,
     {{0, 0}, {6, 6}, {0, 0}, kSeparator, {100, 100}, {106, 106}, {100, 100}},
     {{0, 0}, {2, 2}, {0, 0}, kSeparator, {100, 100}, {102, 102}, {100, 100}},
     "a stroke is averaged with its neighbour across the separator"},
};

TEST(CatalogueAlgorithms, HandWorkedRows) {
  for (const HandRow& row : kHandRows) {
    const Algorithm* entry = FindAlgorithm(row.entry);
    ASSERT_NE(entry, nullptr) << row.entry;
    EXPECT_EQ(RunAlgorithm(*entry, row.input, row.parameter, row.closed), row.expected)
        << row.entry << " " << row.parameter << ": " << row.fault;
  }
}

// ------------------------------------------------- rules every one keeps

std::vector<const Algorithm*> NewEntries() {
  std::vector<const Algorithm*> v;
  for (const Algorithm& a : Algorithms())
    if (a.honoursSeparators && a.name != "DouglasPeucker" && a.name != "SmartDecimation")
      v.push_back(&a);
  return v;
}

size_t Separators(const Items& v) {
  size_t n = 0;
  for (const TPoint& p : v) n += IsSeparator(p) ? 1 : 0;
  return n;
}

// On the strokes: every separator stays, each stroke's first item stays
// first (every simplifier keeps it, every smoother of an open stroke too,
// Chaikin aside), and a simplifier returns a subset in order.
TEST(CatalogueAlgorithms, StrokesStayApartAndEndsStay) {
  const Items in = Strokes();
  for (const Algorithm* a : NewEntries()) {
    const Items out = RunAlgorithm(*a, in, a->parameter.preset, false);
    EXPECT_EQ(Separators(out), Separators(in)) << a->name << ": a separator is lost or added";
    const auto before = reference::Strokes(in), after = reference::Strokes(out);
    ASSERT_EQ(before.size(), after.size()) << a->name;
    for (size_t s = 0; s < before.size(); ++s) {
      EXPECT_EQ(before[s].empty(), after[s].empty()) << a->name << " stroke " << s;
      if (before[s].empty()) continue;
      EXPECT_EQ(after[s].front(), before[s].front()) << a->name << ": a stroke's start moved";
      EXPECT_EQ(after[s].back(), before[s].back()) << a->name << ": a stroke's end moved";
      if (a->kind != AlgorithmKind::Simplifier) continue;
      size_t j = 0;
      for (const TPoint& p : after[s]) {
        while (j < before[s].size() && !(before[s][j] == p)) ++j;
        EXPECT_LT(j, before[s].size()) << a->name << ": an item that is not in the input";
      }
    }
  }
}

// N = 3 and N = 32768 run, and a result fits the workspace.
TEST(CatalogueAlgorithms, RunAtThreeAndAtCapacity) {
  const Items three = {{-30000, -30000}, {30000, -30000}, {0, 30000}};
  const Items full = test_support::RandomWalk(kCapacity, 5);
  for (const Algorithm* a : NewEntries()) {
    for (const bool closed : {false, true}) {
      const Items small = RunAlgorithm(*a, three, a->parameter.preset, closed);
      EXPECT_GE(small.size(), 2u) << a->name;
      const Items big = RunAlgorithm(*a, full, a->parameter.preset, closed);
      EXPECT_LE(big.size(), static_cast<size_t>(kCapacity)) << a->name;
      EXPECT_GE(big.size(), 2u) << a->name;
    }
  }
}

struct ChaikinLimit {
  int points;
  int asked;
  int run;
  const char* fault;
};

// Each cut doubles a stroke: the cuts that would pass 32768 items are left out.
const ChaikinLimit kChaikinLimits[] = {
    {4096, 3, 3, "cuts that fit are left out"},
    {4096, 4, 3, "a result of 65536 items is returned"},
    {8192, 6, 2, "the iterations are not cut to the largest that fits"},
    {16384, 1, 1, "a result of exactly 32768 items is refused"},
    {kCapacity, 6, 0, "a full workspace is cut at all"},
};

TEST(CatalogueAlgorithms, ChaikinStopsAtTheCapacity) {
  for (const ChaikinLimit& row : kChaikinLimits) {
    const Items in = test_support::RandomWalk(row.points, 9);
    EXPECT_EQ(ChaikinIterationsThatFit(in, row.asked), row.run) << row.fault;
    const Items out = Chaikin(in, row.asked, true);
    EXPECT_EQ(out.size(), static_cast<size_t>(row.points) << row.run) << row.fault;
    if (row.run == 0) {
      EXPECT_EQ(out, in) << row.fault;
    }
  }
}

SelfCrossings CrossingsOf(const Items& v, bool closed) {
  return SelfCrossingsOf(BuildDrawnCurve(v, DrawRule{true, closed, v.empty() ? TPoint{} : v[0]}));
}

// The topology-preserving split adds no crossing or touching on inputs that
// cross themselves often (a walk) and on strokes drawn across each other,
// where the plain split adds many.
TEST(CatalogueAlgorithms, TopologyPreservingAddsNoCrossing) {
  Items crossed = test_support::RandomWalk(2000, 11);
  crossed.push_back(kSeparator);
  const Items other = test_support::RandomWalk(2000, 12);
  crossed.insert(crossed.end(), other.begin(), other.end());
  for (const Items& in :
       {test_support::RandomWalk(3000, 2021), test_support::Spiral(3000), crossed}) {
    for (const double tolerance : {2.0, 8.0, 30.0}) {
      const SelfCrossings before = CrossingsOf(in, false);
      const SelfCrossings after =
          CrossingsOf(TopologyPreservingDouglasPeucker(in, tolerance, false), false);
      EXPECT_LE(after.crossings, before.crossings) << tolerance;
      EXPECT_LE(after.touchings, before.touchings) << tolerance;
    }
  }
}

}  // namespace
}  // namespace pelorin
