// Freehand strokes, the colour probe and Clear.

#include <string>
#include <vector>

#include "render/Colors.h"
#include "tests/actions/Fixture.h"

namespace pelorin::testing {
namespace {

using Freehand = ProgramTest;

// Each point lies 4 to the right of the one before, and y cycles through 120 to 138, so all points
// differ. Stroke(50) runs from (100, 120) to (296, 120), and its point 10 is (140, 129).
std::vector<TPoint> Stroke(int n) {
  std::vector<TPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({100 + 4 * i, 120 + (i % 7) * 3});
  return points;
}

TEST_F(Freehand, FiftyRecordedMovesBecome49Points) {
  program.DrawModeToggled(true);
  EXPECT_EQ(host.Cursor(), CursorKind::Cross);
  EXPECT_EQ(program.ws().nCount, 0);
  // Raised by hand, so the check after StrokeEnd sees the toggle go from true to false.
  host.drawMode = true;
  const std::vector<TPoint> stroke = Stroke(50);
  for (const TPoint& p : stroke) program.StrokeMove(p.x, p.y, true);
  EXPECT_EQ(program.ws().nCount, 50);
  EXPECT_EQ(program.surface().PenColor(), clFuchsia);
  EXPECT_EQ(program.surface().PenWidth(), 2);
  EXPECT_EQ(program.surface().Pixel(stroke[10].x, stroke[10].y), clFuchsia);

  program.StrokeEnd();
  const Workspace& ws = program.ws();
  EXPECT_FALSE(host.drawMode) << "the toggle goes up";
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(ws.bStop);
  // The release takes one off the count: 50 moves leave 49. The last move drops out of pcur and
  // pout, while pinn still holds all 50.
  EXPECT_EQ(ws.nCount, 49);
  EXPECT_EQ(ws.nPoints, 49);
  EXPECT_EQ(host.spins[SpinSetting::NumPoints], 49);
  const std::vector<TPoint> kept(stroke.begin(), stroke.begin() + 49);
  EXPECT_EQ(Prefix(ws.pinn, 50), stroke);
  EXPECT_EQ(Prefix(ws.pcur, 49), kept);
  EXPECT_EQ(Prefix(ws.pout, 49), kept);
  EXPECT_FALSE(Output("vertices.txt"));

  program.Run("DouglasPeucker");
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: 49");
}

TEST_F(Freehand, MovesWithShiftOrAnotherButtonRecordNothing) {
  program.DrawModeToggled(true);
  // A different pen first, so finding fuchsia and width 2 afterwards proves that the moves set it,
  // not the toggle.
  program.surface().SetPen(clRed, 1);
  const QImage before = program.surface().Image().copy();
  for (const TPoint& p : Stroke(20)) program.StrokeMove(p.x, p.y, false);
  EXPECT_EQ(program.ws().nCount, 0);
  EXPECT_TRUE(program.surface().Image() == before);
  EXPECT_EQ(program.surface().PenColor(), clFuchsia) << "the pen is set on every move";
  EXPECT_EQ(program.surface().PenWidth(), 2);
}

TEST_F(Freehand, AReleaseWithNothingRecordedLeavesMinusOneAndTheNextCommandRefuses) {
  program.DrawModeToggled(true);
  program.StrokeEnd();
  // Zero recorded moves less one gives -1. The box shows 3, which would meet the minimum, so the
  // refusal below has to come from the count and not from the box.
  EXPECT_EQ(program.ws().nCount, -1);
  EXPECT_EQ(host.spins[SpinSetting::NumPoints], 3) << "the box clamps";
  program.Run("DouglasPeucker");
  EXPECT_EQ(host.messages, std::vector<std::string>{"nPoints must be minimum 3."});
}

TEST_F(Freehand, RecordingStopsAtTheCapacity) {
  program.DrawModeToggled(true);
  // Points are laid out row by row, 500 to a row, so no two are equal and an overwritten last slot
  // would show. The five moves past the capacity must be ignored.
  for (int i = 0; i < kCapacity + 5; ++i) program.StrokeMove(i % 500, i / 500, true);
  EXPECT_EQ(program.ws().nCount, kCapacity);
  EXPECT_EQ(program.ws().pinn[kCapacity - 1],
            (TPoint{(kCapacity - 1) % 500, (kCapacity - 1) / 500}));
  program.StrokeEnd();
  EXPECT_EQ(program.ws().nCount, kCapacity - 1);
  EXPECT_EQ(host.spins[SpinSetting::NumPoints], kCapacity - 1);
}

TEST_F(Freehand, ASecondStrokeStartsAgainAtZero) {
  program.DrawModeToggled(true);
  for (const TPoint& p : Stroke(10)) program.StrokeMove(p.x, p.y, true);
  program.StrokeEnd();
  // The first stroke leaves nCount at 9 and this toggle puts it back to 0. Four moves and a
  // release then leave 3, with (330, 330) dropped.
  program.DrawModeToggled(true);
  program.StrokeMove(300, 300, true);
  program.StrokeMove(310, 305, true);
  program.StrokeMove(320, 300, true);
  program.StrokeMove(330, 330, true);
  program.StrokeEnd();
  EXPECT_EQ(program.ws().nCount, 3);
  EXPECT_EQ(Prefix(program.ws().pcur, 3),
            (std::vector<TPoint>{{300, 300}, {310, 305}, {320, 300}}));
}

TEST_F(Freehand, TheProbeReportsColourAndGray) {
  // A point of the green ring, then the white centre.
  program.Probe(422, 250);
  // The last number is the gray value. It agrees with the usual weights 0.299, 0.587 and 0.114:
  // 0.587 * 128 is 75.1, shown as 75.
  EXPECT_EQ(host.labels[LabelId::CurColor], "P[422, 250] = RGB-Gr (0, 128, 0) 75");
  EXPECT_TRUE(host.panelSet);
  EXPECT_EQ(host.panelColour, clGreen);
  program.Probe(250, 250);
  EXPECT_EQ(host.labels[LabelId::CurColor], "P[250, 250] = RGB-Gr (255, 255, 255) 255");
  EXPECT_EQ(host.panelColour, clWhite);

  // Off the surface nothing changes.
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{-1, 10}, {500, 10}, {10, 500}, {10, -3}}) {
    // Each pair is just outside one edge of the 500 by 500 surface, whose last valid coordinate is
    // 499. The label and the panel must keep the values of the previous probe.
    program.Probe(x, y);
    EXPECT_EQ(host.labels[LabelId::CurColor], "P[250, 250] = RGB-Gr (255, 255, 255) 255");
    EXPECT_EQ(host.panelColour, clWhite);
  }
}

