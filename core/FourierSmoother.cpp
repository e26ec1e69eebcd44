#include "core/FourierSmoother.h"

#include <cmath>
#include <cstdint>

#include "core/FourierVectorTrig.h"
#include "core/Parallel.h"
#include "core/Rounding.h"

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

inline double AngleStep(int dir, int k, int n) { return dir * (-6.283185307179586) * k / n; }

constexpr int kLanes = detail::kVectorTrigLanes;

// The sums of the outputs whose angle steps are w[0 .. kLanes-1] over the
// inputs rows[0 .. count-1], in that order, with the platform's sin and cos.
void PlatformTrigSumsOver(const double* xr, const double* xi, const int* rows, int count,
                          const double* w, double* re, double* im) {
  for (int l = 0; l < kLanes; ++l) {
    double sumRe = 0;
    double sumIm = 0;
    for (int e = 0; e < count; ++e) {
      const int j = rows[e];
      const double a = j * w[l];
      const double s = std::sin(a);
      const double c = std::cos(a);
      sumRe = sumRe + xr[j] * c - xi[j] * s;
      sumIm = sumIm + xi[j] * c + xr[j] * s;
    }
    re[l] = sumRe;
    im[l] = sumIm;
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
bool WideTrigInUse() { return detail::WideTrigAvailable(); }

namespace detail {

#if defined(PELORIN_HAVE_SLEEF)
bool VectorTrigAvailable() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available;
}
bool WideTrigAvailable() {
  static const bool available = VectorTrigAvailable() && __builtin_cpu_supports("avx512f");
  return available;
}
#else
bool VectorTrigAvailable() { return false; }
bool WideTrigAvailable() { return false; }
// Never called: callers check VectorTrigAvailable first.
void VectorTrigSums(const double*, const double*, int, const double*, double*, double*) {}
void VectorTrigSumsOver(const double*, const double*, const int*, int, const double*, double*,
                        double*) {}
void WideTrigSumsOver(const double*, const double*, const int*, int, const double*, double*,
                      double*) {}
#endif

}  // namespace detail

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n,
         TrigKernel kernel) {
  const int size = static_cast<int>(X.size());
  if (n < 0 || n > size) n = size;
  // Only re and im are read; packed copies also make Y aliasing X harmless.
  // A zero input adds +0 or -0 terms to a sum that starts at +0 and never
  // becomes -0, so leaving such inputs out changes no bit.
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
  const int count = static_cast<int>(nonzero.size());
  const bool wide =
      (kernel == TrigKernel::Best || kernel == TrigKernel::Wide) && detail::WideTrigAvailable();
  const bool vector = kernel != TrigKernel::Scalar && detail::VectorTrigAvailable();
  // Each output is summed whole by one thread, so the bits do not depend on
  // how the outputs are split.
  const auto sumOutputs = [&](std::size_t group0, std::size_t group1) {
    for (std::size_t g = group0; g < group1; ++g) {
      const int k0 = static_cast<int>(g) * kLanes;
      double w[kLanes];
      double re[kLanes];
      double im[kLanes];
      for (int l = 0; l < kLanes; ++l) w[l] = k0 + l < n ? AngleStep(dir, k0 + l, n) : 0.0;
      if (wide) {
        detail::WideTrigSumsOver(xr.data(), xi.data(), nonzero.data(), count, w, re, im);
      } else if (vector) {
        detail::VectorTrigSumsOver(xr.data(), xi.data(), nonzero.data(), count, w, re, im);
      } else {
        PlatformTrigSumsOver(xr.data(), xi.data(), nonzero.data(), count, w, re, im);
      }
      for (int l = 0; l < kLanes && k0 + l < n; ++l) Y[k0 + l] = FinishOutput(re[l], im[l], dir, n);
    }
  };
  const std::size_t groups = (n + kLanes - 1) / kLanes;
  if (static_cast<long long>(count) * n < kSpectralParallelPairs) {
    sumOutputs(0, groups);
  } else {
    ParallelFor(groups, 1, sumOutputs);
  }
}

void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n) {
  DFT(X, Y, dir, n, TrigKernel::Best);
}

SpectrumStats SmoothSpectrum(const TPoint* src, int N, double threshold, TPoint* dst,
                             SpectrumBuffers& buffers, const CoefficientHook& onCoefficient,
                             TrigKernel kernel) {
  SpectrumStats stats;
  if (N <= 0) return stats;
  std::vector<TComplexRec>& xin = buffers.xin;
  std::vector<TComplexRec>& xout = buffers.xout;
  std::vector<TComplexRec>& xtmp = buffers.xtmp;
  xin.resize(N);
  for (int i = 0; i < N; ++i) xin[i] = MakeComplex(src[i].x, src[i].y);
  DFT(xin, xout, 1, -1, kernel);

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

  DFT(xout, xtmp, -1, -1, kernel);
  for (int j = 0; j < N; ++j) dst[j] = TPoint{RoundHalfUp(xtmp[j].re), RoundHalfUp(xtmp[j].im)};
  return stats;
}

}  // namespace pelorin
