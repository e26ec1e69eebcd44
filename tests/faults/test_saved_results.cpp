// Save as, attacked: the SVG must be the curve the surface shows (the
// closing line, the strokes as the style draws them) at the surface's size
// in pixels; a large PNG must keep the window answering and be stoppable.

#include <QImage>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "actions/SaveResult.h"
#include "core/DrawnCurve.h"
#include "tests/faults/FaultFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/SvgPaths.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;
using test_support::ParseSvg;
using test_support::SegmentsOf;
using test_support::SvgDrawing;

// The line without coordinates is a separator item, so this gives two strokes of three points. In
// the second stroke, -30,7 and 600,620 lie outside the 500 x 500 surface.
constexpr const char* kTwoStrokes = "10,10\n480,15\n250,490\nstroke\n-30,7\n600,620\n320,200\n";
// The first segment, 100,100 to 400,400, is crossed by the third, 400,100 to 100,400, at 250,250.
constexpr const char* kCrossing = "100,100\n400,400\n400,100\n100,400\n250,50\n";
constexpr const char* kFarOut = "-30000,-30000\n30000,-30000\n30000,30000\n-30000,30000\n0,1\n";

struct SvgCase {
  const char* fault;
  const char* file;     // points loaded first; nullptr: the default ring
  const char* command;  // run on it; nullptr: none (the input as drawn)
  bool closed;          // chkClosedCurve
  // How the expected curve is drawn: the pen lifts at separators (all but
  // the smoothers), and the closing line's target (the first point).
  bool honourSeparators;
};

// SmoothFIR is the row with honourSeparators false: its expected curve runs on from 250,490 to the
// second stroke, where the other two-stroke rows lift the pen.
const SvgCase kSvgCases[] = {
    {"DouglasPeucker on the ring: the closing segment was missing", nullptr, "DouglasPeucker", true,
     true},
    {"a closed two-stroke result lacked the line from the last stroke back to the first point",
     kTwoStrokes, "DouglasPeucker", true, true},
    {"SmoothFIR draws through a separator; the SVG split it into strokes and left it open",
     kTwoStrokes, "SmoothFIR", true, false},
    {"a closed result whose segments cross was left open", kCrossing, "DouglasPeucker", true, true},
    {"a closed result 30 000 px off the surface was left open", kFarOut, "DouglasPeucker", true,
     true},
    {"a points file as loaded, closed by ResetPoints, was saved open", kTwoStrokes, nullptr, true,
     true},
    {"with chkClosedCurve unchecked there is no closing line to add", kTwoStrokes, "DouglasPeucker",
     false, true},
};

class SavedSvg : public FaultTest, public ::testing::WithParamInterface<SvgCase> {};

TEST_P(SavedSvg, DrawsTheSegmentsTheSurfaceDrawsAtItsSizeInPixels) {
  const SvgCase& c = GetParam();
  // Set before the load, because the row without a command saves the curve just as the load drew
  // it.
  host.checks[CheckSetting::ClosedCurve] = c.closed;
  if (c.file != nullptr) Drop(Input("in.txt", c.file));
  if (c.command != nullptr) program.Run(c.command);
  // A refused load reports through a message and throws nothing; the ring would stay current and
  // the row would test the wrong curve.
  ASSERT_TRUE(host.messages.empty()) << host.messages.front();
  const Workspace& ws = program.ws();
  // With two points the closing line would merely retrace the one segment, and a missing one could
  // go unnoticed.
  ASSERT_GT(ws.nCount, 2);

  const std::string path = box.InPath("r.svg");
  program.SaveResult(path, ResultFormat::Svg);
  const SvgDrawing svg = ParseSvg(ReadBytes(path));

  ASSERT_EQ(svg.error, "");
  EXPECT_EQ(svg.width.toStdString(), "500") << "a size in millimetres is no size in pixels";
  EXPECT_EQ(svg.height.toStdString(), "500");
  // With the view box equal to the size, one SVG unit is one pixel, so path coordinates compare
  // directly with the workspace's points.
  EXPECT_EQ(svg.viewBox.toStdString(), "0 0 500 500");
  // The expected curve is rebuilt from the committed points, with the first point as the target of
  // the closing line.
  const DrawnCurve drawn = BuildDrawnCurve(ws.pcur.data(), ws.nCount,
                                           DrawRule{c.honourSeparators, c.closed, ws.pcur[0]});
  EXPECT_EQ(SegmentsOf(svg), SegmentsOf(drawn));
  if (c.closed) {
    ASSERT_FALSE(svg.paths.empty());
    // For the two-stroke file the last path must end at 10,10, the start of the first stroke, and
    // not at the start of its own stroke.
    EXPECT_EQ(svg.paths.back().back(), ws.pcur[0]) << "the last path ends where the curve began";
  }
}

