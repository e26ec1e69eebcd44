#pragma once
// Test and benchmark inputs beside the ring: a seeded random walk and a
// spiral, both around the drawing area's centre.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Point.h"
#include "core/Random.h"
#include "core/Rounding.h"

namespace pelorin::test_support {

// n steps of at most 5 px in x and y from (250, 250), by the program's generator.
inline std::vector<TPoint> RandomWalk(int n, uint32_t seed) {
  RandomSource rng;
  rng.randSeed = seed;
  std::vector<TPoint> v;
  TPoint p{250, 250};
  for (int i = 0; i < n; ++i) {
    v.push_back(p);
    p.x += rng.RandomBetween(-5, 6);
    p.y += rng.RandomBetween(-5, 6);
  }
  return v;
}

// An Archimedean spiral of 16 turns around (250, 250), radius 5 to 235.
inline std::vector<TPoint> Spiral(int n) {
  std::vector<TPoint> v;
  for (int i = 0; i < n; ++i) {
    const double t = 16 * 6.283185307179586 * i / n;
    const double r = 5 + 230.0 * i / n;
    v.push_back({RoundHalfUp(250 + r * std::cos(t)), RoundHalfUp(250 + r * std::sin(t))});
  }
  return v;
}

}  // namespace pelorin::test_support
