/*
 * Builds a table of kRampSteps colours once and turns a ratio into one of them. RampColour finds
 * the step through RampStep, then the colour through RampStepColour, whose first call fills the
 * table. MakeRamp takes three sRGB anchors into CIELAB, mixes along straight lines there and
 * converts each point back, so the conversions run only while the table is built.
 */
#include "ui/workbench/DistanceRamp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pelorin::workbench {

namespace {

struct Lab {
  double l, a, b;
};

// sRGB (D65) to CIELAB and back, by the standard's formulas.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double FromLinear(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
constexpr double kWhiteX = 0.95047, kWhiteZ = 1.08883;
// The two pieces meet at t = 216/24389: the cube root gives 6/29, and the line gives (8 + 16) /
// 116, the same. FInverse must switch at the same point, or a colour near black would not come
// back as it went in.
double F(double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; }
double FInverse(double f) {
  return f * f * f > 216.0 / 24389 ? f * f * f : (116 * f - 16) * 27 / 24389;
}

Lab ToLab(int red, int green, int blue) {
  const double r = ToLinear(red / 255.0), g = ToLinear(green / 255.0), b = ToLinear(blue / 255.0);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  const double fx = F(x / kWhiteX), fy = F(y), fz = F(z / kWhiteZ);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

QColor FromLab(const Lab& c) {
  const double fy = (c.l + 16) / 116, fx = fy + c.a / 500, fz = fy - c.b / 200;
  const double x = kWhiteX * FInverse(fx), y = FInverse(fy), z = kWhiteZ * FInverse(fz);
  const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
  const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
  const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
  // A point mixed in CIELAB can fall outside sRGB, so the clamp keeps each channel within 0 to
  // 255.
  const auto channel = [](double v) {
    return static_cast<int>(std::lround(255 * FromLinear(std::clamp(v, 0.0, 1.0))));
  };
  return {channel(r), channel(g), channel(b)};
}

Lab Mix(const Lab& p, const Lab& q, double t) {
  return {p.l + t * (q.l - p.l), p.a + t * (q.a - p.a), p.b + t * (q.b - p.b)};
}

double Distance(const Lab& p, const Lab& q) { return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b); }

// The stops; the middle one sits where the path's length puts it, so the
// colour difference per step is the same along both legs.
std::array<QColor, kRampSteps> MakeRamp() {
  const Lab cool = ToLab(0, 150, 160), middle = ToLab(225, 175, 0), warm = ToLab(205, 25, 40);
  const double first = Distance(cool, middle), second = Distance(middle, warm);
  const double split = first / (first + second);
  std::array<QColor, kRampSteps> ramp;
  for (int k = 0; k < kRampSteps; ++k) {
    const double t = static_cast<double>(k) / (kRampSteps - 1);
    ramp[k] = t <= split ? FromLab(Mix(cool, middle, t / split))
                         : FromLab(Mix(middle, warm, (t - split) / (1 - split)));
  }
  return ramp;
}

}  // namespace

int RampStep(double t) {
  // Negated so that NaN, which fails the comparison, returns here and never reaches lround.
  if (!(t > 0)) return 0;
  if (t >= 1) return kRampSteps - 1;
  // With 64 steps, t = 0.5 gives 31.5 and rounds to 32; a t below about 0.008 stays at step 0.
  return static_cast<int>(std::lround(t * (kRampSteps - 1)));
}

QColor RampStepColour(int k) {
  static const std::array<QColor, kRampSteps> ramp = MakeRamp();
  return ramp[static_cast<size_t>(std::clamp(k, 0, kRampSteps - 1))];
}

QColor RampColour(double t) { return RampStepColour(RampStep(t)); }

}  // namespace pelorin::workbench
