/*
 * Checks the steps that thin a list of points: choosing a reduced count, averaging down to it,
 * measuring the reduction and deciding whether to go again. A count starts at N / K and rises
 * until it shares no factor with N; the averaging turns N points into that many, and the
 * percentage against the starting count feeds the repeat decision. Hand-worked tables pin the
 * edges and slower reference versions cover wide ranges of input. One test runs the steps as a
 * chain, where each pass takes the count of the pass before.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/Decimation.h"
#include "core/Random.h"
#include "core/Ring.h"
#include "core/Workspace.h"
#include "tests/reference/reference_geometry.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"

namespace pelorin {
namespace {

// GCD answers -1 when either argument is zero or negative, so a caller that searches for a result
// of 1 needs a separate way out for -1.
TEST(GCD, Table) {
  struct Case {
    const char* fault;
    int32_t a, b, gcd;
  } cases[] = {
      {"common divisor", 12, 18, 6},
      {"order does not matter", 18, 12, 6},
      {"equal values", 7, 7, 7},
      {"zero is refused", 0, 5, -1},
      {"negative is refused", 5, -1, -1},
      {"both refused", -3, 0, -1},
      {"coprime", 200, 101, 1},
      {"one divides the other", 32768, 16384, 16384},
      {"largest values, coprime", INT32_MAX, INT32_MAX - 1, 1},
      {"largest value and one", INT32_MAX, 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GCD(c.a, c.b), c.gcd) << c.fault;
}

TEST(GCD, MatchesRepeatedSubtraction) {
  for (int32_t a = -2; a <= 300; ++a) {
    for (int32_t b = -2; b <= 300; ++b)
      ASSERT_EQ(GCD(a, b), reference::GCD(a, b)) << a << ", " << b;
  }
}

using Calls = std::vector<std::pair<int32_t, int32_t>>;

// The callback receives the divisor just found and the count after any raise, not the count that
// was tested. For N 50 and K 2 the search tests 25, finds 25 and reports (25, 26); tests 26, finds
// 2 and reports (2, 27); tests 27, finds 1 and reports (1, 27) unchanged. A true answer ends the
// search with the raised count, even though that count has not been tested yet.
TEST(ChooseCount, CallListTable) {
  struct Case {
    const char* fault;
    int32_t N, K;
    int stopAtCall;  // 0: never stop
    int32_t M;
    Calls calls;
  } cases[] = {
      {"raised once to be coprime", 200, 2, 0, 101, {{100, 101}, {1, 101}}},
      {"already coprime: one call", 101, 2, 0, 50, {{1, 50}}},
      {"count 0: GCD -1 ends the search", 3, 5, 0, 0, {{-1, 0}}},
      {"raised twice", 50, 2, 0, 27, {{25, 26}, {2, 27}, {1, 27}}},
      {"coprime count below 3", 5, 2, 0, 2, {{1, 2}}},
      {"count equal to N: no search, no call", 7, 1, 0, 7, {}},
      {"stop answered at once keeps the raised count", 200, 2, 1, 101, {{100, 101}}},
      {"stop on the second call", 50, 2, 2, 27, {{25, 26}, {2, 27}}},
  };
  for (const Case& c : cases) {
    Calls calls;
    const int32_t M = ChooseCount(c.N, c.K, [&](int32_t a, int32_t m) {
      calls.emplace_back(a, m);
      return static_cast<int>(calls.size()) == c.stopAtCall;
    });
    EXPECT_EQ(M, c.M) << c.fault;
    EXPECT_EQ(calls, c.calls) << c.fault;
  }
}

TEST(ChooseCount, EndsOnTheFirstCoprimeCountAtOrAboveNDivK) {
  for (int32_t N = 3; N <= 600; ++N) {
    // K starts at 2 because K 1 gives a count equal to N, which is kept as it is although it
    // shares its factors with N.
    for (int32_t K = 2; K <= 9; ++K) {
      const int32_t M = ChooseCount(N, K, [](int32_t, int32_t) { return false; });
      int32_t want = N / K;
      // A count of 0 must stay 0: GCD refuses it with -1, so the loop would move on to 1, while
      // ChooseCount stops at once. N 3 with K 5 is such a pair.
      if (want > 0) {
        while (reference::GCD(N, want) != 1) ++want;
      }
      ASSERT_EQ(M, want) << N << " / " << K;
    }
  }
}

TEST(DecimateByAveraging, StraightRunToThree) {
  // x = 0, 10, ..., 90 repeated 3 times gives 30 samples; the runs 0-9,
  // 10-19 and 20-29 average exactly 12, 45 and 78.
  std::vector<TPoint> src(10);
  for (int i = 0; i < 10; ++i) src[i] = {10 * i, 5};
  std::vector<TPoint> dst(3);
  DecimateByAveraging(src.data(), 10, dst.data(), 3);
  EXPECT_EQ(dst, (std::vector<TPoint>{{12, 5}, {45, 5}, {78, 5}}));
}

TEST(DecimateByAveraging, WritesNothingBelowThreePoints) {
  const std::vector<TPoint> src = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  struct Case {
    const char* fault;
    int N, M;
  } cases[] = {{"M 2 (N 5, K 2)", 5, 2}, {"M 0", 3, 0}, {"N 2", 2, 3}};
  for (const Case& c : cases) {
    std::vector<TPoint> dst(4, TPoint{-7, -7});
    DecimateByAveraging(src.data(), c.N, dst.data(), c.M);
    EXPECT_EQ(dst, std::vector<TPoint>(4, TPoint{-7, -7})) << c.fault;
  }
}

TEST(DecimateByAveraging, DefaultRingWithK2) {
  Workspace ws = test_support::RingWorkspace(2021);
  const int32_t M = ChooseCount(200, 2, [](int32_t, int32_t) { return false; });
  ASSERT_EQ(M, 101);
  DecimateByAveraging(ws.pcur.data(), 200, ws.pout.data(), M);
  struct Row {
    int j;
    TPoint p;
  } rows[] = {{0, {439, 253}}, {1, {405, 262}},  {2, {403, 272}},
              {3, {412, 284}}, {99, {456, 228}}, {100, {418, 242}}};
  for (const Row& r : rows) EXPECT_EQ(ws.pout[r.j], r.p) << "output " << r.j;
}

TEST(SmartDecimation, DefaultChainStopsAt27Points) {
  // 200 points, K 2, SafeLimit at 80 %, AutoMode on.
  Workspace ws = test_support::RingWorkspace(2021);
  // S stays at the starting count, so the percentages build up over the passes: 50 left of 200 is
  // 75.0, although that pass alone removed about half of 101.
  const int32_t S = 200;
  struct Step {
    int32_t M;
    double percent;
    bool repeat;
  } want[] = {{101, 49.5, true}, {50, 75.0, true}, {27, 86.5, false}};
  int32_t n = 200;
  for (const Step& w : want) {
    const int32_t M = ChooseCount(n, 2, [](int32_t, int32_t) { return false; });
    ASSERT_EQ(M, w.M);
    DecimateByAveraging(ws.pcur.data(), n, ws.pout.data(), M);
    ws.Commit(ws.pout.data(), M);
    const double percent = ReductionPercent(M, S);
    EXPECT_DOUBLE_EQ(percent, w.percent) << "at " << M;
    EXPECT_EQ(ShouldRepeat(percent, true, true, 80), w.repeat) << "at " << M;
    // The next pass reduces what this one left, so the committed points and the count have to move
    // on together.
    n = M;
  }
}

TEST(ReductionPercent, Table) {
  struct Case {
    const char* fault;
    int32_t M, S;
    double percent;
  } cases[] = {
      {"halved", 101, 200, 49.5},
      {"growth counts as its absolute value", 300, 200, 50.0},
      {"unchanged", 200, 200, 0.0},
      {"a third", 1, 3, 100.0 * 2 / 3},
      {"capacity to 3 points", 3, 32768, 100.0 * 32765 / 32768},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReductionPercent(c.M, c.S), c.percent) << c.fault;
}

// With AutoMode on, the decision is percent < limit, where the limit is safePercent if safeLimit
// is set and 95 otherwise. 86.5 therefore stops at a limit of 80 but repeats without it.
TEST(ShouldRepeat, Table) {
  struct Case {
    const char* fault;
    double percent;
    bool autoMode, safeLimit;
    int safePercent;
    bool repeat;
  } cases[] = {
      {"below the safe limit repeats", 75.0, true, true, 80, true},
      {"at the safe limit stops (strict)", 80.0, true, true, 80, false},
      {"above the safe limit stops", 86.5, true, true, 80, false},
      {"without SafeLimit the limit is 95", 86.5, true, false, 80, true},
      {"at 95 without SafeLimit stops", 95.0, true, false, 80, false},
      {"SafePercent ignored when unchecked", 50.0, true, false, 1, true},
      {"AutoMode off never repeats", 10.0, false, true, 80, false},
      {"AutoMode off, no limit", 10.0, false, false, 80, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldRepeat(c.percent, c.autoMode, c.safeLimit, c.safePercent), c.repeat) << c.fault;
  }
}

TEST(DecimateByAveraging, IdenticalToTheSampleBySampleLoop) {
  RandomSource rng;
  rng.randSeed = 31337;
  struct Shape {
    const char* fault;
    int32_t lo, hi;
  } shapes[] = {
      {"surface coordinates", -50, 550},
      {"extreme coordinates", INT32_MIN, INT32_MAX},
      {"small values, many exact halves", -3, 4},
  };
  std::vector<std::pair<int, int>> sizes = {{3, 3},     {4, 3},       {5, 3},       {10, 3},
                                            {200, 101}, {101, 50},    {50, 27},     {7, 13},
                                            {3, 1000},  {2048, 1024}, {2049, 1025}, {4096, 2731}};
  for (int t = 0; t < 40; ++t) {
    const int N = rng.RandomBetween(3, 1500);
    const int M = rng.RandomBetween(3, t % 4 == 0 ? 3000 : N);
    sizes.emplace_back(N, M);
  }
  for (const Shape& s : shapes) {
    for (const auto& [N, M] : sizes) {
      std::vector<TPoint> src(N);
      for (TPoint& p : src) {
        // The extremes themselves appear often, so sums reach their bounds.
        const uint32_t pick = rng.RandomInt(8);
        // pick is drawn once for the point, so 0 and 1 put both coordinates at the same extreme.
        // The span is taken in 64 bits because INT32_MAX - INT32_MIN is 4294967295, which fits
        // uint32_t but not int32_t.
        auto coord = [&] {
          if (pick == 0) return s.lo;
          if (pick == 1) return s.hi;
          return static_cast<int32_t>(
              static_cast<int64_t>(s.lo) +
              rng.RandomInt(static_cast<uint32_t>(static_cast<int64_t>(s.hi) - s.lo)));
        };
        p = {coord(), coord()};
      }
      std::vector<TPoint> got(M, TPoint{-9, -9}), want(M, TPoint{-9, -9});
      DecimateByAveraging(src.data(), N, got.data(), M);
      reference::DecimateByAveraging(src.data(), N, want.data(), M);
      ASSERT_EQ(got, want) << s.fault << ", N " << N << ", M " << M;
    }
  }
}

}  // namespace
}  // namespace pelorin
