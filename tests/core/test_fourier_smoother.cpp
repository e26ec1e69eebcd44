#include "core/FourierSmoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/FourierVectorTrig.h"
#include "tests/reference/reference_smoothing.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/ThreadCount.h"

namespace pelorin {

namespace {

using test_support::ThreadCount;

// Bitwise equality, so that -0.0 and 0.0 or two NaNs are told apart correctly.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameRecords(const std::vector<TComplexRec>& a, const std::vector<TComplexRec>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameBits(a[i].re, b[i].re) || !SameBits(a[i].im, b[i].im) ||
        !SameBits(a[i].mag, b[i].mag) || !SameBits(a[i].phase, b[i].phase)) {
      return false;
    }
  }
  return true;
}

// The record that differs first, for the failure message; -1 when none does.
int FirstDifference(const std::vector<TComplexRec>& a, const std::vector<TComplexRec>& b) {
  // A difference in length is reported as record 0, which still fails every caller that expects
  // -1.
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameRecords({a[i]}, {b[i]})) return static_cast<int>(i);
  }
  return -1;
}

const char* PathName(TrigKernel k) {
  switch (k) {
    case TrigKernel::Vector:
      return "vector sin/cos, four wide";
    case TrigKernel::Wide:
      return "vector sin/cos, eight wide";
    default:
      return "platform sin/cos";
  }
}

// The sine/cosine routines this machine runs; says which one it cannot test.
std::vector<TrigKernel> TrigPaths() {
  std::vector<TrigKernel> paths = {TrigKernel::Scalar};
  if (VectorTrigInUse()) {
    paths.push_back(TrigKernel::Vector);
    if (WideTrigInUse()) {
      paths.push_back(TrigKernel::Wide);
    } else {
      std::printf("[ NOT TESTED ] eight-wide vector sine/cosine: no AVX-512 on this CPU\n");
    }
  } else {
    std::printf(
        "[ NOT TESTED ] vectorised sine/cosine: not built in (no SLEEF) or no AVX2/FMA on this "
        "CPU\n");
  }
  return paths;
}

// The literal results in DefaultRingAtThreshold200 hold for this seed only.
std::vector<TPoint> DefaultRing() { return test_support::ReferenceRing(2021); }

// A ring of n points with radius noise, or a random walk, or scattered points.
std::vector<TPoint> NoisyRing(std::mt19937& gen, int n, int R, int noise) {
  std::uniform_int_distribution<int> d(-noise, noise);
  std::vector<TPoint> pts(n);
  for (int i = 0; i < n; ++i) {
    // The angle starts at 0 and stops one step short of a full turn, so the first point is not
    // repeated at the end. With n = 4 and r = 10 the points are (260, 250), (250, 260), (240, 250)
    // and (250, 240).
    const double a = 6.283185307179586 * i / n;
    const int r = R + d(gen);
    pts[i] = TPoint{static_cast<int32_t>(std::lround(250 + r * std::cos(a))),
                    static_cast<int32_t>(std::lround(250 + r * std::sin(a)))};
  }
  return pts;
}

std::vector<TPoint> RandomWalk(std::mt19937& gen, int n) {
  std::uniform_int_distribution<int> step(-9, 9);
  std::vector<TPoint> pts(n);
  TPoint p{250, 250};
  for (TPoint& q : pts) {
    // The pen moves before the point is stored, so the first point may already lie up to 9 away
    // from (250, 250) on each axis. Nothing keeps the walk from reaching negative coordinates,
    // which is why its round trip needs IntegerRoundTrip.
    p.x += step(gen);
    p.y += step(gen);
    q = p;
  }
  return pts;
}

std::vector<TPoint> Scattered(std::mt19937& gen, int n, int32_t lo, int32_t hi) {
  std::uniform_int_distribution<int32_t> c(lo, hi);
  std::vector<TPoint> pts(n);
  // Braces fix the order of the two draws, x before y. Function arguments in parentheses would
  // leave that order to the compiler, and the points could differ between builds.
  for (TPoint& q : pts) q = TPoint{c(gen), c(gen)};
  return pts;
}

