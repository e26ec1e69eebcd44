#include "core/FourierVectorTrig.h"

#include <immintrin.h>
#include <sleef.h>

namespace pelorin::detail {

static_assert(kVectorTrigLanes == 8, "two vectors of four doubles");

namespace {

// Eight outputs' sums, each lane its own output summed in input order exactly
// as the scalar loop does: (re + xr*c) - xi*s and (im + xi*c) + xr*s, unfused.
class EightSums {
 public:
  explicit EightSums(const double* w) : w0_(_mm256_loadu_pd(w)), w1_(_mm256_loadu_pd(w + 4)) {}

  void Add(int j, double xr, double xi) {
    const __m256d jj = _mm256_set1_pd(static_cast<double>(j));
    const Sleef___m256d_2 sc0 = Sleef_sincosd4_u10avx2(_mm256_mul_pd(jj, w0_));
    const Sleef___m256d_2 sc1 = Sleef_sincosd4_u10avx2(_mm256_mul_pd(jj, w1_));
    const __m256d r = _mm256_set1_pd(xr);
    const __m256d i = _mm256_set1_pd(xi);
    re0_ = _mm256_sub_pd(_mm256_add_pd(re0_, _mm256_mul_pd(r, sc0.y)), _mm256_mul_pd(i, sc0.x));
    im0_ = _mm256_add_pd(_mm256_add_pd(im0_, _mm256_mul_pd(i, sc0.y)), _mm256_mul_pd(r, sc0.x));
    re1_ = _mm256_sub_pd(_mm256_add_pd(re1_, _mm256_mul_pd(r, sc1.y)), _mm256_mul_pd(i, sc1.x));
    im1_ = _mm256_add_pd(_mm256_add_pd(im1_, _mm256_mul_pd(i, sc1.y)), _mm256_mul_pd(r, sc1.x));
  }

  void Store(double* re, double* im) const {
    _mm256_storeu_pd(re, re0_);
    _mm256_storeu_pd(re + 4, re1_);
    _mm256_storeu_pd(im, im0_);
    _mm256_storeu_pd(im + 4, im1_);
  }

 private:
  __m256d w0_, w1_;
  __m256d re0_ = _mm256_setzero_pd();
  __m256d im0_ = _mm256_setzero_pd();
  __m256d re1_ = _mm256_setzero_pd();
  __m256d im1_ = _mm256_setzero_pd();
};

}  // namespace

void VectorTrigSums(const double* xr, const double* xi, int n, const double* w, double* re,
                    double* im) {
  EightSums sums(w);
  for (int j = 0; j < n; ++j) sums.Add(j, xr[j], xi[j]);
  sums.Store(re, im);
}

void VectorTrigSumsOver(const double* xr, const double* xi, const int* rows, int count,
                        const double* w, double* re, double* im) {
  EightSums sums(w);
  for (int e = 0; e < count; ++e) sums.Add(rows[e], xr[rows[e]], xi[rows[e]]);
  sums.Store(re, im);
}

}  // namespace pelorin::detail
