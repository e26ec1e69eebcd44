#include "core/FourierVectorTrig.h"

#include <immintrin.h>
#include <sleef.h>

#include "core/FourierPairedSums.h"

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

void VectorSinCos(const double* a, int count, double* s, double* c) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Sleef___m256d_2 sc = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(a + i));
    _mm256_storeu_pd(s + i, sc.x);
    _mm256_storeu_pd(c + i, sc.y);
  }
  if (i < count) {
    double pa[4];
    double ps[4];
    double pc[4];
    for (int l = 0; l < 4; ++l) pa[l] = a[i + (i + l < count ? l : 0)];
    const Sleef___m256d_2 sc = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(pa));
    _mm256_storeu_pd(ps, sc.x);
    _mm256_storeu_pd(pc, sc.y);
    for (int l = 0; i + l < count; ++l) {
      s[i + l] = ps[l];
      c[i + l] = pc[l];
    }
  }
}

namespace {
struct SleefTrig {
  static void SinCos(const double* a, int count, double* s, double* c) { VectorSinCos(a, count, s, c); }
  static void SinCos4(const paired::V4& a, paired::V4& s, paired::V4& c) {
    const Sleef___m256d_2 sc = Sleef_sincosd4_u10avx2(reinterpret_cast<__m256d>(a));
    s = reinterpret_cast<paired::V4>(sc.x);
    c = reinterpret_cast<paired::V4>(sc.y);
  }
};
}  // namespace

void VectorPairedSums(const double* xr, const double* xi, const double* w, int n, double* re, double* im,
                      bool parallel) {
  paired::PairedSums<SleefTrig>(xr, xi, w, n, re, im, parallel);
}

void VectorSparseSums(const double* xr, const double* xi, const int* rows, int count, const double* w, int n,
                      double* re, double* im, bool parallel) {
  paired::SparseSums<SleefTrig>(xr, xi, rows, count, w, n, re, im, parallel);
}

}  // namespace pelorin::detail
