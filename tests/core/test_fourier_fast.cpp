// The spectral preview's fast transform against the SmoothFFT command's
// exact direct sums: every output point and the spectrum's statistics, on
// rings of several seeds and sizes, the sample points file, a random walk
// and coordinates far from the origin, each at several thresholds. The
// totals are printed, so the comparison's extent can be quoted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/FourierFast.h"
#include "core/FourierSmoother.h"
#include "core/Random.h"
#include "io/PointsText.h"
#include "tests/support/ReferenceRing.h"

namespace pelorin {
namespace {

struct Input {
  std::string name;
  std::vector<TPoint> items;
};

std::vector<TPoint> SamplePointsFile() {
  std::ifstream in(PELORIN_SOURCE_DIR "/data/points.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<TPoint> items;
  for (std::string_view line : SplitLines(all))
    if (auto p = ParseLine(line)) items.push_back(*p);
  return items;
}

// A GPS-like track: small random steps from a start far from the origin.
std::vector<TPoint> Walk(uint32_t seed, int n, int x0, int y0) {
  RandomSource rng;
  rng.randSeed = seed;
  std::vector<TPoint> items;
  TPoint p{x0, y0};
  for (int i = 0; i < n; ++i) {
    p.x += rng.RandomBetween(-3, 4);
    p.y += rng.RandomBetween(-3, 4);
    items.push_back(p);
  }
  return items;
}

std::vector<Input> Inputs() {
  std::vector<Input> inputs;
  for (int32_t seed : {2021, 1, 77777})
    for (int n : {200, 1000, 4096})
      inputs.push_back({"ring " + std::to_string(seed) + " N " + std::to_string(n),
                        test_support::ReferenceRing(seed, n)});
  inputs.push_back({"ring 2021 N 32768", test_support::ReferenceRing(2021, 32768)});
  inputs.push_back(
      {"ring 5 N 32768 R 3000 rr 100", test_support::ReferenceRing(5, 32768, 3000, 100)});
  inputs.push_back({"data/points.txt", SamplePointsFile()});
  inputs.push_back({"walk N 5000", Walk(9, 5000, 250, 250)});
  inputs.push_back({"walk N 3000 near 10^6", Walk(3, 3000, 1000000, -1000000)});
  return inputs;
}

struct Totals {
  long cases = 0, points = 0, differing = 0;
};

std::vector<TPoint> Exact(const std::vector<TPoint>& items, double threshold) {
  std::vector<TPoint> out(items.size());
  SpectrumBuffers buffers;
  SmoothSpectrum(items.data(), static_cast<int>(items.size()), threshold, out.data(), buffers, {});
  return out;
}

// The exact spectrum's magnitudes, sorted.
std::vector<double> Magnitudes(const std::vector<TPoint>& items) {
  std::vector<TComplexRec> x(items.size()), spectrum;
  for (size_t i = 0; i < items.size(); ++i) x[i] = MakeComplex(items[i].x, items[i].y);
  DFT(x, spectrum, 1);
  std::vector<double> mags;
  for (const TComplexRec& c : spectrum) mags.push_back(c.mag);
  std::sort(mags.begin(), mags.end());
  return mags;
}

int Differing(const std::vector<TPoint>& a, const std::vector<TPoint>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
  return n;
}

TEST(SmoothSpectrumFast, GivesTheExactCommandsPointsOnEveryCase) {
  // Thresholds: none removed, the window's default, stronger ones, and one
  // halfway between the two middle magnitudes of the input's own spectrum
  // (half the coefficients go, and none lies near the threshold).
  Totals t;
  for (const Input& input : Inputs()) {
    const int N = static_cast<int>(input.items.size());
    ASSERT_GE(N, 3) << input.name;
    const std::vector<double> mags = Magnitudes(input.items);
    const double halfway = (mags[N / 2 - 1] + mags[N / 2]) / 2;
    // The exact runs at 32 768 points take a second each: three thresholds there.
    std::vector<double> thresholds = {200, 3000, halfway};
    if (N <= 5000) thresholds.insert(thresholds.end(), {0, 50000});
    for (double threshold : thresholds) {
      std::vector<TPoint> exact(N), fast(N);
      SpectrumBuffers buffers;
      const SpectrumStats se =
          SmoothSpectrum(input.items.data(), N, threshold, exact.data(), buffers, {});
      const SpectrumStats sf = SmoothSpectrumFast(input.items.data(), N, threshold, fast.data());
      const int here = Differing(exact, fast);
      EXPECT_EQ(here, 0) << input.name << ", threshold " << threshold
                         << ": points differ from the command's (fault: the fast transform's "
                            "sign, scaling, truncation or threshold test is not the command's)";
      EXPECT_NEAR(sf.avg, se.avg, 1e-6 * (1 + se.avg)) << input.name;
      EXPECT_NEAR(sf.mx, se.mx, 1e-6 * (1 + se.mx)) << input.name;
      ++t.cases;
      t.points += N;
      t.differing += here;
    }
  }
  std::printf("fast against exact spectral smoothing: %ld cases, %ld points compared, %ld differ\n",
              t.cases, t.points, t.differing);
}

// A threshold equal to a coefficient's exact magnitude: the fast magnitude
// may lie a few ulps either side, so that one coefficient may be kept where
// the command removes it or the reverse. Then the fast result is the
// command's at a threshold a hair above or below; nothing else may differ.
TEST(SmoothSpectrumFast, DiffersOnlyByTheCoefficientOnTheThreshold) {
  Totals t;
  long flipped = 0;
  for (const Input& input : Inputs()) {
    const int N = static_cast<int>(input.items.size());
    if (N > 5000) continue;  // three exact runs each; the smaller inputs suffice
    const std::vector<double> mags = Magnitudes(input.items);
    const double threshold = mags[N / 2];
    std::vector<TPoint> fast(input.items.size());
    SmoothSpectrumFast(input.items.data(), N, threshold, fast.data());
    const int here = Differing(Exact(input.items, threshold), fast);
    if (here > 0) {
      ++flipped;
      const double hair = threshold * 1e-12;
      const bool above = Differing(Exact(input.items, threshold + hair), fast) == 0;
      const bool below = Differing(Exact(input.items, threshold - hair), fast) == 0;
      EXPECT_TRUE(above || below) << input.name << ": " << here
                                  << " points differ, and not by the coefficient on the threshold";
    }
    ++t.cases;
    t.points += N;
    t.differing += here;
  }
  std::printf(
      "thresholds on a coefficient's magnitude: %ld cases, %ld points, %ld differ, in %ld "
      "cases with a decision flipped\n",
      t.cases, t.points, t.differing, flipped);
}

}  // namespace
}  // namespace pelorin
