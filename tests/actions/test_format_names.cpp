// Number formatting, file names and the seed choice: the small rules the
// commands build their texts from.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "actions/FileNames.h"
#include "actions/Format.h"
#include "actions/SeedChoice.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/Printing.h"

namespace pelorin {
namespace {

using test_support::DecimalCommaLocale;
using test_support::PrintTo;
using test_support::RowName;

// A width of 0 is not a real field width here: it marks the rows that go through the overload
// without a width. The fault text is printed when a row fails.
struct FixedCase {
  const char* fault;
  double value;
  int width;
  int decimals;
  const char* expected;
};

// The width is a minimum, never a limit: 0.50000000 is ten characters, so width 12 puts two blanks
// before it, while -0.50000000 has eleven and overruns width 10. Rounding happens on the printed
// digits, so 847.326 gives 847.33 where cutting would give 847.32, and -0.00004 rounds to zero but
// keeps its minus sign.
const FixedCase kFixedCases[] = {
    {"label %f has two decimals", 86.5, 0, 2, "86.50"},
    {"zero still shows two decimals", 0.0, 0, 2, "0.00"},
    {"rounds rather than truncates", 847.326, 0, 2, "847.33"},
    {"rounds up past the last digit", 352.795, 0, 2, "352.80"},
    {"%.4f keeps four decimals", -1.23456, 0, 4, "-1.2346"},
    {"large values are not in exponent form", 1e20, 0, 2, "100000000000000000000.00"},
    {"%10.8f of a weight fills exactly ten", 0.5, 10, 8, "0.50000000"},
    {"width pads on the left", 0.5, 12, 8, "  0.50000000"},
    {"a wider text is not cut", -0.5, 10, 8, "-0.50000000"},
    {"small negative keeps its sign", -0.00004, 0, 4, "-0.0000"},
};

class FixedFormat : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedFormat, MatchesPrintfInTheCLocale) {
  const FixedCase& c = GetParam();
  const std::string text =
      c.width > 0 ? FormatFixed(c.value, c.width, c.decimals) : FormatFixed(c.value, c.decimals);
  EXPECT_EQ(text, c.expected) << c.fault;
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedFormat, ::testing::ValuesIn(kFixedCases), RowName());

// The minimum is the hard end: its magnitude, 2147483648, does not fit in int32_t, so a formatter
// that negates first and then prints digits would overflow.
TEST(FormatD, PrintsTheWholeRangeOfSigned32) {
  EXPECT_EQ(FormatD(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(FormatD(std::numeric_limits<int32_t>::max()), "2147483647");
  EXPECT_EQ(FormatD(0), "0");
}

TEST(IndexedPointLine, HasTheLogLayout) {
  EXPECT_EQ(IndexedPointLine("pout", 12, TPoint{-1, 250}), "pout[12]: -1, 250");
}

TEST(FixedFormatLocale, KeepsTheDecimalPointUnderADecimalCommaLocale) {
  DecimalCommaLocale german;
  if (!german.Active()) GTEST_SKIP() << german.kName << " is not installed (run scripts/setup.sh)";
  // Without this check the expectations below would pass even if the locale changed nothing, and
  // the test would prove nothing.
  ASSERT_TRUE(german.PrintsAComma()) << "the locale must really use a decimal comma";
  EXPECT_EQ(FormatF(0.5), "0.50");
  EXPECT_EQ(FormatFixed(0.5, 10, 8), "0.50000000");
  EXPECT_EQ(FormatFixed(-12.34567, 4), "-12.3457");
}

struct ExtensionCase {
  const char* fault;
  const char* path;
  const char* expected;
};

// The search for the dot begins after the last slash, which is why data.v2 yields no extension. A
// leading dot counts, so .bmp gives .BMP, unlike std::filesystem::path::extension, which returns
// an empty result for such a name.
const ExtensionCase kExtensionCases[] = {
    {"lower case is upper-cased", "/data/pic.jpg", ".JPG"},
    {"mixed case", "/data/pic.JpEg", ".JPEG"},
    {"only the last dot counts", "/data/archive.tar.bmp", ".BMP"},
    {"a dot in a directory is no extension", "/data.v2/points", ""},
    {"a name ending in a dot has the dot alone", "/data/name.", "."},
    {"a name that is only an extension", "/data/.bmp", ".BMP"},
    {"a bare name without directory", "points.txt", ".TXT"},
    {"an empty name", "", ""},
};

class Extension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(Extension, ComesFromTheLastDotOfTheFileName) {
  EXPECT_EQ(UpperExtension(GetParam().path), GetParam().expected) << GetParam().fault;
}

INSTANTIATE_TEST_SUITE_P(Cases, Extension, ::testing::ValuesIn(kExtensionCases), RowName());

// The texts are std::string rather than const char* because one row holds a NUL, which would end a
// C string early.
struct SafeCase {
  const char* fault;
  std::string seed;
  std::string expected;
};

// Slash and NUL are each replaced by one underscore, so the length is kept: ../../x becomes
// .._.._x, with its dots untouched. The NUL row passes the length 3 explicitly, otherwise the
// string would be just "a".
const SafeCase kSafeCases[] = {
    {"an ordinary number stays as typed", "2021", "zzzSmoothFIR-2021.bmp"},
    {"an ordinary word stays as typed", "hello", "zzzSmoothFIR-hello.bmp"},
    {"blanks stay as typed", " 77 ", "zzzSmoothFIR- 77 .bmp"},
    {"a parent reference cannot leave the directory", "../../x", "zzzSmoothFIR-.._.._x.bmp"},
    {"an absolute path cannot leave the directory", "/tmp/x", "zzzSmoothFIR-_tmp_x.bmp"},
    {"NUL cannot cut the name short", std::string("a\0b", 3), "zzzSmoothFIR-a_b.bmp"},
    {"a backslash is an ordinary character here", "a\\b", "zzzSmoothFIR-a\\b.bmp"},
};

class SnapshotName : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SnapshotName, CarriesTheSeedTextSafely) {
  EXPECT_EQ(SeedSnapshotName("zzzSmoothFIR-", GetParam().seed), GetParam().expected)
      << GetParam().fault;
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotName, ::testing::ValuesIn(kSafeCases), RowName());

// This plain test can share its suite name with the parameterized one, because the latter is
// registered with the prefix Cases/.
TEST(SnapshotName, CountNamesUseTheDecimalCount) {
  EXPECT_EQ(CountSnapshotName("zzzSD-", 101), "zzzSD-101.bmp");
  EXPECT_EQ(CountSnapshotName("zzzDP-", 0), "zzzDP-0.bmp");
}

// An empty directory gets no separator, since "/n" would point to the root instead of the current
// directory.
TEST(JoinPath, PutsExactlyOneSeparator) {
  EXPECT_EQ(JoinPath("/d", "n"), "/d/n");
  EXPECT_EQ(JoinPath("/d/", "n"), "/d/n");
  EXPECT_EQ(JoinPath("", "n"), "n");
}

struct SeedCase {
  const char* fault;
  const char* text;
  int32_t expected;
};

// Only outer whitespace is dropped; text that then fails to parse as a whole gives 2021. The last
// row is 2 to the power 32, which would turn into seed 0 if it were simply cut to 32 bits.
const SeedCase kSeedCases[] = {
    {"blanks around the number are trimmed", "  77  ", 77},
    {"tabs around the number are trimmed too", "\t12\t", 12},
    {"a word falls back to 2021", "abc", 2021},
    {"an empty text falls back to 2021", "", 2021},
    {"dollar hexadecimal", "$10", 16},
    {"a negative seed stays negative", "-5", -5},
    {"an inner blank is a stray character", "1 2", 2021},
    {"beyond 32 bits is not an integer", "4294967296", 2021},
};

class SeedText : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedText, GivesTheSeed) {
  EXPECT_EQ(SeedFromText(GetParam().text), GetParam().expected) << GetParam().fault;
}

INSTANTIATE_TEST_SUITE_P(Cases, SeedText, ::testing::ValuesIn(kSeedCases), RowName());

// The unsigned state is reinterpreted before the sign is removed: 0xFFFFFFFB is 2^32 - 5, read as
// -5, giving 5. Code using the result must still expect one negative value, the minimum.
TEST(AbsoluteSeed, TakesTheStateAsSigned32) {
  EXPECT_EQ(AbsoluteSeed(5u), 5);
  EXPECT_EQ(AbsoluteSeed(0xFFFFFFFBu), 5) << "-5 becomes 5";
  EXPECT_EQ(AbsoluteSeed(0x80000001u), 2147483647);
  EXPECT_EQ(AbsoluteSeed(0x80000000u), std::numeric_limits<int32_t>::min())
      << "the most negative value has no absolute value and stays";
  EXPECT_EQ(AbsoluteSeed(0u), 0);
}

}  // namespace
}  // namespace pelorin
