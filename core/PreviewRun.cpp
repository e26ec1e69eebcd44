#include "core/PreviewRun.h"

#include "core/FourierFast.h"

namespace pelorin {

namespace {

std::vector<TPoint> FastSpectrum(std::span<const TPoint> items, double threshold, bool) {
  std::vector<TPoint> result(items.size());
  SmoothSpectrumFast(items.data(), static_cast<int>(items.size()), threshold, result.data());
  return result;
}

}  // namespace

bool PreviewUsesFastPath(const Algorithm& algorithm) { return algorithm.name == "SmoothFFT"; }

MeasuredRun PreviewRun(const Algorithm& algorithm, std::span<const TPoint> items, double parameter,
                       bool closed) {
  if (!PreviewUsesFastPath(algorithm)) return RunAndMeasure(algorithm, items, parameter, closed);
  // The catalogue's row with the fast function: its checks and its drawing
  // rule stay the command's.
  Algorithm fast = algorithm;
  fast.run = &FastSpectrum;
  return RunAndMeasure(fast, items, parameter, closed);
}

}  // namespace pelorin
