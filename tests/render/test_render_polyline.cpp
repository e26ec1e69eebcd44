/*
 * Runs RenderPolyline on in-memory surfaces and checks the pixels, the pen state and the recorded
 * hook calls. The expected image comes either from the same drawing calls made by hand on a second
 * surface or, for large inputs, from a separate pixel-by-pixel raster. Both sides must start from
 * the same pen, brush and random seed, because the images are compared for exact equality. A fake
 * hooks object answers the renderer's questions from plain fields and logs what it is told, so a
 * test sets the fields first, renders, then reads the logs. The last two tests leave the renderer
 * out and exercise the surface's pixel run directly.
 */
#include "render/RenderPolyline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/Colors.h"
#include "tests/reference/reference_raster.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"

namespace pelorin {
namespace {

using test_support::PrintTo;
using test_support::RowName;

// The separator is an ordinary point value, (-1, -1), as the curve rows below spell out. Whether
// it lifts the pen or is drawn as a point depends on the style alone.
constexpr TPoint kSep = kSeparator;

// The styles the rows draw in: strokes lifted at separators, with per-point
// colours and polling, and a 4- or 5-pixel marker box; and a curve drawn
// straight through every item, without either.
constexpr RenderStyle kStrokes{true, true, -2, 2, true};
constexpr RenderStyle kStrokesSmallBox{true, true, -1, 2, true};
constexpr RenderStyle kCurve{false, false, -2, 2, false};

// With its defaults it asks for no markers, no random colours, no closing line and no stop, so a
// test sets just the fields it is about. The logs grow across calls, so a fresh object is needed
// for each render that is checked.
class FakeHooks : public RenderHooks {
 public:
  bool vertices = false;
  bool rndColors = false;
  bool closed = false;
  // The default -1 matches no poll, since the first poll has number 0.
  int stopAtPoll = -1;  // the poll (counted from 0) after which the stop flag is set

  std::vector<int> drawn;    // l of every PointDrawn
  // Holds -1 for a poll that comes before any point was drawn.
  std::vector<int> pollsAt;  // the last drawn l at each poll

