#include "core/Decimation.h"

#include <cmath>

#include "core/Rounding.h"

namespace pelorin {

int32_t GCD(int32_t a, int32_t b) {
  if (a < 1 || b < 1) return -1;
  // Euclid by remainders: the same divisor as repeated subtraction, without
  // its up to 2^31 steps for a pair like (2^31 - 1, 1).
  while (b != 0) {
    const int32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

int32_t ChooseCount(int32_t N, int32_t K, const CountStep& step) {
  int32_t M = N / K;
  if (N != M) {
    int32_t a = 0;
    do {
      a = GCD(N, M);
      if (a > 1) M = M + 1;
      if (step && step(a, M)) break;
    } while (a >= 2);
  }
  return M;
}

void DecimateByAveraging(const TPoint* src, int N, TPoint* dst, int M) {
  if (N < 3 || M < 3) return;
  // Every source point stands for M consecutive samples; each output point
  // takes the next N samples. Walking both counts at once gives each run's
  // sum as an exact 64-bit integer, the value the sample-by-sample double sum
  // reaches (it never exceeds 2^53), so the rounded means are the same.
  int i = 0;         // current source point
  int64_t left = M;  // its samples not yet taken
  for (int j = 0; j < M; ++j) {
    int64_t need = N;
    int64_t sx = 0;
    int64_t sy = 0;
    while (need > 0) {
      if (need < left) {
        sx += need * src[i].x;
        sy += need * src[i].y;
        left -= need;
        need = 0;
      } else {
        sx += left * src[i].x;
        sy += left * src[i].y;
        need -= left;
        ++i;
        left = M;
      }
    }
    dst[j] =
        TPoint{RoundHalfUp(static_cast<double>(sx) / N), RoundHalfUp(static_cast<double>(sy) / N)};
  }
}

double ReductionPercent(int32_t M, int32_t S) {
  return std::fabs(static_cast<double>(static_cast<int64_t>(M) - S) * 100.0 / S);
}

bool ShouldRepeat(double percent, bool autoMode, bool safeLimit, int safePercent) {
  const double limit = safeLimit ? safePercent : 95;
  return autoMode && percent < limit;
}

}  // namespace pelorin
