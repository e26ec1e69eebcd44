/*
 * Checks the integer parser from three sides: a table of fixed texts, decimal and hex forms
 * printed from random values, and random texts judged by a second parser built on a regular
 * expression. The table fixes the edge cases and also covers ParseInt, which must agree with
 * TryParseInt except that it returns a fallback for refused text. The random tests use constant
 * seeds, so a failure repeats with the same standard library.
 */
#include "io/IntegerSyntax.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include "tests/support/Printing.h"

namespace pelorin {
namespace {

using namespace std::string_literals;
using test_support::PrintTo;
using test_support::RowName;

struct IntCase {
  const char* fault;
  std::string text;
  // Empty means the text is refused, which keeps a refusal apart from a parsed 0.
  std::optional<int32_t> expected;
};

// Decimal is checked against the range: 4294967297 is 2^32 + 1 and must be refused, not wrapped to
// 1. Hex gives a 32-bit pattern instead, so $FFFFFFFF is -1 and a minus negates modulo 2^32. Hex
// also counts leading zeros towards its eight digits, decimal does not. Some literals are split
// because an escape such as \xA0 would otherwise take in the digits after it, and the s suffix
// keeps bytes after a NUL.
const IntCase kIntCases[] = {
    {"plain_decimal", "123", 123},
    {"zero", "0", 0},
    {"plus_sign", "+123", 123},
    {"minus_sign", "-123", -123},
    {"leading_spaces_skipped", "   42", 42},
    {"leading_spaces_before_sign", "  -7", -7},
    {"largest_int", "2147483647", INT32_MAX},
    {"smallest_int", "-2147483648", INT32_MIN},
    {"leading_zeros_do_not_count_against_range", "0000000000000000000012", 12},
    {"minus_zero", "-0", 0},
    {"one_past_largest", "2147483648", std::nullopt},
    {"plus_one_past_largest", "+2147483648", std::nullopt},
    {"one_below_smallest", "-2147483649", std::nullopt},
    {"far_too_long", "99999999999999999999999", std::nullopt},
    {"wraps_to_small_in_32_bits", "4294967297", std::nullopt},
    {"empty_text", "", std::nullopt},
    {"only_spaces", "   ", std::nullopt},
    {"lone_plus", "+", std::nullopt},
    {"lone_minus", "-", std::nullopt},
    {"spaces_and_sign", "  -", std::nullopt},
    {"double_sign", "--5", std::nullopt},
    {"mixed_signs", "+-5", std::nullopt},
    {"space_after_sign", "- 5", std::nullopt},
    {"trailing_space", "12 ", std::nullopt},
    {"leading_tab_not_skipped", "\t12", std::nullopt},
    {"leading_nbsp_byte_not_skipped",
     "\xA0"
     "12",
     std::nullopt},
    {"embedded_nul",
     "1\0"
     "2"s,
     std::nullopt},
    {"trailing_nul", "12\0"s, std::nullopt},
    {"leading_nul",
     "\0"
     "12"s,
     std::nullopt},
    {"decimal_point", "1.5", std::nullopt},
    {"exponent", "1e3", std::nullopt},
    {"trailing_letters", "12abc", std::nullopt},
    {"letters", "abc", std::nullopt},
    {"hex_dollar", "$1F", 31},
    {"hex_lower_digits", "$1f", 31},
    {"hex_lower_x", "x10", 16},
    {"hex_upper_x", "X10", 16},
    {"hex_0x", "0x10", 16},
    {"hex_0X_mixed_case", "0X1a", 26},
    {"hex_leading_spaces", "  $10", 16},
    {"hex_eight_digits_negative", "$FFFFFFFF", -1},
    {"hex_top_bit_only", "$80000000", INT32_MIN},
    {"hex_largest", "0x7FFFFFFF", INT32_MAX},
    {"hex_eight_digits_with_leading_zeros", "$0000001F", 31},
    {"hex_minus", "-$10", -16},
    {"hex_plus", "+0x10", 16},
    {"hex_minus_wraps_top_bit", "-$80000000", INT32_MIN},
    {"hex_minus_of_minus_one", "-$FFFFFFFF", 1},
    {"hex_nine_digits", "$100000000", std::nullopt},
    {"hex_nine_digits_small_value", "$000000001", std::nullopt},
    {"lone_dollar", "$", std::nullopt},
    {"lone_x", "x", std::nullopt},
    {"0x_without_digits", "0x", std::nullopt},
    {"0X_without_digits", "0X", std::nullopt},
    {"sign_and_prefix_only", "-$", std::nullopt},
    {"space_after_prefix", "$ 10", std::nullopt},
    {"hex_trailing_space", "$10 ", std::nullopt},
    {"hex_bad_digit", "$1G", std::nullopt},
    {"sign_after_prefix", "0x-1", std::nullopt},
    {"double_prefix", "$$1", std::nullopt},
    {"00x_is_no_prefix", "00x10", std::nullopt},
    {"hex_digits_without_prefix", "1F", std::nullopt},
    {"hex_embedded_nul",
     "$1\0"
     "F"s,
     std::nullopt},
};

class IntegerRule : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerRule, GivesTheTableValue) {
  const IntCase& c = GetParam();
  EXPECT_EQ(TryParseInt(c.text), c.expected);
  // ParseInt is the same rule with a fallback for "not an integer".
  EXPECT_EQ(ParseInt(c.text, 2021), c.expected.value_or(2021));
  // A second fallback shows that refused text returns the argument itself: 2021 above, -9 here.
  EXPECT_EQ(ParseInt(c.text, -9), c.expected.value_or(-9));
}

INSTANTIATE_TEST_SUITE_P(Table, IntegerRule, ::testing::ValuesIn(kIntCases), RowName());

TEST(IntegerRule, DecimalAndHexFormsOfRandomValuesRoundTrip) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 20000; ++i) {
    // The first two rounds force both ends of the range, which random picks would hardly ever
    // reach.
    const int32_t v = i == 0 ? INT32_MIN : i == 1 ? INT32_MAX : any(rng);
    ASSERT_EQ(TryParseInt(std::to_string(v)), v);
    char hex[16];
    // The cast prints the two's complement pattern, so -1 becomes $FFFFFFFF and must parse back to
    // -1.
    std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(v));
    ASSERT_EQ(TryParseInt(hex), v) << hex;
    // Padding to eight digits adds leading zeros and lower case: 31 becomes 0x0000001f.
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(v));
    ASSERT_EQ(TryParseInt(hex), v) << hex;
  }
}