  bool DrawMarkers() override { return vertices; }
  bool RandomColourPerPoint() override { return rndColors; }
  bool CloseCurve() override { return closed; }
  void PointDrawn(int l, const TPoint&) override { drawn.push_back(l); }
  bool PumpAndCheckStop() override {
    pollsAt.push_back(drawn.empty() ? -1 : drawn.back());
    // The push above has already counted this poll, so size - 1 is its number from 0: with
    // stopAtPoll = 1 the second call returns true. Later calls would return false again, so the
    // renderer has to act on the one true it gets.
    return static_cast<int>(pollsAt.size()) - 1 == stopAtPoll;
  }
};

// A fresh white surface with the pen and brush a command sets before drawing.
DrawSurface Prepared(TColor pen = clGreen, bool clearBrush = true) {
  DrawSurface s;
  s.SetPen(pen, 1);
  // When skipped, the surface keeps its initial brush and markers are filled rather than hollow,
  // which hides what lies beneath them.
  if (clearBrush) s.SetBrushClear();
  return s;
}

// Draws with a generator of its own, started from a fixed seed so that runs repeat. The default
// seed is the one PlainRender uses, and the two must stay equal or the random colours differ. The
// generator's final state is lost on return, so the test that checks it calls RenderPolyline
// itself.
void Render(DrawSurface& s, const RenderStyle& style, const std::vector<TPoint>& pts, TPoint close,
            FakeHooks& hooks, uint32_t seed = 2021) {
  RandomSource rng;
  rng.randSeed = seed;
  RenderPolyline(s, rng, pts.data(), static_cast<int>(pts.size()), style, close, hooks);
}

// Gives a plain bool so that a failing expectation does not try to print two whole images.
bool SameImage(const DrawSurface& a, const DrawSurface& b) { return a.Image() == b.Image(); }

// What each input must draw, written as the surface calls it stands for.
struct StrokeCase {
  const char* fault;
  RenderStyle style;
  std::vector<TPoint> points;
  bool closed;
  TPoint close;
  // Runs on a surface prepared just like the tested one, so it needs to issue only the moves and
  // lines.
  std::function<void(DrawSurface&)> expected;
};

class Strokes : public ::testing::TestWithParam<StrokeCase> {};

// Markers and random colours stay off here, so the image depends on the strokes and the closing
// line alone.
TEST_P(Strokes, DrawTheMovesAndLinesOfTheStyle) {
  const StrokeCase& c = GetParam();
  DrawSurface s = Prepared();
  DrawSurface want = Prepared();
  FakeHooks hooks;
  hooks.closed = c.closed;
  Render(s, c.style, c.points, c.close, hooks);
  c.expected(want);
  EXPECT_TRUE(SameImage(s, want));
  // The image cannot show a move that draws nothing, so the final pen position is compared as
  // well.
  EXPECT_EQ(s.PenPos(), want.PenPos());
}

INSTANTIATE_TEST_SUITE_P(
    RenderPolyline, Strokes,
    ::testing::Values(StrokeCase{"separator_lifts_pen_and_closing_line_runs_from_second_stroke",
                                 kStrokesSmallBox,
                                 {{10, 10}, {60, 10}, kSep, {10, 100}, {60, 100}},
                                 true,
                                 {10, 10},
                                 [](DrawSurface& s) {
                                   s.MoveTo(10, 10);
                                   s.LineTo(60, 10);
                                   s.MoveTo(10, 100);
                                   s.LineTo(60, 100);
                                   // The closing line leaves from where the pen stands, (60, 100)
                                   // at the end of the second stroke, and goes to the close
                                   // target. It does not close each stroke on its own.
                                   s.LineTo(10, 10);
                                 }},
                      StrokeCase{"separators_also_lift_with_the_larger_box",
                                 kStrokes,
                                 {{10, 10}, {60, 10}, kSep, {10, 100}, {60, 100}},
                                 false,
                                 {0, 0},
                                 [](DrawSurface& s) {
                                   s.MoveTo(10, 10);
                                   s.LineTo(60, 10);
                                   s.MoveTo(10, 100);
                                   s.LineTo(60, 100);
                                 }},
                      StrokeCase{"a_curve_draws_the_separator_as_a_point",
                                 kCurve,
                                 {{10, 10}, {60, 10}, kSep, {10, 100}},
                                 false,
                                 {0, 0},
                                 [](DrawSurface& s) {
                                   s.MoveTo(10, 10);
                                   s.LineTo(60, 10);
                                   // The curve passes through (-1, -1), just off the surface, and
                                   // the next line starts from there.
                                   s.LineTo(-1, -1);
                                   s.LineTo(10, 100);
                                 }},
                      StrokeCase{"leading_separator_skipped_next_point_starts_stroke",
                                 kStrokes,
                                 {kSep, {20, 20}, {80, 20}},
                                 false,
                                 {0, 0},
                                 [](DrawSurface& s) {
                                   // The point at index 1 must be a move. A renderer that moved
                                   // only for index 0 would draw a line here from wherever the pen
                                   // was before.
                                   s.MoveTo(20, 20);
                                   s.LineTo(80, 20);
                                 }},
                      StrokeCase{"leading_separator_is_the_first_point_of_a_curve",
                                 kCurve,
                                 {kSep, {20, 20}},
                                 false,
                                 {0, 0},
                                 [](DrawSurface& s) {
                                   s.MoveTo(-1, -1);
                                   s.LineTo(20, 20);
                                 }},
                      StrokeCase{"closing_line_to_given_target",
                                 kCurve,
                                 {{100, 100}, {200, 100}, {200, 200}},
                                 true,
                                 {150, 300},
                                 [](DrawSurface& s) {
                                   s.MoveTo(100, 100);
                                   s.LineTo(200, 100);
                                   s.LineTo(200, 200);
                                   // The target (150, 300) is none of the points, which shows that
                                   // the closing line uses the argument and not the first point.
                                   s.LineTo(150, 300);
                                 }},
                      StrokeCase{"closed_unchecked_leaves_it_open",
                                 kStrokesSmallBox,
                                 {{100, 100}, {200, 100}, {200, 200}},
                                 false,
                                 {100, 100},
                                 [](DrawSurface& s) {
                                   s.MoveTo(100, 100);
                                   s.LineTo(200, 100);
                                   // The close target equals the first point, yet no line goes
                                   // back to it, because the hook's answer decides.
                                   s.LineTo(200, 200);
                                 }}),
    RowName());

TEST(RenderPolylineTest, CountZeroDrawsOnlyTheClosingLineFromTheCurrentPosition) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    DrawSurface s = Prepared();
    // With no points nothing else sets the pen position, so the closing line must start here: (10,
    // 10) to (100, 10).
    s.MoveTo(10, 10);
    FakeHooks hooks;
    hooks.closed = closed;
    // Markers are on to show that an empty input yields none, not even at the close target.
    hooks.vertices = true;
    Render(s, kStrokesSmallBox, {}, TPoint{100, 10}, hooks);
    DrawSurface want = Prepared();
    want.MoveTo(10, 10);
    if (closed) want.LineTo(100, 10);
    EXPECT_TRUE(SameImage(s, want));
    EXPECT_TRUE(hooks.drawn.empty());
    EXPECT_TRUE(hooks.pollsAt.empty());
  }
}

