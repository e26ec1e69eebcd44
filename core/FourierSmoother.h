#pragma once
// Spectral smoothing: direct DFT of the points as complex numbers, weak
// coefficients zeroed, inverse transform.

#include <functional>
#include <vector>

#include "core/Point.h"

namespace pelorin {

struct TComplexRec {
  double re = 0;
  double im = 0;
  double mag = 0;
  double phase = 0;
};

// re, im truncated toward zero to 8 decimals; mag and phase from them.
TComplexRec MakeComplex(double re, double im);

// Direct transform of the first n records of X into Y (resized to n).
// dir 1 forward, -1 inverse (divided by n); n -1 (or any n outside 0 .. X.size()) means X.size().
// Outputs are computed in parallel; the bits do not depend on the thread count.
void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n = -1);

// The sine and cosine a transform evaluates. Vector takes the vectorised
// 1-ulp routine, computed in line wherever the angles allow it and the
// installed library gives the same bits (core/FourierSinCosInline.h);
// VectorCalls takes the same routine through the library's calls only;
// Scalar the platform's sin and cos (as the sequential sum does). Best takes
// Vector where it is built in and the CPU runs it, else Scalar. Vector and
// VectorCalls give the same bits; where they are not available they are
// Scalar (VectorTrigInUse says). The bits are those of one evaluation per
// (input, output) pair, summed in input order, whatever the plan below.
enum class TrigKernel { Best, Scalar, Vector, VectorCalls };

// How the sums are organised; every plan gives the same bits. PerElement
// evaluates every pair of a nonzero input and an output; Paired evaluates
// each distinct rounded angle once where the work can see it (about half of
// all pairs) at the cost of ordering the work. Best takes Paired from
// kPairedFrom points on unless most inputs are zero, else PerElement.
enum class SumPlan { Best, PerElement, Paired };
// Measured on the 15-core machine shared with other work (all threads,
// 2026-12-24, one forward transform, medians of 5 alternating runs of
// bench/core/bench_fourier_smoother, both plans evaluating in line): Paired
// 0.72x the speed of PerElement at 8192 points, 0.95x at 12288, 1.16x at
// 16384, 1.26x at 32768 (the figures for a whole SmoothSpectrum are in
// core/FourierPairedSums.h).
inline constexpr int kPairedFrom = 16384;

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n,
         TrigKernel kernel, SumPlan plan = SumPlan::Best);

// True when DFT with TrigKernel::Best (and so SmoothSpectrum) uses the vectorised routine.
bool VectorTrigInUse();

struct SpectrumStats {
  double avg = 0;  // mean magnitude of the unfiltered spectrum
  double mx = 0;   // largest unfiltered magnitude divided by N
};

// Called for every unfiltered coefficient j, before its threshold test.
using CoefficientHook = std::function<void(int j, const TComplexRec& c)>;

// The per-run spectra; xtmp holds the inverse transform after the run.
struct SpectrumBuffers {
  std::vector<TComplexRec> xin, xout, xtmp;
};

// pcur[0 .. N-1] -> dst[0 .. N-1]. onCoefficient may be empty. Both
// transforms use the given sine and cosine.
SpectrumStats SmoothSpectrum(const TPoint* src, int N, double threshold, TPoint* dst,
                             SpectrumBuffers& buffers, const CoefficientHook& onCoefficient,
                             TrigKernel kernel = TrigKernel::Best, SumPlan plan = SumPlan::Best);

}  // namespace pelorin
