#pragma once
// The one rule by which a real value becomes a pixel coordinate or a gray value.

#include <cstdint>

namespace pelorin {

// Adds 0.5 and truncates toward zero; the low 32 bits of the integer are kept.
// Half up for v >= -0.5, asymmetric below (-2.2 -> -1, -2.7 -> -2).
// Defined for every input: NaN gives 0, values beyond the 64-bit range keep
// the low 32 bits of their exact integer part.
// The double form adds in double; the long double form in extended precision,
// for the callers whose intermediates are extended.
int32_t RoundHalfUp(double v);
int32_t RoundHalfUp(long double v);

}  // namespace pelorin
