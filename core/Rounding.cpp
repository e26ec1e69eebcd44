#include "core/Rounding.h"

#include <cmath>

namespace pelorin {
namespace {

// Low 32 bits of the exact integer t (already truncated). Inside the 64-bit
// range this is the plain conversion; beyond it the same bits come from the
// remainder modulo 2^32, which is exact for any integral floating value.
template <class Real>
int32_t LowBits(Real t) {
  if (!std::isfinite(t)) return 0;
  constexpr Real kTwo63 = static_cast<Real>(9223372036854775808.0);
  if (t >= -kTwo63 && t < kTwo63) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(t)));
  }
  const Real r = std::fmod(t, static_cast<Real>(4294967296.0));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(r)));
}

// The conversion to a 64-bit integer truncates toward zero by itself, so
// inside (-2^63, 2^63) it needs no separate truncation; everything else (NaN,
// infinities, huge values) takes the general route.
template <class Real>
int32_t AddHalfTruncate(Real v) {
  const Real u = v + static_cast<Real>(0.5);
  constexpr Real kTwo63 = static_cast<Real>(9223372036854775808.0);
  if (u > -kTwo63 && u < kTwo63) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(u)));
  }
  return LowBits(std::trunc(u));
}

}  // namespace

int32_t RoundHalfUp(double v) { return AddHalfTruncate(v); }

int32_t RoundHalfUp(long double v) { return AddHalfTruncate(v); }

}  // namespace pelorin