std::vector<TComplexRec> AsComplex(const std::vector<TPoint>& pts) {
  std::vector<TComplexRec> x(pts.size());
  // x becomes the real part and y the imaginary part, so one transform carries both coordinates.
  // Integers of this size pass the 8-decimal truncation unchanged.
  for (size_t i = 0; i < pts.size(); ++i) x[i] = MakeComplex(pts[i].x, pts[i].y);
  return x;
}

// The 8-decimal truncation through a 64-bit integer, for inputs where it is defined.
double Trunc8Via64(double v) { return static_cast<double>(static_cast<int64_t>(v * 1e8)) / 1e8; }

TEST(MakeComplex, TruncatesToEightDecimals) {
  struct Case {
    const char* fault;
    double a, b;
    double re, im;
  };
  const Case cases[] = {
      {"the origin not kept", 0, 0, 0, 0},
      {"the ninth decimal rounded instead of dropped", 1.123456789, -2.5, 1.12345678, -2.5},
      {"negatives truncated away from zero", -1.123456789, 0.999999999, -1.12345678, 0.99999999},
      {"integers changed", 422, 250, 422, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // 1.123456789 times 1e8 is 112345678.9; dropping the fraction and dividing again gives
    // 1.12345678. Rounding would give 1.12345679, and flooring would take the negative row to
    // -1.12345679.
    const TComplexRec z = MakeComplex(c.a, c.b);
    EXPECT_EQ(z.re, c.re);
    EXPECT_EQ(z.im, c.im);
    // Length and angle are taken from the truncated parts, not from the arguments. In the second
    // row that means 1.12345678, and using 1.123456789 would change the last bits.
    EXPECT_EQ(z.mag, std::sqrt(c.re * c.re + c.im * c.im));
    EXPECT_EQ(z.phase, std::atan2(c.im, c.re));
  }
  const TComplexRec zero = MakeComplex(0, 0);
  EXPECT_EQ(zero.mag, 0);
  EXPECT_EQ(zero.phase, 0);
  // A +0 imaginary part puts the negative real axis at +pi, whereas -0.0 would put it at -pi. The
  // sign of a zero therefore shows in the phase, which is why the next test compares bits.
  EXPECT_NEAR(MakeComplex(-1, 0).phase, 3.141592653589793, 1e-15);
  EXPECT_NEAR(MakeComplex(0, -3).phase, -1.5707963267948966, 1e-15);
}

TEST(MakeComplex, EqualsTheSixtyFourBitRouteBitForBitWhereverItIsDefined) {
  // Bits, not values: -0.0 == 0.0 would hide a negative zero, which the
  // integer route can never give.
  struct Case {
    const char* fault;
    double v;
  };
  const Case cases[] = {
      {"a tiny negative truncated to -0.0 instead of +0.0", -1e-9},
      {"just above -1e-8 gives -0.0 through std::trunc", -9.999999e-9},
      {"negative zero itself comes back as +0.0", -0.0},
      {"the smallest negative subnormal", -std::numeric_limits<double>::denorm_min()},
      {"a tiny positive", 3e-9},
  };
  // Every value here is smaller than 1e-8 in size, so it scales to something between -1 and 1 and
  // the integer step makes it 0: -1e-9 becomes -0.1, then 0, and comes back as +0.0.
  for (const Case& c : cases) {
    const TComplexRec z = MakeComplex(c.v, c.v);
    EXPECT_TRUE(SameBits(z.re, Trunc8Via64(c.v))) << c.fault << ": " << z.re;
    EXPECT_TRUE(SameBits(z.im, Trunc8Via64(c.v))) << c.fault << ": " << z.im;
    EXPECT_TRUE(SameBits(z.phase, 0.0)) << c.fault << ": atan2(+0, +0) is +0, not -pi or -0";
  }
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  // 36 is the largest exponent that fits: 2^36 times 1e8 is about 6.9e18, below 2^63 at about
  // 9.2e18. With 37 the product could reach 1.4e19, and converting that to a 64-bit integer is
  // undefined.
  std::uniform_int_distribution<int> exponent(-40, 36);  // reaches below 1e-8
  for (int t = 0; t < 20000; ++t) {
    const double v = std::ldexp(unit(gen), exponent(gen));  // |v * 1e8| < 2^63
    // Passing v and -v tests both signs with one draw. The assertions below stop at the first
    // failure instead of printing thousands.
    const TComplexRec z = MakeComplex(v, -v);
    ASSERT_TRUE(SameBits(z.re, Trunc8Via64(v))) << v;
    ASSERT_TRUE(SameBits(z.im, Trunc8Via64(-v))) << v;
    ASSERT_TRUE(SameBits(z.re, reference::MakeComplex(v, -v).re)) << v;
    ASSERT_TRUE(SameBits(z.im, reference::MakeComplex(v, -v).im)) << v;
  }
}

TEST(MakeComplex, HugeAndNonFiniteValuesAreDefined) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Beyond 2^63 / 1e8 every double is an integer, so truncation keeps it whole.
  const TComplexRec big = MakeComplex(1e300, -1e12);
  // The product is about 1e308 and still finite. Multiplying and dividing both round, so the
  // expectation repeats the two operations instead of assuming that 1e300 comes back exactly.
  EXPECT_EQ(big.re, 1e300 * 1e8 / 1e8);
  EXPECT_EQ(big.im, -1e12);
  EXPECT_TRUE(std::isinf(big.mag)) << "re^2 overflows in the length formula";
  const TComplexRec over = MakeComplex(1e301, kInf);  // 1e301 * 1e8 overflows to infinity
  EXPECT_TRUE(std::isinf(over.re));
  EXPECT_TRUE(std::isinf(over.im));
  const TComplexRec nan = MakeComplex(kNaN, 2);
  // A NaN spoils its own part and the length, but the other part keeps its value.
  EXPECT_TRUE(std::isnan(nan.re));
  EXPECT_EQ(nan.im, 2);
  EXPECT_TRUE(std::isnan(nan.mag));
}

