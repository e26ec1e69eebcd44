#include <immintrin.h>
#include <sleef.h>

#include "core/FourierVectorTrig.h"

namespace pelorin::detail {

// One vector of eight doubles holds the eight outputs' angles, sums in the
// same order and the same unfused steps as the four-wide routine.
void WideTrigSumsOver(const double* xr, const double* xi, const int* rows, int count,
                      const double* w, double* re, double* im) {
  const __m512d w8 = _mm512_loadu_pd(w);
  __m512d sumRe = _mm512_setzero_pd();
  __m512d sumIm = _mm512_setzero_pd();
  for (int e = 0; e < count; ++e) {
    const int j = rows[e];
    const Sleef___m512d_2 sc =
        Sleef_sincosd8_u10avx512f(_mm512_mul_pd(_mm512_set1_pd(static_cast<double>(j)), w8));
    const __m512d r = _mm512_set1_pd(xr[j]);
    const __m512d i = _mm512_set1_pd(xi[j]);
    sumRe = _mm512_sub_pd(_mm512_add_pd(sumRe, _mm512_mul_pd(r, sc.y)), _mm512_mul_pd(i, sc.x));
    sumIm = _mm512_add_pd(_mm512_add_pd(sumIm, _mm512_mul_pd(i, sc.y)), _mm512_mul_pd(r, sc.x));
  }
  _mm512_storeu_pd(re, sumRe);
  _mm512_storeu_pd(im, sumIm);
}

}  // namespace pelorin::detail
