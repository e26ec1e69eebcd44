#pragma once
// Gaussian smoothing: every point becomes the mean of its window weighted
// by a normal curve of the position offset.

#include <span>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// The half-width of the window: ceil(3 sigma), weights beyond it being
// under 1.2 % of the centre's.
int GaussianHalfWidth(double sigma);

// On the workspace's items, each stroke alone (separators kept; closed for
// a polyline of one stroke, core/Strokes.h): point i becomes
// sum w(k) p[i + k] / sum w(k) over the centred window (core/CentredWindow.h)
// with w(k) = exp(-k^2 / (2 sigma^2)), sigma in points (> 0), summed from
// k = -h to h in doubles, each coordinate rounded with RoundHalfUp. Open
// strokes keep their ends.
std::vector<TPoint> GaussianSmooth(std::span<const TPoint> items, double sigma, bool closed);

}  // namespace pelorin