TEST(DFT, SmallTransformsByHand) {
  // A unit impulse has a flat spectrum; a constant has all its weight in
  // coefficient 0; the inverse divides by n.
  const std::vector<TComplexRec> impulse = {MakeComplex(1, 0), MakeComplex(0, 0), MakeComplex(0, 0),
                                            MakeComplex(0, 0)};
  std::vector<TComplexRec> y;
  DFT(impulse, y, 1);
  ASSERT_EQ(y.size(), 4u);
  for (const TComplexRec& c : y) {
    EXPECT_EQ(c.re, 1);
    EXPECT_EQ(c.im, 0);
    EXPECT_EQ(c.mag, 1);
    // With a zero imaginary part and a positive real part the angle is +0 whatever the size of the
    // real part, so the small addition has no effect on the expected value.
    EXPECT_EQ(c.phase, std::atan2(0.0, 1 + 1e-8));
  }
  const std::vector<TComplexRec> constant(5, MakeComplex(3, -2));
  DFT(constant, y, 1);
  // The forward transform does not divide: five times 3 is 15 and five times -2 is -10.
  EXPECT_EQ(y[0].re, 15);
  EXPECT_EQ(y[0].im, -10);
  for (int k = 1; k < 5; ++k) EXPECT_LT(y[k].mag, 1e-7) << k;
  std::vector<TComplexRec> back;
  // Each forward record lost less than 1e-8 per part to truncation. The inverse averages those
  // losses and truncates once more, so the result stays within a few 1e-8 and the bound of 1e-7
  // leaves room.
  DFT(y, back, -1);
  for (const TComplexRec& c : back) {
    EXPECT_NEAR(c.re, 3, 1e-7);
    EXPECT_NEAR(c.im, -2, 1e-7);
  }
}

