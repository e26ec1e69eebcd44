/*
 * Checks polyline simplification: the distance of a point from a line, the splitting of a range at
 * its farthest point while that distance exceeds eps, and the driver that keeps the two ends
 * around those splits. Small tables give the expected positions by hand. Larger generated inputs
 * run through each split scan the machine can run and must give the same positions in the same
 * order as a recursive reference; the ascending variant must give the same set sorted. The inputs
 * are built around the coordinate sizes at which one scan hands over to another, and a separate
 * table checks those handovers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/DouglasPeucker.h"
#include "core/Random.h"
#include "core/Ring.h"
#include "core/Workspace.h"
#include "tests/reference/reference_geometry.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"

namespace pelorin {
namespace {

using Points = std::vector<TPoint>;

TEST(PointLineDistance, Table) {
  const double kSqrt2 = std::sqrt(2.0);
  struct Case {
    const char* fault;
    TPoint A, B, P;
    double expected;
  } cases[] = {
      {"point above a horizontal chord", {0, 0}, {100, 0}, {50, 100}, 100.0},
      {"beyond the chord's end: distance to the line, not the segment",
       {0, 0},
       {10, 0},
       {20, 5},
       5.0},
      {"point on the line", {0, 0}, {10, 10}, {-5, -5}, 0.0},
      {"slanted 3-4-5 chord", {0, 0}, {3, 4}, {4, -3}, 5.0},
      {"chord direction does not matter", {3, 4}, {0, 0}, {4, -3}, 5.0},
      {"beyond +-23000 the 32-bit squared length would wrap",
       {-30000, -30000},
       {30000, 30000},
       {-30000, 30000},
       60000.0 / kSqrt2},
      {"the 32-bit cross product would wrap", {0, 0}, {30000, 0}, {0, 80000}, 80000.0},
      {"full 32-bit range",
       {INT_MIN, INT_MIN},
       {INT_MAX, INT_MAX},
       {INT_MIN, INT_MAX},
       4294967295.0 / kSqrt2},
      {"full range, point far off a short chord",
       {INT_MAX, 0},
       {INT_MAX, 1},
       {INT_MIN, 5},
       4294967295.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(PointLineDistance(c.A, c.B, c.P), c.expected) << c.fault;
  }
}

TEST(PointLineDistance, WrappingFormWouldBeWrongBeyond23000) {
  struct Case {
    const char* fault;
    TPoint A, B, P;
  } cases[] = {
      {"squared length wraps negative", {-30000, -30000}, {30000, 30000}, {-30000, 30000}},
      {"cross product wraps", {0, 0}, {30000, 0}, {0, 80000}},
  };
  for (const Case& c : cases) {
    const double naive = reference::PointLineDistanceWrapping32(c.A, c.B, c.P);
    const double exact = PointLineDistance(c.A, c.B, c.P);
    // The check is a negated <= so that NaN counts as wrong too: with x and y differences of 60000
    // the squared length is 7200000000, which wraps to -1389934592 in 32 bits, and a square root
    // of that is NaN. A plain > 1.0 would be false for NaN.
    EXPECT_FALSE(std::fabs(naive - exact) <= 1.0)
        << c.fault << ": the fixture must be one where 32-bit arithmetic goes wrong (" << naive
        << " vs " << exact << ")";
  }
}

TEST(PointLineDistance, EqualsTheWrappingFormWhereNothingOverflows) {
  RandomSource rng;
  rng.randSeed = 77;
  for (int i = 0; i < 200000; ++i) {
    // Differences stay within 22000, so a squared length is at most 2 * 22000 * 22000 = 968000000,
    // below 2^31. That is why the two forms can be compared for exact equality and not just
    // closeness.
    auto c = [&] { return rng.RandomBetween(-11000, 11001); };
    const TPoint A{c(), c()}, B{c(), c()}, P{c(), c()};
    if (A == B) continue;
    const double exact = PointLineDistance(A, B, P);
    const double naive = reference::PointLineDistanceWrapping32(A, B, P);
    ASSERT_EQ(exact, naive) << A.x << "," << A.y << " " << B.x << "," << B.y << " " << P.x << ","
                            << P.y;
  }
}

TEST(PointLineDistance, EqualsTheSixTermFormEverywhere) {
  RandomSource rng;
  rng.randSeed = 78;
  for (int i = 0; i < 200000; ++i) {
    // Full range, or near-axis chords whose lengths are tiny next to the offsets.
    auto c = [&] { return static_cast<int32_t>(rng.RandomInt(0xFFFFFFFFu) + (i & 1)); };
    TPoint A{c(), c()}, B{c(), c()}, P{c(), c()};
    // Every third chord is at most 3 units long in x and in y. B can then land on A, and such a
    // pair is skipped because two equal points define no line.
    if (i % 3 == 0) B = {A.x + rng.RandomBetween(-3, 4), A.y + rng.RandomBetween(-3, 4)};
    if (A == B) continue;
    ASSERT_EQ(PointLineDistance(A, B, P), reference::PointLineDistance(A, B, P))
        << A.x << "," << A.y << " " << B.x << "," << B.y << " " << P.x << "," << P.y;
  }
}

struct SimplifyCase {
  const char* fault;
  Points points;
  double eps;
  std::vector<int32_t> kept;
  int last;
};

// The closed square shows how last and the kept list differ. Position 4 repeats position 0, so
// last is 3 and splitting runs over 0..3. Positions 1 and 2 both lie 100 from that chord, the
// lower one wins, and position 2 then lies about 70.7 from the chord 1..3 and splits as well. The
// result ends with position 4, the end of the input, while position 3 is left out.
TEST(Simplify, SmallCases) {
  const SimplifyCase cases[] = {
      {"collinear middle point has distance 0", {{0, 0}, {50, 50}, {100, 100}}, 2, {0, 2}, 2},
      {"triangle apex at distance 100 stays", {{0, 0}, {50, 100}, {100, 0}}, 2, {0, 1, 2}, 2},
      {"equal greatest distances: the lower position splits",
       {{0, 0}, {10, 10}, {11, 10}, {30, 0}},
       2,
       {0, 1, 3},
       3},
      {"a distance equal to eps does not split", {{0, 0}, {50, 100}, {100, 0}}, 100, {0, 2}, 2},
      {"just above the distance splits", {{0, 0}, {50, 100}, {100, 0}}, 99.99, {0, 1, 2}, 2},
      {"closed square: the split runs to last, the closing copy ends the result",
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
       2,
       {0, 1, 2, 4},
       3},
      {"copies between last and the end are dropped",
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {0, 0}},
       2,
       {0, 1, 2, 5},
       3},
      {"all points equal: last is 0, nothing splits",
       {{7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 7}},
       2,
       {0, 4},
       0},
      {"an empty tolerance splits every interior",
       {{0, 0}, {1, 5}, {2, 0}, {3, 5}},
       0,
       {0, 1, 2, 3},
       3},
  };
  for (const SimplifyCase& c : cases) {
    const int n = static_cast<int>(c.points.size());
    std::vector<int32_t> indexes(n, -9);
    // -1 is no valid position, so a callback that never ran would fail the comparison below.
    int reportedLast = -1;
    const SimplifyResult r =
        Simplify(c.points.data(), n, c.eps, indexes, [&](int last) { reportedLast = last; });
    EXPECT_EQ(std::vector<int32_t>(indexes.begin(), indexes.begin() + r.count), c.kept) << c.fault;
    EXPECT_EQ(r.last, c.last) << c.fault;
    EXPECT_EQ(reportedLast, c.last) << c.fault;
    // The reference must meet the same hand-written lists, because the generated inputs further
    // down have nothing else to be compared with.
    const reference::SimplifyOut want = reference::Simplify(c.points.data(), n, c.eps);
    EXPECT_EQ(want.kept, c.kept) << c.fault << " (reference)";
  }
}

TEST(Simplify, ZeroesTheIndexListBeyondTheResult) {
  const Points pts = {{0, 0}, {50, 50}, {100, 100}, {150, 150}};
  std::vector<int32_t> indexes(4, 99);
  const SimplifyResult r = Simplify(pts.data(), 4, 2, indexes, [](int) {});
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(indexes, (std::vector<int32_t>{0, 3, 0, 0}));
}

TEST(Simplify, DefaultRing) {
  Workspace ws = test_support::RingWorkspace(2021);
  struct Case {
    double eps;
    int count;
    std::vector<int32_t> kept;  // empty: only the count is stated
  } cases[] = {
      {128, 5, {0, 56, 126, 167, 199}},
      {10, 104, {}},
      {2, 175, {}},
  };
  for (const Case& c : cases) {
    int last = -1;
    const SimplifyResult r =
        Simplify(ws.pcur.data(), 200, c.eps, ws.indexes, [&](int l) { last = l; });
    EXPECT_EQ(r.count, c.count) << "eps " << c.eps;
    EXPECT_EQ(last, 199) << "eps " << c.eps;
    const std::vector<int32_t> got(ws.indexes.begin(), ws.indexes.begin() + r.count);
    if (!c.kept.empty()) {
      EXPECT_EQ(got, c.kept) << "eps " << c.eps;
    }
    EXPECT_EQ(got, reference::Simplify(ws.pcur.data(), 200, c.eps).kept) << "eps " << c.eps;
  }
}

// A fan around the origin whose every split falls on the point next to the
// range's first end: the split tree is one chain as deep as the input.
// Angles alternate in sign and shrink, so from any point the next one is
// the farthest angularly, and the radius makes the margins tens of pixels.
Points DeepFan(int n, bool reversed) {
  Points p(n);
  const int m = n - 1;
  const double deg = std::numbers::pi / 180;
  for (int i = 0; i < m; ++i) {
    // The magnitude falls from 40 degrees at i 0 to 5 at the last fan point, and the sign flips
    // each time. Of the points after i, the next one lies farthest from the chord between point i
    // and the origin, by the radius times the sine of the two magnitudes added. That sum stays
    // below 80 degrees, where the sine still grows with the angle. n must be at least 3, since m -
    // 1 is a divisor.
    const double a = (40.0 - 35.0 * i / (m - 1)) * deg * (i % 2 ? -1 : 1);
    p[i] = {static_cast<int32_t>(std::lround(4e6 * std::cos(a))),
            static_cast<int32_t>(std::lround(4e6 * std::sin(a)))};
  }
  p[m] = {0, 0};
  if (reversed) std::reverse(p.begin(), p.end());
  return p;
}

TEST(DouglasPeucker, SplitChainAsDeepAsCapacityDoesNotExhaustTheStack) {
  // Positions come out in preorder; ascending (or descending) preorder means
  // every split has a single non-empty side, so the chain is n - 2 deep.
  for (const bool reversed : {false, true}) {
    const Points p = DeepFan(kCapacity, reversed);
    std::vector<int32_t> indexes(kCapacity, 0);
    int count = 0;
    DouglasPeucker(p.data(), 0, kCapacity - 1, 2.0, indexes, count);
    ASSERT_EQ(count, kCapacity - 2) << "reversed " << reversed;
    for (int j = 0; j < count; ++j) {
      // Reversed, the origin comes first and each split falls next to the far end, so positions
      // count down from kCapacity - 2.
      const int want = reversed ? kCapacity - 2 - j : j + 1;
      ASSERT_EQ(indexes[j], want) << "reversed " << reversed << " at " << j;
    }
  }
}

// Inputs for the identity tables.
struct Gen {
  // The methods share this one generator, so the order and number of draws decide what later lists
  // look like: adding a random case in the middle of a table changes those after it.
  RandomSource rng;
  explicit Gen(uint32_t seed) { rng.randSeed = seed; }
  int32_t Between(int32_t a, int32_t b) { return rng.RandomBetween(a, b); }

  // The first point is start itself, and each further one moves by -step..step in x and y, both
  // included, since Between excludes its upper bound. A drift of up to n * step from start has to
  // fit in int32_t: from 2000000000 with n 1500 and step 5 it is at most 7500.
  Points Walk(int n, int step, TPoint start = {250, 250}) {
    Points p(n);
    TPoint q = start;
    for (TPoint& v : p) {
      v = q;
      q.x += Between(-step, step + 1);
      q.y += Between(-step, step + 1);
    }
    return p;
  }
  Points Uniform(int n, int32_t lo, int32_t hi) {
    Points p(n);
    for (TPoint& v : p) v = {Between(lo, hi), Between(lo, hi)};
    return p;
  }
  // Points near the four corners of the square of half-width h (and a few
  // inside): chords and points as far apart as the square allows.
  Points Corners(int n, int32_t h) {
    Points p(n);
    for (TPoint& v : p) {
      const int32_t sx = rng.RandomInt(2) ? 1 : -1, sy = rng.RandomInt(2) ? 1 : -1;
      // About one point in eight gets a deep inset, and in x alone; y stays within 2 of the edge,
      // so the height of the cloud remains near 2 * h.
      const int32_t inset = rng.RandomInt(8) == 0 ? Between(0, h) : Between(0, 3);
      v = {sx * (h - inset), sy * (h - Between(0, 3))};
    }
    return p;
  }
  Points Full(int n) {
    Points p(n);
    for (TPoint& v : p) {
      v = {static_cast<int32_t>(rng.RandomInt(0xFFFFFFFFu)),
           static_cast<int32_t>(rng.RandomInt(0xFFFFFFFFu))};
    }
    return p;
  }
  // Points stepping along the chord from the first point to the last, each
  // pushed off it by one of three offsets: points with the same offset have
  // exactly the same cross product, ties that rounding in a too-narrow
  // number type would break.
  Points AlongChord(int m, int32_t scale) {
    const int32_t half = scale / 2;
    const TPoint A{Between(-half, half), Between(-half, half)};
    // m + 1 steps of at most reach cover no more than half, and the first point lies within half
    // of the origin, so the points stay within scale plus the small offsets. With m 40 and scale
    // 2^13, half is 4096 and reach is 99, and 41 * 99 = 4059.
    const int32_t reach = half / (m + 1);
    const TPoint dir{Between(-reach, reach), Between(-reach, reach)};
    const TPoint offsets[3] = {{Between(-99, 99), Between(-99, 99)},
                               {Between(-99, 99), Between(-99, 99)},
                               {Between(-99, 99), Between(-99, 99)}};
    Points p(m + 2);
    p[0] = A;
    for (int j = 1; j <= m; ++j) {
      const TPoint o = offsets[rng.RandomInt(3)];
      p[j] = {A.x + j * dir.x + o.x, A.y + j * dir.y + o.y};
    }
    // The last point gets no offset, so the chord is exactly (m + 1) * dir. A point's cross
    // product with it then depends on its offset and not on j, which is what makes the ties exact.
    p[m + 1] = {A.x + (m + 1) * dir.x, A.y + (m + 1) * dir.y};
    return p;
  }
  Points Ring(int n, int R, int rr) {
    // MakeRing draws from this generator too and fills pcur, of which the first n points are
    // copied out before the workspace goes away.
    Workspace ws;
    ws.Allocate();
    MakeRing(ws, rng, n, R, rr, 250, 250);
    return {ws.pcur.begin(), ws.pcur.begin() + n};
  }
};

// Each pass of the outer loop walks two sides of equal length, turning a quarter after each,
// before the length grows by one. With scale 1 the corners are (0,0), (1,0), (1,1), (-1,1),
// (-1,-1), (2,-1). The size check in the inner loop is needed for odd n, which would otherwise get
// one point too many.
Points Spiral(int n, int scale, bool outward) {
  Points v;
  int x = 0, y = 0, dx = 1, dy = 0, len = 1;
  while (static_cast<int>(v.size()) < n) {
    for (int side = 0; side < 2 && static_cast<int>(v.size()) < n; ++side) {
      v.push_back({x, y});
      x += dx * len * scale;
      y += dy * len * scale;
      const int t = dx;
      dx = -dy;
      dy = t;
    }
    ++len;
  }
  if (!outward) std::reverse(v.begin(), v.end());
  return v;
}

// (x, round(3000 sin(x / 500))) for x = 0 .. n - 1: from 32768 points on,
// its half-span exceeds 16383 although most ranges are short.
Points Sine(int n) {
  Points v;
  for (int x = 0; x < n; ++x)
    v.push_back({x, static_cast<int32_t>(std::lround(3000 * std::sin(x / 500.0)))});
  return v;
}

// (x, x (n - x)) for x = 0 .. n: over any range a .. b the point x lies
// (x - a)(b - x) above the chord, most in the middle, so for a power of two n
// and eps 0 the split tree is complete and its last level holds n / 2 ranges.
Points Parabola(int n) {
  Points v;
  // Both ends are included, so the list has n + 1 points. For n 4 the heights are 0, 3, 4, 3, 0:
  // position 2 splits first, 4 above the chord, then 1 and 3, each 1 above theirs.
  for (int x = 0; x <= n; ++x) v.push_back({x, x * (n - x)});
  return v;
}

struct IdentityCase {
  std::string fault;
  Points points;
};

// The fixed seed makes each call return the same inputs, so the scans are compared on equal terms
// and a failing label can be found again.
std::vector<IdentityCase> IdentityInputs() {
  std::vector<IdentityCase> cases;
  Gen g(4242);
  for (int i = 0; i < 6; ++i) {
    const int n = g.Between(3, 3000);
    cases.push_back({"walk step 5, n " + std::to_string(n), g.Walk(n, 5)});
  }
  cases.push_back({"long walk across many blocks", g.Walk(6000, 3)});
  cases.push_back({"walk with steps of 2000", g.Walk(2000, 2000)});
  for (int i = 0; i < 4; ++i) {
    const int n = g.Between(3, 2000);
    cases.push_back(
        {"ring n " + std::to_string(n), g.Ring(n, g.Between(30, 3000), g.Between(0, 100))});
  }
  cases.push_back({"spiral outward", Spiral(1500, 1, true)});
  cases.push_back({"spiral inward", Spiral(1500, 1, false)});
  cases.push_back({"spiral outward, scaled to large coordinates", Spiral(800, 40000, true)});
  cases.push_back({"tiny grid: ties and coinciding points", g.Uniform(300, 0, 4)});
  cases.push_back({"integer grid: distances exactly equal to eps", g.Uniform(600, 0, 21)});
  cases.push_back({"coordinates up to 2^24: cross products beyond 2^50",
                   g.Uniform(900, -(1 << 24), (1 << 24) + 1)});
  cases.push_back({"coordinates just beyond 2^24", g.Uniform(400, (1 << 24) - 3, (1 << 24) + 4)});
  cases.push_back({"full 32-bit coordinates", g.Full(400)});
  cases.push_back({"a half-span of 16383: the largest cross products 32-bit integers hold",
                   g.Corners(700, 16383)});
  cases.push_back(
      {"a half-span of 16384: beyond what 32-bit cross products hold", g.Corners(700, 16384)});
  cases.push_back({"a small walk far from the origin", g.Walk(1500, 5, {2000000000, -2000000000})});
  cases.push_back(
      {"a half-span of 30000: 32-bit cross products would overflow", g.Corners(700, 30000)});
  cases.push_back({"a parabola: every split in the middle, the last level as wide as it can be",
                   Parabola(256)});
  cases.push_back({"a wide parabola: every split in the middle", Parabola(2048)});
  cases.push_back({"a half-span of 2^24 far from the origin",
                   g.Uniform(500, 2147483647 - (1 << 25), 2147483647)});
  for (int i = 0; i < 4; ++i) {
    cases.push_back(
        {"exact ties along the chord, small coordinates", g.AlongChord(40, int32_t{1} << 13)});
  }
  cases.push_back({"exact ties along the chord in different blocks of points",
                   g.AlongChord(900, int32_t{1} << 14)});
  for (const int bits : {26, 27, 28, 30}) {
    for (int i = 0; i < 8; ++i) {
      cases.push_back({"exact ties along the chord at 2^" + std::to_string(bits),
                       g.AlongChord(40, int32_t{1} << bits)});
    }
  }
  Points outlier = g.Walk(1500, 4);
  outlier[700] = {INT_MAX, INT_MIN};
  cases.push_back({"walk with one full-range outlier", outlier});
  // Half-spans beyond 16383: the AVX2 scan checks each range's reach from
  // its first point and hands wider ranges on.
  cases.push_back({"a sine wave 32768 points long: every range checked", Sine(32768)});
  cases.push_back({"a spiral whose ranges straddle a reach of 32767", Spiral(600, 110, true)});
  // With the chord (32767, -32767), position 2 has the cross product 2 * 32767 * 32767 =
  // 2147352578, just within int32_t. In the next case it is 2^31 and wraps to a negative number,
  // and position 1 with 20000 * 32768 = 655360000 would win if the wrapped value were used.
  cases.push_back({"a reach of 32767 from the first point: the largest 32-bit cross product",
                   {{0, 0}, {0, 20000}, {32767, 32767}, {32767, -32767}}});
  cases.push_back({"a reach of 32768: the farthest cross product wraps in 32 bits",
                   {{0, 0}, {0, 20000}, {32768, 32768}, {32768, -32768}}});
  Points far = g.Walk(1500, 6);
  far[600] = {1 << 20, -(1 << 20)};
  cases.push_back({"a walk with an outlier at 2^20: wide ranges in doubles", far});
  far[600] = {1 << 29, -(1 << 29)};
  cases.push_back({"a walk with an outlier at 2^29: wide ranges in the plain scan", far});
  // With two copies of the start at the end, a split over 0..n - 1 has equal points at both ends
  // of its range, while Simplify has to look back past the copies first.
  Points closed = g.Walk(500, 6);
  closed.push_back(closed[0]);
  closed.push_back(closed[0]);
  cases.push_back({"walk closed with two copies of its start", closed});
  return cases;
}

// Every identity table runs through each scan this machine can run. The
// cross-product scans hand ranges whose coordinates are too large for them
// to a slower scan; the inputs include both sides of each bound.
class EveryScan : public ::testing::TestWithParam<SplitScan> {
 protected:
  void SetUp() override {
    if (!SplitScanAvailable(GetParam())) {
      GTEST_SKIP() << "this machine has no AVX2: the AVX2 scan cannot be tested here";
    }
  }
};

// The name becomes the last part of the test name, as in
// DouglasPeucker/EveryScan.SubRangesMatchToo/avx2. GoogleTest needs these names to be non-empty,
// unique and made of letters and digits.
std::string ScanName(const ::testing::TestParamInfo<SplitScan>& info) {
  switch (info.param) {
    case SplitScan::kExact:
      return "exact";
    case SplitScan::kScalar:
      return "scalar";
    case SplitScan::kAvx2:
      return "avx2";
  }
  return "unknown";
}

INSTANTIATE_TEST_SUITE_P(DouglasPeucker, EveryScan,
                         ::testing::Values(SplitScan::kExact, SplitScan::kScalar, SplitScan::kAvx2),
                         ScanName);

TEST_P(EveryScan, SameSplitsInTheSameOrderAsTheRecursiveDefinition) {
  // With eps -1 even a distance of 0 exceeds the tolerance, so points on the chord split as well;
  // with 0 they do not.
  const double epsilons[] = {-1, 0, 0.5, 1, 2, 3, 5, 10, 128};
  for (const IdentityCase& c : IdentityInputs()) {
    const int n = static_cast<int>(c.points.size());
    for (const double eps : epsilons) {
      std::vector<int32_t> got(n, 0), want(n, 0), ascending(n, 0);
      int gotCount = 0, wantCount = 0, ascendingCount = 0;
      DouglasPeucker(c.points.data(), 0, n - 1, eps, got, gotCount, GetParam());
      DouglasPeuckerAscending(c.points.data(), 0, n - 1, eps, ascending, ascendingCount,
                              GetParam());
      reference::DouglasPeucker(c.points.data(), 0, n - 1, eps, want, wantCount);
      ASSERT_EQ(gotCount, wantCount) << c.fault << ", eps " << eps;
      ASSERT_EQ(got, want) << c.fault << ", eps " << eps;
      // want is in split order up to here, which is the order got must have. Sorting comes after
      // that comparison and stops at wantCount, so the zeros behind the result stay in place for
      // the whole-vector comparison.
      std::sort(want.begin(), want.begin() + wantCount);
      ASSERT_EQ(ascendingCount, wantCount) << c.fault << ", eps " << eps;
      ASSERT_EQ(ascending, want) << c.fault << ", eps " << eps << " (ascending)";
    }
  }
}

TEST_P(EveryScan, ADistanceEqualToEpsNeverSplits) {
  // eps set to the computed distance itself, and one unit in the last place
  // either side: only the smaller eps splits.
  Gen g(2024);
  for (int t = 0; t < 20000; ++t) {
    const int32_t range = t % 3 == 0 ? (1 << 24) : t % 3 == 1 ? 16383 : 1000;
    const Points p = {{g.Between(-range, range), g.Between(-range, range)},
                      {g.Between(-range, range), g.Between(-range, range)},
                      {g.Between(-range, range), g.Between(-range, range)}};
    if (p[0] == p[2]) continue;
    // The limit is the rounded distance that PointLineDistance returns, not the exact one. A scan
    // that decides by other quantities must still agree with it to the last bit.
    const double d = PointLineDistance(p[0], p[2], p[1]);
    struct Case {
      double eps;
      int count;
    } cases[] = {{d, 0}, {std::nextafter(d, 1e300), 0}, {std::nextafter(d, -1e300), 1}};
    for (const Case& c : cases) {
      std::vector<int32_t> indexes(3, 0);
      int count = 0;
      DouglasPeucker(p.data(), 0, 2, c.eps, indexes, count, GetParam());
      ASSERT_EQ(count, c.count) << "d " << d << " eps " << c.eps;
      count = 0;
      DouglasPeuckerAscending(p.data(), 0, 2, c.eps, indexes, count, GetParam());
      ASSERT_EQ(count, c.count) << "d " << d << " eps " << c.eps << " (ascending)";
    }
  }
}

TEST_P(EveryScan, SubRangesMatchToo) {
  Gen g(99);
  const Points p = g.Walk(3000, 7);
  for (int t = 0; t < 200; ++t) {
    int a = g.Between(0, 3000), b = g.Between(0, 3000);
    if (a > b) std::swap(a, b);
    const double eps = g.Between(0, 20) / 4.0;
    std::vector<int32_t> got(3000, 0), want(3000, 0), ascending(3000, 0);
    int gotCount = 3, wantCount = 3, ascendingCount = 3;  // appends after what is already there
    DouglasPeucker(p.data(), a, b, eps, got, gotCount, GetParam());
    DouglasPeuckerAscending(p.data(), a, b, eps, ascending, ascendingCount, GetParam());
    reference::DouglasPeucker(p.data(), a, b, eps, want, wantCount);
    ASSERT_EQ(gotCount, wantCount) << a << ".." << b << " eps " << eps;
    ASSERT_EQ(got, want) << a << ".." << b << " eps " << eps;
    // The first three entries were there before the call, so the sort starts behind them, as the
    // ascending variant must.
    std::sort(want.begin() + 3, want.begin() + wantCount);
    ASSERT_EQ(ascendingCount, wantCount) << a << ".." << b << " eps " << eps;
    ASSERT_EQ(ascending, want) << a << ".." << b << " eps " << eps << " (ascending)";
  }
}

TEST_P(EveryScan, SimplifyMatchesTheReferenceDriver) {
  for (const IdentityCase& c : IdentityInputs()) {
    const int n = static_cast<int>(c.points.size());
    for (const double eps : {0.0, 2.0, 7.5}) {
      std::vector<int32_t> indexes(n, 0);
      const SimplifyResult r = Simplify(
          c.points.data(), n, eps, indexes, [](int) {}, GetParam());
      const reference::SimplifyOut want = reference::Simplify(c.points.data(), n, eps);
      ASSERT_EQ(r.last, want.last) << c.fault;
      ASSERT_EQ(std::vector<int32_t>(indexes.begin(), indexes.begin() + r.count), want.kept)
          << c.fault << ", eps " << eps;
    }
  }
}

// The scans that run for a given request: the tables above pass through
// every one of them only if the fallbacks switch where they should. What
// bounds a cross-product scan is the half-span: the largest distance of a
// coordinate from the centre of the bounding box.
TEST(DouglasPeucker, EachScanRunsUpToItsHalfSpan) {
  const SplitScan fast = DefaultSplitScan();
  struct Row {
    const char* fault;
    int32_t offset;  // where the points lie
    int64_t span;    // the width of their bounding box in x
    SplitScan wanted, runs;
  };
  // The half-span is span / 2 here, as the third point lies inside the box in x and y stays small.
  // A span of 2^25 gives 2^24 and stays scalar; one more gives 2^24 + 0.5 and goes to the exact
  // scan.
  const Row rows[] = {
      {"the exact scan stays exact", 0, 10, SplitScan::kExact, SplitScan::kExact},
      {"a small span takes the scalar scan", 0, 10, SplitScan::kScalar, SplitScan::kScalar},
      {"the scalar scan holds to a half-span of 2^24", -(1 << 24), int64_t{1} << 25,
       SplitScan::kScalar, SplitScan::kScalar},
      {"beyond, it hands over to the exact one", -(1 << 24), (int64_t{1} << 25) + 1,
       SplitScan::kScalar, SplitScan::kExact},
      {"the fastest scan for a small span", 0, 10, fast, fast},
      {"the fastest scan far from the origin", 2000000000, 32766, fast, fast},
      {"the AVX2 scan holds to a half-span of 16383 unchecked", -16383, 32766, SplitScan::kAvx2,
       SplitScan::kAvx2},
      {"and beyond, checking each range", -16383, 32767, SplitScan::kAvx2, SplitScan::kAvx2},
      {"up to a half-span of 2^30", -(1 << 30), int64_t{1} << 31, SplitScan::kAvx2,
       SplitScan::kAvx2},
      {"beyond 2^30 the AVX2 request is scanned exactly", -(1 << 30), (int64_t{1} << 31) + 1,
       SplitScan::kAvx2, SplitScan::kExact},
      {"the whole 32-bit range is scanned exactly", INT_MIN, 0xFFFFFFFFLL, fast, SplitScan::kExact},
  };
  int untested = 0;
  for (const Row& r : rows) {
    // Leaving out single rows keeps the others tested on a machine without AVX2; a GTEST_SKIP here
    // would end the whole test.
    if (!SplitScanAvailable(r.wanted)) {
      ++untested;
      continue;
    }
    // span is 64-bit, so the sum is too: INT_MIN + 0xFFFFFFFF is INT_MAX, which fits int32_t again
    // after the addition.
    const Points p = {
        {r.offset, 0}, {static_cast<int32_t>(r.offset + r.span), 1}, {r.offset + 3, -2}};
    EXPECT_EQ(EffectiveSplitScan(p.data(), 0, 2, r.wanted), r.runs) << r.fault;
  }
  if (untested > 0) {
    std::printf("[ SKIPPED  ] %d rows that ask for the AVX2 scan: this machine has no AVX2\n",
                untested);
  }
  const Points small = {{0, 0}, {5, 1}, {3, -2}};
  // This holds either way: where AVX2 is available the default has to be the AVX2 scan, and
  // elsewhere the request falls back to the default.
  EXPECT_EQ(EffectiveSplitScan(small.data(), 0, 2, SplitScan::kAvx2), fast)
      << "a scan the machine cannot run is replaced by the default";
}

// The answer is the highest position whose point differs from point 0, or 0 when there is none.
// For (0,0), (1,0) and three more copies of (0,0) it is 1. A copy in front of a differing point
// does not count, because the end of the list decides.
TEST(FindLastDistinct, Table) {
  struct Case {
    const char* fault;
    Points points;
    int last;
  } cases[] = {
      {"open polyline: the end position", {{0, 0}, {1, 0}, {2, 0}}, 2},
      {"one closing copy", {{0, 0}, {1, 0}, {2, 0}, {0, 0}}, 2},
      {"several closing copies", {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}}, 1},
      {"copies inside do not count", {{0, 0}, {0, 0}, {5, 5}}, 2},
      {"only x equal is not a copy", {{0, 0}, {1, 1}, {0, 1}}, 2},
      {"all equal", {{3, 3}, {3, 3}, {3, 3}}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLastDistinct(c.points.data(), static_cast<int>(c.points.size())), c.last)
        << c.fault;
  }
}

}  // namespace
}  // namespace pelorin
