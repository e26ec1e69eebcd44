#pragma once
// The colour type every layer passes around.

#include <cstdint>

namespace pelorin {

// Colours are packed 0x00BBGGRR (red in the low byte).
using TColor = uint32_t;

}  // namespace pelorin