TEST(DFT, LengthArgumentAndAliasing) {
  std::mt19937 gen(5);
  const std::vector<TComplexRec> x = AsComplex(Scattered(gen, 40, -300, 300));
  std::vector<TComplexRec> all;
  std::vector<TComplexRec> explicitAll;
  // A length of -1 stands for the whole vector.
  DFT(x, all, 1, -1);
  DFT(x, explicitAll, 1, 40);
  EXPECT_TRUE(SameRecords(all, explicitAll));

  // n shorter than X transforms only the first n records.
  std::vector<TComplexRec> head;
  DFT(x, head, 1, 25);
  std::vector<TComplexRec> ref;
  // The reference gets a copy of the first 25 records, so equal bits show that the angles are
  // steps of a 25-point transform, not of a 40-point one. Only the scalar run is compared with it,
  // since the default routine may differ from the platform in the last bits.
  reference::DFT(std::vector<TComplexRec>(x.begin(), x.begin() + 25), ref, 1, -1);
  ASSERT_EQ(head.size(), 25u);
  std::vector<TComplexRec> headScalar;
  DFT(x, headScalar, 1, 25, TrigKernel::Scalar);
  EXPECT_TRUE(SameRecords(headScalar, ref));

  // Y may be X itself.
  std::vector<TComplexRec> inPlace = x;
  // Each output is a sum over all inputs, so no result may replace an input record before every
  // sum is finished. The comparison with all, made by the same default routine, would show an
  // early overwrite.
  DFT(inPlace, inPlace, 1, -1);
  EXPECT_TRUE(SameRecords(inPlace, all));
}

TEST(DFT, PlatformTrigMatchesTheSequentialSumBitForBitAtEveryThreadCount) {
  std::mt19937 gen(3);
  const std::vector<std::vector<TPoint>> inputs = {
      DefaultRing(), NoisyRing(gen, 301, 180, 45), RandomWalk(gen, 257),
      Scattered(gen, 333, -70000, 70000), Scattered(gen, 7, 0, 499)};
  for (const auto& pts : inputs) {
    SCOPED_TRACE(pts.size());
    const std::vector<TComplexRec> x = AsComplex(pts);
    for (int dir : {1, -1}) {
      std::vector<TComplexRec> want;
      reference::DFT(x, want, dir, -1);
      for (int threads : {1, 2, 7}) {
        SCOPED_TRACE(threads);
        ThreadCount tc(threads);
        std::vector<TComplexRec> got;
        DFT(x, got, dir, -1, TrigKernel::Scalar);
        EXPECT_TRUE(SameRecords(got, want)) << "dir " << dir;
      }
    }
  }
}

TEST(DFT, BestKernelDoesNotDependOnTheThreadCount) {
  std::mt19937 gen(4);
  // Lengths around the vector width, so partly filled lane groups occur too.
  for (int n : {3, 8, 13, 211, 389}) {
    SCOPED_TRACE(n);
    const std::vector<TComplexRec> x = AsComplex(NoisyRing(gen, n, 150, 60));
    std::vector<TComplexRec> first;
    {
      ThreadCount tc(1);
      // The run on one thread is the yardstick here, not the reference, because the default
      // routine need not give the platform's bits.
      DFT(x, first, 1, -1);
    }
    for (int threads : {2, 7}) {
      ThreadCount tc(threads);
      std::vector<TComplexRec> got;
      DFT(x, got, 1, -1);
      EXPECT_TRUE(SameRecords(got, first)) << threads << " threads";
    }
  }
}

// A spectrum as SmoothSpectrum leaves it for the inverse: the coefficients of
// pts with every magnitude below threshold zeroed.
std::vector<TComplexRec> FilteredSpectrum(const std::vector<TPoint>& pts, double threshold) {
  std::vector<TComplexRec> y;
  DFT(AsComplex(pts), y, 1, -1);
  for (TComplexRec& c : y) {
    // A coefficient exactly at the threshold is kept. The condition has to match the one in
    // SmoothSpectrum, or the inverse rows would no longer run on the kind of input they claim.
    if (threshold > c.mag) c = MakeComplex(0, 0);
  }
  return y;
}

