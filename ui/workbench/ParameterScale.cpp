#include "ui/workbench/ParameterScale.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pelorin::workbench {

namespace {

// A slider of 1000 positions moves a 0.05 .. 128 px tolerance by 0.8 % a
// step: finer than a user can see.
constexpr int kRealPositions = 1000;
constexpr double kLogSpan = 1e7;

}  // namespace

ParameterScale ScaleFor(const Algorithm& algorithm) {
  const AlgorithmParameter& p = algorithm.parameter;
  const bool pixels = p.unit == "px" && !p.integer;
  ParameterScale s;
  s.logarithmic = p.logarithmic;
  s.integer = p.integer;
  s.lo = p.min;
  s.hi = p.max;
  if (algorithm.name == "DouglasPeucker") {
    // Beyond 128 px nothing of a 500 px surface is left to simplify.
    s.lo = std::max(p.min, 0.05);
    s.hi = std::min(p.max, 128.0);
  } else if (s.logarithmic) {
    // From 0: a pixel tolerance starts at 0.05 px, anything else at 1.
    if (s.lo <= 0) s.lo = pixels ? 0.05 : 1;
    s.hi = std::min(s.hi, s.lo * kLogSpan);
  }
  s.positions = s.integer && !s.logarithmic ? static_cast<int>(s.hi - s.lo) : kRealPositions;
  s.decimals = s.integer ? 0 : (s.hi > 1000 ? 0 : 2);
  return s;
}

double ValueAt(const ParameterScale& s, int position) {
  const double t = std::clamp(position, 0, s.positions) / static_cast<double>(s.positions);
  double v = s.logarithmic ? s.lo * std::pow(s.hi / s.lo, t) : s.lo + (s.hi - s.lo) * t;
  // The ends exactly, whatever pow gives.
  if (position <= 0) v = s.lo;
  if (position >= s.positions) v = s.hi;
  if (s.integer) return std::round(v);
  // As the box shows it, so the value used is the value seen.
  const double unit = std::pow(10.0, s.decimals);
  return std::clamp(std::round(v * unit) / unit, s.lo, s.hi);
}

int PositionOf(const ParameterScale& s, double value) {
  const double v = std::clamp(value, s.lo, s.hi);
  const double t =
      s.logarithmic ? std::log(v / s.lo) / std::log(s.hi / s.lo) : (v - s.lo) / (s.hi - s.lo);
  return static_cast<int>(std::lround(t * s.positions));
}

}  // namespace pelorin::workbench
