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
// Measured by bench/core/bench_fir (15-core AMD EPYC under KVM, shared with
// other work, 2026-12-23, N 32768, M 128, one thread, median of 10):
// General 100.7 ms, Sse3 13.6 ms (7.4x); a second run 78.6 ms and 11.2 ms
// (7.0x); the step-by-step loop 80-90 ms.
enum class FirPath { Best, General, Sse3 };

// True when the CPU runs the Sse3 path.
bool FirSse3Available();

// Rows per chunk of the parallel split: 128 chunks at 32768 points, about
// 0.1 ms each on one thread with the longest window. Same bench, all 15
// threads, median of 41 calls each starting from sleeping threads, with one
// core held by a busy process (and others by other work), two runs: 12.6 ms
// (7.9-24.4) and 13.8 ms (10.2-22.1) with the fixed equal shares used
// before, 2.4 ms (1.9-3.8) and 2.0 ms (1.7-4.1) with the chunks.
inline constexpr int kFirChunkRows = 256;

// dst[i] accumulates src[(i + j) mod N] * kernel[j] for j < M, rounding to an
// integer after every term; product and sum in extended precision.
// M == kernel.size(), 1 <= M <= N. Rows in parallel chunks.
void Convolve(const TPoint* src, int N, const std::vector<double>& kernel, TPoint* dst,
              FirPath path = FirPath::Best);

namespace detail {
// Rows i0 .. i1-1 of Convolve on the calling thread; sse3 as Convolve decides
// it (the caller checks the CPU and the weights).
void ConvolveRange(const TPoint* src, int N, const double* kernel, int M, int i0, int i1,
                   TPoint* dst, bool sse3);
}  // namespace detail

}  // namespace pelorin
