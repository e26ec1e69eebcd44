#include "core/FourierFast.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "core/Rounding.h"

namespace pelorin {

namespace {

// The planner is not reentrant; executing a plan is.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// As the exact transform finishes each output.
inline double Trunc8(double v) { return (std::trunc(v * 1e8) + 0.0) / 1e8; }

struct Buffer {
  fftw_complex* data;
  explicit Buffer(int n) : data(fftw_alloc_complex(static_cast<size_t>(n))) {}
  ~Buffer() { fftw_free(data); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
};

// One transform of n points in place, FFTW's sign (FFTW_FORWARD is the
// exact transform's dir 1, e^{-2 pi i jk/n}).
void Transform(fftw_complex* data, int n, int sign) {
  fftw_plan plan;
  {
    std::lock_guard<std::mutex> hold(PlannerLock());
    plan = fftw_plan_dft_1d(n, data, data, sign, FFTW_ESTIMATE);
  }
  fftw_execute(plan);
  std::lock_guard<std::mutex> hold(PlannerLock());
  fftw_destroy_plan(plan);
}

}  // namespace

SpectrumStats SmoothSpectrumFast(const TPoint* src, int N, double threshold, TPoint* dst) {
  SpectrumStats stats;
  if (N <= 0) return stats;
  Buffer x(N);
  for (int i = 0; i < N; ++i) {
    // MakeComplex of the integer coordinates leaves them as they are.
    x.data[i][0] = src[i].x;
    x.data[i][1] = src[i].y;
  }
  Transform(x.data, N, FFTW_FORWARD);
  double sum = 0;
  double mx = 0;
  for (int j = 0; j < N; ++j) {
    const double re = Trunc8(x.data[j][0]);
    const double im = Trunc8(x.data[j][1]);
    const double mag = std::sqrt(re * re + im * im);
    sum = sum + mag;
    if (mag > mx) mx = mag;
    const bool kept = !(threshold > mag);
    x.data[j][0] = kept ? re : 0;
    x.data[j][1] = kept ? im : 0;
  }
  stats.avg = sum / N;
  stats.mx = mx / N;
  Transform(x.data, N, FFTW_BACKWARD);
  for (int j = 0; j < N; ++j)
    dst[j] = TPoint{RoundHalfUp(Trunc8(x.data[j][0] / N)), RoundHalfUp(Trunc8(x.data[j][1] / N))};
  return stats;
}

}  // namespace pelorin
