#include "io/IntegerSyntax.h"

#include <cstddef>

namespace pelorin {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> TryParseInt(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;  // spaces only; a tab is a stray character

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return std::nullopt;

  // "$", "x", "X", "0x" and "0X" introduce hex; a lone "0" is decimal zero.
  bool hex = false;
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    hex = true;
    ++i;
  } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }

  if (hex) {
    const size_t digits = n - i;
    if (digits < 1 || digits > 8) return std::nullopt;
    uint32_t value = 0;
    for (; i < n; ++i) {
      const int d = HexDigitValue(text[i]);
      if (d < 0) return std::nullopt;
      value = (value << 4) | static_cast<uint32_t>(d);
    }
    // Eight digits may set the top bit: the bits are taken as they are, and a
    // sign negates with 32-bit wrap-around.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
  }

  // Decimal: the magnitude may reach 2^31 only for a negative number. The
  // accumulator stops growing past the limit, so any run of digits is safe.
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  uint64_t magnitude = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  const uint32_t bits =
      negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
  return static_cast<int32_t>(bits);
}

int32_t ParseInt(std::string_view text, int32_t fallback) {
  return TryParseInt(text).value_or(fallback);
}

}  // namespace pelorin
