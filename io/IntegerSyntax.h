#pragma once
// The integer syntax accepted wherever a number is typed or read as text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelorin {

// Leading spaces (code 32 only), an optional sign, then decimal digits that fit
// a signed 32-bit integer, or up to 8 hex digits after "$", "x", "X", "0x" or
// "0X" (8 digits may be negative). Nothing may follow. nullopt otherwise.
std::optional<int32_t> TryParseInt(std::string_view text);

// TryParseInt, or fallback when the text is not an integer.
int32_t ParseInt(std::string_view text, int32_t fallback);

}  // namespace pelorin