INSTANTIATE_TEST_SUITE_P(Svg, SavedSvg, ::testing::ValuesIn(kSvgCases), RowName());

// ---------------------------------------------------------------- PNG

// What interrupts a PNG save of a 1200 x 1200 picture (19 bands of rows).
enum class Interrupt { None, CancelInTheBox, Stop, Close };

struct PngCase {
  const char* fault;
  Interrupt interrupt;
};

const PngCase kPngCases[] = {
    {"Save as PNG of a large picture froze the window: no event ran until it was written",
     Interrupt::None},
    {"the progress box's Cancel must end the save with nothing written", Interrupt::CancelInTheBox},
    {"STOP or Esc during the save could not end it", Interrupt::Stop},
    {"a close during the save waited for the whole picture", Interrupt::Close},
};

class SavedPng : public FaultTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(SavedPng, PumpsShowsProgressAndStopsWithNothingWritten) {
  const PngCase& c = GetParam();
  // Noise: every pixel its own, so a lossy or shifted encoding shows.
  QImage noise(1200, 1200, QImage::Format_RGB32);
  // The fixed seed gives the same picture on every run.
  std::mt19937 random(7);
  for (int y = 0; y < noise.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x) row[x] = 0xff000000u | (random() & 0xffffffu);
  }
  Drop(Input("noise.bmp", test_support::BytesAs<std::string>(test_support::EncodeBmp(noise))));
  ASSERT_EQ(program.surface().Width(), 1200);
  // Taken after noise.bmp is written, so the input counts as already there and a difference can
  // come from the save alone.
  const std::set<std::string> before = Sandbox::Entries(box.InPath(""));

  std::vector<CursorKind> cursorAtPump;
  // Runs inside SaveResult, so STOP and Close arrive while the save is still on the stack. They
  // fire at the third pump exactly, once the save is under way, and are not repeated at later
  // pumps.
  host.onPump = [&](int) {
    cursorAtPump.push_back(host.Cursor());
    if (cursorAtPump.size() != 3) return;
    if (c.interrupt == Interrupt::Stop) program.Run("STOP");
    if (c.interrupt == Interrupt::Close) program.Close();
  };
  // Returning false is the press of Cancel, here at the third report.
  host.onProgress = [&](long long, long long) {
    return !(c.interrupt == Interrupt::CancelInTheBox && host.progress.size() == 3);
  };
  // Reports left over from loading the picture would shift the count of three.
  host.progress.clear();
  const std::string path = box.InPath("r.png");
  EXPECT_EQ(ErrorOf([&] { program.SaveResult(path, ResultFormat::Png); }), "<no error>");

  // Fewer than three pumps would also mean that Stop and Close were never sent.
  ASSERT_GE(cursorAtPump.size(), 3u) << "the window got no events during the save";
  EXPECT_EQ(cursorAtPump.front(), CursorKind::Busy);
  EXPECT_EQ(host.Cursor(), CursorKind::Default) << "the busy cursor stayed";
  ASSERT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.front().second, 1200);
  // The progress display must be ended exactly once, whether the save finishes or is stopped.
  EXPECT_EQ(host.progressEnds, 1);
  std::set<std::string> after = Sandbox::Entries(box.InPath(""));
  if (c.interrupt == Interrupt::None) {
    EXPECT_EQ(host.progress.back(), std::make_pair(1200LL, 1200LL));
    // Images of different formats compare unequal, so the decoded file is first brought to RGB32.
    EXPECT_EQ(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32),
              program.surface().Image())
        << "the PNG is not the surface";
    // Removing the expected file lets the comparison below serve finished and stopped saves alike;
    // the returned 1 proves that the file was there.
    EXPECT_EQ(after.erase("r.png"), 1u);
  } else {
    // A Cancel at the third report and a STOP or close at the third pump must each leave three
    // reports, well short of the 19 bands.
    EXPECT_EQ(host.progress.size(), 3u) << "the save went on after it was stopped";
  }
  EXPECT_EQ(after, before) << "a stopped save left a file or a temporary behind";
  if (c.interrupt == Interrupt::Close) {
    // A closing program is not asked to run another command.
    EXPECT_TRUE(program.Closing());
  } else {
    ExpectNextCommandRuns();
  }
}

INSTANTIATE_TEST_SUITE_P(Png, SavedPng, ::testing::ValuesIn(kPngCases), RowName());

}  // namespace
}  // namespace pelorin::faults
