#include "core/Random.h"

#include <time.h>

#include "core/Rounding.h"

namespace pelorin {

uint32_t RandomSource::RandomInt(uint32_t n) {
  randSeed = randSeed * 134775813u + 1u;  // unsigned: wraps modulo 2^32
  return static_cast<uint32_t>((static_cast<uint64_t>(randSeed) * n) >> 32);
}

int32_t RandomSource::RandomBetween(int32_t a, int32_t b) {
  // Differences and sums modulo 2^32, so extreme bounds wrap instead of
  // overflowing; for every ordinary pair this is plain arithmetic.
  const uint32_t ua = static_cast<uint32_t>(a);
  const uint32_t ub = static_cast<uint32_t>(b);
  if (b >= a) return static_cast<int32_t>(RandomInt(ub - ua) + ua);
  return static_cast<int32_t>(RandomInt(ua - ub) + ub);
}

void RandomSource::Randomize() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ns =
      static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
  randSeed = static_cast<uint32_t>(ns);
}

int32_t GrayOf(int r, int g, int b) {
  // In double, left to right: (250, 125, 100) is 159.5 exactly and gives 160.
  const double v = 0.2989 * r + 0.5866 * g + 0.1145 * b;
  return RoundHalfUp(v);
}

TColor PickDimColor(RandomSource& rng) {
  for (;;) {
    const uint32_t r = rng.RandomInt(256);
    const uint32_t g = rng.RandomInt(256);
    const uint32_t b = rng.RandomInt(256);
    const int32_t gray = GrayOf(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    if (gray > 32 && gray < 160) return r | (g << 8) | (b << 16);
  }
}

TColor RandomColor24(RandomSource& rng) { return rng.RandomInt(16777216u); }

}  // namespace pelorin
