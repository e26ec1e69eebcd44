#pragma once
// The colour scale of distances in the workbench's view: from a cool teal
// at 0 through gold to a warm red at the maximum, in equal steps of
// perceived colour difference (CIELAB distance), so that equal steps of
// distance look equally far apart.

#include <QColor>

namespace pelorin::workbench {

// How many colours the scale has: a segment's colour is one of them.
inline constexpr int kRampSteps = 64;

// Which of them stands for t in [0, 1] (0: no distance, 1: the scale's
// maximum): the nearest step; values outside are clamped, NaN is 0.
int RampStep(double t);
// The colour of step k (0 .. kRampSteps - 1).
QColor RampStepColour(int k);
// RampStepColour(RampStep(t)).
QColor RampColour(double t);

}  // namespace pelorin::workbench
