#pragma once
// Plain, sequential versions of the two smoothers (core/Fir.h,
// core/FourierSmoother.h), one loop per step, nothing reused or threaded. The fast versions in
// core/ must match them bit for bit (the transform with the platform's sine and cosine).
// DftPerElement is the transform with one sine/cosine evaluation per (input, output) pair on either
// routine, outputs in parallel: the yardstick for the transform's reuse of equal angles, and the
// procedure the transform used before it.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Point.h"
#include "core/Rounding.h"
#include "core/FourierSmoother.h"
#include "core/FourierVectorTrig.h"

namespace pelorin::reference {

inline std::vector<double> BuildKernel(int M) {
  std::vector<double> kernel(M);
  int h;
  if (M % 2 == 1) {
    h = (M - 1) / 2;
  } else {
    h = M / 2;
  }
  for (int i = 0; i <= h; ++i) {
    if (M % 2 == 0 && i == h) break;
    const int b = M - 1 - i;
    kernel[i] = std::pow(0.5, h - 1 - b);
    kernel[b] = kernel[i];
  }
  double sum = 0;
  for (int i = 0; i < M; ++i) sum = sum + kernel[i];
  if (std::fabs(sum) < 1e-8) sum = 1e-8;
  for (int i = 0; i < M; ++i) kernel[i] = kernel[i] / sum;
  return kernel;
}

inline void Convolve(const TPoint* pcur, int N, const std::vector<double>& kernel, TPoint* pout) {
  const int M = static_cast<int>(kernel.size());
  for (int i = 0; i < N; ++i) pout[i] = TPoint{0, 0};
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < M; ++j) {
      const int f = (i + j) % N;
      pout[i].x =
          RoundHalfUp(static_cast<long double>(pcur[f].x) * static_cast<long double>(kernel[j]) +
                      static_cast<long double>(pout[i].x));
      pout[i].y =
          RoundHalfUp(static_cast<long double>(pcur[f].y) * static_cast<long double>(kernel[j]) +
                      static_cast<long double>(pout[i].y));
    }
  }
}

// Through a 64-bit integer where that is defined (an integer has no negative
// zero); beyond it every double is integral already.
inline double Trunc8(double v) {
  const double scaled = v * 1e8;
  if (std::fabs(scaled) < 9.2e18) return static_cast<double>(static_cast<int64_t>(scaled)) / 1e8;
  return std::trunc(scaled) / 1e8;
}

inline TComplexRec MakeComplex(double a, double b) {
  a = Trunc8(a);
  b = Trunc8(b);
  TComplexRec c;
  c.re = a;
  c.im = b;
  c.mag = std::sqrt(a * a + b * b);
  c.phase = std::atan2(b, a);
  return c;
}

inline void DFT(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir, int n) {
  if (n == -1) n = static_cast<int>(X.size());
  Y.assign(n, TComplexRec{});
  for (int k = 0; k < n; ++k) {
    Y[k].re = 0;
    Y[k].im = 0;
    const double w = dir * (-6.283185307179586) * k / n;
    for (int j = 0; j < n; ++j) {
      const double a = j * w;
      const double s = std::sin(a);
      const double c = std::cos(a);
      Y[k].re = Y[k].re + X[j].re * c - X[j].im * s;
      Y[k].im = Y[k].im + X[j].im * c + X[j].re * s;
    }
    if (dir == -1) {
      Y[k].re = Y[k].re / n;
      Y[k].im = Y[k].im / n;
    }
    Y[k].re = Trunc8(Y[k].re);
    Y[k].im = Trunc8(Y[k].im);
    Y[k].phase = std::atan2(Y[k].im, Y[k].re + 1e-8);
    Y[k].mag = std::sqrt(Y[k].re * Y[k].re + Y[k].im * Y[k].im);
  }
}

// Scaling, truncation, angle and length of one output, as in DFT.
inline TComplexRec FinishPerElement(double re, double im, int dir, int n) {
  if (dir == -1) {
    re = re / n;
    im = im / n;
  }
  TComplexRec y;
  y.re = Trunc8(re);
  y.im = Trunc8(im);
  y.phase = std::atan2(y.im, y.re + 1e-8);
  y.mag = std::sqrt(y.re * y.re + y.im * y.im);
  return y;
}

