// SmoothFIR and SmoothFFT end to end.

#include <cstdio>
#include <string>
#include <vector>

#include "core/FourierSmoother.h"
#include "render/Colors.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Pixels.h"
#include "tests/support/Printing.h"

namespace pelorin::testing {
namespace {

using test_support::AnyColourNear;
using test_support::CountColour;
using test_support::PrintTo;
using test_support::RowName;

using SmoothCommands = ProgramTest;

// The parentheses matter: with braces this would be a string of two characters, the one with code
// 37 and a slash.
const std::string kSlashes(37, '/');

// SmoothFIR's log, outputs and labels. With the debug toggle down the log
// is the header, the window's weights (eight decimals) and every output
// point; up, it stays empty.
struct FirLogCase {
  const char* fault;
  const char* points;  // a points file loaded first; nullptr: the default ring
  int kernelParam;
  bool debug;
  // Its size is also the offset of pout[0] in the log; empty when no log is expected.
  std::vector<std::string> head;     // the log before the first output point
  std::vector<TPoint> firstOutputs;  // pcur from 0 after the run
};

// The weights fall by halves towards the middle of the window and are scaled to a sum of 1: 4, 2,
// 1, 2, 4 over 13 for M = 5. Output i takes the points from i onwards, wrapping at the end. In the
// last row x is 0, 10, 20, so pout[0] is 0.4 * 0 + 0.2 * 10 + 0.4 * 20 = 10 and pout[1] is 0.4 *
// 10 + 0.2 * 20 + 0.4 * 0 = 8.
const FirLogCase kFirLogs[] = {
    {"the default run's log is not header, weights and points",
     nullptr,
     2,
     true,
     {kSlashes, "N: 200, M: 2", kSlashes, "0.50000000", "0.50000000"},
     {{439, 253}, {425, 258}, {405, 263}, {405, 267}}},
    {"a log is written with the debug toggle up", nullptr, 2, false, {}, {{439, 253}}},
    {"a longer window's weights are not printed in window order",
     nullptr,
     5,
     true,
     {kSlashes, "N: 200, M: 5", kSlashes, "0.30769231", "0.15384615", "0.07692308", "0.15384615",
      "0.30769231"},
     {}},
    // Window 3 on 3 points: 0.4, 0.2, 0.4.
    {"KernelParam is not cut to the point count",
     "0,0\n10,0\n20,0\n",
     128,
     true,
     {kSlashes, "N: 3, M: 3", kSlashes, "0.40000000", "0.20000000", "0.40000000"},
     {{10, 0}, {8, 0}, {12, 0}}},
};

class FirLog : public ProgramTest, public ::testing::WithParamInterface<FirLogCase> {};

TEST_P(FirLog, ShowsTheWindowAndEveryOutput) {
  const FirLogCase& c = GetParam();
  if (c.points != nullptr) Load(WritePoints("points.txt", c.points));
  // Read after the load, which changes the count; the filter itself must keep it.
  const int N = program.ws().nCount;
  host.checks[CheckSetting::Debug] = c.debug;
  host.spins[SpinSetting::KernelParam] = c.kernelParam;
  program.Run("SmoothFIR");
  const std::vector<std::string> log = Log();
  const Workspace& ws = program.ws();
  if (!c.debug) {
    EXPECT_TRUE(log.empty()) << c.fault;
  } else {
    // Fatal, because the comparisons below index the log up to this size.
    ASSERT_EQ(log.size(), c.head.size() + N) << c.fault;
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + c.head.size()), c.head)
        << c.fault;
    // The first three lines are the header. A weight is "0." and eight digits, so ten characters.
    for (size_t i = 3; i < c.head.size(); ++i) EXPECT_EQ(log[i].size(), 10u) << "weight " << i - 3;
    for (int i = 0; i < N; ++i) {
      // The log names pout while the check reads pcur: after the commit both hold the same points.
      ASSERT_EQ(log[c.head.size() + i], "pout[" + std::to_string(i) +
                                            "]: " + std::to_string(ws.pcur[i].x) + ", " +
                                            std::to_string(ws.pcur[i].y))
          << c.fault;
    }
  }
  EXPECT_EQ(Prefix(ws.pcur, static_cast<int>(c.firstOutputs.size())), c.firstOutputs) << c.fault;
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: " + std::to_string(N));
  EXPECT_EQ(ws.nCount, N);
  EXPECT_TRUE(Output("zzzSmoothFIR-2021.bmp"));
  EXPECT_EQ(host.Lines(ListId::Vertices).size(), static_cast<size_t>(N));
  EXPECT_EQ(program.surface().PenColor(), clBlue);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirLog, ::testing::ValuesIn(kFirLogs), RowName());

struct SeedNameCase {
  const char* fault;
  const char* seed;
  const char* file;
};

