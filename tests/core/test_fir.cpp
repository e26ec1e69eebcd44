#include "core/Fir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/Rounding.h"
#include "core/Workspace.h"
#include "tests/reference/reference_smoothing.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/ThreadCount.h"

namespace pelorin {

namespace {

using test_support::ThreadCount;

std::vector<TPoint> Smooth(const std::vector<TPoint>& pts, int M) {
  std::vector<TPoint> out(pts.size(), TPoint{-7, -7});
  Convolve(pts.data(), static_cast<int>(pts.size()), BuildKernel(M), out.data());
  return out;
}

// The same loop evaluated in double, to show where extended precision matters.
std::vector<TPoint> SmoothInDouble(const std::vector<TPoint>& pts, int M) {
  const std::vector<double> k = BuildKernel(M);
  const int N = static_cast<int>(pts.size());
  std::vector<TPoint> out(N);
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < M; ++j) {
      const TPoint& p = pts[(i + j) % N];
      out[i].x = RoundHalfUp(p.x * k[j] + out[i].x);
      out[i].y = RoundHalfUp(p.y * k[j] + out[i].y);
    }
  }
  return out;
}

const char* PathName(FirPath p) {
  return p == FirPath::Sse3 ? "SSE3 rounding" : "general rounding";
}

// The rounding paths this CPU runs; says which one it cannot test.
std::vector<FirPath> FirPaths() {
  std::vector<FirPath> paths = {FirPath::General};
  if (FirSse3Available()) {
    paths.push_back(FirPath::Sse3);
  } else {
    std::printf("[ NOT TESTED ] FIR SSE3 rounding: this CPU has no SSE3\n");
  }
  return paths;
}

struct KernelCase {
  const char* fault;
  int M;
  std::vector<double> weights;
};

TEST(BuildKernel, WindowsOfTheFirstLengths) {
  const KernelCase cases[] = {
      {"an even window without two equal halves", 2, {0.5, 0.5}},
      {"an odd window whose middle weight is not the smallest", 3, {0.4, 0.2, 0.4}},
      {"an even window without two equal middle weights", 4, {1.0 / 3, 1.0 / 6, 1.0 / 6, 1.0 / 3}},
      {"an odd window whose weights do not halve toward the middle",
       5,
       {8.0 / 26, 4.0 / 26, 2.0 / 26, 4.0 / 26, 8.0 / 26}},
      {"an even window whose middle is not one thirtieth",
       8,
       {16.0 / 60, 8.0 / 60, 4.0 / 60, 2.0 / 60, 2.0 / 60, 4.0 / 60, 8.0 / 60, 16.0 / 60}},
  };
  for (const KernelCase& c : cases) {
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(BuildKernel(c.M), c.weights);
  }
}

TEST(BuildKernel, EqualsTheStepByStepWindowForEveryLength) {
  // Up to 128 the integer weights reach 2^64, so their double sum is rounded
  // and only the index-order sum gives these bits.
  for (int M = 1; M <= 128; ++M) {
    SCOPED_TRACE(M);
    const std::vector<double> k = BuildKernel(M);
    ASSERT_EQ(k, reference::BuildKernel(M));
    for (int i = 0; i < M; ++i) EXPECT_EQ(k[i], k[M - 1 - i]) << "symmetric at " << i;
    for (int i = 1; i <= (M - 1) / 2; ++i)
      EXPECT_LT(k[i], k[i - 1]) << "falls toward the middle at " << i;
  }
}

struct ConvolveCase {
  const char* fault;
  std::vector<TPoint> points;
  int M;
  std::vector<TPoint> expected;
};