TEST(DFT, ThreadsChunksGiveThePerElementBitsOnEveryPathAndThreadCount) {
  struct Case {
    const char* fault;
    int n;
    int dir;
  };
  // The sizes put the caller-only and the threaded sums (from
  // kSpectralParallelPairs on) and partly filled lane groups in every place;
  // each size also runs the inverse on a spectrum, whose zeroed coefficients
  // are left out of the sums.
  const Case cases[] = {
      {"three points: one partly filled lane group", 3, 1},
      {"seven points, inverse", 7, -1},
      {"the default size, on the caller alone", 200, 1},
      {"just below the threaded size", 720, 1},
      {"odd length, threaded", 1001, 1},
      {"odd length, inverse", 1001, -1},
      {"even length that is no power of two, inverse", 1500, -1},
      {"prime length: the last lane group partly filled", 2053, 1},
      {"power of two", 4096, 1},
      {"power of two, inverse", 4096, -1},
  };
  std::mt19937 gen(31);
  for (const Case& c : cases) {
    const std::vector<TPoint> pts = NoisyRing(gen, c.n, 180, 45);
    const std::vector<TComplexRec> x = c.dir == 1 ? AsComplex(pts) : FilteredSpectrum(pts, 200);
    for (const TrigKernel path : TrigPaths()) {
      std::vector<TComplexRec> want;
      reference::DftPerElement(x, want, c.dir, path);
      for (int threads : {1, 2, 7}) {
        ThreadCount tc(threads);
        std::vector<TComplexRec> got;
        DFT(x, got, c.dir, -1, path);
        EXPECT_EQ(FirstDifference(got, want), -1)
            << c.fault << " (n " << c.n << ", dir " << c.dir << ", " << PathName(path) << ", "
            << threads << " threads)";
      }
    }
  }
}

TEST(DFT, ThreadsChunksGiveThePerElementBitsAt32768Points) {
#if defined(__SANITIZE_ADDRESS__) || defined(PELORIN_THREAD_SANITIZE)
  GTEST_SKIP() << "32768 points take minutes under a sanitizer; the release build runs this";
#endif
  // The size the command is timed at. The eight-wide path (the default where
  // the CPU has it) at every thread count, the four-wide one at two; the
  // platform's sin/cos (several times slower) at one of them.
  const std::vector<TComplexRec> x = AsComplex(test_support::ReferenceRing(2021, 32768));
  for (const TrigKernel path : TrigPaths()) {
    std::vector<TComplexRec> want;
    reference::DftPerElement(x, want, 1, path);
    const std::vector<int> threadCounts = path == TrigKernel::Wide     ? std::vector<int>{1, 2, 7}
                                          : path == TrigKernel::Vector ? std::vector<int>{2}
                                                                       : std::vector<int>{7};
    for (int threads : threadCounts) {
      ThreadCount tc(threads);
      std::vector<TComplexRec> got;
      DFT(x, got, 1, -1, path);
      EXPECT_EQ(FirstDifference(got, want), -1) << PathName(path) << ", " << threads << " threads";
    }
  }
}

TEST(DFT, ZeroInputsLeftOutChangeNoBit) {
  // A zero input only adds +0 or -0 to sums that never become -0; the
  // transform leaves such inputs out.
  struct Case {
    const char* fault;
    int n;
    double zeroShare;    // inputs set to zero at random
    bool negativeZeros;  // half of those as -0.0 (a caller may hand them in)
    int onlyNonzero;     // >= 0: every input zero but this one
  };
  const Case cases[] = {
      {"nearly all zero: only the few others are summed", 600, 0.97, false, -1},
      {"most zero, some of them -0.0", 800, 0.7, true, -1},
      {"a third zero, some -0.0: the rest summed on threads", 900, 0.3, true, -1},
      {"every input zero: all sums stay +0", 257, 1.0, false, -1},
      {"one nonzero input", 301, 0, false, 150},
  };
  std::mt19937 gen(33);
  for (const Case& c : cases) {
    std::vector<TComplexRec> x = AsComplex(Scattered(gen, c.n, -3000, 3000));
    std::bernoulli_distribution zero(c.zeroShare);
    std::bernoulli_distribution negative(0.5);
    for (int j = 0; j < c.n; ++j) {
      const bool zeroed = c.onlyNonzero >= 0 ? j != c.onlyNonzero : zero(gen);
      if (zeroed)
        x[j] = c.negativeZeros && negative(gen) ? TComplexRec{-0.0, -0.0, 0, 0} : MakeComplex(0, 0);
    }
    for (const TrigKernel path : TrigPaths()) {
      for (int dir : {1, -1}) {
        std::vector<TComplexRec> want;
        reference::DftPerElement(x, want, dir, path);
        for (int threads : {1, 7}) {
          ThreadCount tc(threads);
          std::vector<TComplexRec> got;
          DFT(x, got, dir, -1, path);
          EXPECT_EQ(FirstDifference(got, want), -1) << c.fault << " (" << PathName(path) << ", dir "
                                                    << dir << ", " << threads << " threads)";
        }
      }
    }
  }
}

