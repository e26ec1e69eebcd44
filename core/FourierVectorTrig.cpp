#include "core/FourierVectorTrig.h"

#include <immintrin.h>
#include <sleef.h>

namespace pelorin::detail {

static_assert(kVectorTrigLanes == 8, "two vectors of four doubles");

void VectorTrigSums(const double* xr, const double* xi, int n, const double* w, double* re,
                    double* im) {
  const __m256d w0 = _mm256_loadu_pd(w);
  const __m256d w1 = _mm256_loadu_pd(w + 4);
  __m256d re0 = _mm256_setzero_pd();
  __m256d im0 = _mm256_setzero_pd();
  __m256d re1 = _mm256_setzero_pd();
  __m256d im1 = _mm256_setzero_pd();
  for (int j = 0; j < n; ++j) {
    // Every lane is its own output, summed in input order exactly as the
    // scalar loop does: (re + xr*c) - xi*s and (im + xi*c) + xr*s, unfused.
    const __m256d jj = _mm256_set1_pd(static_cast<double>(j));
    const Sleef___m256d_2 sc0 = Sleef_sincosd4_u10avx2(_mm256_mul_pd(jj, w0));
    const Sleef___m256d_2 sc1 = Sleef_sincosd4_u10avx2(_mm256_mul_pd(jj, w1));
    const __m256d r = _mm256_set1_pd(xr[j]);
    const __m256d i = _mm256_set1_pd(xi[j]);
    re0 = _mm256_sub_pd(_mm256_add_pd(re0, _mm256_mul_pd(r, sc0.y)), _mm256_mul_pd(i, sc0.x));
    im0 = _mm256_add_pd(_mm256_add_pd(im0, _mm256_mul_pd(i, sc0.y)), _mm256_mul_pd(r, sc0.x));
    re1 = _mm256_sub_pd(_mm256_add_pd(re1, _mm256_mul_pd(r, sc1.y)), _mm256_mul_pd(i, sc1.x));
    im1 = _mm256_add_pd(_mm256_add_pd(im1, _mm256_mul_pd(i, sc1.y)), _mm256_mul_pd(r, sc1.x));
  }
  _mm256_storeu_pd(re, re0);
  _mm256_storeu_pd(re + 4, re1);
  _mm256_storeu_pd(im, im0);
  _mm256_storeu_pd(im + 4, im1);
}

}  // namespace pelorin::detail
