/*
 * Binds each algorithm's name and parameter range to an adapter with one common signature, so
 * callers can pick an algorithm by text and steer it with a single double. A call goes from
 * FindAlgorithm or Algorithms to RunAlgorithm, which checks the item count, then the parameter,
 * and only then calls the entry's function pointer. The adapters rely on those checks: they
 * convert the double, supply buffers where the algorithm writes into them, and return a new
 * vector. The table is constant and is the only data the functions share.
 */
#include "core/Algorithms.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/Chaikin.h"
#include "core/Decimation.h"
#include "core/DouglasPeucker.h"
#include "core/DouglasPeuckerToCount.h"
#include "core/Fir.h"
#include "core/FourierSmoother.h"
#include "core/GaussianSmoother.h"
#include "core/Lang.h"
#include "core/MovingAverage.h"
#include "core/NthPoint.h"
#include "core/Opheim.h"
#include "core/PerpendicularDistance.h"
#include "core/RadialDistance.h"
#include "core/ReumannWitkam.h"
#include "core/RunningMedian.h"
#include "core/TopologyPreservingDouglasPeucker.h"
#include "core/VisvalingamWhyatt.h"

namespace pelorin {
namespace {

// Rounds to nearest, halves away from zero, so 2.5 would become 3. After CheckParameter an integer
// parameter is already whole, and this merely changes its type: 7.0 gives 7.
int Whole(double parameter) { return static_cast<int>(std::lround(parameter)); }

// The shortest text that reads back as the value, with a "." whatever the locale.
std::string Number(double value) {
  // The largest double has 309 digits before the point, and the smallest positive one, 5e-324,
  // takes 326 characters in this notation.
  char text[400];  // fixed notation of any double fits
  // Fixed notation keeps a limit such as 100000 from appearing as 1e+05 in a message.
  auto* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  // to_chars writes no terminating zero, so the string is built from the two ends.
  return std::string(text, end);
}

// Copies the chosen vertices unchanged instead of computing new ones: a count of 3 with indexes 0,
// 4, 9 returns items 0, 4 and 9. The last argument, closed, is unnamed because it has no effect
// here; it is present so that the function fits AlgorithmFunction.
std::vector<TPoint> RunDouglasPeucker(std::span<const TPoint> items, double tolerance, bool) {
  const int N = static_cast<int>(items.size());
  // One slot per item, so there is room even if every point is kept; entries from kept.count on
  // are not read.
  std::vector<int32_t> indexes(items.size());
  const SimplifyResult kept = Simplify(items.data(), N, tolerance, indexes, [](int) {});
  std::vector<TPoint> result(static_cast<size_t>(kept.count));
  for (int l = 0; l < kept.count; ++l) result[l] = items[indexes[l]];
  return result;
}

// One run, without the window's automatic repetition.
std::vector<TPoint> RunSmartDecimation(std::span<const TPoint> items, double factor, bool) {
  const int N = static_cast<int>(items.size());
  // The callback answers false whatever two numbers it is given. M then fixes the size of the
  // result.
  const int32_t M = ChooseCount(N, Whole(factor), [](int32_t, int32_t) { return false; });
  // A factor within the table's range can still be too strong for a short polyline, so
  // RunAlgorithm may throw from here after its own checks have passed. Testing before the
  // allocation also keeps a negative M from turning into a huge size_t.
  if (M < 3)
    throw std::invalid_argument("a decimation by " + std::to_string(Whole(factor)) + " leaves " +
                                std::to_string(M) + " of " + std::to_string(N) +
                                " points; at least 3 are needed");
  std::vector<TPoint> result(static_cast<size_t>(M));
  DecimateByAveraging(items.data(), N, result.data(), M);
  return result;
}

// Gives one output point per item, separators included. The kernel length is derived from both the
// requested window and N, so the window asked for need not be the length used. The closed flag is
// ignored.
std::vector<TPoint> RunSmoothFir(std::span<const TPoint> items, double window, bool) {
  const int N = static_cast<int>(items.size());
  const std::vector<double> kernel = BuildKernel(FirWindowLength(Whole(window), N));
  std::vector<TPoint> result(items.size());
  Convolve(items.data(), N, kernel, result.data());
  return result;
}

// The threshold stays a real number, and closed is ignored. The spectra live only for this call,
// so nothing carries over from one run to the next, and the hook is passed default-constructed.
std::vector<TPoint> RunSmoothFft(std::span<const TPoint> items, double threshold, bool) {
  const int N = static_cast<int>(items.size());
  std::vector<TPoint> result(items.size());
  SpectrumBuffers spectra;
  SmoothSpectrum(items.data(), N, threshold, result.data(), spectra, CoefficientHook());
  return result;
}

// The adapters of the algorithms beyond the four: a whole parameter is
// whole already (RunAlgorithm checks it).
std::vector<TPoint> RunVisvalingam(std::span<const TPoint> items, double area, bool closed) {
  return VisvalingamWhyatt(items, area, closed);
}
// The requested count is not compared with the number of items on the way here: the preset of 100
// reaches the algorithm even for a polyline of 40 points.
std::vector<TPoint> RunVisvalingamToCount(std::span<const TPoint> items, double points,
                                          bool closed) {
  return VisvalingamWhyattToCount(items, Whole(points), closed);
}
// Widths, tolerances, areas and sigma are passed on as reals, so 2.5 stays 2.5; only the adapters
// of integer parameters go through Whole.
std::vector<TPoint> RunReumannWitkam(std::span<const TPoint> items, double width, bool closed) {
  return ReumannWitkam(items, width, closed);
}
std::vector<TPoint> RunOpheim(std::span<const TPoint> items, double tolerance, bool closed) {
  return Opheim(items, tolerance, closed);
}
std::vector<TPoint> RunLang(std::span<const TPoint> items, double tolerance, bool closed) {
  return Lang(items, tolerance, closed);
}
std::vector<TPoint> RunRadial(std::span<const TPoint> items, double tolerance, bool closed) {
  return RadialDistance(items, tolerance, closed);
}
std::vector<TPoint> RunPerpendicular(std::span<const TPoint> items, double tolerance, bool closed) {
  return PerpendicularDistance(items, tolerance, closed);
}
// The table's minimum of 1 keeps a step of zero from getting here through RunAlgorithm.
std::vector<TPoint> RunNthPoint(std::span<const TPoint> items, double n, bool closed) {
  return NthPoint(items, Whole(n), closed);
}
std::vector<TPoint> RunDouglasPeuckerToCount(std::span<const TPoint> items, double points,
                                             bool closed) {
  return DouglasPeuckerToCount(items, Whole(points), closed);
}
std::vector<TPoint> RunTopologyPreserving(std::span<const TPoint> items, double tolerance,
                                          bool closed) {
  return TopologyPreservingDouglasPeucker(items, tolerance, closed);
}
// The iterations are an upper limit, since Chaikin makes fewer cuts when the result would exceed
// kCapacity. The result is usually longer than the input: a stroke of 10 points cut twice has 40.
std::vector<TPoint> RunChaikin(std::span<const TPoint> items, double iterations, bool closed) {
  return Chaikin(items, Whole(iterations), closed);
}
std::vector<TPoint> RunGaussian(std::span<const TPoint> items, double sigma, bool closed) {
  return GaussianSmooth(items, sigma, closed);
}
std::vector<TPoint> RunMovingAverage(std::span<const TPoint> items, double window, bool closed) {
  return MovingAverage(items, Whole(window), closed);
}
std::vector<TPoint> RunRunningMedian(std::span<const TPoint> items, double window, bool closed) {
  return RunningMedian(items, Whole(window), closed);
}

// Shared by the entries measured in pixels with the common range. The integer flag keeps its
// default of false, so a tolerance of 0.5 passes CheckParameter.
constexpr AlgorithmParameter Tolerance(std::string_view name = "tolerance") {
  return {.name = name, .unit = "px", .min = 0, .max = 100000, .preset = 2, .logarithmic = true};
}
// The minimum of 3 equals the fewest items RunAlgorithm accepts.
constexpr AlgorithmParameter PointCount() {
  return {.name = "points",
          .unit = "points",
          .min = 3,
          .max = kCapacity,
          .preset = 100,
          .integer = true,
          .logarithmic = true};
}

// An entry's fields must agree with its adapter: integer is true exactly where the adapter calls
// Whole, otherwise 2.5 would silently run as 3 instead of being refused. Names and short names
// share one lookup in which the first match wins, so a new one must differ from all of both.
// Nothing in the run path reads kind or honoursSeparators; they describe the result to callers.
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
    {.name = "VisvalingamWhyatt",
     .shortName = "vw",
     .summary = "Drops the points whose effective triangle area is below the threshold",
     .kind = AlgorithmKind::Simplifier,
     .parameter =
         {.name = "area", .unit = "px²", .min = 0, .max = 1e12, .preset = 20, .logarithmic = true},
     .run = &RunVisvalingam,
     .honoursSeparators = true},
    {.name = "VisvalingamWhyattToCount",
     .shortName = "vwn",
     .summary = "Drops the points of smallest effective triangle area until the count is reached",
     .kind = AlgorithmKind::Simplifier,
     .parameter = PointCount(),
     .run = &RunVisvalingamToCount,
     .honoursSeparators = true},
    {.name = "ReumannWitkam",
     .shortName = "rw",
     .summary = "Keeps the last point of each strip of the given width along the curve",
     .kind = AlgorithmKind::Simplifier,
     .parameter =
         {.name = "width", .unit = "px", .min = 0, .max = 200000, .preset = 4, .logarithmic = true},
     .run = &RunReumannWitkam,
     .honoursSeparators = true},
    {.name = "Opheim",
     .shortName = "opheim",
     .summary = "Reumann-Witkam along a ray, skipping points near the key, reaching 5 tolerances",
     .kind = AlgorithmKind::Simplifier,
     .parameter = Tolerance(),
     .run = &RunOpheim,
     .honoursSeparators = true},
    {.name = "Lang",
     .shortName = "lang",
     .summary = "Keeps the farthest point within 8 ahead whose chord holds the skipped ones",
     .kind = AlgorithmKind::Simplifier,
     .parameter = Tolerance(),
     .run = &RunLang,
     .honoursSeparators = true},
    {.name = "RadialDistance",
     .shortName = "radial",
     .summary = "Drops the points within the tolerance of the last kept point",
     .kind = AlgorithmKind::Simplifier,
     .parameter = Tolerance(),
     .run = &RunRadial,
     .honoursSeparators = true},
    {.name = "PerpendicularDistance",
     .shortName = "perp",
     .summary = "Drops the points within the tolerance of their neighbours' line (4 passes)",
     .kind = AlgorithmKind::Simplifier,
     .parameter = Tolerance(),
     .run = &RunPerpendicular,
     .honoursSeparators = true},
    {.name = "NthPoint",
     .shortName = "nth",
     .summary = "Keeps every n-th point of each stroke and its last",
     .kind = AlgorithmKind::Simplifier,
     .parameter =
         {.name = "n", .unit = "", .min = 1, .max = kCapacity, .preset = 2, .integer = true},
     .run = &RunNthPoint,
     .honoursSeparators = true},
    {.name = "DouglasPeuckerToCount",
     .shortName = "dpn",
     .summary = "Douglas-Peucker splits, largest deviation first, until the count is reached",
     .kind = AlgorithmKind::Simplifier,
     .parameter = PointCount(),
     .run = &RunDouglasPeuckerToCount,
     .honoursSeparators = true},
    {.name = "TopologyPreservingDP",
     .shortName = "dptp",
     .summary = "Douglas-Peucker that splits where a chord would cross, touch or overlap a segment",
     .kind = AlgorithmKind::Simplifier,
     .parameter = Tolerance(),
     .run = &RunTopologyPreserving,
     .honoursSeparators = true},
    {.name = "Chaikin",
     .shortName = "chaikin",
     .summary = "Cuts every corner at a quarter and three quarters of its segments, repeatedly",
     .kind = AlgorithmKind::Smoother,
     .parameter =
         {.name = "iterations", .unit = "", .min = 1, .max = 6, .preset = 2, .integer = true},
     .run = &RunChaikin,
     .honoursSeparators = true},
    {.name = "SmoothGaussian",
     .shortName = "gauss",
     .summary = "Replaces every point by a Gaussian-weighted mean of its neighbours",
     .kind = AlgorithmKind::Smoother,
     .parameter = {.name = "sigma",
                   .unit = "points",
                   .min = 0.5,
                   .max = 50,
                   .preset = 2,
                   .logarithmic = true},
     .run = &RunGaussian,
     .honoursSeparators = true},
    {.name = "SmoothMovingAverage",
     .shortName = "avg",
     .summary = "Replaces every point by the mean of a centred window of points",
     .kind = AlgorithmKind::Smoother,
     .parameter =
         {.name = "window", .unit = "points", .min = 1, .max = 999, .preset = 5, .integer = true},
     .run = &RunMovingAverage,
     .honoursSeparators = true},
    {.name = "SmoothMedian",
     .shortName = "median",
     .summary = "Replaces every point by the median x and y of a centred window of points",
     .kind = AlgorithmKind::Smoother,
     .parameter =
         {.name = "window", .unit = "points", .min = 1, .max = 99, .preset = 5, .integer = true},
     .run = &RunRunningMedian,
     .honoursSeparators = true},
};

}  // namespace

