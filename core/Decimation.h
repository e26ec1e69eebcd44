#pragma once
// Smart decimation: a coprime target count and a box-averaging resampler.

#include <cstdint>
#include <functional>

#include "core/Point.h"

namespace pelorin {

// -1 when a < 1 or b < 1, else the greatest common divisor.
int32_t GCD(int32_t a, int32_t b);

// Called after every search step with the GCD and the candidate count;
// returns true to stop the search.
using CountStep = std::function<bool(int32_t gcd, int32_t candidate)>;

// M := N div K, then raised until coprime with N (or 0, or stopped by step).
// K >= 1.
int32_t ChooseCount(int32_t N, int32_t K, const CountStep& step);

// dst[j] := rounded mean of src[floor(p / M)] over p = j*N .. j*N + N - 1.
// Writes nothing when N < 3 or M < 3. O(N + M); identical to the O(N*M) loop
// of double sums, which are exact for N up to 2^22. Measured:
// docs/performance.md, "Figures moved from the code".
void DecimateByAveraging(const TPoint* src, int N, TPoint* dst, int M);

// |(M - S) * 100 / S| as a double.
double ReductionPercent(int32_t M, int32_t S);

// Whether SmartDecimation runs again on its own result.
bool ShouldRepeat(double percent, bool autoMode, bool safeLimit, int safePercent);

}  // namespace pelorin