// KernelParam against the point count, as SmoothFIR runs it: the window is
// the parameter, cut to the point count when longer. Hand-worked outputs on
// polylines small enough that a window one longer or shorter gives other
// points; the impulses show each weight at its place.
TEST(FirWindowLength, AWindowLongerThanThePolylineIsCutToIt) {
  const std::vector<TPoint> three = {{100, 50}, {200, 50}, {300, 50}};
  std::vector<TPoint> impulse7(7, TPoint{0, 0}), impulse8(8, TPoint{0, 0});
  impulse7[0] = {580, 0};  // weights 16, 8, 4, 2, 4, 8, 16 / 58
  impulse8[0] = {260, 0};  // weights 8, 4, 2, 4, 8 / 26
  const ConvolveCase cases[] = {
      // Window 3: 0.4, 0.2, 0.4.
      {"KernelParam 128 on three points is not cut to three",
       three,
       128,
       {{200, 50}, {180, 50}, {220, 50}}},
      {"a window shorter than the points is lengthened",
       three,
       2,
       {{150, 50}, {250, 50}, {200, 50}}},
      {"a window as long as the points is cut by one",
       impulse7,
       7,
       {{160, 0}, {160, 0}, {80, 0}, {40, 0}, {20, 0}, {40, 0}, {80, 0}}},
      {"a window shorter than the points takes all of them",
       impulse8,
       5,
       {{80, 0}, {0, 0}, {0, 0}, {0, 0}, {80, 0}, {40, 0}, {20, 0}, {40, 0}}},
  };
  for (const ConvolveCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const int N = static_cast<int>(c.points.size());
    for (const FirPath path : FirPaths()) {
      std::vector<TPoint> out(N, TPoint{-7, -7});
      Convolve(c.points.data(), N, BuildKernel(FirWindowLength(c.M, N)), out.data(), path);
      EXPECT_EQ(out, c.expected) << PathName(path);
    }
  }
}