// The span views the static table, so it and pointers into it stay valid while the program runs.
std::span<const Algorithm> Algorithms() { return kAlgorithms; }

// The match is exact and case-sensitive: "dp" and "DouglasPeucker" give the same entry, "DP" gives
// null. Callers must test for null before RunAlgorithm, which takes a reference.
const Algorithm* FindAlgorithm(std::string_view nameOrShortName) {
  // Iterating by reference matters, because the address returned must be that of the table's entry
  // and not of a loop copy.
  for (const Algorithm& a : kAlgorithms)
    if (a.name == nameOrShortName || a.shortName == nameOrShortName) return &a;
  return nullptr;
}

void CheckParameter(const Algorithm& algorithm, double parameter) {
  const std::string name(algorithm.name);
  const AlgorithmParameter& p = algorithm.parameter;
  // Written as a negated conjunction so that NaN, for which both comparisons are false, is refused
  // too. Both limits are allowed: a factor of 128 passes, while 200 gives "SmartDecimation: the
  // factor must lie in 2 .. 128, got 200".
  if (!(parameter >= p.min && parameter <= p.max))
    throw std::invalid_argument(name + ": the " + std::string(p.name) + " must lie in " +
                                Number(p.min) + " .. " + Number(p.max) + ", got " +
                                Number(parameter));
  // Infinities have already failed the range test, so floor sees a finite value: 3.0 equals its
  // floor and passes, 2.5 does not.
  if (p.integer && parameter != std::floor(parameter))
    throw std::invalid_argument(name + ": the " + std::string(p.name) +
                                " must be a whole number, got " + Number(parameter));
}

std::vector<TPoint> RunAlgorithm(const Algorithm& algorithm, std::span<const TPoint> items,
                                 double parameter, bool closed) {
  const std::string name(algorithm.name);
  // Separators count as items here, so three items do not guarantee a stroke of three points.
  if (items.size() < 3)
    throw std::invalid_argument(name + " needs at least 3 points, got " +
                                std::to_string(items.size()));
  // Bounds the size before the adapters narrow it to int.
  if (items.size() > static_cast<size_t>(kCapacity))
    throw std::invalid_argument(name + " takes at most " + std::to_string(kCapacity) +
                                " points, got " + std::to_string(items.size()));
  // Must precede the call below, since the adapters do not repeat the range and whole-number
  // tests.
  CheckParameter(algorithm, parameter);
  // Exceptions thrown by the adapter pass through to the caller.
  return algorithm.run(items, parameter, closed);
}

}  // namespace pelorin
