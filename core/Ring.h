#pragma once
// The seeded bumpy test ring.

#include <cstdint>

#include "core/Random.h"
#include "core/Workspace.h"

namespace pelorin {

// Fills pinn, pcur and pout [0 .. N-1] with N points around (cx, cy) at radius
// R plus one RandomBetween(-rr, rr) offset per point, starting at angle 0.
// Requires 0 <= N <= the workspace size.
void MakeRing(Workspace& ws, RandomSource& rng, int N, int R, int rr, int cx, int cy);

}  // namespace pelorin