TEST(Convolve, HandWorkedWindows) {
  const ConvolveCase cases[] = {
      // Output 2 wraps to points 2 and 0.
      {"the window does not wrap past the end",
       {{0, 0}, {10, 0}, {20, 0}},
       2,
       {{5, 0}, {15, 0}, {10, 0}}},
      // 1/3, 1/6, 1/6, 1/3 of 1 each round to 0: rounding after every term, not once.
      {"rounded once instead of after every term",
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
       4,
       {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      // M = N: all points, the weights rotated one position per output.
      {"the weights not rotated when the window is as long as the points",
       {{0, 0}, {0, 6}, {0, 0}, {12, 0}},
       4,
       {{4, 1}, {2, 2}, {2, 2}, {4, 1}}},
      // x: -1.5 rounds to -1, then -2.5 to -2 (half up, not away from zero);
      // y: 1.5 rounds to 2, then 3.5 to 4 (the half-pixel errors add up).
      {"halves rounded away from zero, or not term by term",
       {{-3, 3}, {-3, 3}, {-3, 3}},
       2,
       {{-2, 4}, {-2, 4}, {-2, 4}}},
      // The window starts at the output's own position: it is not centred.
      {"the window centred on its output",
       {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {80, 0}},
       2,
       {{0, 0}, {0, 0}, {0, 0}, {40, 0}, {40, 0}}},
  };
  for (const ConvolveCase& c : cases) {
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(Smooth(c.points, c.M), c.expected);
    for (const FirPath path : FirPaths()) {
      std::vector<TPoint> out(c.points.size(), TPoint{-7, -7});
      Convolve(c.points.data(), static_cast<int>(c.points.size()), BuildKernel(c.M), out.data(),
               path);
      EXPECT_EQ(out, c.expected) << PathName(path);
    }
  }
}

TEST(Convolve, ExtendedPrecisionDecidesHalfPixelTies) {
  // 3 * 1/6 and 15 * 1/30 are one half exactly; the double weights lie just
  // below 1/6 and 1/30, so the true products lie a few 1e-17 below .5. Double
  // arithmetic rounds them up to .5 (and so to the next pixel); extended keeps
  // them below.
  const ConvolveCase cases[] = {
      {"three sixths evaluated in double",
       {{0, 0}, {3, 3}, {0, 0}, {0, 0}},
       4,
       {{0, 0}, {1, 1}, {1, 1}, {0, 0}}},
      {"fifteen thirtieths evaluated in double",
       {{0, 0}, {0, 0}, {0, 0}, {15, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
       8,
       {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {4, 0}, {2, 0}, {1, 0}, {0, 0}}},
  };
  for (const ConvolveCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::vector<TPoint> got = Smooth(c.points, c.M);
    EXPECT_EQ(got, c.expected);
    const std::vector<TPoint> inDouble = SmoothInDouble(c.points, c.M);
    EXPECT_NE(inDouble, c.expected) << "the fixture must be one where double evaluation differs";
    EXPECT_EQ(inDouble[0].x, 1) << "double evaluation rounds the tie up";
  }
}

TEST(Convolve, DefaultRingWithWindowTwo) {
  Workspace ws = test_support::RingWorkspace(2021);
  std::vector<TPoint> out(200);
  Convolve(ws.pcur.data(), 200, BuildKernel(FirWindowLength(2, 200)), out.data());
  const std::vector<TPoint> head(out.begin(), out.begin() + 4);
  EXPECT_EQ(head, (std::vector<TPoint>{{439, 253}, {425, 258}, {405, 263}, {405, 267}}));
  std::vector<TPoint> ref(200);
  reference::Convolve(ws.pcur.data(), 200, BuildKernel(2), ref.data());
  EXPECT_EQ(out, ref);
}

std::vector<TPoint> RandomPolyline(std::mt19937& gen, int N, int32_t lo, int32_t hi) {
  std::uniform_int_distribution<int32_t> coord(lo, hi);
  std::vector<TPoint> pts(N);
  for (TPoint& p : pts) p = TPoint{coord(gen), coord(gen)};
  return pts;
}

TEST(Convolve, MatchesTheStepByStepLoopOnRandomPolylines) {
  struct Shape {
    const char* fault;
    int N;
    int M;
    int32_t lo, hi;
  };
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Rows go four at a time, in chunks of kFirChunkRows; the lengths put the
  // rows left over from the groups of four, and the chunk ends, in every place,
  // on the caller alone and split over threads.
  const Shape shapes[] = {
      {"short window on surface coordinates", 500, 2, 0, 499},
      {"long even window, one row after the last group of four", 257, 64, 0, 499},
      {"odd window", 1000, 37, -600, 600},
      {"longest window", 3000, 128, -40000, 40000},
      {"window as long as the points", 129, 129, 0, 499},
      {"three points: no group of four at all", 3, 3, -5, 5},
      {"N 2 mod 4: two rows after the last group of four", 6, 5, -50, 50},
      {"N 2 mod 4 with a window longer than a group", 130, 17, 0, 499},
      {"N 2 mod 4 past one chunk", 2 * kFirChunkRows + 2, 128, -3000, 3000},
      {"N 2 mod 4, window as long as the points", 18, 18, 0, 499},
      {"a chunk and one row", kFirChunkRows + 1, 8, 0, 499},
      // From kFirParallelTerms on the rows go to the threads in chunks.
      {"threads' chunks: the last one partly filled", static_cast<int>(kFirParallelTerms / 128) + 3,
       128, -3000, 3000},
      {"threads' chunks: exactly the first size that splits",
       static_cast<int>(kFirParallelTerms / 64), 64, 0, 499},
      // Sums beyond 32 bits keep their low bits, as the rounding rule says.
      {"extreme coordinates wrap", 300, 16, kMin, kMax},
      {"extreme coordinates, N 2 mod 4", 302, 16, kMin, kMax},
  };
  std::mt19937 gen(7);
  const std::vector<FirPath> paths = FirPaths();
  for (const Shape& s : shapes) {
    const std::vector<TPoint> pts = RandomPolyline(gen, s.N, s.lo, s.hi);
    const std::vector<double> k = BuildKernel(s.M);
    std::vector<TPoint> want(s.N);
    reference::Convolve(pts.data(), s.N, k, want.data());
    for (const FirPath path : paths) {
      for (int threads : {1, 2, 7}) {
        ThreadCount tc(threads);
        std::vector<TPoint> got(s.N, TPoint{-7, -7});
        Convolve(pts.data(), s.N, k, got.data(), path);
        EXPECT_EQ(got, want) << s.fault << " (N " << s.N << ", M " << s.M << ", " << PathName(path)
                             << ", " << threads << " threads)";
      }
    }
  }
}

TEST(Convolve, ArbitraryWeightsStayDefined) {
  // Weights handed in directly may push a term out of the 64-bit range or be
  // NaN: those terms follow the general rounding rule.
  const std::vector<TPoint> pts = {{1, -1}, {2000000000, 3}, {-5, 7}};
  const std::vector<std::vector<double>> kernels = {
      {1e30, 0.5},
      {std::numeric_limits<double>::quiet_NaN(), 0.25, 0.25},
      {-1e300, std::numeric_limits<double>::infinity()},
  };
  for (const auto& k : kernels) {
    std::vector<TPoint> want(3);
    reference::Convolve(pts.data(), 3, k, want.data());
    for (const FirPath path : FirPaths()) {
      std::vector<TPoint> got(3);
      Convolve(pts.data(), 3, k, got.data(), path);
      EXPECT_EQ(got, want) << PathName(path);
    }
  }
}

}  // namespace
}  // namespace pelorin
