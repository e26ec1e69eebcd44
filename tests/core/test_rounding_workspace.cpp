/*
 * Checks the rounding to 32 bits and the life of a Workspace: allocation, loading an input entry,
 * committing a result and release. The rounding table feeds both floating-point widths, with a
 * second table for values that need the wider one. Each Workspace test builds its own object and
 * calls Allocate before it indexes a buffer, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Point.h"
#include "core/Rounding.h"
#include "core/Workspace.h"
#include "tests/support/Printing.h"

namespace pelorin {
namespace {

struct RoundCase {
  const char* fault;
  // The rows beyond 64 bits use neighbouring doubles: from 2^64 upwards they are 2^12 apart, so
  // 2^64 + 2^12 is the first one after 2^64.
  double v;
  int32_t expected;
};

// Add 0.5, truncate toward zero, keep the low 32 bits.
const RoundCase kRoundCases[] = {
    {"half rounds up", 2.5, 3},
    {"minus half rounds up to zero", -0.5, 0},
    {"minus one and a half truncates to -1, not -2", -1.5, -1},
    {"below -0.5 truncation is toward zero: -2.7 -> -2", -2.7, -2},
    {"below -0.5 truncation is toward zero: -2.2 -> -1", -2.2, -1},
    {"just below half stays down", 2.4999999, 2},
    {"integers unchanged", 250.0, 250},
    {"zero", 0.0, 0},
    {"2^31 keeps its low 32 bits", 2147483648.0, INT32_MIN},
    {"2^32 + 5 wraps to 5", 4294967301.0, 5},
    {"-(2^32 + 2) rounds to -(2^32 + 1), which wraps to -1", -4294967298.0, -1},
    {"2^63 is beyond the 64-bit range: low bits 0", 9223372036854775808.0, 0},
    {"2^64 + 2^12 beyond 64 bits keeps 4096", 18446744073709555712.0, 4096},
    {"-(2^63 + 2^11) beyond 64 bits keeps -2048", -9223372036854777856.0, -2048},
    {"1e300 is a multiple of 2^32", 1e300, 0},
    {"NaN gives 0", std::numeric_limits<double>::quiet_NaN(), 0},
    {"+inf gives 0", std::numeric_limits<double>::infinity(), 0},
    {"-inf gives 0", -std::numeric_limits<double>::infinity(), 0},
};

TEST(RoundHalfUp, DoubleTable) {
  for (const RoundCase& c : kRoundCases) {
    EXPECT_EQ(RoundHalfUp(c.v), c.expected) << c.fault;
  }
  // In double the half is lost next to 2^63: the 64-bit minimum itself.
  EXPECT_EQ(RoundHalfUp(-9223372036854775808.0), 0);
}

TEST(RoundHalfUp, LongDoubleAgreesOnTheTable) {
  for (const RoundCase& c : kRoundCases) {
    EXPECT_EQ(RoundHalfUp(static_cast<long double>(c.v)), c.expected) << c.fault;
  }
}

// Relies on a long double with a 64-bit significand. For -2^63 the sum -2^63 + 0.5 is then exact
// and truncates to -2^63 + 1, whose low 32 bits are 1; in double the sum falls back to -2^63 and
// gives 0.
TEST(RoundHalfUp, LongDoubleKeepsItsExtraBits) {
  // Values whose extended-precision form is not a double.
  struct Case {
    const char* fault;
    long double v;
    int32_t expected;
  } cases[] = {
      {"2^64 + 2 exists only in extended precision", 18446744073709551618.0L, 2},
      {"half added in extended precision: 0.5 - 2^-60 stays below 1",
       0.5L - 0x1p-60L, 0},
      {"159.5 rounds up", 159.5L, 160},
      {"-2^63 + 0.5 is exact in extended precision: -(2^63 - 1) keeps 1",
       -9223372036854775808.0L, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfUp(c.v), c.expected) << c.fault;
}

TEST(Workspace, AllocateGivesZeroedBuffersOfCapacity) {
  Workspace ws;
  // Nonzero counts before the call show that Allocate resets them, not just that they start at 0.
  ws.nPoints = 7;
  ws.nCount = 9;
  ws.Allocate();
  // The sizes are asserted, not merely expected, because the loop below indexes up to kCapacity -
  // 1.
  ASSERT_EQ(ws.pinn.size(), static_cast<size_t>(kCapacity));
  ASSERT_EQ(ws.pcur.size(), static_cast<size_t>(kCapacity));
  ASSERT_EQ(ws.pout.size(), static_cast<size_t>(kCapacity));
  ASSERT_EQ(ws.indexes.size(), static_cast<size_t>(kCapacity));
  EXPECT_TRUE(ws.kernel.empty());
  EXPECT_EQ(ws.nPoints, 0);
  EXPECT_EQ(ws.nCount, 0);
  for (int i = 0; i < kCapacity; ++i) {
    ASSERT_EQ(ws.pinn[i], TPoint{}) << i;
    ASSERT_EQ(ws.pcur[i], TPoint{}) << i;
    ASSERT_EQ(ws.pout[i], TPoint{}) << i;
    ASSERT_EQ(ws.indexes[i], 0) << i;
  }
}

TEST(Workspace, LoadInputCopiesOneEntryToCurrentAndOutput) {
  Workspace ws;
  ws.Allocate();
  ws.pinn[5] = {12, -34};
  // A nonzero neighbour makes a copy that runs past entry 5 visible in pcur[6].
  ws.pinn[6] = {99, 99};
  ws.LoadInput(5);
  EXPECT_EQ(ws.pcur[5], (TPoint{12, -34}));
  EXPECT_EQ(ws.pout[5], (TPoint{12, -34}));
  EXPECT_EQ(ws.pcur[6], TPoint{}) << "only the named entry is copied";
  EXPECT_EQ(ws.pout[4], TPoint{});
}

TEST(Workspace, CommitOverwritesTheFrontOfCurrentOnly) {
  Workspace ws;
  ws.Allocate();
  // Marks the first entry past the three committed ones, so writing one too many would replace {7,
  // 7}.
  ws.pcur[3] = {7, 7};
  const TPoint v[] = {{1, 2}, {3, 4}, {5, 6}};
  ws.Commit(v, 3);
  EXPECT_EQ(ws.pcur[0], (TPoint{1, 2}));
  EXPECT_EQ(ws.pcur[2], (TPoint{5, 6}));
  EXPECT_EQ(ws.pcur[3], (TPoint{7, 7})) << "entries beyond count keep their value";
  EXPECT_EQ(ws.pout[0], TPoint{}) << "commit does not touch pout";
}

TEST(Workspace, ReleaseEmptiesBuffersAndFileName) {
  Workspace ws;
  ws.Allocate();
  // Allocate leaves the kernel empty, so it is filled here; otherwise the check after Release
  // would pass without Release doing anything. The two file strings are set for the same reason.
  ws.kernel.assign(4, 0.25);
  ws.dataFileName = "/tmp/points.txt";
  ws.dataFileExt = ".TXT";
  ws.Release();
  EXPECT_TRUE(ws.pinn.empty());
  EXPECT_TRUE(ws.pcur.empty());
  EXPECT_TRUE(ws.pout.empty());
  EXPECT_TRUE(ws.indexes.empty());
  EXPECT_TRUE(ws.kernel.empty());
  EXPECT_TRUE(ws.dataFileName.empty());
  EXPECT_TRUE(ws.dataFileExt.empty());
}

TEST(Point, SeparatorIsMinusOneMinusOne) {
  EXPECT_TRUE(IsSeparator(TPoint{-1, -1}));
  EXPECT_FALSE(IsSeparator(TPoint{-1, 0}));
  EXPECT_FALSE(IsSeparator(TPoint{0, -1}));
}

}  // namespace
}  // namespace pelorin
