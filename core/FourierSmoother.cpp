#include "core/FourierSmoother.h"

#include <cmath>
#include <cstdint>

#include "core/Rounding.h"
#include "core/FourierVectorTrig.h"

// The paired sums pass four-double vectors between inlined helpers of
// internal linkage; in this unit, built without AVX, GCC warns that such
// values would be passed differently across an AVX boundary, which never
// happens here.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "core/FourierPairedSums.h"

namespace pelorin {
namespace {

// Truncation toward zero to 8 decimals, as a trip through a 64-bit integer
// gives it wherever that trip is defined, and defined beyond it (huge values
// keep their integral value, NaN stays NaN). An integer has no negative zero:
// adding +0.0 turns the -0.0 that std::trunc keeps for (-1e-8, 0] into +0.0
// and leaves every other value as it is.
inline double Trunc8(double v) { return (std::trunc(v * 1e8) + 0.0) / 1e8; }

// One output from its raw sums: scaled for the inverse, truncated to 8
// decimals, then its angle and length.
inline TComplexRec FinishOutput(double re, double im, int dir, int n) {
  if (dir == -1) {
    re /= n;
    im /= n;
  }
  TComplexRec y;
  y.re = Trunc8(re);
  y.im = Trunc8(im);
  y.phase = std::atan2(y.im, y.re + 1e-8);
  y.mag = std::sqrt(y.re * y.re + y.im * y.im);
  return y;
}

inline double Angle(int dir, int k, int n) { return dir * (-6.283185307179586) * k / n; }

// The platform's sine and cosine, one element at a time.
struct PlatformTrig {
  static void SinCos(const double* a, int count, double* s, double* c) {
    for (int i = 0; i < count; ++i) {
      s[i] = std::sin(a[i]);
      c[i] = std::cos(a[i]);
    }
  }
  static void SinCos4(const detail::paired::V4& a, detail::paired::V4& s, detail::paired::V4& c) {
    for (int l = 0; l < 4; ++l) {
      s[l] = std::sin(a[l]);
      c[l] = std::cos(a[l]);
    }
  }
};

// Below this many terms the thread start costs more than it saves.
constexpr int64_t kParallelTerms = 4096;

// With fewer nonzero inputs than this share of n, summing only those, one
// evaluation per pair, costs less than the paired sums over all inputs (which
// evaluate about half of the n * n angles and cannot leave rows out).
constexpr double kSparseShare = 0.45;

}  // namespace

TComplexRec MakeComplex(double re, double im) {
  TComplexRec c;
  c.re = Trunc8(re);
  c.im = Trunc8(im);
  c.mag = std::sqrt(c.re * c.re + c.im * c.im);
  c.phase = std::atan2(c.im, c.re);
  return c;
}

bool VectorTrigInUse() { return detail::VectorTrigAvailable(); }

namespace detail {

#if defined(PELORIN_HAVE_SLEEF)
bool VectorTrigAvailable() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available;
}
#else
bool VectorTrigAvailable() { return false; }
// Never called: callers check VectorTrigAvailable first.
void VectorTrigSums(const double*, const double*, int, const double*, double*, double*) {}
void VectorSinCos(const double*, int, double*, double*) {}
bool SinCosInlineAgrees() { return false; }
int VectorSinCosInline(const double*, int, double*, double*) { return 0; }
void VectorPairedSums(const double*, const double*, const double*, int, double*, double*, bool,
                      bool) {}
void VectorSparseSums(const double*, const double*, const int*, int, const double*, int, double*,
                      double*, bool, bool) {}
#endif

}  // namespace detail

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n,
         TrigKernel kernel, SumPlan plan) {
  const int size = static_cast<int>(X.size());
  if (n < 0 || n > size) n = size;
  // Only re and im are read; packed copies also make Y aliasing X harmless.
  std::vector<double> xr(n);
  std::vector<double> xi(n);
  std::vector<int> nonzero;
  for (int j = 0; j < n; ++j) {
    xr[j] = X[j].re;
    xi[j] = X[j].im;
    if (xr[j] != 0 || xi[j] != 0) nonzero.push_back(j);
  }
  Y.resize(n);
  if (n == 0) return;
  // Padded: the paired sums may load a few entries past the end.
  std::vector<double> w(n + 8, 0.0);
  for (int k = 0; k < n; ++k) w[k] = Angle(dir, k, n);
  std::vector<double> re(n);
  std::vector<double> im(n);
  const bool vector = kernel != TrigKernel::Scalar && detail::VectorTrigAvailable();
  const bool inLine = kernel != TrigKernel::VectorCalls;
  const bool parallel = static_cast<int64_t>(n) * n > kParallelTerms;
  // A zero input adds +0 or -0 terms to a sum that starts at +0 and never
  // becomes -0, so leaving such inputs out changes no bit.
  const int count = static_cast<int>(nonzero.size());
  const bool paired = plan == SumPlan::Paired ||
                      (plan == SumPlan::Best && n >= kPairedFrom && count >= kSparseShare * n);
  if (!paired) {
    if (vector) {
      detail::VectorSparseSums(xr.data(), xi.data(), nonzero.data(), count, w.data(), n, re.data(),
                               im.data(), parallel, inLine);
    } else {
      detail::paired::SparseSums<PlatformTrig>(xr.data(), xi.data(), nonzero.data(), count,
                                               w.data(), n, re.data(), im.data(), parallel);
    }
  } else if (vector) {
    detail::VectorPairedSums(xr.data(), xi.data(), w.data(), n, re.data(), im.data(), parallel,
                             inLine);
  } else {
    detail::paired::PairedSums<PlatformTrig>(xr.data(), xi.data(), w.data(), n, re.data(),
                                             im.data(), parallel);
  }
  for (int k = 0; k < n; ++k) Y[k] = FinishOutput(re[k], im[k], dir, n);
}

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n) {
  DFT(X, Y, dir, n, TrigKernel::Best);
}

SpectrumStats SmoothSpectrum(const TPoint* src, int N, double threshold, TPoint* dst,
                             SpectrumBuffers& buffers, const CoefficientHook& onCoefficient,
                             TrigKernel kernel, SumPlan plan) {
  SpectrumStats stats;
  if (N <= 0) return stats;
  std::vector<TComplexRec>& xin = buffers.xin;
  std::vector<TComplexRec>& xout = buffers.xout;
  std::vector<TComplexRec>& xtmp = buffers.xtmp;
  xin.resize(N);
  for (int i = 0; i < N; ++i) xin[i] = MakeComplex(src[i].x, src[i].y);
  DFT(xin, xout, 1, -1, kernel, plan);

  // The statistics describe the spectrum before any coefficient is removed.
  double sum = 0;
  double mx = 0;
  for (int j = 0; j < N; ++j) {
    sum = sum + xout[j].mag;
    if (xout[j].mag > mx) mx = xout[j].mag;
    if (onCoefficient) onCoefficient(j, xout[j]);
    if (threshold > xout[j].mag) xout[j] = MakeComplex(0, 0);
  }
  stats.avg = sum / N;
  stats.mx = mx / N;

  DFT(xout, xtmp, -1, -1, kernel, plan);
  for (int j = 0; j < N; ++j) dst[j] = TPoint{RoundHalfUp(xtmp[j].re), RoundHalfUp(xtmp[j].im)};
  return stats;
}

}  // namespace pelorin
