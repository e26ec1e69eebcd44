/*
 * Turns seed text or a raw generator state into a signed 32-bit seed.
 */
#include "actions/SeedChoice.h"

#include <limits>

#include "io/IntegerSyntax.h"
#include "io/PointsText.h"

namespace pelorin {

int32_t SeedFromText(std::string_view text) { return ParseInt(TrimText(text), kDefaultSeed); }

int32_t AbsoluteSeed(uint32_t state) {
  const auto value = static_cast<int32_t>(state);
  // Negating the minimum would overflow, which is undefined.
  if (value == std::numeric_limits<int32_t>::min()) return value;
  return value < 0 ? -value : value;
}

}  // namespace pelorin