// Each slash becomes an underscore and the dots stay, so ../../escape ends up as .._.._escape, one
// file name with no directory in it.
const SeedNameCase kSeedNames[] = {
    {"the seed as typed", "2021", "zzzSmoothFIR-2021.bmp"},
    {"a word typed without InitRandom", "hello", "zzzSmoothFIR-hello.bmp"},
    {"a path cannot leave the directory", "../../escape", "zzzSmoothFIR-.._.._escape.bmp"},
};

class FirSnapshot : public ProgramTest, public ::testing::WithParamInterface<SeedNameCase> {};

TEST_P(FirSnapshot, IsNamedAfterTheSeedText) {
  // Taken before the seed text changes, to show that the new text alone does not make a new ring.
  const std::vector<TPoint> ring = Prefix(program.ws().pinn, 200);
  host.seedText = GetParam().seed;
  program.Run("SmoothFIR");
  EXPECT_TRUE(Output(GetParam().file)) << GetParam().fault;
  EXPECT_EQ(Prefix(program.ws().pinn, 200), ring) << "the drawing shows the old ring";
  EXPECT_EQ(host.seedText, GetParam().seed) << "the box is not rewritten";
}

INSTANTIATE_TEST_SUITE_P(Cases, FirSnapshot, ::testing::ValuesIn(kSeedNames), RowName());

TEST_F(SmoothCommands, FftSnapshotIsNamedAfterTheSeedText) {
  host.seedText = "a/b";
  program.Run("SmoothFFT");
  EXPECT_TRUE(Output("zzzSmoothFFT-a_b.bmp"));
}

// Marker interiors: discs are filled white, rings show what lies below. On a
// gray backdrop with Hold-on the surface has white pixels only where a disc was filled.
class Markers : public ProgramTest {
 protected:
  // Returns void because ASSERT_TRUE leaves the function it stands in without a value.
  void LoadGray() {
    ASSERT_TRUE(SavePicture(host.PathOf("gray.bmp"), FlatImage(500, 500, kGray), "BMP"));
    Load(host.PathOf("gray.bmp"));
  }
  static constexpr TColor kGray = PackRGB(128, 128, 128);
};

TEST_F(Markers, FirAfterItsOwnClearingDrawsWhiteDiscs) {
  program.Run("SmoothFIR");  // Hold-on unchecked: the clearing leaves the brush solid white
  EXPECT_FALSE(program.surface().BrushIsClear());
  EXPECT_EQ(program.surface().BrushColor(), clWhite);
  LoadGray();
  // Hold-on skips the clearing, so the second run fills its markers with the brush the first one
  // left behind.
  host.checks[CheckSetting::HoldOn] = true;
  program.Run("SmoothFIR");
  const QImage& img = program.surface().Image();
  int discs = 0;
  for (int i = 0; i < 200; ++i) {
    const TPoint p = program.ws().pcur[i];
    if (AnyColourNear(img, p.x, p.y, 1, clWhite)) ++discs;
  }
  // Markers and lines drawn later can cover an earlier interior, so about half is demanded rather
  // than all 200.
  EXPECT_GT(discs, 100) << "most markers show a white interior";
}

TEST_F(Markers, FirWithHoldOnRightAfterResetPointsDrawsRings) {
  LoadGray();
  // Has to be set before SmoothFIR runs: its clearing would make the brush solid white again and
  // the markers would be discs.
  host.checks[CheckSetting::HoldOn] = true;
  program.Run("ResetPoints");  // leaves the brush clear
  program.Run("SmoothFIR");
  EXPECT_TRUE(program.surface().BrushIsClear());
  EXPECT_EQ(CountColour(program.surface().Image(), clWhite), 0) << "no marker was filled";
  EXPECT_GT(CountColour(program.surface().Image(), clBlue), 200);
}

TEST_F(SmoothCommands, FftOnTheDefaultRingShowsTheSpectrumStatistics) {
  host.labels[LabelId::Info2] = "untouched";
  program.Run("SmoothFFT");
  EXPECT_EQ(host.labels[LabelId::Info4], "avg: 847.32; mx: 352.80");
  EXPECT_EQ(host.labels[LabelId::Info2], "untouched") << "SmoothFFT does not update info 2";
  const Workspace& ws = program.ws();
  EXPECT_EQ(Prefix(ws.pcur, 4),
            (std::vector<TPoint>{{426, 250}, {466, 256}, {400, 259}, {421, 266}}));
  EXPECT_EQ(ws.nCount, 200);
  EXPECT_TRUE(Output("zzzSmoothFFT-2021.bmp"));
  EXPECT_EQ(host.Lines(ListId::Vertices).size(), 200u);
  EXPECT_TRUE(Log().empty());
}

