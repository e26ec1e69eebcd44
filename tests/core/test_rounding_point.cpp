/*
 * Checks how RoundHalfUp turns double and long double values into 32-bit integers, and which point
 * counts as a separator. One table of values and expected results serves both floating-point
 * widths, and a second table holds values that need the wider type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Point.h"
#include "core/Rounding.h"
#include "tests/support/Printing.h"

namespace pelorin {
namespace {

// The fault text names the rule a row stands for and is printed when that row fails.
struct RoundCase {
  const char* fault;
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

// Widening a double to long double is exact, so the same expected values hold.
TEST(RoundHalfUp, LongDoubleAgreesOnTheTable) {
  for (const RoundCase& c : kRoundCases) {
    EXPECT_EQ(RoundHalfUp(static_cast<long double>(c.v)), c.expected) << c.fault;
  }
}

TEST(RoundHalfUp, LongDoubleKeepsItsExtraBits) {
  // Values whose extended-precision form is not a double.
  struct Case {
    const char* fault;
    long double v;
    int32_t expected;
  } cases[] = {
      {"2^64 + 2 exists only in extended precision", 18446744073709551618.0L, 2},
      {"half added in extended precision: 0.5 - 2^-60 stays below 1", 0.5L - 0x1p-60L, 0},
      {"159.5 rounds up", 159.5L, 160},
      {"-2^63 + 0.5 is exact in extended precision: -(2^63 - 1) keeps 1", -9223372036854775808.0L,
       1},
  };
  // In the second row 0.5 - 2^-60 + 0.5 stays just below 1 and truncates to 0; a sum rounded to
  // double would be 1. In the last row -2^63 + 0.5 truncates to -(2^63 - 1), whose low 32 bits are
  // 1.
  for (const Case& c : cases) EXPECT_EQ(RoundHalfUp(c.v), c.expected) << c.fault;
}

// Both coordinates must be -1; a point with just one of them is an ordinary point.
TEST(Point, SeparatorIsMinusOneMinusOne) {
  EXPECT_TRUE(IsSeparator(TPoint{-1, -1}));
  EXPECT_FALSE(IsSeparator(TPoint{-1, 0}));
  EXPECT_FALSE(IsSeparator(TPoint{0, -1}));
}

}  // namespace
}  // namespace pelorin
