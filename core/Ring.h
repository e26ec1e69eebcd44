#pragma once
// The seeded bumpy test ring.

#include <cstdint>
#include <vector>

#include "core/Random.h"
#include "core/Workspace.h"

namespace pelorin {

// Fills pinn, pcur and pout [0 .. N-1] with N points around (cx, cy) at radius
// R plus one RandomBetween(-rr, rr) offset per point, starting at angle 0.
// Requires 0 <= N <= the workspace size.
void MakeRing(Workspace& ws, RandomSource& rng, int N, int R, int rr, int cx, int cy);

// The window's centre, where its InitRandom puts the ring (half the drawing
// surface's side; the command line checks the two agree).
inline constexpr int kRingCentre = 250;

// The N points MakeRing makes from a generator seeded with seed, as
// InitRandom makes them with that seed at (cx, cy). Requires 0 <= N <= kCapacity.
std::vector<TPoint> RingPoints(int32_t seed, int N, int R, int rr, int cx = kRingCentre,
                               int cy = kRingCentre);

}  // namespace pelorin