TEST(SmoothSpectrum, DefaultRingAtThreshold200) {
  const std::vector<TPoint> ring = DefaultRing();
  std::vector<TPoint> out(200, TPoint{-7, -7});
  SpectrumBuffers buffers;
  int survivors = 0;
  int calls = 0;
  double mag0 = 0;
  const SpectrumStats st =
      SmoothSpectrum(ring.data(), 200, 200, out.data(), buffers, [&](int j, const TComplexRec& c) {
        EXPECT_EQ(j, calls) << "coefficients in order";
        ++calls;
        if (j == 0) mag0 = c.mag;
        if (!(200 > c.mag)) ++survivors;
      });
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f", st.avg, st.mx);
  EXPECT_STREQ(text, "847.32 352.80");
  EXPECT_EQ(calls, 200);
  EXPECT_EQ(survivors, 146);
  const std::vector<TPoint> head(out.begin(), out.begin() + 4);
  EXPECT_EQ(head, (std::vector<TPoint>{{426, 250}, {466, 256}, {400, 259}, {421, 266}}));
  // Coefficient 0, N times the centroid, is the largest.
  EXPECT_NEAR(mag0, 70560, 1);
  EXPECT_EQ(st.mx, mag0 / 200);
  // The inverse records stay for the command's debug lines.
  ASSERT_EQ(buffers.xtmp.size(), 200u);
  for (int j = 0; j < 200; ++j) {
    EXPECT_EQ(out[j].x, RoundHalfUp(buffers.xtmp[j].re));
    EXPECT_EQ(out[j].y, RoundHalfUp(buffers.xtmp[j].im));
  }
}

TEST(SmoothSpectrum, StatisticsDescribeTheUnfilteredSpectrum) {
  const std::vector<TPoint> ring = DefaultRing();
  std::vector<TPoint> low(200);
  std::vector<TPoint> high(200);
  SpectrumBuffers b1;
  SpectrumBuffers b2;
  std::vector<TComplexRec> seenLow;
  std::vector<TComplexRec> seenHigh;
  const SpectrumStats s1 = SmoothSpectrum(ring.data(), 200, 200, low.data(), b1,
                                          [&](int, const TComplexRec& c) { seenLow.push_back(c); });
  const SpectrumStats s2 =
      SmoothSpectrum(ring.data(), 200, 3000, high.data(), b2,
                     [&](int, const TComplexRec& c) { seenHigh.push_back(c); });
  EXPECT_EQ(s1.avg, s2.avg);
  EXPECT_EQ(s1.mx, s2.mx);
  EXPECT_TRUE(SameRecords(seenLow, seenHigh));
  EXPECT_NE(low, high);
  // After the run xout holds the filtered spectrum: weak coefficients are zero records.
  for (int j = 0; j < 200; ++j) {
    if (3000 > seenHigh[j].mag) {
      EXPECT_TRUE(SameRecords({b2.xout[j]}, {MakeComplex(0, 0)})) << j;
    } else {
      EXPECT_TRUE(SameRecords({b2.xout[j]}, {seenHigh[j]})) << j;
    }
  }
}

struct ThresholdCase {
  const char* fault;
  std::vector<TPoint> points;
  double threshold;
  std::vector<TPoint> expected;
};

std::vector<TPoint> Centroids(const std::vector<TPoint>& pts) {
  int64_t sx = 0;
  int64_t sy = 0;
  for (const TPoint& p : pts) {
    sx += p.x;
    sy += p.y;
  }
  const int n = static_cast<int>(pts.size());
  return std::vector<TPoint>(n, TPoint{RoundHalfUp(static_cast<double>(sx) / n),
                                       RoundHalfUp(static_cast<double>(sy) / n)});
}

// What keeping every coefficient gives for integer input: the points again,
// except that the rounding rule maps a negative integer c to c + 1.
std::vector<TPoint> IntegerRoundTrip(std::vector<TPoint> pts) {
  // -3 is expected back as -2 and -1 as 0, while zero and positive values stay. The list is taken
  // by value, so the caller's points remain usable as the input of the same row.
  for (TPoint& p : pts) {
    if (p.x < 0) ++p.x;
    if (p.y < 0) ++p.y;
  }
  return pts;
}

