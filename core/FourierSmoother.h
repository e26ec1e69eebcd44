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

// The sine and cosine a transform evaluates: Vector the vector library's
// 1-ulp routine four lanes wide (AVX2), Wide the same routine eight lanes wide
// (AVX-512), which gives the same bits; Scalar the platform's sin and cos (as
// the sequential sum does). Best takes Wide, else Vector, where it is built
// in and the CPU runs it (VectorTrigInUse), else Scalar; a path this machine
// cannot run falls back the same way. Either way every (input, output) pair
// is evaluated once and summed in input order; inputs that are zero are left
// out, which changes no bit.
enum class TrigKernel { Best, Scalar, Vector, Wide };

// Below this many evaluations (nonzero inputs times outputs) a transform runs
// on the caller alone; from it on, outputs go to the threads in chunks
// (core/Parallel.h). Measured where threads pay on a busy desktop:
// docs/performance.md.
inline constexpr long long kSpectralParallelPairs = 1 << 19;

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n,
         TrigKernel kernel);

// True when DFT with TrigKernel::Best (and so SmoothSpectrum) uses the
// vectorised routine; WideTrigInUse, when eight lanes wide.
bool VectorTrigInUse();
bool WideTrigInUse();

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
                             TrigKernel kernel = TrigKernel::Best);

}  // namespace pelorin
