// The run measures of each algorithm on the default ring (seed 2021, N 200,
// R 180, rr 45) with ClosedCurve checked, each run against that ring as
// ResetPoints draws it.

#include <cstdio>
#include <string>
#include <vector>

#include "core/CurveMeasures.h"
#include "core/Decimation.h"
#include "core/DouglasPeucker.h"
#include "core/DrawnCurve.h"
#include "core/Fir.h"
#include "core/FourierSmoother.h"
#include "tests/support/ReferenceRing.h"

using namespace pelorin;

namespace {

// Builds the result's curve under its own rule and measures it against in, which main builds once
// and shares among the four runs. Each call takes the rule's point from the result's first
// element, so a result must hold at least one point.
void Print(const char* name, const DrawnCurve& in, const std::vector<TPoint>& out,
           const DrawRule& rule) {
  const RunMeasures m = MeasureRun(in, BuildDrawnCurve(out, rule));
  const HausdorffDistance& h = m.hausdorff;
  std::printf(
      "%-28s %3zu points: Hausdorff %.4f (in->res %.4f, res->in %.4f, bound %.4f) from (%.3f, "
      "%.3f) to (%.3f, %.3f)\n",
      name, out.size(), h.Max().value, h.inputToResult.value, h.resultToInput.value, h.Max().upper,
      h.Max().from.x, h.Max().from.y, h.Max().to.x, h.Max().to.y);
  // The empty name still fills 28 columns, which lines this row up under the first. A percentage
  // without a value prints as +0.0000, just like no change.
  std::printf(
      "%-28s deviation max %.4f mean %.4f rms %.4f; length %.4f -> %.4f (%+.4f %%); area %.1f -> "
      "%.1f (%+.4f %%); "
      "%lld crossings, %lld touchings\n",
      "", m.deviation.max, m.deviation.mean, m.deviation.rms, m.inputLength, m.resultLength,
      m.lengthChangePercent.value_or(0), m.inputArea, m.resultArea, m.areaChangePercent.value_or(0),
      static_cast<long long>(m.resultCrossings.crossings),
      static_cast<long long>(m.resultCrossings.touchings));
}

}  // namespace

int main() {
  const std::vector<TPoint> ring = test_support::ReferenceRing(2021);
  const int n = static_cast<int>(ring.size());
  const DrawnCurve in = BuildDrawnCurve(ring, {true, true, ring[0]});

  std::vector<int32_t> idx(n);
  // Only the first s.count entries of idx are read afterwards. They are positions in ring: 0, 7
  // would give ring[0], ring[7], so this result consists of unmoved input points.
  const SimplifyResult s = Simplify(ring.data(), n, 2.0, idx, [](int) {});
  std::vector<TPoint> dp;
  for (int i = 0; i < s.count; ++i) dp.push_back(ring[idx[i]]);
  Print("DouglasPeucker 2", in, dp, {true, true, dp[0]});

  // The count comes first because it sizes the output buffer and is then passed to the averaging.
  const int M = ChooseCount(n, 2, [](int32_t, int32_t) { return false; });
  std::vector<TPoint> sd(M);
  DecimateByAveraging(ring.data(), n, sd.data(), M);
  Print("SmartDecimation K 2, run 1", in, sd, {true, true, sd[0]});

  // One output point per input point, unlike the two runs above, whose counts are computed.
  std::vector<TPoint> fir(n);
  Convolve(ring.data(), n, BuildKernel(FirWindowLength(2, n)), fir.data());
  Print("SmoothFIR M 2", in, fir, {false, true, fir[0]});

  std::vector<TPoint> fft(n);
  SpectrumBuffers buffers;
  SmoothSpectrum(ring.data(), n, 200, fft.data(), buffers, {});
  Print("SmoothFFT 200", in, fft, {false, true, fft[0]});
  return 0;
}