// Point l lies at x = l, so an x coordinate in the image tells which item was drawn there.
std::vector<TPoint> Row(int n, int y = 200) {
  std::vector<TPoint> pts;
  for (int l = 0; l < n; ++l) pts.push_back({l, y});
  return pts;
}

// A poll follows the drawing of an item whose index is a multiple of 100, index 0 included. 201
// items have indices 0 to 200 and give three polls; 100 items end at index 99 and give one.
TEST(RenderPolylineTest, PollsAtEveryHundredthItemWhereTheStyleSays) {
  struct Case {
    const char* fault;
    RenderStyle style;
    std::vector<TPoint> points;
    std::vector<int> polls;
  };
  std::vector<TPoint> withSeparator = Row(250);
  // Puts the separator exactly on a polling index. The poll at 100 is then dropped, not moved to
  // item 101, so the list goes from 0 to 200.
  withSeparator[100] = kSep;
  const Case cases[] = {{"small_box_strokes", kStrokesSmallBox, Row(250), {0, 100, 200}},
                        {"strokes_201_items", kStrokes, Row(201), {0, 100, 200}},
                        {"strokes_100_items", kStrokes, Row(100), {0}},
                        {"separator_item_is_not_polled", kStrokesSmallBox, withSeparator, {0, 200}},
                        {"a_curve_never_polls", kCurve, Row(250), {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    DrawSurface s = Prepared();
    FakeHooks hooks;
    Render(s, c.style, c.points, TPoint{0, 0}, hooks);
    EXPECT_EQ(hooks.pollsAt, c.polls);
    // PointDrawn reports indices into the input, so a skipped separator leaves a gap and the later
    // indices do not shift down.
    std::vector<int> expectedDrawn;
    for (int l = 0; l < static_cast<int>(c.points.size()); ++l)
      if (!(c.style.honourSeparators && IsSeparator(c.points[l]))) expectedDrawn.push_back(l);
    EXPECT_EQ(hooks.drawn, expectedDrawn);
  }
}

// The stop takes effect after item 100 has been drawn, and it ends the points but not the closing
// line, which runs from (100, 200) to (0, 400).
TEST(RenderPolylineTest, StopAfterItemHundredStillDrawsTheClosingLine) {
  DrawSurface s = Prepared();
  FakeHooks hooks;
  hooks.closed = true;
  hooks.stopAtPoll = 1;  // the poll at l = 100
  Render(s, kStrokesSmallBox, Row(300), TPoint{0, 400}, hooks);
  EXPECT_EQ(hooks.pollsAt, (std::vector<int>{0, 100}));
  EXPECT_EQ(hooks.drawn.back(), 100);
  DrawSurface want = Prepared();
  want.MoveTo(0, 200);
  // One long line stands for a hundred lines of one pixel, which cover the same pixels because all
  // the points lie in one row.
  want.LineTo(100, 200);
  want.LineTo(0, 400);
  EXPECT_TRUE(SameImage(s, want));
  // Item 150 would lie here, and the closing line runs down to the left, away from this pixel.
  EXPECT_EQ(*s.Pixel(150, 200), clWhite) << "nothing after the stop";
}

// Marker boxes from the style's offsets, (x-1, y-1)-(x+2, y+2) or
// (x-2, y-2)-(x+2, y+2); none while the hooks draw no markers.
TEST(RenderPolylineTest, MarkersFollowTheVerticesBoxAndTheStyle) {
  struct Case {
    const char* fault;
    RenderStyle style;
    bool vertices;
    int low, high;  // expected box offsets; low > high: no marker
  };
  const Case cases[] = {{"small_box", kStrokesSmallBox, true, -1, 2},
                        {"larger_box", kStrokes, true, -2, 2},
                        {"larger_box_of_a_curve", kCurve, true, -2, 2},
                        {"no_markers_asked_for", kStrokes, false, 1, 0}};
  // Both points share x = 100, so the connecting line stays in that column and pixels to either
  // side of it can come only from a marker.
  const std::vector<TPoint> pts = {{100, 100}, {100, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    DrawSurface s = Prepared(clPurple);
    FakeHooks hooks;
    hooks.vertices = c.vertices;
    Render(s, c.style, pts, TPoint{0, 0}, hooks);
    DrawSurface want = Prepared(clPurple);
    // Drawing both markers before the line gives the same image as alternating them, because the
    // brush is clear and the pen keeps one colour.
    if (c.low <= c.high) want.Ellipse(100 + c.low, 100 + c.low, 100 + c.high, 100 + c.high);
    if (c.low <= c.high) want.Ellipse(100 + c.low, 300 + c.low, 100 + c.high, 300 + c.high);
    want.MoveTo(100, 100);
    want.LineTo(100, 300);
    EXPECT_TRUE(SameImage(s, want));
    if (c.vertices) {
      // The high offset is exclusive. With offsets -2 and 2 the box covers x = 98 to 101, so 101
      // is coloured and 102 is white; with -1 and 2 it covers 99 to 101.
      EXPECT_EQ(*s.Pixel(100 + c.high - 1, 300), clPurple) << "right edge of the box";
      EXPECT_EQ(*s.Pixel(100 + c.high, 300), clWhite);
      EXPECT_EQ(*s.Pixel(100 + c.low, 300), clPurple) << "left edge of the box";
      EXPECT_EQ(*s.Pixel(100 + c.low - 1, 300), clWhite);
    } else {
      EXPECT_EQ(*s.Pixel(101, 300), clWhite);
      EXPECT_EQ(*s.Pixel(99, 100), clWhite);
    }
  }
}

// With a solid white brush (as a clearing leaves it) the marker is a white
// disc; the line to the point is drawn after it, so over it.
TEST(RenderPolylineTest, LineToAPointIsDrawnOverItsMarker) {
  DrawSurface s = Prepared(clBlue, /*clearBrush=*/false);
  s.SetBrushColor(0x00FFFF);
  // A background other than white is needed, or the white inside of a marker could not be told
  // from untouched surface.
  s.FillRect(0, 0, 500, 500);
  s.SetBrushColor(clWhite);
  FakeHooks hooks;
  hooks.vertices = true;
  Render(s, kCurve, {{100, 100}, {200, 100}}, TPoint{0, 0}, hooks);
  // The second marker covers x = 198 to 201, so 199 lies inside it. Were the disc drawn after the
  // line, this pixel would be white.
  EXPECT_EQ(*s.Pixel(199, 100), clBlue) << "inside the second marker, on the line";
  EXPECT_EQ(*s.Pixel(199, 99), clWhite) << "inside the second marker, off the line";
  EXPECT_EQ(*s.Pixel(99, 99), clWhite) << "inside the first marker";
  EXPECT_EQ(*s.Pixel(98, 99), clBlue) << "outline of the first marker";
}

TEST(RenderPolylineTest, RandomColourBeforeEachDrawnPointOnlyWhenCheckedAndStyled) {
  const std::vector<TPoint> pts = {{10, 10}, {50, 10}, kSep, {10, 60}, {50, 60}};
  struct Case {
    const char* fault;
    RenderStyle style;
    bool rnd;
    int colourPicks;  // random colours expected, one per drawn point
  };
  const Case cases[] = {{"small_box_strokes_asked", kStrokesSmallBox, true, 4},
                        {"strokes_asked", kStrokes, true, 4},
                        {"not_asked_keeps_pen", kStrokesSmallBox, false, 0},
                        {"a_curve_never_per_point", kCurve, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    DrawSurface s = Prepared(clGreen);
    FakeHooks hooks;
    hooks.rndColors = c.rnd;
    // The generator is kept here so that its state after the render can be compared.
    RandomSource rng;
    rng.randSeed = 2021;
    // A curve would draw the separator as a point, so it gets the first stroke only. The
    // conditional yields a temporary copy, which the reference keeps alive to the end of the loop
    // body.
    const std::vector<TPoint>& input =
        c.style.honourSeparators ? pts : std::vector<TPoint>{pts[0], pts[1]};
    RenderPolyline(s, rng, input.data(), static_cast<int>(input.size()), c.style, TPoint{0, 0},
                   hooks);
    RandomSource expected;
    expected.randSeed = 2021;
    std::vector<TColor> colours;
    for (int i = 0; i < c.colourPicks; ++i) colours.push_back(RandomColor24(expected));
    // Equal states mean equally many picks, so an extra pick that never reached a pixel would
    // still be noticed.
    EXPECT_EQ(rng.randSeed, expected.randSeed) << "one pick per drawn point, none for separators";
    if (c.colourPicks == 0) {
      EXPECT_EQ(s.PenColor(), clGreen);
      EXPECT_EQ(*s.Pixel(30, 10), clGreen);
    } else {
      // Colours are numbered by drawn point, not by input index: items 0, 1, 3 and 4 take colours
      // 0 to 3. Colour 0 leaves no line, since the first point is just a move.
      EXPECT_EQ(*s.Pixel(30, 10), colours[1]) << "line to point 1 in point 1's colour";
      EXPECT_EQ(*s.Pixel(30, 60), colours[3]);
      EXPECT_EQ(s.PenColor(), colours[3]);
    }
  }
}

// Points anywhere in the 32-bit range, markers and separators included,
// draw and finish; lines across the range still show where they cross.
TEST(RenderPolylineTest, ExtremeCoordinatesDrawAndFinish) {
  // A line from INT_MIN to INT_MAX spans 4294967295, and a marker at INT_MAX reaches to INT_MAX +
  // 2; neither value fits in 32 signed bits.
  const std::vector<TPoint> pts = {
      {250, 250}, {INT_MAX, 250},           {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
      kSep,       {INT_MIN, INT_MAX},       {INT_MAX, INT_MIN}, {-2147483647, 2147483647},
      {3, 3},     {2147483647, -2147483647}};
  for (const RenderStyle& style : {kStrokesSmallBox, kStrokes, kCurve}) {
    SCOPED_TRACE(style.markerLow);
    SCOPED_TRACE(style.honourSeparators);
    DrawSurface s = Prepared(clRed);
    FakeHooks hooks;
    hooks.vertices = true;
    hooks.closed = true;
    Render(s, style, pts, pts[0], hooks);
    EXPECT_EQ(*s.Pixel(400, 250), clRed) << "row 250 towards the largest x";
    EXPECT_EQ(*s.Pixel(100, 100), clRed) << "the main diagonal";
    // Of the ten items one is the separator, so strokes report nine drawn points and a curve
    // reports ten.
    EXPECT_EQ(hooks.drawn.size(), style.honourSeparators ? pts.size() - 1 : pts.size());
  }
}

// The same result drawn pixel by pixel on the plain raster
// (tests/reference/reference_raster.h: the line and ellipse rules of
// render/DrawSurface.h), in the order the style says, with the colour picks
// of the same generator.
QImage PlainRender(const std::vector<TPoint>& pts, const RenderStyle& style, int width, int height,
                   bool clearBrush, bool rndColors, TPoint close) {
  // Markers and the closing line are drawn unconditionally here, so a render compared with this
  // result must have both switched on in its hooks.
  reference::PlainCanvas c(width, height);
  c.pen = clBlue;
  c.brushClear = clearBrush;
  RandomSource rng;
  rng.randSeed = 2021;
  // Counts the points since the last separator; zero means that the next point starts a stroke.
  int stroke = 0;
  for (size_t l = 0; l < pts.size(); ++l) {
    const TPoint p = pts[l];
    if (style.honourSeparators && IsSeparator(p)) {
      stroke = 0;
      continue;
    }
    // The pick comes before the marker, so a point's marker and the line to it share one colour.
    // It also comes after the separator check, so separators use up no random numbers.
    if (style.randomPerPoint && rndColors) c.pen = RandomColor24(rng);
    c.Ellipse(p.x + style.markerLow, p.y + style.markerLow, p.x + style.markerHigh,
              p.y + style.markerHigh);
    // A curve has a single start, at index 0, while strokes start again after each separator,
    // leading ones included.
    const bool first = style.honourSeparators ? stroke == 0 : l == 0;
    if (first) {
      c.pos = p;
    } else {
      c.LineTo(p.x, p.y);
    }
    ++stroke;
  }
  c.LineTo(close.x, close.y);
  return c.image;
}

// Spokes from the centre of a large surface to points far out and back:
// lines over 1000 pixels long, ends on and off the surface.
std::vector<TPoint> Spokes(int n, int cx, int cy, int reach) {
  std::vector<TPoint> pts;
  for (int i = 0; i < n; ++i) {
    // Spreads n directions evenly over a full turn; n = 60 puts them 6 degrees apart. The centre
    // is pushed before each outer point, so a stroke runs out and back.
    const double a = 6.283185307179586 * i / n;
    pts.push_back({cx, cy});
    pts.push_back(
        {cx + static_cast<int>(reach * std::cos(a)), cy + static_cast<int>(reach * std::sin(a))});
  }
  return pts;
}

// A whole result drawn with markers, lines and the closing line, against the
// plain drawing: the renderer holds the pixel buffer for the run, the
// surface stamps markers and draws lines on it without clipping.
TEST(RenderPolylineTest, ResultsMatchThePlainPixelByPixelDrawing) {
  std::vector<TPoint> withSeparators = test_support::ReferenceRing(7, 3000, 240, 45);
  // Replaces items 500, 1200, 1900 and 2600, which cuts the ring into five strokes.
  for (int i = 500; i < 3000; i += 700) withSeparators[i] = kSep;
  struct Case {
    const char* fault;
    RenderStyle style;
    std::vector<TPoint> points;
    int width, height;
    bool clearBrush, rndColors;
  };
  // The rows with a filled brush also check the drawing order, since each disc hides the lines
  // already beneath it.
  const Case cases[] = {
      {"white discs on the full ring", kCurve, test_support::ReferenceRing(2021, kCapacity), 500,
       500, false, false},
      {"rings and a random colour per point", kStrokes,
       test_support::ReferenceRing(2021, kCapacity), 500, 500, true, true},
      {"3 x 3 boxes of the input", kStrokesSmallBox, test_support::ReferenceRing(5, 8000), 500, 500,
       true, true},
      {"markers and lines clipped at every edge, separators", kStrokes, withSeparators, 500, 500,
       true, false},
      {"a ring larger than the surface", kCurve, test_support::ReferenceRing(9, 4000, 2000, 100),
       500, 500, false, false},
      {"lines over 1000 pixels long on a large surface", kStrokes, Spokes(60, 700, 650, 1300), 1400,
       1300, true, true},
      {"a surface narrower than it is tall", kCurve, test_support::ReferenceRing(3, 2000, 150, 60),
       333, 517, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    DrawSurface s = Prepared(clBlue, c.clearBrush);
    // The comparison counts on the pen and brush set by Prepared outliving the resize, as
    // PlainRender draws with the same settings at the new size.
    s.Resize(c.width, c.height);
    FakeHooks hooks;
    // Markers and the closing line must be on, because PlainRender draws them in every case.
    hooks.vertices = true;
    hooks.rndColors = c.rndColors;
    hooks.closed = true;
    Render(s, c.style, c.points, c.points[0], hooks);
    EXPECT_TRUE(s.Image() == PlainRender(c.points, c.style, c.width, c.height, c.clearBrush,
                                         c.rndColors, c.points[0]));
  }
}

// A repaint during a pump may keep a copy of the image; what is drawn after
// the pump must not show in that copy.
TEST(RenderPolylineTest, ACopyTakenDuringAPumpKeepsThePixelsOfThatMoment) {
  class CopyingHooks : public FakeHooks {
   public:
    explicit CopyingHooks(const DrawSurface& s) : surface(s) {}
    const DrawSurface& surface;
    std::vector<QImage> copies;
    bool PumpAndCheckStop() override {
      // Copies of a QImage share their pixels until one is changed through its own methods. A
      // renderer that went on writing through a pointer it held from before the pump would change
      // this copy too.
      copies.push_back(surface.Image());
      return FakeHooks::PumpAndCheckStop();
    }
  };
  const std::vector<TPoint> ring = test_support::ReferenceRing(2021, 350);
  DrawSurface s = Prepared();
  CopyingHooks hooks(s);
  hooks.vertices = true;
  Render(s, kStrokesSmallBox, ring, ring[0], hooks);
  // 350 items have the polling indices 0, 100, 200 and 300.
  ASSERT_EQ(hooks.copies.size(), 4u);
  for (size_t poll = 0; poll < hooks.copies.size(); ++poll) {
    SCOPED_TRACE(poll);
    // What the surface held at poll p: items 0 .. 100 p, nothing closed.
    const std::vector<TPoint> drawnSoFar(ring.begin(),
                                         ring.begin() + 100 * static_cast<long>(poll) + 1);
    DrawSurface want = Prepared();
    FakeHooks plain;
    plain.vertices = true;
    // Draws the shortened input from scratch: for poll 2 that is 201 points, items 0 to 200. The
    // closing hook is off in both renders, so ring[0] draws nothing.
    Render(want, kStrokesSmallBox, drawnSoFar, ring[0], plain);
    EXPECT_TRUE(hooks.copies[poll] == want.Image());
  }
}

// Wider pens are drawn by the painter, which writes to the image itself; a
// run open around it must go on writing to the same pixels.
TEST(RenderPolylineTest, PainterLinesInsideARunLandOnTheSamePixels) {
  // The thin lines before and after the wide one make the drawing switch to the painter and back
  // while the pixel run is open.
  auto draw = [](DrawSurface& s) {
    s.MoveTo(10, 10);
    s.LineTo(200, 40);
    s.SetPen(clRed, 3);
    s.LineTo(300, 300);
    s.SetPen(clBlue, 1);
    s.LineTo(20, 400);
    s.Ellipse(100, 100, 104, 104);
  };
  DrawSurface plain = Prepared();
  draw(plain);
  DrawSurface inRun = Prepared();
  {
    // The inner block ends the run before the images are compared.
    DrawSurface::PixelRun run(inRun);
    draw(inRun);
  }
  EXPECT_TRUE(inRun.Image() == plain.Image());
  // (250, 170) is the midpoint of the wide line from (200, 40) to (300, 300).
  EXPECT_EQ(*inRun.Pixel(250, 170), clRed) << "the wide line is there";
}

// A copy of the surface made while a run is open draws on its own pixels.
TEST(RenderPolylineTest, ASurfaceCopiedDuringARunDrawsOnItsOwnPixels) {
  DrawSurface s = Prepared();
  // The run stays open to the end of the test, so the copies are made, drawn on and compared while
  // it is active.
  DrawSurface::PixelRun run(s);
  s.MoveTo(10, 10);
  s.LineTo(60, 10);
  DrawSurface copied(s);
  DrawSurface assigned;
  // Copy construction and assignment are separate operations, so both are tried.
  assigned = s;
  const QImage before = s.Image();
  for (DrawSurface* other : {&copied, &assigned}) {
    other->SetBrushColor(clRed);
    // Covers the area that the original is checked in, so a write to shared pixels would show up
    // in the comparison with the earlier image.
    other->FillRect(0, 0, 500, 500);
    other->MoveTo(0, 300);
    other->LineTo(400, 300);
    other->Ellipse(100, 100, 104, 104);
  }
  EXPECT_TRUE(s.Image() == before);
  EXPECT_EQ(*s.Pixel(200, 200), clWhite);
  EXPECT_EQ(*copied.Pixel(200, 200), clRed);
  EXPECT_EQ(*assigned.Pixel(200, 200), clRed);
}

}  // namespace
}  // namespace pelorin
