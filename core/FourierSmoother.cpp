#include "core/FourierSmoother.h"

#include <cmath>
#include <cstdint>

#include "core/Rounding.h"
#include "core/FourierVectorTrig.h"

namespace pelorin {
namespace {

// Truncation toward zero to 8 decimals, as a trip through a 64-bit integer
// gives it wherever that trip is defined, and defined beyond it (huge values
// keep their integral value, NaN stays NaN). An integer has no negative zero:
// adding +0.0 turns the -0.0 that std::trunc keeps for (-1e-8, 0] into +0.0
// and leaves every other value as it is.
inline double Trunc8(double v) { return (std::trunc(v * 1e8) + 0.0) / 1e8; }

// Steps 4 to 6 of one output: scaling, truncation, angle and length.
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

// One output with the platform's sine and cosine, summed in input order.
inline void ScalarSum(const double* xr, const double* xi, int n, double w, double& reOut,
                      double& imOut) {
  double re = 0;
  double im = 0;
  for (int j = 0; j < n; ++j) {
    const double a = j * w;
    const double s = std::sin(a);
    const double c = std::cos(a);
    re = re + xr[j] * c - xi[j] * s;
    im = im + xi[j] * c + xr[j] * s;
  }
  reOut = re;
  imOut = im;
}

// Below this many terms the thread start costs more than it saves.
constexpr int64_t kParallelTerms = 4096;

void DftScalar(const double* xr, const double* xi, int n, int dir, TComplexRec* Y) {
  // Each output is summed by one thread in input order, so the split over
  // threads cannot change any bit.
#pragma omp parallel for schedule(dynamic, 4) if (static_cast<int64_t>(n) * n > kParallelTerms)
  for (int k = 0; k < n; ++k) {
    double re;
    double im;
    ScalarSum(xr, xi, n, Angle(dir, k, n), re, im);
    Y[k] = FinishOutput(re, im, dir, n);
  }
}

void DftVector(const double* xr, const double* xi, int n, int dir, TComplexRec* Y) {
  constexpr int L = detail::kVectorTrigLanes;
  const int groups = (n + L - 1) / L;
  // Outputs go to the vector lanes in fixed groups of L consecutive k, whatever
  // the thread count, so the lanes that share a sine/cosine call never change.
#pragma omp parallel for schedule(dynamic, 1) if (static_cast<int64_t>(n) * n > kParallelTerms)
  for (int g = 0; g < groups; ++g) {
    const int k0 = g * L;
    double w[L];
    for (int l = 0; l < L; ++l) w[l] = k0 + l < n ? Angle(dir, k0 + l, n) : 0.0;
    double re[L];
    double im[L];
    detail::VectorTrigSums(xr, xi, n, w, re, im);
    for (int l = 0; l < L && k0 + l < n; ++l) Y[k0 + l] = FinishOutput(re[l], im[l], dir, n);
  }
}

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
void VectorTrigSums(const double*, const double*, int, const double*, double*, double*) {}
#endif

}  // namespace detail

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n,
         TrigKernel kernel) {
  const int size = static_cast<int>(X.size());
  if (n < 0 || n > size) n = size;
  // Only re and im are read; packed copies also make Y aliasing X harmless.
  std::vector<double> xr(n);
  std::vector<double> xi(n);
  for (int j = 0; j < n; ++j) {
    xr[j] = X[j].re;
    xi[j] = X[j].im;
  }
  Y.resize(n);
  if (n == 0) return;
  if (kernel == TrigKernel::Best && detail::VectorTrigAvailable()) {
    DftVector(xr.data(), xi.data(), n, dir, Y.data());
  } else {
    DftScalar(xr.data(), xi.data(), n, dir, Y.data());
  }
}

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n) {
  DFT(X, Y, dir, n, TrigKernel::Best);
}

SpectrumStats SmoothSpectrum(const TPoint* src, int N, double threshold, TPoint* dst,
                             SpectrumBuffers& buffers, const CoefficientHook& onCoefficient) {
  SpectrumStats stats;
  if (N <= 0) return stats;
  std::vector<TComplexRec>& xin = buffers.xin;
  std::vector<TComplexRec>& xout = buffers.xout;
  std::vector<TComplexRec>& xtmp = buffers.xtmp;
  xin.resize(N);
  for (int i = 0; i < N; ++i) xin[i] = MakeComplex(src[i].x, src[i].y);
  DFT(xin, xout, 1, -1);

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

  DFT(xout, xtmp, -1, -1);
  for (int j = 0; j < N; ++j) dst[j] = TPoint{RoundHalfUp(xtmp[j].re), RoundHalfUp(xtmp[j].im)};
  return stats;
}

}  // namespace pelorin
