#pragma once
// How InitRandom chooses the generator seed.

#include <cstdint>
#include <string_view>

namespace pelorin {

inline constexpr int32_t kDefaultSeed = 2021;

// The seed text trimmed and read by TryParseInt (io/IntegerSyntax.h);
// kDefaultSeed when it is not an integer.
int32_t SeedFromText(std::string_view text);

// The absolute value of a clock-based state taken as a signed 32-bit number;
// the most negative value has none and stays as it is.
int32_t AbsoluteSeed(uint32_t state);

}  // namespace pelorin