TEST(SmoothSpectrum, ThresholdExtremes) {
  std::mt19937 gen(9);
  const std::vector<TPoint> ring = DefaultRing();
  const std::vector<TPoint> walk = RandomWalk(gen, 150);
  const std::vector<TPoint> wide = Scattered(gen, 120, -30000, 30000);
  const std::vector<TPoint> square = {
      {1000, 1000}, {1011, 1000}, {1011, 1011}, {1000, 1011}, {1000, 1005}};
  const ThresholdCase cases[] = {
      // Every magnitude is >= 0, so nothing is removed and integers come back.
      {"threshold 0 removes a coefficient of the ring", ring, 0, ring},
      {"threshold 0 removes a coefficient of a walk", walk, 0, IntegerRoundTrip(walk)},
      {"threshold 0 changes negative coordinates other than by the rounding rule", wide, 0,
       IntegerRoundTrip(wide)},
      // Coefficient 0 (about 70 560) is the only one above 50 000 on the ring;
      // the circle itself, coefficient 1, is about 36 000.
      {"a threshold above all but coefficient 0 does not give the ring's centroid", ring, 50000,
       Centroids(ring)},
      {"a threshold above all but coefficient 0 does not give the square's centroid", square, 1000,
       Centroids(square)},
      {"no surviving coefficient does not give the origin", ring, 1e12,
       std::vector<TPoint>(200, TPoint{0, 0})},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const int n = static_cast<int>(c.points.size());
    std::vector<TPoint> out(n, TPoint{-7, -7});
    SpectrumBuffers b;
    SmoothSpectrum(c.points.data(), n, c.threshold, out.data(), b, nullptr);
    EXPECT_EQ(out, c.expected);
  }
}

// Largest excess of a coefficient difference over what the vectorised sine and
// cosine may cause: 1e-12 of the coefficient's size, plus one step of the
// 8-decimal truncation when the two sums straddle a step. 0 when within.
double ExcessDeviation(const std::vector<TComplexRec>& got, const std::vector<TComplexRec>& want) {
  double worst = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    // For the ring's coefficient 0, about 70560 long, this allows 7.1e-8 + 1.5e-8 = 8.6e-8 per
    // part. For a coefficient near zero only the truncation step remains. The loop runs over want,
    // so got must be at least as long.
    const double allowed = 1e-12 * want[k].mag + 1.5e-8;
    worst = std::max(worst, std::fabs(got[k].re - want[k].re) - allowed);
    worst = std::max(worst, std::fabs(got[k].im - want[k].im) - allowed);
  }
  return worst;
}

TEST(DFT, VectorisedSumsStayWithinOnePartIn1e12OfThePlatformSums) {
  if (!VectorTrigInUse()) GTEST_SKIP() << "no vectorised sine/cosine in this build or on this CPU";
  // The raw sums, before the truncation to 8 decimals hides most differences.
  std::mt19937 gen(8);
  const std::vector<std::vector<TPoint>> inputs = {DefaultRing(), NoisyRing(gen, 509, 180, 45),
                                                   RandomWalk(gen, 300),
                                                   Scattered(gen, 256, -20000, 20000)};
  constexpr int L = detail::kVectorTrigLanes;
  for (const auto& pts : inputs) {
    const int n = static_cast<int>(pts.size());
    SCOPED_TRACE(n);
    std::vector<double> xr(n);
    std::vector<double> xi(n);
    for (int j = 0; j < n; ++j) {
      xr[j] = pts[j].x;
      xi[j] = pts[j].y;
    }
    double worst = 0;
    for (int k0 = 0; k0 < n; k0 += L) {
      double w[L];
      double re[L];
      double im[L];
      for (int l = 0; l < L; ++l) w[l] = k0 + l < n ? -6.283185307179586 * (k0 + l) / n : 0;
      detail::VectorTrigSums(xr.data(), xi.data(), n, w, re, im);
      for (int l = 0; l < L && k0 + l < n; ++l) {
        double wantRe = 0;
        double wantIm = 0;
        for (int j = 0; j < n; ++j) {
          const double a = j * w[l];
          const double s = std::sin(a);
          const double c = std::cos(a);
          wantRe = wantRe + xr[j] * c - xi[j] * s;
          wantIm = wantIm + xi[j] * c + xr[j] * s;
        }
        const double size = std::hypot(wantRe, wantIm);
        worst =
            std::max(worst, std::max(std::fabs(re[l] - wantRe), std::fabs(im[l] - wantIm)) / size);
      }
    }
    EXPECT_LE(worst, 1e-12);
  }
}

