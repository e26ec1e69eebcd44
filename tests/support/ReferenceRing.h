#pragma once
// The ring InitRandom draws for a seed, made directly by the generator on a
// workspace of its own.

#include <cstdint>
#include <vector>

#include "core/Point.h"
#include "core/Random.h"
#include "core/Ring.h"
#include "core/Workspace.h"

namespace pelorin::test_support {

// A workspace whose pinn, pcur and pout hold the ring (centre 250, 250).
inline Workspace RingWorkspace(int32_t seed, int N = 200, int R = 180, int rr = 45) {
  Workspace ws;
  ws.Allocate();
  RandomSource rng;
  rng.randSeed = static_cast<uint32_t>(seed);
  MakeRing(ws, rng, N, R, rr, 250, 250);
  return ws;
}

// The ring's N points.
inline std::vector<TPoint> ReferenceRing(int32_t seed, int N = 200, int R = 180, int rr = 45) {
  const Workspace ws = RingWorkspace(seed, N, R, rr);
  return std::vector<TPoint>(ws.pinn.begin(), ws.pinn.begin() + N);
}

}  // namespace pelorin::test_support
