#pragma once
// A catalogue run with its measures for a live preview: RunAndMeasure, with
// the spectral smoother through the fast transform (core/FourierFast.h) so
// that it keeps up with a moving slider. Every other algorithm is its
// catalogue function itself.

#include <span>

#include "core/Algorithms.h"
#include "core/MeasuredRun.h"

namespace pelorin {

// Whether the preview computes this algorithm another way than its command.
bool PreviewUsesFastPath(const Algorithm& algorithm);

// As RunAndMeasure, the same checks and throws.
MeasuredRun PreviewRun(const Algorithm& algorithm, std::span<const TPoint> items, double parameter,
                       bool closed);

}  // namespace pelorin
