#pragma once
// The spectral smoother through a fast transform (FFTW) for the workbench's
// live preview, beside the exact direct sums of core/FourierSmoother.h that
// the SmoothFFT command keeps. Same steps: the points as complex numbers,
// the forward transform truncated to 8 decimals, coefficients weaker than
// the threshold zeroed, the inverse divided by N and truncated, rounded half
// up. The sums are grouped differently, so a coefficient may differ from the
// exact one in its last bits; tests/core/test_fourier_fast.cpp counts the
// output points that differ from the command's on the cases it has.
// Measured: docs/performance.md, "Figures moved from the code".

#include "core/FourierSmoother.h"
#include "core/Point.h"

namespace pelorin {

// src[0 .. N-1] -> dst[0 .. N-1], as SmoothSpectrum computes it; the
// statistics of the unfiltered spectrum as it reports them. Safe to call
// from several threads at once.
SpectrumStats SmoothSpectrumFast(const TPoint* src, int N, double threshold, TPoint* dst);

}  // namespace pelorin
