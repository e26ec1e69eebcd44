#include "core/Fir.h"

#include <cmath>
#include <cstdint>

#include "core/Parallel.h"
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
__attribute__((always_inline)) inline TPoint ConvolveRow(const TPoint* src, int N,
                                                         const double* kernel, int M, int i) {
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
__attribute__((always_inline)) inline void ConvolveFourRows(const TPoint* src, int N,
                                                            const double* kernel, int M, int i,
                                                            TPoint* dst) {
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
__attribute__((target("sse3"))) void RangeSse3(const TPoint* src, int N, const double* kernel,
                                               int M, int i0, int i1, TPoint* dst) {
  int i = i0;
  for (; i + 4 <= i1; i += 4) ConvolveFourRows(src, N, kernel, M, i, dst);
  for (; i < i1; ++i) dst[i] = ConvolveRow<RoundTerm>(src, N, kernel, M, i);
}
#endif

// Term by term through the library rule: any weight, any CPU.
void RangeGeneral(const TPoint* src, int N, const double* kernel, int M, int i0, int i1,
                  TPoint* dst) {
  for (int i = i0; i < i1; ++i) dst[i] = ConvolveRow<RoundHalfUp>(src, N, kernel, M, i);
}

// With |weight| <= 1 every term is below 2^33 in size, so the conversions
// cannot leave the 64-bit range and the inlined rounding applies.
bool Bounded(const double* kernel, int M) {
  bool bounded = true;
  for (int j = 0; j < M; ++j) bounded = bounded && std::fabs(kernel[j]) <= 1.0;
  return bounded;
}

}  // namespace

bool FirSse3Available() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("sse3");
#else
  return false;
#endif
}

namespace detail {

void ConvolveRange(const TPoint* src, int N, const double* kernel, int M, int i0, int i1,
                   TPoint* dst, bool sse3) {
#if defined(__x86_64__) || defined(__i386__)
  if (sse3) {
    RangeSse3(src, N, kernel, M, i0, i1, dst);
    return;
  }
#else
  (void)sse3;
#endif
  RangeGeneral(src, N, kernel, M, i0, i1, dst);
}

}  // namespace detail

void Convolve(const TPoint* src, int N, const std::vector<double>& kernel, TPoint* dst,
              FirPath path) {
  const int M = static_cast<int>(kernel.size());
  if (N <= 0) return;
  // The inlined rounding needs SSE3's truncating x87 store (without it each
  // inline conversion reloads the control word twice and is slower than the
  // library's rule) and bounded weights (other weights, which only a caller
  // can hand in, take the library's rule whatever the path).
  const bool sse3 = path != FirPath::General && FirSse3Available() && Bounded(kernel.data(), M);
  // Rows are independent, so no split over threads can change a bit.
  const auto rows = [&](std::size_t i0, std::size_t i1) {
    detail::ConvolveRange(src, N, kernel.data(), M, static_cast<int>(i0), static_cast<int>(i1), dst,
                          sse3);
  };
  if (static_cast<int64_t>(N) * M < kFirParallelTerms) {
    rows(0, N);
    return;
  }
  ParallelFor(N, kFirChunkRows, rows);
}

}  // namespace pelorin
