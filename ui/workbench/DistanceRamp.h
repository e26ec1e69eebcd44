#pragma once
// The colour scale of distances in the workbench's view: from a cool teal
// at 0 through gold to a warm red at the maximum, in equal steps of
// perceived colour difference (CIELAB distance), so that equal steps of
// distance look equally far apart.

#include <QColor>

namespace pelorin::workbench {

// The colour at t in [0, 1] (0: no distance, 1: the scale's maximum);
// values outside are clamped. One of kRampSteps colours.
QColor RampColour(double t);

// How many colours the scale has: a segment's colour is one of them.
inline constexpr int kRampSteps = 64;

}  // namespace pelorin::workbench
