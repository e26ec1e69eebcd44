#include "core/FourierVectorTrig.h"

#include <immintrin.h>
#include <sleef.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/FourierPairedSums.h"
#include "core/FourierSinCosInline.h"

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

// The library's routine, one call per four angles.
struct LibraryTrig {
  static void SinCos(const double* a, int count, double* s, double* c) {
    VectorSinCos(a, count, s, c);
  }
  static void SinCos4(const paired::V4& a, paired::V4& s, paired::V4& c) {
    const Sleef___m256d_2 sc = Sleef_sincosd4_u10avx2(reinterpret_cast<__m256d>(a));
    s = reinterpret_cast<paired::V4>(sc.x);
    c = reinterpret_cast<paired::V4>(sc.y);
  }
};

// The same values, computed in line wherever the angles allow it.
struct InlineTrig {
  static void SinCos4(const paired::V4& a, paired::V4& s, paired::V4& c) {
    const __m256d d = reinterpret_cast<__m256d>(a);
    if (__builtin_expect(SinCosInlineApplies(d), 1)) {
      __m256d x;
      __m256d y;
      SinCosInline(d, x, y);
      s = reinterpret_cast<paired::V4>(x);
      c = reinterpret_cast<paired::V4>(y);
    } else {
      LibraryTrig::SinCos4(a, s, c);
    }
  }
  static void SinCos(const double* a, int count, double* s, double* c) {
    SinCosCounted<false>(a, count, s, c);
  }
  // With kCount, returns the number of vectors of four computed in line.
  template <bool kCount>
  static int SinCosCounted(const double* a, int count, double* s, double* c) {
    int taken = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      const paired::V4 d = paired::Load4(a + i);
      if (kCount) taken += SinCosInlineApplies(reinterpret_cast<__m256d>(d)) ? 1 : 0;
      paired::V4 x;
      paired::V4 y;
      SinCos4(d, x, y);
      paired::Store4(s + i, x);
      paired::Store4(c + i, y);
    }
    if (i < count) VectorSinCos(a + i, count - i, s + i, c + i);
    return taken;
  }
};

// Whether the installed library computes as SinCosInline does: a few
// thousand vectors of the angles the transform sees, of other sizes below
// 2^24, and lanes mixing zeros and tiny values with large ones, compared bit
// for bit. A library built from other steps differs on nearly every vector.
bool InlineMatchesLibrary() {
  uint64_t state = 0x9e3779b97f4a7c15u;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 11;
  };
  constexpr int kVectors = 4096;
  for (int v = 0; v < kVectors; ++v) {
    alignas(32) double a[4];
    for (int l = 0; l < 4; ++l) {
      const uint64_t r = next();
      switch ((v + l) % 4) {
        case 0: {  // an angle of a transform of 32768 points
          const double k = static_cast<double>((r >> 15) % 32768);
          a[l] = static_cast<double>(r % 32768) * ((-6.283185307179586) * k / 32768);
          break;
        }
        case 1:  // any size below 2^24
          a[l] = (static_cast<double>(r) / 9007199254740992.0 - 0.5) * 33554432.0;
          break;
        case 2:  // a multiple of the first part of pi/2: the reduction cancels to zero
          a[l] = static_cast<double>(static_cast<int64_t>(r % 20000000) - 10000000) *
                 1.5707963109016418;
          break;
        default:  // zeros, tiny and small values
          a[l] = (r & 1 ? -1.0 : 1.0) *
                 std::ldexp(static_cast<double>(r >> 30), -static_cast<int>(r % 1100));
          break;
      }
    }
    const __m256d d = _mm256_load_pd(a);
    if (!SinCosInlineApplies(d)) continue;
    __m256d s;
    __m256d c;
    SinCosInline(d, s, c);
    const Sleef___m256d_2 want = Sleef_sincosd4_u10avx2(d);
    // The bits are what must agree, -0.0 against +0.0 included.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (std::memcmp(&s, &want.x, sizeof s) != 0 || std::memcmp(&c, &want.y, sizeof c) != 0)
      return false;
  }
  return true;
}

}  // namespace

bool SinCosInlineAgrees() {
  static const bool agrees = InlineMatchesLibrary();
  return agrees;
}

int VectorSinCosInline(const double* a, int count, double* s, double* c) {
  return InlineTrig::SinCosCounted<true>(a, count, s, c);
}

void VectorPairedSums(const double* xr, const double* xi, const double* w, int n, double* re,
                      double* im, bool parallel, bool inLine) {
  if (inLine && SinCosInlineAgrees()) {
    paired::PairedSums<InlineTrig>(xr, xi, w, n, re, im, parallel);
  } else {
    paired::PairedSums<LibraryTrig>(xr, xi, w, n, re, im, parallel);
  }
}

void VectorSparseSums(const double* xr, const double* xi, const int* rows, int count,
                      const double* w, int n, double* re, double* im, bool parallel, bool inLine) {
  if (inLine && SinCosInlineAgrees()) {
    paired::SparseSums<InlineTrig>(xr, xi, rows, count, w, n, re, im, parallel);
  } else {
    paired::SparseSums<LibraryTrig>(xr, xi, rows, count, w, n, re, im, parallel);
  }
}

}  // namespace pelorin::detail
