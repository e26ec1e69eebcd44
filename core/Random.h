#pragma once
// The program's seeded generator and the colour picks drawn from it.

#include <cstdint>

#include "core/Color.h"

namespace pelorin {

// A linear congruential generator whose sequence is fixed bit for bit, so that
// a seed always gives the same ring.
class RandomSource {
 public:
  uint32_t randSeed = 0;  // the state; shown and parsed as a signed 32-bit number

  // Advances the state, then returns the high 32 bits of state * n (unsigned):
  // 0 .. n-1 for n >= 1, 0 for n == 0.
  uint32_t RandomInt(uint32_t n);
  // RandomInt(b - a) + a when b >= a, else RandomInt(a - b) + b.
  int32_t RandomBetween(int32_t a, int32_t b);
  // Sets the state from the low 32 bits of a high-resolution clock.
  void Randomize();
};

// RoundHalfUp(0.2989 r + 0.5866 g + 0.1145 b), evaluated in double.
int32_t GrayOf(int r, int g, int b);

// Draws r, g, b until 32 < gray < 160; returns the packed colour.
TColor PickDimColor(RandomSource& rng);
// RandomInt(16777216) used directly as a packed colour.
TColor RandomColor24(RandomSource& rng);

}  // namespace pelorin