// A literal statement of TryParseInt's syntax (io/IntegerSyntax.h) as a
// regular expression, a second opinion on texts built from the characters
// that matter.
std::optional<int32_t> ReferenceParse(const std::string& text) {
  // Group 1 is the sign, 3 the hex digits and 4 the decimal digits; just one of 3 and 4 matches.
  // The object is static because building it for each of 200000 texts would be slow.
  static const std::regex pattern(R"(^ *([+-]?)(?:(\$|0x|0X|x|X)([0-9A-Fa-f]{1,8})|([0-9]+))$)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return std::nullopt;
  const bool negative = m[1] == "-";
  if (m[3].matched) {
    uint32_t v = static_cast<uint32_t>(std::stoul(m[3].str(), nullptr, 16));
    // Unsigned subtraction wraps by definition: 0 - 0xFFFFFFFF is 1, where negating a signed
    // INT32_MIN would overflow.
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
  }
  std::string digits = m[4].str();
  // Drops leading zeros but keeps one digit: "0012" becomes "12". For "000" the search finds
  // nothing, and the minimum limits the cut to two characters, leaving "0".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  // Ten digits are enough for any int32_t, and the cap keeps std::stoll from throwing on overflow.
  if (digits.size() > 10) return std::nullopt;
  const long long magnitude = std::stoll(digits);
  // The sign goes on before the range check, since 2147483648 is legal only as a negative number.
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

TEST(IntegerRule, AgreesWithReferenceOnRandomTexts) {
  // The s suffix keeps the NUL and the characters after it; g and G are there as near misses for
  // hex digits.
  const std::string alphabet = " +-$xX0123456789aAfFgG\t\0.,"s;
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  // Length 0 covers the empty text, and 12 leaves room to pass both the hex and the decimal digit
  // limits.
  std::uniform_int_distribution<int> length(0, 12);
  int accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int n = length(rng);
    for (int k = 0; k < n; ++k) text += alphabet[pick(rng)];
    const auto expected = ReferenceParse(text);
    ASSERT_EQ(TryParseInt(text), expected) << '"' << text << '"';
    if (expected) ++accepted;
  }
  // The random texts must reach the accepting side too, or the check is idle.
  EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace pelorin
