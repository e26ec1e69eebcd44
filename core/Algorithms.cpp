#include "core/Algorithms.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/Decimation.h"
#include "core/DouglasPeucker.h"
#include "core/Fir.h"
#include "core/FourierSmoother.h"

namespace pelorin {
namespace {

int Whole(double parameter) { return static_cast<int>(std::lround(parameter)); }

// The shortest text that reads back as the value, with a "." whatever the locale.
std::string Number(double value) {
  char text[400];  // fixed notation of any double fits
  auto* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

std::vector<TPoint> RunDouglasPeucker(std::span<const TPoint> items, double tolerance, bool) {
  const int N = static_cast<int>(items.size());
  std::vector<int32_t> indexes(items.size());
  const SimplifyResult kept = Simplify(items.data(), N, tolerance, indexes, [](int) {});
  std::vector<TPoint> result(static_cast<size_t>(kept.count));
  for (int l = 0; l < kept.count; ++l) result[l] = items[indexes[l]];
  return result;
}

// One run, without the window's automatic repetition.
std::vector<TPoint> RunSmartDecimation(std::span<const TPoint> items, double factor, bool) {
  const int N = static_cast<int>(items.size());
  const int32_t M = ChooseCount(N, Whole(factor), [](int32_t, int32_t) { return false; });
  if (M < 3)
    throw std::invalid_argument("a decimation by " + std::to_string(Whole(factor)) + " leaves " +
                                std::to_string(M) + " of " + std::to_string(N) +
                                " points; at least 3 are needed");
  std::vector<TPoint> result(static_cast<size_t>(M));
  DecimateByAveraging(items.data(), N, result.data(), M);
  return result;
}

std::vector<TPoint> RunSmoothFir(std::span<const TPoint> items, double window, bool) {
  const int N = static_cast<int>(items.size());
  const std::vector<double> kernel = BuildKernel(FirWindowLength(Whole(window), N));
  std::vector<TPoint> result(items.size());
  Convolve(items.data(), N, kernel, result.data());
  return result;
}

std::vector<TPoint> RunSmoothFft(std::span<const TPoint> items, double threshold, bool) {
  const int N = static_cast<int>(items.size());
  std::vector<TPoint> result(items.size());
  SpectrumBuffers spectra;
  SmoothSpectrum(items.data(), N, threshold, result.data(), spectra, CoefficientHook());
  return result;
}

const Algorithm kAlgorithms[] = {
    {.name = "SmartDecimation",
     .shortName = "sd",
     .summary = "Averages the polyline down to about 1/factor of its points (one run)",
     .kind = AlgorithmKind::Simplifier,
     .parameter =
         {.name = "factor", .unit = "", .min = 2, .max = 128, .preset = 2, .integer = true},
     .run = &RunSmartDecimation,
     .honoursSeparators = true},
    {.name = "DouglasPeucker",
     .shortName = "dp",
     .summary = "Keeps only the vertices a Douglas-Peucker split with the tolerance needs",
     .kind = AlgorithmKind::Simplifier,
     .parameter = {.name = "tolerance",
                   .unit = "px",
                   .min = 0,
                   .max = 100000,
                   .preset = 2,
                   .logarithmic = true},
     .run = &RunDouglasPeucker,
     .honoursSeparators = true},
    {.name = "SmoothFIR",
     .shortName = "fir",
     .summary = "Smooths with a circular window of power-of-two weights",
     .kind = AlgorithmKind::Smoother,
     .parameter =
         {.name = "window", .unit = "points", .min = 2, .max = 128, .preset = 2, .integer = true},
     .run = &RunSmoothFir,
     .honoursSeparators = false},
    {.name = "SmoothFFT",
     .shortName = "fft",
     .summary = "Removes the Fourier coefficients weaker than the threshold",
     .kind = AlgorithmKind::Smoother,
     .parameter = {.name = "threshold",
                   .unit = "",
                   .min = 0,
                   .max = 1e9,
                   .preset = 200,
                   .logarithmic = true},
     .run = &RunSmoothFft,
     .honoursSeparators = false},
};

}  // namespace

std::span<const Algorithm> Algorithms() { return kAlgorithms; }

const Algorithm* FindAlgorithm(std::string_view nameOrShortName) {
  for (const Algorithm& a : kAlgorithms)
    if (a.name == nameOrShortName || a.shortName == nameOrShortName) return &a;
  return nullptr;
}

std::vector<TPoint> RunAlgorithm(const Algorithm& algorithm, std::span<const TPoint> items,
                                 double parameter, bool closed) {
  const std::string name(algorithm.name);
  if (items.size() < 3)
    throw std::invalid_argument(name + " needs at least 3 points, got " +
                                std::to_string(items.size()));
  if (items.size() > static_cast<size_t>(kCapacity))
    throw std::invalid_argument(name + " takes at most " + std::to_string(kCapacity) +
                                " points, got " + std::to_string(items.size()));
  const AlgorithmParameter& p = algorithm.parameter;
  if (!(parameter >= p.min && parameter <= p.max))
    throw std::invalid_argument(name + ": the " + std::string(p.name) + " must lie in " +
                                Number(p.min) + " .. " + Number(p.max) + ", got " +
                                Number(parameter));
  if (p.integer && parameter != std::floor(parameter))
    throw std::invalid_argument(name + ": the " + std::string(p.name) +
                                " must be a whole number, got " + Number(parameter));
  return algorithm.run(items, parameter, closed);
}

}  // namespace pelorin
