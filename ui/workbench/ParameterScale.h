#pragma once
// The preview slider's scale for an algorithm's parameter: the range it
// covers (the Douglas-Peucker tolerance 0.05 to 128 px in equal ratios, a
// whole-number parameter one position per value) and the mapping between
// slider positions and values.

#include "core/Algorithms.h"

namespace pelorin::workbench {

struct ParameterScale {
  double lo = 0;
  double hi = 1;
  bool logarithmic = false;
  bool integer = false;
  int positions = 1000;  // the slider runs 0 .. positions
  int decimals = 2;      // the typed box's
};

// The slider's scale for the algorithm: its catalogue range, narrowed to
// what a slider can show (a logarithmic range from 0 starts at 0.05 for a
// pixel tolerance, at 1 for anything else, and spans at most 10^7).
ParameterScale ScaleFor(const Algorithm& algorithm);

// The value at a slider position (clamped to 0 .. positions), rounded to
// the box's decimals (whole for a whole-number parameter).
double ValueAt(const ParameterScale& scale, int position);
// The position nearest to the value (clamped to the range).
int PositionOf(const ParameterScale& scale, double value);

}  // namespace pelorin::workbench
