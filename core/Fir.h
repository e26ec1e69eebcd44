#pragma once
// FIR smoothing with a symmetric window of power-of-two weights, applied circularly.

#include <vector>

#include "core/Point.h"

namespace pelorin {

// The window length for a KernelParam value: min(kernelParam, N).
int FirWindowLength(int kernelParam, int N);

// The M weights, normalised to sum 1 (largest at both ends).
std::vector<double> BuildKernel(int M);

// How each term is rounded; every path gives the same bits. General calls
// the library rule for every term; Sse3 inlines it with the truncating x87
// store SSE3 brings, for weights of at most 1 in size (BuildKernel's), and is
// General where the CPU lacks SSE3 or a weight is larger; Best is Sse3.
// Measured gains: docs/performance.md.
enum class FirPath { Best, General, Sse3 };

// True when the CPU runs the Sse3 path.
bool FirSse3Available();

// Rows per chunk of the parallel split (core/Parallel.h), and the terms
// (N * M) below which the rows run on the caller alone: there the threads'
// wake-up, on a desktop where other programs hold cores, costs more than the
// split saves. Both measured: docs/performance.md.
inline constexpr int kFirChunkRows = 256;
inline constexpr long long kFirParallelTerms = 1 << 21;

// dst[i] accumulates src[(i + j) mod N] * kernel[j] for j < M, rounding to an
// integer after every term; product and sum in extended precision.
// M == kernel.size(), 1 <= M <= N. Rows in parallel chunks from
// kFirParallelTerms terms on; the bits do not depend on the thread count.
void Convolve(const TPoint* src, int N, const std::vector<double>& kernel, TPoint* dst,
              FirPath path = FirPath::Best);

namespace detail {
// Rows i0 .. i1-1 of Convolve on the calling thread; sse3 as Convolve decides
// it (the caller checks the CPU and the weights).
void ConvolveRange(const TPoint* src, int N, const double* kernel, int M, int i0, int i1,
                   TPoint* dst, bool sse3);
}  // namespace detail

}  // namespace pelorin
