#pragma once
// FIR smoothing with a symmetric window of power-of-two weights, applied circularly.

#include <vector>

#include "core/Point.h"

namespace pelorin {

// The window length for a KernelParam value: min(kernelParam, N).
int FirWindowLength(int kernelParam, int N);

// The M weights, normalised to sum 1 (largest at both ends).
std::vector<double> BuildKernel(int M);

// dst[i] accumulates src[(i + j) mod N] * kernel[j] for j < M, rounding to an
// integer after every term; product and sum in extended precision.
// M == kernel.size(), 1 <= M <= N.
void Convolve(const TPoint* src, int N, const std::vector<double>& kernel, TPoint* dst);

}  // namespace pelorin
