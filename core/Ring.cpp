#include "core/Ring.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"

namespace pelorin {
namespace {

// One coordinate: RoundHalfUp(trig * r + c) with trig, the product and the
// sum in extended precision, where trig is cosl or sinl of the angle.
//
// Extended sine and cosine cost far more than the double ones, and the
// coordinate is an integer: the double evaluation, within about
// |r| * 2e-15 of the extended one, decides it unless the sum lands next to a
// rounding boundary. Only there is the extended function evaluated, so the
// result is always the one the extended evaluation gives.
// What the shortcut saves: docs/performance.md, "Figures moved from the code".
int32_t Coordinate(double trigDouble, long double (*trigExtended)(long double), long double angle,
                   int64_t r, int c) {
  const double approx = trigDouble * static_cast<double>(r) + c;
  const double u = approx + 0.5;
  if (std::fabs(u) < 4503599627370496.0) {      // 2^52: u - k below is exact
    const int64_t k = static_cast<int64_t>(u);  // toward zero, as RoundHalfUp
    const double frac = std::fabs(u - static_cast<double>(k));
    const double boundary = std::min(frac, 1.0 - frac);
    const double margin = 1e-9 + (std::fabs(static_cast<double>(r)) + std::fabs(u)) * 1e-12;
    if (boundary > margin) return static_cast<int32_t>(static_cast<uint32_t>(k));
  }
  return RoundHalfUp(trigExtended(angle) * static_cast<long double>(r) + c);
}

long double CosL(long double a) { return std::cos(a); }
long double SinL(long double a) { return std::sin(a); }

}  // namespace

void MakeRing(Workspace& ws, RandomSource& rng, int N, int R, int rr, int cx, int cy) {
  if (N <= 0) return;
  const double step = 6.283185307179586 / N;  // stored as a double on purpose
  const long double stepL = step;
  for (int i = 0; i < N; ++i) {
    // One draw per point, before any trigonometry, so the sequence of offsets
    // depends on the seed alone.
    const int32_t d = rng.RandomBetween(-rr, rr);
    const int64_t r = static_cast<int64_t>(R) + d;
    const long double angle = static_cast<long double>(i) * stepL;
    const double a = static_cast<double>(angle);
    const int32_t x = Coordinate(std::cos(a), CosL, angle, r, cx);
    const int32_t y = Coordinate(std::sin(a), SinL, angle, r, cy);
    ws.pinn[i] = TPoint{x, y};
    ws.LoadInput(i);
  }
}

std::vector<TPoint> RingPoints(int32_t seed, int N, int R, int rr, int cx, int cy) {
  Workspace ws;
  ws.Allocate();
  RandomSource rng;
  rng.randSeed = static_cast<uint32_t>(seed);
  MakeRing(ws, rng, N, R, rr, cx, cy);
  return std::vector<TPoint>(ws.pinn.begin(), ws.pinn.begin() + std::max(N, 0));
}

}  // namespace pelorin