TEST_F(Freehand, TheProbeReadsALoadedPicture) {
  ASSERT_TRUE(
      SavePicture(host.PathOf("pic.bmp"), FlatImage(640, 520, PackRGB(200, 100, 50)), "BMP"));
  Load(host.PathOf("pic.bmp"));
  // This point exists only if the surface took the picture's size, since it lies beyond 500 in
  // both directions.
  program.Probe(600, 510);
  EXPECT_EQ(host.labels[LabelId::CurColor], "P[600, 510] = RGB-Gr (200, 100, 50) 124");
  EXPECT_EQ(host.panelColour, PackRGB(200, 100, 50));
}

TEST_F(Freehand, ClearWipesTheImageAreaOnly) {
  ASSERT_TRUE(
      SavePicture(host.PathOf("pic.bmp"), FlatImage(640, 520, PackRGB(200, 100, 50)), "BMP"));
  // With HoldOn set, ResetPoints draws over the picture, so its colour is still there to check
  // outside the image area.
  host.checks[CheckSetting::HoldOn] = true;
  Load(host.PathOf("pic.bmp"));
  program.Run("ResetPoints");
  host.lists[ListId::Debug] = {"something"};
  const std::vector<TPoint> pcur = Prefix(program.ws().pcur, 200);
  // Forgets what loading and drawing recorded, so the single repaint counted below is the one from
  // Clear.
  host.ClearRecord();

  program.Clear();
  DrawSurface& s = program.surface();
  EXPECT_EQ(s.Pixel(422, 250), clWhite);
  // The last pixel of the image area. Column 500 and row 500 are the first ones outside it and
  // keep the picture's colour.
  EXPECT_EQ(s.Pixel(499, 499), clWhite);
  EXPECT_EQ(s.Pixel(500, 10), PackRGB(200, 100, 50)) << "outside the image area stays";
  EXPECT_EQ(s.Pixel(10, 500), PackRGB(200, 100, 50));
  EXPECT_FALSE(s.BrushIsClear());
  EXPECT_EQ(s.BrushColor(), clWhite);
  EXPECT_EQ(s.PenColor(), clBlack);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_TRUE(host.Lines(ListId::Debug).empty());
  // Only pixels are wiped: the points and their count stay.
  EXPECT_EQ(Prefix(program.ws().pcur, 200), pcur);
  EXPECT_EQ(program.ws().nCount, 200);
}

}  // namespace
}  // namespace pelorin::testing