TEST_F(SmoothCommands, AHighThresholdChangesTheDrawingButNotTheStatistics) {
  program.Run("SmoothFFT");
  // copy() gives the picture pixels of its own, apart from the surface that is drawn on later.
  const QImage low = program.surface().Image().copy();
  const std::vector<TPoint> lowResult = Prefix(program.ws().pcur, 200);
  // Brings back the input points; without it the second run would smooth the first one's result,
  // and the statistics could differ for that reason.
  program.Run("ResetPoints");
  host.spins[SpinSetting::FilterThresh] = 3000;
  program.Run("SmoothFFT");
  EXPECT_EQ(host.labels[LabelId::Info4], "avg: 847.32; mx: 352.80");
  EXPECT_FALSE(program.surface().Image() == low);
  EXPECT_NE(Prefix(program.ws().pcur, 200), lowResult);
}

TEST_F(SmoothCommands, FftWithDebugDownLogsBothSpectraAndThePoints) {
  host.checks[CheckSetting::Debug] = true;
  // Saved ahead of the run, which replaces pcur with its result.
  const std::vector<TPoint> input = Prefix(program.ws().pcur, 200);
  program.Run("SmoothFFT");
  const std::vector<std::string> log = Log();
  // 200 lines each for xout, xtmp and pout, in that order, hence the offsets 200 and 400 below.
  ASSERT_EQ(log.size(), 600u);

  // The same spectra computed directly, printed with the C library.
  std::vector<TComplexRec> xout;
  // The hook is how xout reaches the test. It appends in call order, so the loop below relies on
  // the calls coming from j = 0 upwards; xtmp is read from buffers after the call.
  CoefficientHook keep = [&](int, const TComplexRec& c) { xout.push_back(c); };
  SpectrumBuffers buffers;
  std::vector<TPoint> out(200);
  SmoothSpectrum(input.data(), 200, 200.0, out.data(), buffers, keep);
  auto line = [](const char* name, int j, const TComplexRec& c) {
    char text[256];
    std::snprintf(text, sizeof text, "%s[%d]: %.4f + %.4f (%.4f, %.4f)", name, j, c.re, c.im, c.mag,
                  c.phase);
    return std::string(text);
  };
  for (int j = 0; j < 200; ++j) {
    ASSERT_EQ(log[j], line("xout", j, xout[j]));
    ASSERT_EQ(log[200 + j], line("xtmp", j, buffers.xtmp[j]));
    ASSERT_EQ(log[400 + j], "pout[" + std::to_string(j) + "]: " + std::to_string(out[j].x) + ", " +
                                std::to_string(out[j].y));
  }
  EXPECT_EQ(log[0].rfind("xout[0]: ", 0), 0u);
}

TEST_F(SmoothCommands, FftLogsOfTheThreePointRingShowNoNegativeZero) {
  // A coefficient whose imaginary part truncates to zero must print as
  // +0.0000, and its phase follows the sign of that zero.
  struct Case {
    const char* fault;
    // Index into the log; the xout lines come first, so it is also the coefficient's index.
    size_t line;
    const char* expected;
  };
  // With a negative real part the phase is 3.1416 when the imaginary part is +0.0 and -3.1416 when
  // it is -0.0, so the zero's sign has to be cleared before the phase is taken.
  const Case cases[] = {
      {"im truncated to -0.0 printed as -0.0000", 1, "xout[1]: 90.0333 + 0.0000 (90.0333, 0.0000)"},
      {"phase of (-x, -0.0) printed as -3.1416", 2, "xout[2]: -0.0333 + 0.0000 (0.0333, 3.1416)"},
  };
  // InitRandom builds the ring from these settings, so they must be in place before it runs.
  host.spins[SpinSetting::NumPoints] = 3;
  host.spins[SpinSetting::BLRadius] = 30;
  host.spins[SpinSetting::RndRange] = 0;
  program.Run("InitRandom");
  host.checks[CheckSetting::Debug] = true;
  program.Run("SmoothFFT");
  const std::vector<std::string> log = Log();
  ASSERT_GT(log.size(), 2u);
  for (const Case& c : cases) EXPECT_EQ(log[c.line], c.expected) << c.fault;
}

TEST_F(SmoothCommands, RndColorsPicksOneDimColourForTheWholeRun) {
  host.checks[CheckSetting::RndColors] = true;
  program.Run("SmoothFIR");
  const TColor pen = program.surface().PenColor();
  const int gray = GrayOf(RedOf(pen), GreenOf(pen), BlueOf(pen));
  EXPECT_GT(gray, 32);
  EXPECT_LT(gray, 160);
  // Points from well apart in the drawing, to catch a colour picked anew on the way.
  for (const int i : {0, 75, 150}) {
    const TPoint p = program.ws().pcur[i];
    EXPECT_TRUE(AnyColourNear(program.surface().Image(), p.x, p.y, 1, pen)) << i;
  }
  EXPECT_EQ(CountColour(program.surface().Image(), clBlue), 0) << "the whole run in the one colour";
}

}  // namespace
}  // namespace pelorin::testing
