/*
 * Turns numbers and points into text through std::to_chars, which ignores the locale; the padded
 * and per-point forms build on the plain ones.
 */
#include "actions/Format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace pelorin {

std::string FormatFixed(double value, int decimals) {
  // Large enough for the widest finite double in fixed notation (309 integer
  // digits) with any precision the program asks for.
  char buffer[400];
  if (decimals < 0) decimals = 0;
  // With 40 decimals the longest finite value takes a sign, 309 digits, a point and 40 decimals,
  // 351 characters, which fits the buffer.
  if (decimals > 40) decimals = 40;
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return std::isnan(value) ? "nan" : "inf";
  return std::string(buffer, result.ptr);
}

std::string FormatFixed(double value, int width, int decimals) {
  std::string text = FormatFixed(value, decimals);
  // Text already as long as the width is kept whole, never cut.
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string FormatD(long long value) {
  // The longest value, the minimum long long, takes 20 characters, so the conversion cannot run
  // out of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string IndexedPointLine(std::string_view name, int index, const TPoint& p) {
  std::string line(name);
  line += '[';
  line += FormatD(index);
  line += "]: ";
  line += FormatD(p.x);
  line += ", ";
  line += FormatD(p.y);
  return line;
}

}  // namespace pelorin
