// Save as, attacked: the SVG must be the curve the surface shows (the
// closing line, the strokes as the style draws them) at the surface's size
// in pixels.

#include <string>
#include <vector>

#include "actions/SaveResult.h"
#include "core/DrawnCurve.h"
#include "tests/faults/FaultFixture.h"
#include "tests/support/SvgPaths.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;
using test_support::ParseSvg;
using test_support::SegmentsOf;
using test_support::SvgDrawing;

constexpr const char* kTwoStrokes = "10,10\n480,15\n250,490\nstroke\n-30,7\n600,620\n320,200\n";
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

const SvgCase kSvgCases[] = {
    {"DouglasPeucker on the ring: the closing segment was missing", nullptr, "DouglasPeucker",
     true, true},
    {"a closed two-stroke result lacked the line from the last stroke back to the first point",
     kTwoStrokes, "DouglasPeucker", true, true},
    {"SmoothFIR draws through a separator; the SVG split it into strokes and left it open",
     kTwoStrokes, "SmoothFIR", true, false},
    {"a closed result whose segments cross was left open", kCrossing, "DouglasPeucker", true,
     true},
    {"a closed result 30 000 px off the surface was left open", kFarOut, "DouglasPeucker", true,
     true},
    {"a points file as loaded, closed by ResetPoints, was saved open", kTwoStrokes, nullptr, true,
     true},
    {"with chkClosedCurve unchecked there is no closing line to add", kTwoStrokes,
     "DouglasPeucker", false, true},
};

class SavedSvg : public FaultTest, public ::testing::WithParamInterface<SvgCase> {};

TEST_P(SavedSvg, DrawsTheSegmentsTheSurfaceDrawsAtItsSizeInPixels) {
  const SvgCase& c = GetParam();
  host.checks[CheckSetting::ClosedCurve] = c.closed;
  if (c.file != nullptr) Drop(Input("in.txt", c.file));
  if (c.command != nullptr) program.Run(c.command);
  ASSERT_TRUE(host.messages.empty()) << host.messages.front();
  const Workspace& ws = program.ws();
  ASSERT_GT(ws.nCount, 2);

  const std::string path = box.InPath("r.svg");
  program.SaveResult(path, ResultFormat::Svg);
  const SvgDrawing svg = ParseSvg(ReadBytes(path));

  ASSERT_EQ(svg.error, "");
  EXPECT_EQ(svg.width.toStdString(), "500") << "a size in millimetres is no size in pixels";
  EXPECT_EQ(svg.height.toStdString(), "500");
  EXPECT_EQ(svg.viewBox.toStdString(), "0 0 500 500");
  const DrawnCurve drawn = BuildDrawnCurve(
      ws.pcur.data(), ws.nCount, DrawRule{c.honourSeparators, c.closed, ws.pcur[0]});
  EXPECT_EQ(SegmentsOf(svg), SegmentsOf(drawn));
  if (c.closed) {
    ASSERT_FALSE(svg.paths.empty());
    EXPECT_EQ(svg.paths.back().back(), ws.pcur[0]) << "the last path ends where the curve began";
  }
}

INSTANTIATE_TEST_SUITE_P(Svg, SavedSvg, ::testing::ValuesIn(kSvgCases), RowName());

}  // namespace
}  // namespace pelorin::faults