// DFT(X, Y, dir, -1) with sin(j * w) and cos(j * w) evaluated for every pair
// of every input, zero or not: the platform's for TrigKernel::Scalar, the
// vectorised routine four lanes wide for Vector and Wide (which the caller
// has checked is available: the eight-wide routine must give its bits),
// eight outputs to one call.
inline void DftPerElement(const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y, int dir,
                          TrigKernel kernel) {
  const int n = static_cast<int>(X.size());
  std::vector<double> xr(n);
  std::vector<double> xi(n);
  for (int j = 0; j < n; ++j) {
    xr[j] = X[j].re;
    xi[j] = X[j].im;
  }
  Y.assign(n, TComplexRec{});
  constexpr int L = detail::kVectorTrigLanes;
  const int groups = (n + L - 1) / L;
#pragma omp parallel for schedule(dynamic, 1)
  for (int g = 0; g < groups; ++g) {
    double w[L];
    double re[L];
    double im[L];
    for (int l = 0; l < L; ++l)
      w[l] = g * L + l < n ? dir * (-6.283185307179586) * (g * L + l) / n : 0.0;
    if (kernel == TrigKernel::Vector || kernel == TrigKernel::Wide) {
      detail::VectorTrigSums(xr.data(), xi.data(), n, w, re, im);
    } else {
      for (int l = 0; l < L; ++l) {
        re[l] = 0;
        im[l] = 0;
        for (int j = 0; j < n; ++j) {
          const double a = j * w[l];
          const double s = std::sin(a);
          const double c = std::cos(a);
          re[l] = re[l] + xr[j] * c - xi[j] * s;
          im[l] = im[l] + xi[j] * c + xr[j] * s;
        }
      }
    }
    for (int l = 0; l < L && g * L + l < n; ++l)
      Y[g * L + l] = FinishPerElement(re[l], im[l], dir, n);
  }
}

// The smoother's steps with the given transform (transform(X, Y, dir)) both
// ways: the spectrum of pcur, its magnitudes summed and the largest kept, the
// coefficients below threshold zeroed, the inverse rounded into pout.
template <class Transform>
SpectrumStats SmoothSpectrumWith(const TPoint* pcur, int N, double threshold, TPoint* pout,
                                 SpectrumBuffers& b, Transform transform) {
  b.xin.assign(N, TComplexRec{});
  for (int i = 0; i < N; ++i) b.xin[i] = reference::MakeComplex(pcur[i].x, pcur[i].y);
  transform(b.xin, b.xout, 1);
  double sum = 0;
  double mx = 0;
  for (int j = 0; j < N; ++j) {
    sum = sum + b.xout[j].mag;
    if (b.xout[j].mag > mx) mx = b.xout[j].mag;
    if (threshold > b.xout[j].mag) b.xout[j] = reference::MakeComplex(0, 0);
  }
  SpectrumStats stats;
  stats.avg = sum / N;
  stats.mx = mx / N;
  transform(b.xout, b.xtmp, -1);
  for (int j = 0; j < N; ++j)
    pout[j] = TPoint{RoundHalfUp(b.xtmp[j].re), RoundHalfUp(b.xtmp[j].im)};
  return stats;
}

// SmoothSpectrum with DftPerElement for both transforms.
inline SpectrumStats SmoothSpectrumPerElement(const TPoint* pcur, int N, double threshold,
                                              TPoint* pout, SpectrumBuffers& b, TrigKernel kernel) {
  return SmoothSpectrumWith(pcur, N, threshold, pout, b,
                            [kernel](const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y,
                                     int dir) { DftPerElement(X, Y, dir, kernel); });
}

inline SpectrumStats SmoothSpectrum(const TPoint* pcur, int N, double threshold, TPoint* pout,
                                    SpectrumBuffers& b) {
  return SmoothSpectrumWith(pcur, N, threshold, pout, b,
                            [](const std::vector<TComplexRec>& X, std::vector<TComplexRec>& Y,
                               int dir) { reference::DFT(X, Y, dir, -1); });
}

}  // namespace pelorin::reference
