/*
 * Pins down the random generator, the gray value, the dim colour picker and the ring builder with
 * exact numbers. The usual pattern runs two sources from one seed: one goes through the function
 * under test, the other is stepped by plain RandomInt calls or handed to a reference. Comparing
 * randSeed afterwards shows that both made the same number of draws, which equal results alone
 * would not show. The colour tests work backwards, using SeedDrawing to find a state whose next
 * draws are a chosen colour. The ring tests read the workspace arrays that MakeRing fills and
 * check points, bounds and draw count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "core/Random.h"
#include "core/Ring.h"
#include "core/Rounding.h"
#include "core/Workspace.h"
#include "tests/reference/reference_geometry.h"
#include "tests/support/Printing.h"

namespace pelorin {
namespace {

// The cast keeps the bit pattern, so a negative seed is valid: -1 becomes the state 4294967295.
RandomSource Seeded(int32_t seed) {
  RandomSource r;
  r.randSeed = static_cast<uint32_t>(seed);
  return r;
}

TEST(RandomInt, StateAndResultsFollowTheGenerator) {
  // state := state * 134775813 + 1 (mod 2^32); result := (state * n) >> 32.
  struct Step {
    // The rows form one chain: each starts from the state the row before it left, so they can't be
    // reordered. The result comes from the new state: in the second row 134775814 * 100 / 2^32 is
    // 3.14, giving 3.
    uint32_t n;
    uint32_t stateAfter;
    uint32_t result;
  } steps[] = {
      {100, 1u, 0u},
      {100, 134775814u, 3u},
      {0xFFFFFFFFu, 3698175007u, 3698175006u},
      {100, 870078620u, 20u},
  };
  RandomSource r = Seeded(0);
  for (const Step& s : steps) {
    EXPECT_EQ(r.RandomInt(s.n), s.result);
    EXPECT_EQ(r.randSeed, s.stateAfter);
  }
}

// From the state 2^32 - 1 the step gives 1 - 134775813 modulo 2^32, which is 4160191484; times
// 1000 and shifted down by 32 bits that is 968.
TEST(RandomInt, NegativeSeedIsItsUnsignedPattern) {
  RandomSource r = Seeded(-1);
  EXPECT_EQ(r.RandomInt(1000), 968u);
  EXPECT_EQ(r.randSeed, 4160191484u);
}

// The range scales the result but does not enter the state, so a draw of 0 and a draw of 12345
// leave the two sources equal.
TEST(RandomInt, ZeroRangeGivesZeroAndStillAdvances) {
  RandomSource r = Seeded(2021);
  RandomSource s = Seeded(2021);
  EXPECT_EQ(r.RandomInt(0), 0u);
  s.RandomInt(12345);
  EXPECT_EQ(r.randSeed, s.randSeed);
}

// The span is the larger bound minus the smaller, whichever comes first. Equal bounds have span 0,
// so they return the bound itself and still use up one draw.
TEST(RandomBetween, IsRandomIntOfTheSpanPlusTheLowerBound) {
  struct Case {
    const char* fault;
    int32_t a, b;
    uint32_t span;
    int32_t lower;
  } cases[] = {
      {"ascending bounds", -45, 45, 90, -45},
      {"descending bounds swap", 45, -45, 90, -45},
      {"equal bounds", 7, 7, 0, 7},
      {"full 32-bit span does not overflow", INT32_MIN, INT32_MAX, 0xFFFFFFFFu, INT32_MIN},
      {"full span descending", INT32_MAX, INT32_MIN, 0xFFFFFFFFu, INT32_MIN},
  };
  for (const Case& c : cases) {
    for (int32_t seed : {2021, -7, 0}) {
      RandomSource r = Seeded(seed);
      RandomSource s = Seeded(seed);
      const int32_t got = r.RandomBetween(c.a, c.b);
      // The sum is taken unsigned because it can pass the signed range. With the lower bound
      // INT32_MIN, a draw of 3000000000 gives 5147483648, which wraps to the right answer
      // 852516352.
      const int32_t want =
          static_cast<int32_t>(s.RandomInt(c.span) + static_cast<uint32_t>(c.lower));
      EXPECT_EQ(got, want) << c.fault << " seed " << seed;
      EXPECT_EQ(r.randSeed, s.randSeed) << c.fault;
    }
  }
}

// The span of -2 and 2 is 4, so the draws are 0 to 3 and the values -2 to 1.
TEST(RandomBetween, NeverReturnsTheLargerBound) {
  RandomSource r = Seeded(2021);
  bool sawLow = false, sawTop = false;
  for (int i = 0; i < 10000; ++i) {
    // Odd rounds pass the bounds ascending and even rounds descending, so both orders face the
    // same limits.
    const int32_t v = i % 2 ? r.RandomBetween(-2, 2) : r.RandomBetween(2, -2);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 1) << "the larger bound 2 must not come out";
    // The flags show that both ends of the range are reached; without them a function stuck on one
    // value would pass.
    sawLow |= v == -2;
    sawTop |= v == 1;
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawTop);
}

TEST(Randomize, TakesItsStateFromTheClock) {
  RandomSource r;
  r.Randomize();
  const uint32_t first = r.randSeed;
  // The pause lets the clock move on; two calls within one tick could take the same state.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  r.Randomize();
  EXPECT_NE(r.randSeed, first);
}

// The three weights sum to 1.0000, so white stays 255. Each single channel shows its own rounding:
// 0.5866 * 255 is 149.58 and gives 150, while 0.1145 * 255 is 29.20 and gives 29.
TEST(GrayOf, Table) {
  struct Case {
    const char* fault;
    int r, g, b, gray;
  } cases[] = {
      {"black", 0, 0, 0, 0},
      {"white: weights sum to one", 255, 255, 255, 255},
      {"red weight 0.2989", 255, 0, 0, 76},
      {"green weight 0.5866", 0, 255, 0, 150},
      {"blue weight 0.1145", 0, 0, 255, 29},
      {"the exact tie 159.5 rounds up in double (extended precision gave 159)", 250, 125, 100, 160},
  };
  for (const Case& c : cases) EXPECT_EQ(GrayOf(c.r, c.g, c.b), c.gray) << c.fault;
}

TEST(GrayOf, FollowsDoubleOnThe162TriplesWhereExtendedPrecisionDiffers) {
  // The gray value is evaluated in double; an extended evaluation rounds 162
  // near-ties the other way, (250, 125, 100) among them. Every triple must
  // follow double.
  int differing = 0;
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g < 256; ++g) {
      for (int b = 0; b < 256; ++b) {
        const double d = 0.2989 * r + 0.5866 * g + 0.1145 * b;
        // The L suffixes matter: without them the weights would already be rounded to double
        // before the wider arithmetic begins. The count below relies on long double holding more
        // bits than double; at equal width d and e would not differ.
        const long double e = 0.2989L * r + 0.5866L * g + 0.1145L * b;
        ASSERT_EQ(GrayOf(r, g, b), RoundHalfUp(d)) << r << ", " << g << ", " << b;
        differing += RoundHalfUp(d) != RoundHalfUp(e);
      }
    }
  }
  EXPECT_EQ(differing, 162) << "the triples where the precision decides";
}

// The seed whose next three RandomInt(256) draws are r, g, b: RandomInt(256)
// is the top byte of the new state, and the generator can be stepped back.
uint32_t SeedDrawing(uint32_t r, uint32_t g, uint32_t b) {
  const uint32_t a = 134775813u;
  uint32_t inv = a;  // Newton's iteration for the inverse modulo 2^32
  // An odd number is its own inverse modulo 8, so inv starts with 3 correct bits. Each round
  // doubles them to 6, 12, 24 and 48, so five rounds are enough for 32 bits.
  for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;
  // The first draw fixes just the top byte of s1, leaving 2^24 candidates for the lower bits. The
  // other two draws must match 16 bits, so about 256 candidates can be expected to fit; the first
  // is taken.
  for (uint32_t low = 0; low < (1u << 24); ++low) {
    const uint32_t s1 = (r << 24) | low;
    const uint32_t s2 = s1 * a + 1u;
    const uint32_t s3 = s2 * a + 1u;
    // Undoes one generator step: s1 is seed * a + 1, so the seed is (s1 - 1) times the inverse of
    // a.
    if ((s2 >> 24) == g && (s3 >> 24) == b) return (s1 - 1u) * inv;
  }
  // ADD_FAILURE marks the test failed and goes on, which a function returning a value needs; the
  // ASSERT macros return without one.
  ADD_FAILURE() << "no seed draws " << r << ", " << g << ", " << b;
  return 0;
}

// Gray 33 is the lowest accepted: 0.2989 * 110 is 32.88, which rounds up to 33.
TEST(PickDimColor, AcceptsTheFirstDrawWhenItsGrayIs33To159) {
  struct Case {
    const char* fault;
    uint32_t r, g, b;
    TColor packed;
  } cases[] = {
      {"gray 33 is accepted", 110, 0, 0, 0x0000006Eu},
      {"channels packed blue high, red low", 10, 100, 200, 0x00C8640Au},
  };
  for (const Case& c : cases) {
    RandomSource rng;
    rng.randSeed = SeedDrawing(c.r, c.g, c.b);
    // The probe is copied before the picker runs. It first proves that the seed really draws the
    // wanted colour, then its state serves as the mark for three draws.
    RandomSource probe = rng;
    ASSERT_EQ(probe.RandomInt(256), c.r);
    ASSERT_EQ(probe.RandomInt(256), c.g);
    ASSERT_EQ(probe.RandomInt(256), c.b);
    EXPECT_EQ(PickDimColor(rng), c.packed) << c.fault;
    EXPECT_EQ(rng.randSeed, probe.randSeed) << c.fault << ": exactly three draws";
  }
}

TEST(PickDimColor, RejectsGraysOutside33To159AndRedrawsAllThree) {
  struct Case {
    const char* fault;
    uint32_t r, g, b;
  } rejected[] = {
      {"gray 160 is too bright", 255, 143, 0},
      {"the tie 159.5 gives 160 in double and is too bright", 250, 125, 100},
      {"gray 32 is too dark (the bound is exclusive)", 107, 0, 0},
      {"black", 0, 0, 0},
  };
  for (const Case& c : rejected) {
    const int gray = GrayOf(static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b));
    // Guards the table itself: a colour with an accepted gray would make the replay below test the
    // wrong thing. For example 107 * 0.2989 is 31.98, which rounds to 32 and is rejected.
    ASSERT_TRUE(gray <= 32 || gray >= 160) << c.fault << " " << gray;
    RandomSource rng;
    rng.randSeed = SeedDrawing(c.r, c.g, c.b);
    RandomSource replay = rng;
    replay.RandomInt(256);
    replay.RandomInt(256);
    replay.RandomInt(256);
    // After the rejection, the next three draws decide (or are rejected again).
    TColor want = 0;
    for (;;) {
      // Declarators are initialized from left to right, so red is drawn first, then green, then
      // blue. Another order would swap the channels.
      const uint32_t r = replay.RandomInt(256), g = replay.RandomInt(256),
                     b = replay.RandomInt(256);
      const int gr = GrayOf(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
      if (gr > 32 && gr < 160) {
        want = r | g << 8 | b << 16;
        break;
      }
    }
    EXPECT_EQ(PickDimColor(rng), want) << c.fault;
    EXPECT_EQ(rng.randSeed, replay.randSeed) << c.fault;
  }
}

TEST(PickDimColor, GrayAlwaysStrictlyBetween32And160) {
  RandomSource rng = Seeded(2021);
  for (int i = 0; i < 20000; ++i) {
    const TColor c = PickDimColor(rng);
    ASSERT_EQ(c >> 24, 0u);
    // Unpacks in the order the picker packs: red in the low byte, then green, then blue. The check
    // above ensures that nothing sits in the top byte.
    const int gray = GrayOf(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>((c >> 16) & 0xFF));
    ASSERT_GT(gray, 32);
    ASSERT_LT(gray, 160);
  }
}

TEST(RandomColor24, IsOneDrawOf2To24) {
  RandomSource r = Seeded(2021);
  RandomSource s = Seeded(2021);
  for (int i = 0; i < 100; ++i) {
    const TColor c = RandomColor24(r);
    // With a range of 2^24 the product shifted down by 32 bits is the state shifted down by 8, so
    // the colour is the state's upper 24 bits.
    EXPECT_EQ(c, s.RandomInt(16777216u));
    EXPECT_LT(c, 1u << 24);
  }
}

struct RingParams {
  int32_t seed;
  int N, R, rr;
};

Workspace RingOf(const RingParams& p, RandomSource* rngOut = nullptr) {
  Workspace ws;
  ws.Allocate();
  RandomSource rng = Seeded(p.seed);
  MakeRing(ws, rng, p.N, p.R, p.rr, 250, 250);
  // Hands back the generator as it stands after the ring, so that a caller can count the draws
  // made.
  if (rngOut) *rngOut = rng;
  return ws;
}

// The first five offsets are checked on their own, which tells a generator failure from a geometry
// failure. Point 0 follows by hand: 250 + 180 - 8 is 422.
TEST(MakeRing, DefaultRingFixture) {
  RandomSource offsets = Seeded(2021);
  const int32_t wantOffsets[] = {-8, 26, -37, -13, -35};
  for (int32_t d : wantOffsets) EXPECT_EQ(offsets.RandomBetween(-45, 45), d);

  const Workspace ws = RingOf({2021, 200, 180, 45});
  struct Row {
    int i;
    TPoint p;
  } rows[] = {{0, {422, 250}}, {1, {456, 256}}, {2, {393, 259}},
              {3, {416, 266}}, {4, {394, 268}}, {199, {398, 245}}};
  for (const Row& r : rows) EXPECT_EQ(ws.pinn[r.i], r.p) << "point " << r.i;
}

TEST(MakeRing, FillsInputCurrentAndOutputAlikeAndNothingBeyond) {
  Workspace ws;
  ws.Allocate();
  // Index 200 is the first place past the ring. The marker there would be overwritten if one point
  // too many were written to any of the three arrays.
  ws.pinn[200] = ws.pcur[200] = ws.pout[200] = {-5, -5};
  RandomSource rng = Seeded(2021);
  MakeRing(ws, rng, 200, 180, 45, 250, 250);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(ws.pcur[i], ws.pinn[i]) << i;
    ASSERT_EQ(ws.pout[i], ws.pinn[i]) << i;
  }
  EXPECT_EQ(ws.pinn[200], (TPoint{-5, -5}));
  EXPECT_EQ(ws.pcur[200], (TPoint{-5, -5}));
  EXPECT_EQ(ws.pout[200], (TPoint{-5, -5}));
}

TEST(MakeRing, ZeroRangeKeepsRadiusAndStillDrawsOncePerPoint) {
  RandomSource after;
  const Workspace ws = RingOf({2021, 200, 180, 0}, &after);
  for (int i = 0; i < 200; ++i) {
    const double r = std::hypot(ws.pinn[i].x - 250.0, ws.pinn[i].y - 250.0);
    // Rounding moves each coordinate by at most 0.5 and so the point by at most 0.71, which the
    // tolerance of 1 covers.
    ASSERT_NEAR(r, 180.0, 1.0) << i;
  }
  RandomSource counted = Seeded(2021);
  for (int i = 0; i < 200; ++i) counted.RandomInt(1);
  EXPECT_EQ(after.randSeed, counted.randSeed);
}

TEST(MakeRing, SameSeedSameRingWhateverWasDrawnBetween) {
  Workspace ws;
  ws.Allocate();
  RandomSource rng = Seeded(-123456);
  MakeRing(ws, rng, 500, 240, 100, 250, 250);
  // A copy is needed because the second MakeRing call writes into the same array.
  const TPointArr first(ws.pinn.begin(), ws.pinn.begin() + 500);
  for (int i = 0; i < 37; ++i) PickDimColor(rng);
  rng.randSeed = static_cast<uint32_t>(-123456);
  MakeRing(ws, rng, 500, 240, 100, 250, 250);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), ws.pinn.begin()));
}

// Four points without offsets stand a quarter turn apart, so the start, the direction and the open
// end can be read from whole numbers.
TEST(MakeRing, StartsRightOfCentreRunsClockwiseOnScreenAndIsNotClosed) {
  const Workspace ws = RingOf({2021, 4, 100, 0});
  EXPECT_EQ(ws.pinn[0], (TPoint{350, 250}));
  EXPECT_EQ(ws.pinn[1], (TPoint{250, 350})) << "angle grows towards +y, down the screen";
  EXPECT_EQ(ws.pinn[2], (TPoint{150, 250}));
  EXPECT_EQ(ws.pinn[3], (TPoint{250, 150})) << "last point one step before the first";
}

TEST(MakeRing, PointsOffTheSurfaceAreKept) {
  const Workspace ws = RingOf({2021, 200, 3000, 45});
  EXPECT_EQ(ws.pinn[0], (TPoint{250 + 3000 - 8, 250}));
  EXPECT_GT(ws.pinn[1].x, 3000);
}

TEST(MakeRing, FullCapacity) {
  RandomSource after;
  const Workspace ws = RingOf({2021, kCapacity, 180, 45}, &after);
  EXPECT_EQ(ws.pinn[0], (TPoint{422, 250}));
  RandomSource counted = Seeded(2021);
  for (int i = 0; i < kCapacity; ++i) counted.RandomInt(1);
  EXPECT_EQ(after.randSeed, counted.randSeed);
  for (int i = 0; i < kCapacity; ++i) {
    const double r = std::hypot(ws.pinn[i].x - 250.0, ws.pinn[i].y - 250.0);
    // The offset reaches at most 45 and rounding adds at most 0.71, so 46 bounds the distance from
    // the radius.
    ASSERT_LE(std::fabs(r - 180.0), 46.0) << i;
  }
}

TEST(MakeRing, IdenticalToThePlainExtendedEvaluation) {
  // Counts divisible by 6, 8 and 12 put points where cosine or sine is
  // close to +-0.5 or +-1 times an odd radius: sums next to a .5 boundary,
  // decided only by the extended functions.
  struct Case {
    int32_t seed;
    // The second row shows the near-tie: one sixth of a turn at radius 101 gives 50.5, and 250 +
    // 50.5 lies on a rounding boundary. In the last row 2147483547 + 100 is exactly the largest
    // 32-bit integer.
    int N, R, rr, cx, cy;
  } cases[] = {
      {2021, 200, 180, 45, 250, 250},
      {2021, 6, 101, 0, 250, 250},
      {7, 12, 33, 0, 250, 250},
      {7, 24, 99, 0, 0, 0},
      {-5, 48, 2999, 0, 250, 250},
      {11, 96, 1001, 0, 250, 250},
      {2021, 360, 181, 1, 250, 250},
      {3, 3, 30, 0, 250, 250},
      {3, 32768, 3000, 100, 250, 250},
      {9, 32768, 180, 45, 250, 250},
      {1, 1000, 1000000, 0, 5, -5},
      {1, 720, 999999999, 3, 0, 0},
      {1, 600, 2147483547, 100, 250, 250},
  };
  for (const Case& c : cases) {
    Workspace ws;
    ws.Allocate();
    RandomSource a = Seeded(c.seed);
    RandomSource b = Seeded(c.seed);
    MakeRing(ws, a, c.N, c.R, c.rr, c.cx, c.cy);
    std::vector<TPoint> want(c.N);
    reference::MakeRing(want.data(), b, c.N, c.R, c.rr, c.cx, c.cy);
    for (int i = 0; i < c.N; ++i) {
      ASSERT_EQ(ws.pinn[i], want[i]) << "N " << c.N << " R " << c.R << " point " << i;
    }
    // Equal points could hide an extra draw at the end; equal states rule it out.
    EXPECT_EQ(a.randSeed, b.randSeed);
  }
  // Many small rings with odd radii and no offsets.
  for (int N = 3; N <= 400; ++N) {
    for (const int R : {31, 45, 177, 3001}) {
      Workspace ws;
      ws.Allocate();
      RandomSource a = Seeded(N);
      RandomSource b = Seeded(N);
      MakeRing(ws, a, N, R, 0, 250, 250);
      std::vector<TPoint> want(N);
      reference::MakeRing(want.data(), b, N, R, 0, 250, 250);
      ASSERT_TRUE(std::equal(want.begin(), want.end(), ws.pinn.begin())) << "N " << N << " R " << R;
    }
  }
}

}  // namespace
}  // namespace pelorin