TEST(SmoothSpectrum, MatchesTheSequentialReferenceOnRandomPolylines) {
  // With the vectorised sine/cosine the coefficients may move by rounding
  // noise; the rounded points must not.
  std::mt19937 gen(2024);
  struct Input {
    const char* fault;  // the input on which the fast transform departs from the reference
    std::vector<TPoint> points;
    double threshold;
  };
  std::vector<Input> inputs = {{"the default ring", DefaultRing(), 200}};
  for (int t = 0; t < 4; ++t) {
    inputs.push_back(
        {"a noisy ring", NoisyRing(gen, 150 + 97 * t, 180, 45 + 10 * t), 200.0 + 300 * t});
    inputs.push_back({"a random walk", RandomWalk(gen, 211 + 50 * t), 100.0 + 400 * t});
    inputs.push_back(
        {"scattered points", Scattered(gen, 173 + 31 * t, -2000, 2000), 2000.0 * (t + 1)});
  }
  inputs.push_back({"large coordinates", Scattered(gen, 256, -2000000, 2000000), 1e6});
  const std::vector<TrigKernel> paths = TrigPaths();
  for (const Input& in : inputs) {
    SCOPED_TRACE(std::string(in.fault) + " n " + std::to_string(in.points.size()));
    const int n = static_cast<int>(in.points.size());
    std::vector<TPoint> want(n);
    SpectrumBuffers ref;
    const SpectrumStats sw =
        reference::SmoothSpectrum(in.points.data(), n, in.threshold, want.data(), ref);
    std::vector<TComplexRec> refForward;
    reference::DFT(ref.xin, refForward, 1, -1);
    for (const TrigKernel path : paths) {
      SCOPED_TRACE(PathName(path));
      std::vector<TPoint> got(n);
      SpectrumBuffers b;
      std::vector<TComplexRec> forward;
      const SpectrumStats sg = SmoothSpectrum(
          in.points.data(), n, in.threshold, got.data(), b,
          [&](int, const TComplexRec& c) { forward.push_back(c); }, path);
      EXPECT_EQ(got, want);
      EXPECT_LE(ExcessDeviation(forward, refForward), 0);
      EXPECT_LE(ExcessDeviation(b.xtmp, ref.xtmp), 0);
      EXPECT_NEAR(sg.avg, sw.avg, 1e-12 * sw.avg);
      EXPECT_NEAR(sg.mx, sw.mx, 1e-12 * sw.mx);
      if (path == TrigKernel::Scalar) {
        // The platform's sin/cos: the sequential procedure's bits.
        EXPECT_TRUE(SameRecords(forward, refForward));
        EXPECT_TRUE(SameRecords(b.xtmp, ref.xtmp));
        EXPECT_EQ(sg.avg, sw.avg);
        EXPECT_EQ(sg.mx, sw.mx);
      } else {
        // The vectorised routine: the bits of one evaluation per pair.
        std::vector<TPoint> perElement(n);
        SpectrumBuffers pe;
        const SpectrumStats sp = reference::SmoothSpectrumPerElement(
            in.points.data(), n, in.threshold, perElement.data(), pe, path);
        std::vector<TComplexRec> peForward;
        reference::DftPerElement(pe.xin, peForward, 1, path);
        EXPECT_EQ(got, perElement);
        EXPECT_EQ(FirstDifference(forward, peForward), -1);
        EXPECT_EQ(FirstDifference(b.xout, pe.xout), -1);
        EXPECT_EQ(FirstDifference(b.xtmp, pe.xtmp), -1);
        EXPECT_EQ(sg.avg, sp.avg);
        EXPECT_EQ(sg.mx, sp.mx);
      }
    }
  }
}

}  // namespace
}  // namespace pelorin
