#include "core/Fir.h"

#include <cmath>
#include <cstdint>

#include "core/Rounding.h"

namespace pelorin {

int FirWindowLength(int kernelParam, int N) { return kernelParam > N ? N : kernelParam; }

std::vector<double> BuildKernel(int M) {
  std::vector<double> kernel(M > 0 ? M : 0, 0.0);
  if (M <= 0) return kernel;
  const bool even = M % 2 == 0;
  const int h = even ? M / 2 : (M - 1) / 2;
  for (int i = 0; i <= h; ++i) {
    if (even && i == h) break;
    const int b = M - 1 - i;
    // 0.5^(h - 1 - b): an exact power of two, 2^(h+1-i) for odd M and 2^(h-i) for even M.
    kernel[i] = std::ldexp(1.0, b + 1 - h);
    kernel[b] = kernel[i];
  }
  // Summed in index order: for long windows the sum needs more than 53 bits and
  // the order decides its rounding.
  double sum = 0;
  for (int i = 0; i < M; ++i) sum += kernel[i];
  if (std::fabs(sum) < 1e-8) sum = 1e-8;
  for (int i = 0; i < M; ++i) kernel[i] /= sum;
  return kernel;
}

namespace {

// RoundHalfUp(long double) for terms known to lie well inside the 64-bit range,
// where truncation toward zero is the plain conversion: the library's
// truncate-then-convert pair collapses into one conversion.
__attribute__((always_inline)) inline int32_t RoundTerm(long double v) {
  const long double u = v + 0.5L;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(u)));
}

// One output point: every term is added to the integer so far and rounded at
// once, by RoundTerm where it applies or by the library rule.
template <int32_t (*Round)(long double)>
__attribute__((always_inline)) inline TPoint ConvolveRow(const TPoint* src, int N, const double* kernel,
                                                         int M, int i) {
  int32_t ax = 0;
  int32_t ay = 0;
  int f = i;
  for (int j = 0; j < M; ++j) {
    const long double w = kernel[j];
    ax = Round(static_cast<long double>(src[f].x) * w + static_cast<long double>(ax));
    ay = Round(static_cast<long double>(src[f].y) * w + static_cast<long double>(ay));
    if (++f == N) f = 0;
  }
  return TPoint{ax, ay};
}

// Four consecutive output points at once. Each is still its own chain of
// rounded terms in window order; interleaving them only keeps the x87 unit
// busy while one chain waits for its conversion. Requires i + 4 <= N.
__attribute__((always_inline)) inline void ConvolveFourRows(const TPoint* src, int N, const double* kernel,
                                                            int M, int i, TPoint* dst) {
  int32_t ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0, ax2 = 0, ay2 = 0, ax3 = 0, ay3 = 0;
  int f = i;  // src index of row i's term j; rows i+1..i+3 read the next ones
  for (int j = 0; j < M; ++j) {
    const long double w = kernel[j];
    const int f1 = f + 1 == N ? 0 : f + 1;
    const int f2 = f1 + 1 == N ? 0 : f1 + 1;
    const int f3 = f2 + 1 == N ? 0 : f2 + 1;
    ax0 = RoundTerm(static_cast<long double>(src[f].x) * w + static_cast<long double>(ax0));
    ay0 = RoundTerm(static_cast<long double>(src[f].y) * w + static_cast<long double>(ay0));
    ax1 = RoundTerm(static_cast<long double>(src[f1].x) * w + static_cast<long double>(ax1));
    ay1 = RoundTerm(static_cast<long double>(src[f1].y) * w + static_cast<long double>(ay1));
    ax2 = RoundTerm(static_cast<long double>(src[f2].x) * w + static_cast<long double>(ax2));
    ay2 = RoundTerm(static_cast<long double>(src[f2].y) * w + static_cast<long double>(ay2));
    ax3 = RoundTerm(static_cast<long double>(src[f3].x) * w + static_cast<long double>(ax3));
    ay3 = RoundTerm(static_cast<long double>(src[f3].y) * w + static_cast<long double>(ay3));
    f = f1;
  }
  dst[i] = TPoint{ax0, ay0};
  dst[i + 1] = TPoint{ax1, ay1};
  dst[i + 2] = TPoint{ax2, ay2};
  dst[i + 3] = TPoint{ax3, ay3};
}

#if defined(__x86_64__) || defined(__i386__)
// With SSE3 the x87 unit has a truncating store (fisttp); without it every
// inline conversion reloads the control word twice.
// Rows are independent, so the split over threads cannot change any bit.
__attribute__((target("sse3"))) void ConvolveSse3(const TPoint* src, int N, const double* kernel, int M,
                                                  TPoint* dst) {
  const int blocks = N / 4;
#pragma omp parallel for schedule(static) if (static_cast<int64_t>(N) * M > 16384)
  for (int b = 0; b < blocks; ++b) ConvolveFourRows(src, N, kernel, M, 4 * b, dst);
  for (int i = 4 * blocks; i < N; ++i) dst[i] = ConvolveRow<RoundTerm>(src, N, kernel, M, i);
}
#endif

// Term by term through the library rule: any weight, any CPU.
void ConvolveGeneral(const TPoint* src, int N, const double* kernel, int M, TPoint* dst) {
#pragma omp parallel for schedule(static) if (static_cast<int64_t>(N) * M > 16384)
  for (int i = 0; i < N; ++i) dst[i] = ConvolveRow<RoundHalfUp>(src, N, kernel, M, i);
}

}  // namespace

void Convolve(const TPoint* src, int N, const std::vector<double>& kernel, TPoint* dst) {
  const int M = static_cast<int>(kernel.size());
  if (N <= 0) return;
  // With |weight| <= 1 every term is below 2^33 in size, so the conversions
  // cannot leave the 64-bit range and the inlined rounding applies. It needs
  // SSE3's truncating x87 store: without it each inline conversion reloads the
  // control word twice and is slower than the library's rule. Other weights
  // (only a caller can hand them in) also take the library's rule.
  bool bounded = true;
  for (double w : kernel) bounded = bounded && std::fabs(w) <= 1.0;
#if defined(__x86_64__) || defined(__i386__)
  if (bounded && __builtin_cpu_supports("sse3")) {
    ConvolveSse3(src, N, kernel.data(), M, dst);
    return;
  }
#endif
  ConvolveGeneral(src, N, kernel.data(), M, dst);
}

}  // namespace pelorin
