/*
 * Draws on DrawSurface objects through their public calls and compares the resulting pixels with
 * coordinate sets, character pictures or a slow reference raster. Changed reduces an image to the
 * coordinates that differ from a background, so a test has to paint in a colour unlike that
 * background to see anything. ReferenceThinLine and ReferenceEllipse build the expected result
 * pixel by pixel, and the randomised tests feed the same coordinates to them and to the surface.
 * The dirty area builds up inside a surface until TakeDirty empties it, so DrawLine takes it once
 * before drawing. Random generators have fixed seeds, and counters at the end of the long loops
 * check that enough cases really ran.
 */
#include "render/DrawSurface.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "tests/reference/reference_raster.h"
#include "tests/support/Printing.h"

namespace pelorin {
namespace {

using test_support::PrintTo;
using test_support::RowName;

using Px = std::pair<int, int>;
using PxSet = std::set<Px>;

// Every pixel whose colour is not `background`.
PxSet Changed(const DrawSurface& s, TColor background = clWhite) {
  PxSet out;
  const QImage& im = s.Image();
  // The comparison covers the whole 32-bit value including the alpha byte, so it relies on ToQRgb
  // giving opaque colours, as qRgb does.
  const QRgb bg = ToQRgb(background);
  for (int y = 0; y < im.height(); ++y) {
    // Reading a row as QRgb values is valid only for a format with 32 bits per pixel; the first
    // test below asserts Format_RGB32.
    const auto* line = reinterpret_cast<const QRgb*>(im.constScanLine(y));
    for (int x = 0; x < im.width(); ++x)
      if (line[x] != bg) out.insert({x, y});
  }
  return out;
}

// Bounds with x2 <= x1 or y2 <= y1 give an empty set. Nothing is clipped to a surface, so callers
// pass the visible part only: Rect(11, 20, 16, 21) is the five pixels x = 11 to 15 of row 20.
PxSet Rect(int x1, int y1, int x2, int y2) {  // [x1, x2) x [y1, y2)
  PxSet out;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) out.insert({x, y});
  return out;
}

TEST(DrawSurfaceTest, StartsAsWhiteAreaWithBlackPenAndSolidWhiteBrush) {
  DrawSurface s;
  EXPECT_EQ(s.Width(), 500);
  EXPECT_EQ(s.Height(), 500);
  EXPECT_EQ(s.ClipRect(), QRect(0, 0, 500, 500));
  EXPECT_TRUE(Changed(s).empty());
  EXPECT_EQ(s.PenColor(), clBlack);
  EXPECT_EQ(s.PenWidth(), 1);
  EXPECT_EQ(s.BrushColor(), clWhite);
  EXPECT_FALSE(s.BrushIsClear());
  // Changed depends on this format when it casts scan lines to QRgb.
  EXPECT_EQ(s.Image().format(), QImage::Format_RGB32);
}

// One sequence of brush calls and the state expected after it. The steps start from a solid brush
// of colour 0x123456, not from the white brush of a new surface.
struct BrushCase {
  const char* fault;
  std::function<void(DrawSurface&)> steps;
  bool clear;
  TColor colour;
};

class BrushRules : public ::testing::TestWithParam<BrushCase> {};

// Checks the reported state first and then its effect. A clear brush must leave the background at
// (15, 15), while a solid one must replace it with its own colour. The probe is needed because a
// clear brush also reports white, so BrushColor alone cannot tell the two apart.
TEST_P(BrushRules, StateAndWhatFillRectPaints) {
  const BrushCase& c = GetParam();
  DrawSurface s;
  s.SetBrushColor(0x123456);
  s.FillRect(0, 0, 500, 500);  // a background that white and clear both differ from
  c.steps(s);
  EXPECT_EQ(s.BrushIsClear(), c.clear);
  EXPECT_EQ(s.BrushColor(), c.colour);
  s.FillRect(10, 10, 20, 20);
  EXPECT_EQ(*s.Pixel(15, 15), c.clear ? 0x123456u : c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    DrawSurface, BrushRules,
    ::testing::Values(BrushCase{"setting_colour_turns_clear_brush_solid",
                                [](DrawSurface& s) {
                                  // The order is the point of this case: the colour set last has
                                  // to end the clear state.
                                  s.SetBrushClear();
                                  s.SetBrushColor(clRed);
                                },
                                false, clRed},
                      BrushCase{"clearing_sets_colour_white",
                                [](DrawSurface& s) {
                                  // The reverse order: clearing last discards the red, so the
                                  // reported colour goes back to white.
                                  s.SetBrushColor(clRed);
                                  s.SetBrushClear();
                                },
                                true, clWhite},
                      BrushCase{"solid_brush_takes_new_colour",
                                [](DrawSurface& s) { s.SetBrushColor(clGreen); }, false, clGreen},
                      BrushCase{"pen_changes_leave_brush_alone",
                                [](DrawSurface& s) {
                                  // The brush is made clear first because that state differs from
                                  // the default, so a pen call that reset the brush would show.
                                  s.SetBrushClear();
                                  s.SetPen(clPurple, 2);
                                },
                                true, clWhite},
                      BrushCase{"clearing_twice_stays_clear_white",
                                [](DrawSurface& s) {
                                  s.SetBrushClear();
                                  s.SetBrushClear();
                                },
                                true, clWhite},
                      BrushCase{"white_after_clear_paints_white",
                                [](DrawSurface& s) {
                                  // Same colour as the clear state reports, but now solid: the
                                  // probe pixel must turn from 0x123456 to white.
                                  s.SetBrushClear();
                                  s.SetBrushColor(clWhite);
                                },
                                false, clWhite}),
    RowName());

TEST(DrawSurfaceTest, PackedColoursKeepRedInTheLowByte) {
  struct Row {
    TColor packed;
    QRgb qt;
  };
  // Red and blue swap places between the two layouts. Purple and fuchsia read the same either way
  // round, so they cannot reveal a swap; red, blue and the last row can. In 0x563412 the low byte
  // 0x12 is red, 0x34 green and 0x56 blue.
  const Row rows[] = {{clRed, qRgb(255, 0, 0)},       {clBlue, qRgb(0, 0, 255)},
                      {clGreen, qRgb(0, 128, 0)},     {clPurple, qRgb(128, 0, 128)},
                      {clFuchsia, qRgb(255, 0, 255)}, {0x563412, qRgb(0x12, 0x34, 0x56)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.packed);
    EXPECT_EQ(ToQRgb(r.packed), r.qt);
    EXPECT_EQ(FromQRgb(r.qt), r.packed);
    DrawSurface s;
    s.SetBrushColor(r.packed);
    s.FillRect(0, 0, 3, 3);
    // The same pixel is read by both routes: Image gives the Qt layout, Pixel gives the packed
    // one.
    EXPECT_EQ(s.Image().pixel(1, 1), r.qt);
    EXPECT_EQ(*s.Pixel(1, 1), r.packed);
  }
}

TEST(DrawSurfaceTest, FillRectCoversHalfOpenBoxAndClips) {
  DrawSurface s;
  s.SetBrushColor(clRed);
  // Three columns by two rows: x = 10 to 12 and y = 20 to 21, six pixels.
  s.FillRect(10, 20, 13, 22);
  EXPECT_EQ(Changed(s), Rect(10, 20, 13, 22));
  s.FillRect(30, 30, 30, 40);  // empty: x2 == x1
  s.FillRect(50, 50, 40, 60);  // empty: x2 < x1
  EXPECT_EQ(Changed(s), Rect(10, 20, 13, 22));
  // INT_MAX - INT_MIN does not fit in an int, so the bounds have to be clipped to the surface
  // before a width or height is taken from them.
  s.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  // With red as the background, an empty set means that the whole surface was painted.
  EXPECT_EQ(Changed(s, clRed), PxSet{});
}

// End points in drawing order. The order matters because the start pixel is drawn and the end
// pixel is not, so swapping the ends gives a different set.
struct LineCase {
  const char* fault;
  int x0, y0, x1, y1;
  PxSet expected;
};

class LinePixels : public ::testing::TestWithParam<LineCase> {};

TEST_P(LinePixels, StartPixelDrawnEndPixelLeftOut) {
  const LineCase& c = GetParam();
  DrawSurface s;
  s.MoveTo(c.x0, c.y0);
  s.LineTo(c.x1, c.y1);
  EXPECT_EQ(Changed(s), c.expected);
  // The pen position moves to the requested end even when that point is off the surface or no
  // pixel was drawn. The extra parentheses keep the comma inside the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(s.PenPos(), (TPoint{c.x1, c.y1}));
}

// Worked example for rounding: from (0, 0) to (10, 3) the row is 3x/10, so x = 2 gives 0.6 and row
// 1, and the tie 1.5 at x = 5 goes to row 2. Drawn from (10, 3) to (0, 0), the offset is counted
// from the start: after five steps it is again 1.5, rounded to 2, and the row is 3 - 2 = 1. The
// two directions therefore differ at x = 5.
INSTANTIATE_TEST_SUITE_P(
    DrawSurface, LinePixels,
    ::testing::Values(
        LineCase{"horizontal", 10, 20, 15, 20, Rect(10, 20, 15, 21)},
        LineCase{"horizontal_reversed", 15, 20, 10, 20, Rect(11, 20, 16, 21)},
        LineCase{"vertical", 30, 5, 30, 9, Rect(30, 5, 31, 9)},
        LineCase{"vertical_reversed", 30, 9, 30, 5, Rect(30, 6, 31, 10)},
        LineCase{"diagonal", 40, 40, 44, 44, PxSet{{40, 40}, {41, 41}, {42, 42}, {43, 43}}},
        LineCase{"anti_diagonal", 9, 1, 5, 5, PxSet{{9, 1}, {8, 2}, {7, 3}, {6, 4}}},
        LineCase{
            "shallow_rounds_half_up", 0, 0, 10, 3,
            PxSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}}},
        LineCase{
            "shallow_reversed_rounds_from_its_start", 10, 3, 0, 0,
            PxSet{{10, 3}, {9, 3}, {8, 2}, {7, 2}, {6, 2}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 0}}},
        LineCase{"steep", 0, 0, 2, 5, PxSet{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        LineCase{"zero_length_draws_nothing", 7, 7, 7, 7, PxSet{}},
        LineCase{"through_left_edge", -5, 3, 4, 3, Rect(0, 3, 4, 4)},
        LineCase{"whole_row_across_32_bit_range", INT_MIN, 250, INT_MAX, 250,
                 Rect(0, 250, 500, 251)},
        LineCase{"whole_column_across_32_bit_range", 250, INT_MIN, 250, INT_MAX,
                 Rect(250, 0, 251, 500)},
        LineCase{"to_largest_x", 250, 250, INT_MAX, 250, Rect(250, 250, 500, 251)},
        LineCase{"passing_far_off_the_surface", INT_MAX, 0, 0, INT_MAX, PxSet{}},
        LineCase{"entirely_off_the_surface", -100, -100, -10, -50, PxSet{}}),
    RowName());

TEST(DrawSurfaceTest, DiagonalAcrossWholeRangeHitsExactlyTheDiagonal) {
  DrawSurface s;
  // Both deltas are 4294967294, too large for a signed 32-bit value, and the product of two of
  // them is too large for a signed 64-bit one. The slope is exactly 1, so an overflow or rounding
  // slip while clipping would show as a pixel beside the diagonal.
  s.MoveTo(-2147483647, -2147483647);
  s.LineTo(2147483647, 2147483647);
  PxSet diag;
  for (int i = 0; i < 500; ++i) diag.insert({i, i});
  EXPECT_EQ(Changed(s), diag);
}

// The pixels of the line that lie on the 500 x 500 surface, from
// reference::ThinLinePixels (the line rule of render/DrawSurface.h, pixel by pixel).
PxSet ReferenceThinLine(long long x0, long long y0, long long x1, long long y1) {
  PxSet out;
  reference::ThinLinePixels(x0, y0, x1, y1, [&](long long x, long long y) {
    // The reference also reports pixels off the surface. Filtering before the casts keeps the
    // values within the range of int.
    if (x >= 0 && x < 500 && y >= 0 && y < 500)
      out.insert({static_cast<int>(x), static_cast<int>(y)});
  });
  return out;
}

// Draws the line from (x0, y0) to (x1, y1); returns the area the line alone
// reports dirty.
QRect DrawLine(DrawSurface& s, int x0, int y0, int x1, int y1) {
  // Discards what earlier calls reported. Resize, for one, marks the whole surface dirty, and
  // without this call a check that the line lies inside the returned area would pass for any area
  // the line reported.
  s.TakeDirty();
  s.MoveTo(x0, y0);
  s.LineTo(x1, y1);
  return s.TakeDirty();
}

TEST(DrawSurfaceTest, ThinLinesMatchTheRuleAppliedToEveryPixel) {
  std::mt19937_64 gen(99);
  // The ranges are -50 to 549, around the surface, then -4000 to 4000, then -1000000 to 1000000.
  // They stay far below the 32-bit limits because the reference walks the line pixel by pixel.
  auto coordinate = [&](int scale) -> int {
    switch (scale) {
      case 0:
        return static_cast<int>(gen() % 600) - 50;
      case 1:
        return static_cast<int>(gen() % 8001) - 4000;
      default:
        return static_cast<int>(gen() % 2000001) - 1000000;
    }
  };
  for (int it = 0; it < 600; ++it) {
    // The first 400 rounds alternate between the two smaller ranges; the last 200 use the widest
    // one.
    const int scale = it < 400 ? it % 2 : 2;
    // Each declarator is evaluated in turn, so the random numbers are drawn in a fixed order. As
    // arguments of one function call their order would be unspecified, and the cases could differ
    // between compilers.
    const int x0 = coordinate(scale), y0 = coordinate(scale), x1 = coordinate(scale),
              y1 = coordinate(scale);
    SCOPED_TRACE(::testing::Message() << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")");
    DrawSurface s;
    s.MoveTo(x0, y0);
    s.LineTo(x1, y1);
    ASSERT_EQ(Changed(s), ReferenceThinLine(x0, y0, x1, y1));
  }
}

// Lines with both ends on the surface are drawn without clipping, the others
// by the clipping path. Every length up to 40 and some long ones, every
// slope class and direction, with ends inside, on the edges and just beyond.
TEST(DrawSurfaceTest, LinesOfEveryLengthSlopeAndDirectionMatchTheRule) {
  std::vector<int> majors;
  for (int m = 1; m <= 40; ++m) majors.push_back(m);
  for (int m : {255, 256, 511, 1000, 1023, 1500}) majors.push_back(m);
  int lines = 0;
  for (const int major : majors) {
    // Longer lines get four slopes: flat, a single step, about a third, and just short of the
    // diagonal. Lengths up to 12 replace these with every minor extent from 0 to the full
    // diagonal.
    std::vector<int> minors = {0, 1, major / 3, major - 1};
    if (major <= 12) {
      minors.clear();
      for (int n = 0; n <= major; ++n) minors.push_back(n);
    }
    for (const int minor : minors) {
      if (minor < 0) continue;
      for (const bool xMajor : {true, false}) {
        // Bit 0 reverses the x direction and bit 1 the y direction. For long lines signs % 3 lets
        // only 0 and 3 through: forward and fully reversed.
        for (const int signs : {0, 1, 2, 3}) {
          if (major > 40 && signs % 3 != 0) continue;  // long ones: two directions
          for (const int margin : {1, 0, -1}) {        // ends inside, on the edges, one beyond
            if (major > 40 && margin == 0) continue;
            // The surface is sized around the line. For extents 10 and 3, margin 1 gives 13 x 6
            // with ends (1, 1) and (11, 4), margin 0 gives 11 x 4 with ends on the corners, and
            // margin -1 gives 9 x 2 with ends (-1, -1) and (9, 2), both outside.
            const int w = (xMajor ? major : minor) + 1 + 2 * margin;
            const int h = (xMajor ? minor : major) + 1 + 2 * margin;
            // With margin -1 a minor extent of 0 or 1 leaves no surface at all, so those
            // combinations are skipped.
            if (w < 1 || h < 1) continue;
            const int ax = margin, ay = margin, bx = margin + (xMajor ? major : minor),
                      by = margin + (xMajor ? minor : major);
            int x0 = ax, y0 = ay, x1 = bx, y1 = by;
            // Swapping only the x values mirrors the line inside the same bounding box, so the
            // surface size computed above still fits.
            if (signs & 1) std::swap(x0, x1);
            if (signs & 2) std::swap(y0, y1);
            SCOPED_TRACE(::testing::Message() << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                                              << ") on " << w << "x" << h);
            DrawSurface s;
            s.Resize(w, h);
            const QRect dirty = DrawLine(s, x0, y0, x1, y1);
            reference::PlainCanvas want(w, h);
            want.pos = {x0, y0};
            want.LineTo(x1, y1);
            // Compares complete images, so stray pixels count as well as missing ones. The
            // equality is wrapped in ASSERT_TRUE so that a failure prints the drawn coordinates
            // rather than the two images.
            ASSERT_TRUE(s.Image() == want.image)
                << "differs at " << ::testing::PrintToString(Changed(s));
            reference::ThinLinePixels(x0, y0, x1, y1, [&](long long x, long long y) {
              if (x >= 0 && y >= 0 && x < w && y < h) {
                // A fatal assertion inside the lambda leaves only the lambda: the failure is
                // recorded, and the walk goes on with the next pixel.
                ASSERT_TRUE(dirty.contains(static_cast<int>(x), static_cast<int>(y)));
              }
            });
            ++lines;
          }
        }
      }
    }
  }
  // Guards against the skip conditions above silently removing most of the cases.
  EXPECT_GT(lines, 3000);
}

TEST(DrawSurfaceTest, WidePenCoversItsWidth) {
  DrawSurface s;
  s.SetPen(clFuchsia, 2);
  s.MoveTo(100, 100);
  s.LineTo(120, 100);
  int inColumn = 0;
  // Column 110 is halfway along the line, away from both ends, so the shape of the line's ends
  // cannot affect the count. Only the thickness is fixed here, not which two rows are covered.
  for (int y = 90; y < 110; ++y) inColumn += *s.Pixel(110, y) == clFuchsia;
  EXPECT_EQ(inColumn, 2);
}

// Projects the point onto the line and clamps the position t to the segment, so a point past an
// end is measured to that end. For (3, 4) and the segment (0, 0)-(10, 0), t is 0.3 and the
// distance 4. A segment of zero length uses t = 0, which avoids dividing by zero.
double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
  // Deltas here can reach about 2^32, so their squares need more bits than the 53 a double holds;
  // long double helps where it is wider.
  const long double dx = x1 - x0, dy = y1 - y0;
  const long double len2 = dx * dx + dy * dy;
  long double t = len2 == 0 ? 0 : ((px - x0) * dx + (py - y0) * dy) / len2;
  t = std::clamp<long double>(t, 0, 1);
  const long double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
  return static_cast<double>(std::sqrt(ex * ex + ey * ey));
}

// Random lines with ends anywhere in the 32-bit range: every pixel drawn lies
// on the ideal segment (within the pen), every row or column the segment
// crosses has its pixel, and all of it is inside the reported dirty area.
TEST(DrawSurfaceTest, ExtremeLinesStayOnTheIdealSegment) {
  std::mt19937_64 gen(20240611);
  // Mixes four kinds of coordinate so that one line can join very different magnitudes: near the
  // surface (-100 to 599), anywhere in 32 bits, within 2 of either limit, and up to two million
  // either way.
  auto pick = [&]() -> int {
    switch (gen() % 4) {
      case 0:
        return static_cast<int>(gen() % 700) - 100;
      case 1:
        return static_cast<int>(static_cast<uint32_t>(gen()));
      case 2:
        return (gen() % 2) ? INT_MAX - static_cast<int>(gen() % 3)
                           : INT_MIN + static_cast<int>(gen() % 3);
      default:
        return static_cast<int>(static_cast<long long>(gen() % 4000001) - 2000000);
    }
  };
  int drawn = 0;
  for (int width : {1, 2}) {
    // A 1-pixel line rounds to the nearest pixel; the painter, which draws
    // the wider pens, puts a pixel up to one pixel beside the ideal line, and
    // the pen adds half its width.
    const double tolerance = width == 1 ? 0.5 + 1e-9 : 2.0;
    for (int it = 0; it < 400; ++it) {
      const int x0 = pick(), y0 = pick(), x1 = pick(), y1 = pick();
      SCOPED_TRACE(::testing::Message()
                   << "w" << width << " (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")");
      DrawSurface s;
      s.SetPen(clBlack, width);
      const QRect dirty = DrawLine(s, x0, y0, x1, y1);
      const PxSet px = Changed(s);
      drawn += !px.empty();
      double worst = 0;
      for (const Px& p : px) {
        ASSERT_TRUE(dirty.contains(p.first, p.second));
        worst = std::max(worst, DistanceToSegment(p.first, p.second, x0, y0, x1, y1));
      }
      EXPECT_LE(worst, tolerance);
      // The search for gaps applies to the 1-pixel line only, where each step along the longer
      // axis has one rounded pixel.
      if (width != 1) continue;
      // The conversion comes before the subtraction because x1 - x0 as int would overflow for ends
      // near opposite limits.
      const long double dx = static_cast<long double>(x1) - x0,
                        dy = static_cast<long double>(y1) - y0;
      const bool xMajor = std::fabs(dx) >= std::fabs(dy);
      for (int m = 0; m < 500; ++m) {
        const long double t = xMajor ? (m - static_cast<long double>(x0)) / dx
                                     : (m - static_cast<long double>(y0)) / dy;
        // Written as a negated range test so that a NaN is skipped too; 0/0 arises when both ends
        // are the same point. The margins keep clear of the ends, since the end pixel is not
        // drawn.
        if (!(t > 0.001L && t < 0.999L)) continue;
        const long long o = std::llround(xMajor ? y0 + t * dy : x0 + t * dx);
        // Keeps o - 1 and o + 1 on the surface, so the neighbours tried below could really have
        // been drawn.
        if (o < 1 || o > 498) continue;
        bool hit = false;
        // One pixel of slack either way absorbs rounding differences. How close the pixels lie to
        // the segment is already checked by the distance above; this loop only looks for missing
        // ones.
        for (int k = -1; k <= 1; ++k)
          hit |= px.count(xMajor ? Px{m, int(o + k)} : Px{int(o + k), m}) > 0;
        EXPECT_TRUE(hit) << "gap at " << m;
      }
    }
  }
  EXPECT_GT(drawn, 50);  // the table must actually cross the surface often
}

// Marker boxes, pixel by pixel: a ring with a clear brush, a white disc with
// a solid white brush. '#' pen, 'o' interior, '.' untouched.
TEST(DrawSurfaceTest, MarkerShapesRingAndWhiteDisc) {
  struct Case {
    const char* fault;
    int low, high;  // box (x + low, y + low)-(x + high, y + high) around (100, 100)
    bool clear;
    std::vector<std::string> rows;  // from (100 + low - 1, 100 + low - 1)
  };
  // The pictures include a border one pixel wide that must stay untouched. With low -1 and high 2
  // the box is (99, 99)-(102, 102), three pixels each way, so the picture has five rows starting
  // at 98.
  const Case cases[] = {
      {"three_by_three_ring", -1, 2, true, {".....", ".###.", ".#.#.", ".###.", "....."}},
      {"three_by_three_disc", -1, 2, false, {".....", ".###.", ".#o#.", ".###.", "....."}},
      {"four_by_four_ring",
       -2,
       2,
       true,
       {"......", "..##..", ".#..#.", ".#..#.", "..##..", "......"}},
      {"four_by_four_disc",
       -2,
       2,
       false,
       {"......", "..##..", ".#oo#.", ".#oo#.", "..##..", "......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    DrawSurface s;
    s.SetBrushColor(0x00FFFF);  // a yellow background, unlike white
    s.FillRect(0, 0, 500, 500);
    // The brush is chosen only after the background is filled, because FillRect paints with that
    // same brush.
    if (c.clear) {
      s.SetBrushClear();
    } else {
      s.SetBrushColor(clWhite);
    }
    s.SetPen(clPurple, 1);
    s.Ellipse(100 + c.low, 100 + c.low, 100 + c.high, 100 + c.high);
    const int x0 = 100 + c.low - 1, y0 = 100 + c.low - 1;
    std::vector<std::string> got;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      std::string line;
      for (size_t k = 0; k < c.rows[r].size(); ++k) {
        const TColor px = *s.Pixel(x0 + static_cast<int>(k), y0 + static_cast<int>(r));
        // A colour other than the three expected ones, such as a blended edge pixel, becomes '?'
        // and so cannot match a picture.
        line += px == clPurple ? '#' : px == clWhite ? 'o' : px == 0x00FFFF ? '.' : '?';
      }
      got.push_back(line);
    }
    EXPECT_EQ(got, c.rows);
    // Once the picture matches, an equal count over the whole surface proves that nothing was
    // drawn beyond the part compared.
    size_t drawnInPattern = 0;
    for (const std::string& r : c.rows)
      drawnInPattern += std::count(r.begin(), r.end(), '#') + std::count(r.begin(), r.end(), 'o');
    EXPECT_EQ(Changed(s, 0x00FFFF).size(), drawnInPattern) << "nothing outside the box";
  }
}

// With a 1-pixel pen the shape stays inside the columns x1 .. x2-1 and rows
// y1 .. y2-1, and reaches all four edges unless the box is very flat.
TEST(DrawSurfaceTest, EllipseStaysInsideItsHalfOpenBox) {
  struct Box {
    int x1, y1, x2, y2;
    bool reachesEdges;
  };
  const Box boxes[] = {{10, 10, 13, 13, true},     {20, 20, 24, 24, true},
                       {30, 30, 35, 41, true},     {50, 40, 90, 47, true},
                       {100, 100, 301, 251, true}, {0, 0, 500, 500, true},
                       {-3, -3, 3, 3, true},       {10, 300, 11, 310, true},
                       {50, 40, 90, 42, false},    {0, 200, 500, 204, false}};
  for (const Box& b : boxes) {
    // The same box is also given with its corners exchanged, which must produce a shape within the
    // same bounds.
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(::testing::Message() << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2
                                        << (swapped ? " swapped" : ""));
      DrawSurface s;
      s.SetBrushColor(clRed);
      if (swapped) {
        s.Ellipse(b.x2, b.y2, b.x1, b.y1);
      } else {
        s.Ellipse(b.x1, b.y1, b.x2, b.y2);
      }
      int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
      for (const Px& p : Changed(s)) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
      }
      // Fatal, because with nothing drawn the extremes keep their starting values, INT_MAX and
      // INT_MIN, and the checks below would mean nothing.
      ASSERT_LE(minX, maxX) << "something drawn";
      // For the box that starts at -3 the first visible column and row are 0, so the left and top
      // limits are clamped.
      EXPECT_GE(minX, std::max(b.x1, 0));
      EXPECT_GE(minY, std::max(b.y1, 0));
      EXPECT_LE(maxX, b.x2 - 1);
      EXPECT_LE(maxY, b.y2 - 1);
      if (b.reachesEdges) {
        EXPECT_EQ(minX, std::max(b.x1, 0));
        EXPECT_EQ(minY, std::max(b.y1, 0));
        EXPECT_EQ(maxX, b.x2 - 1);
        EXPECT_EQ(maxY, b.y2 - 1);
      }
      // Flat or tiny boxes may have outline at their centre, so the fill is checked only where
      // both sides exceed 4 pixels.
      if (b.x2 - b.x1 > 4 && b.y2 - b.y1 > 4) {
        EXPECT_EQ(*s.Pixel((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2), clRed) << "interior filled";
      }
    }
  }
}

TEST(DrawSurfaceTest, ShapesThatCannotTouchTheSurfaceChangeNothing) {
  struct Box {
    const char* fault;
    int x1, y1, x2, y2;
  };
  // The box from 0 to 3000000 covers the surface although its ellipse does not: the centre is
  // 1500000 away on each axis, and from (499, 499) that is about 2.12 million pixels along the
  // diagonal, well beyond the radius of 1.5 million. Testing the box alone would not be enough to
  // reject it.
  const Box boxes[] = {{"marker_at_largest_corner", INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX},
                       {"marker_at_smallest_corner", INT_MIN, INT_MIN, INT_MIN + 4, INT_MIN + 4},
                       {"left_of_surface", -10, 100, -2, 110},
                       {"below_surface", 100, 502, 110, 510},
                       {"huge_box_whose_ellipse_misses_the_corner", 0, 0, 3000000, 3000000},
                       {"empty_box", 100, 100, 100, 120},
                       {"huge_far_box", 1000000000, 1000000000, INT_MAX, INT_MAX}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.fault);
    DrawSurface s;
    s.SetBrushColor(clRed);
    s.Ellipse(b.x1, b.y1, b.x2, b.y2);
    EXPECT_TRUE(Changed(s).empty());
  }
}

// The ellipse's own definition evaluated for every pixel of the surface,
// with nothing skipped.
DrawSurface ReferenceEllipse(long long x1, long long y1, long long x2, long long y2, int pen,
                             bool clear, int width = 500, int height = 500) {
  // Expects an ordered box, x1 < x2 and y1 < y2. The colours are fixed, red for the brush and
  // black for the pen, so the surface compared with it must use the same. With a clear brush the
  // interior stays white.
  DrawSurface out;
  out.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const reference::EllipsePart part = reference::EllipseAt(x, y, x1, y1, x2, y2, pen);
      if (part == reference::EllipsePart::kBrush && !clear) {
        out.SetBrushColor(clRed);
        // A one-pixel FillRect serves as the pixel setter, so this reference depends on the
        // half-open rule tested earlier.
        out.FillRect(x, y, x + 1, y + 1);
      }
      if (part == reference::EllipsePart::kPen) {
        out.SetBrushColor(clBlack);
        out.FillRect(x, y, x + 1, y + 1);
      }
    }
  }
  return out;
}

TEST(DrawSurfaceTest, EllipsesOfAnySizeMatchThePixelByPixelDefinition) {
  std::mt19937_64 gen(7);
  auto coordinate = [&](int scale) -> long long {
    switch (scale) {
      case 0:
        return static_cast<long long>(gen() % 600) - 50;
      case 1:
        return static_cast<long long>(gen() % 40001) - 20000;
      default:
        return static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(gen())));
    }
  };
  int touched = 0;
  for (int it = 0; it < 60; ++it) {
    const int scale = it % 3;
    long long x1 = coordinate(scale), x2 = coordinate(scale), y1 = coordinate(scale),
              y2 = coordinate(scale);
    if (it % 4 == 0) {  // boxes around the surface, so that the outline crosses it
      // Places the top of the ellipse on the surface: its centre column is x1 + r, from 250 to
      // 449, and its top row y1 is from 0 to 399. The outline therefore crosses the visible area
      // whatever radius from 200 to 30199 is drawn.
      const long long r = 200 + static_cast<long long>(gen() % 30000);
      x1 = 250 - r + static_cast<long long>(gen() % 200);
      x2 = x1 + 2 * r;
      y1 = static_cast<long long>(gen() % 400);
      y2 = y1 + 2 * r;
    }
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    x1 = std::max<long long>(x1, INT_MIN);
    y1 = std::max<long long>(y1, INT_MIN);
    x2 = std::min<long long>(x2, INT_MAX);
    y2 = std::min<long long>(y2, INT_MAX);
    if (x2 - x1 < 1 || y2 - y1 < 1) continue;
    // Scale and pen both follow it % 3, so the pen is 1, 2 and 3 pixels wide for the small, middle
    // and full ranges.
    const int pen = 1 + it % 3;
    const bool clear = it % 2 == 1;
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << "," << x2 << "," << y2 << " pen " << pen
                                      << (clear ? " clear" : ""));
    DrawSurface s;
    s.SetPen(clBlack, pen);
    if (clear) {
      s.SetBrushClear();
    } else {
      s.SetBrushColor(clRed);
    }
    s.Ellipse(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
              static_cast<int>(y2));
    const DrawSurface want = ReferenceEllipse(x1, y1, x2, y2, pen, clear);
    // Counts the cases with something visible, since two blank surfaces would match without
    // testing much.
    touched += !Changed(want).empty();
    ASSERT_EQ(s.Image(), want.Image());
  }
  EXPECT_GT(touched, 15);
}

// Boxes up to 64 pixels are drawn from rows worked out once per box size
// and pen, and stamped as offsets when the box and its pen lie on the
// surface; otherwise the same rows are clipped. Sizes around the limit, pens
// of 1 to 5 pixels, clear and solid brushes, boxes inside, just inside and
// just across each edge: every pixel as the plain raster
// (tests/reference/reference_raster.h) sets it.
TEST(DrawSurfaceTest, SmallEllipsesStampedOrClippedMatchTheDefinition) {
  constexpr int kW = 90, kH = 80;
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1, 1}, {1, 4},   {3, 3},   {4, 4},   {5, 2},
                        {7, 9}, {16, 15}, {64, 64}, {65, 64}, {64, 3}};
  int drawn = 0;
  for (const Size& b : sizes) {
    for (const int pen : {1, 2, 3, 5}) {
      // Distance from the surface edge that grows with the pen: 1 for a 1-pixel pen, 2 for pens of
      // 2 and 3, and 3 for a pen of 5.
      const int pad = pen / 2 + 1;
      // Left and top edges of boxes: inside, the pen touching column 0, one
      // pixel further out, and near the far edge likewise.
      const int lefts[] = {20, pad, pad - 1, kW - b.w - pad, kW - b.w - pad + 1, -b.w / 2};
      const int tops[] = {10, pad, pad - 1, kH - b.h - pad, kH - b.h - pad + 1};
      for (const int left : lefts) {
        for (const int top : tops) {
          for (const bool clear : {false, true}) {
            SCOPED_TRACE(::testing::Message() << b.w << "x" << b.h << " at " << left << "," << top
                                              << " pen " << pen << (clear ? " clear" : " solid"));
            DrawSurface s;
            s.Resize(kW, kH);
            s.SetPen(clBlack, pen);
            if (clear) {
              s.SetBrushClear();
            } else {
              s.SetBrushColor(clRed);
            }
            s.Ellipse(left, top, left + b.w, top + b.h);
            ASSERT_EQ(
                s.Image(),
                ReferenceEllipse(left, top, left + b.w, top + b.h, pen, clear, kW, kH).Image());
            ++drawn;
          }
        }
      }
    }
  }
  // 10 sizes, 4 pens, 6 left edges, 5 top edges and 2 brushes make 2400 cases. The product has to
  // be changed together with the lists above.
  EXPECT_EQ(drawn, 10 * 4 * 6 * 5 * 2);
}

// The stamp's offsets depend on the row length: after the surface changes
// size, the same box, pen and brush must still land where the plain raster
// puts them.
TEST(DrawSurfaceTest, StampFollowsTheSurfaceWidth) {
  for (const int pen : {1, 3}) {
    SCOPED_TRACE(pen);
    DrawSurface s;
    s.SetPen(clBlack, pen);
    s.SetBrushColor(clRed);
    s.Ellipse(100, 100, 110, 106);  // rows worked out and stamped on a 500-pixel row
    s.Resize(137, 90);
    s.SetBrushColor(clWhite);
    s.FillRect(0, 0, 137, 90);
    s.SetBrushColor(clRed);
    // Again 10 x 6 pixels, like the first ellipse, so only the row length differs: one row down is
    // now 137 pixels further on instead of 500. Offsets kept from the first drawing would land in
    // the wrong places.
    s.Ellipse(60, 40, 70, 46);
    EXPECT_EQ(s.Image(), ReferenceEllipse(60, 40, 70, 46, pen, false, 137, 90).Image());
  }
}

TEST(DrawSurfaceTest, HugeEllipsesCoverOrRunDownTheSurface) {
  DrawSurface s;
  s.SetBrushColor(clRed);
  s.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_TRUE(Changed(s, clRed).empty()) << "the surface lies inside: all brush";
  DrawSurface ring;
  ring.SetBrushClear();
  ring.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_TRUE(Changed(ring).empty()) << "outline far away, clear brush";

  DrawSurface tall;  // a tall thin ellipse: its sides run down the surface
  tall.SetPen(clBlack, 1);
  tall.SetBrushColor(clRed);
  // The box is 20 wide and 6000000 high, centred on row 0. Over 500 rows the sides bend by far
  // less than a pixel, so the outline stays in columns 240 and 259, the first and last of the
  // half-open box.
  tall.Ellipse(240, -3000000, 260, 3000000);
  for (int y = 0; y < 500; y += 7) {
    EXPECT_EQ(*tall.Pixel(239, y), clWhite);
    EXPECT_EQ(*tall.Pixel(240, y), clBlack);
    EXPECT_EQ(*tall.Pixel(241, y), clRed);
    EXPECT_EQ(*tall.Pixel(258, y), clRed);
    EXPECT_EQ(*tall.Pixel(259, y), clBlack);
    EXPECT_EQ(*tall.Pixel(260, y), clWhite);
  }
}

TEST(DrawSurfaceTest, PixelOutsideTheSurfaceIsNothing) {
  DrawSurface s;
  // Includes the first column and row past the edge, (500, 0) and (0, 500), where a bound off by
  // one would show.
  const Px outside[] = {{-1, 0},     {0, -1}, {500, 0}, {0, 500}, {500, 500}, {INT_MIN, INT_MIN},
                        {INT_MAX, 0}};
  for (const Px& p : outside)
    EXPECT_FALSE(s.Pixel(p.first, p.second).has_value()) << p.first << "," << p.second;
  EXPECT_EQ(s.Pixel(0, 0), clWhite);
  EXPECT_EQ(s.Pixel(499, 499), clWhite);
}

TEST(DrawSurfaceTest, ResizeKeepsWhatLiesInsideAndFillsNewAreaWhite) {
  DrawSurface s;
  s.SetBrushColor(clRed);
  // Covers rows 380 to 499. A height of 400 keeps only rows 380 to 399 of it, while the wider
  // surface leaves its columns alone.
  s.FillRect(480, 380, 500, 500);  // crosses the new bottom edge
  s.SetBrushColor(clBlue);         // the brush does not colour the new area
  s.Resize(600, 400);
  EXPECT_EQ(s.Width(), 600);
  EXPECT_EQ(s.Height(), 400);
  EXPECT_EQ(Changed(s), Rect(480, 380, 500, 400));
  // Growing back must not bring the cut rows 400 to 499 into view again.
  s.Resize(500, 500);
  EXPECT_EQ(Changed(s), Rect(480, 380, 500, 400)) << "rows cut off come back white";
  s.Resize(10, 10);
  EXPECT_FALSE(s.Pixel(10, 0).has_value());
  EXPECT_TRUE(Changed(s).empty());
}

TEST(DrawSurfaceTest, DirtyAreaCoversEachChangeAndEmptiesWhenTaken) {
  DrawSurface s;
  EXPECT_TRUE(s.TakeDirty().isEmpty());
  s.SetBrushColor(clRed);
  s.FillRect(10, 10, 20, 30);
  // QRect takes a width and a height, so the box (10, 10)-(20, 30) becomes 10 by 20.
  EXPECT_EQ(s.TakeDirty(), QRect(10, 10, 10, 20));
  EXPECT_TRUE(s.TakeDirty().isEmpty());
  s.MoveTo(-1000, 5);
  s.LineTo(1000, 5);
  const QRect line = s.TakeDirty();
  // Checked from both sides: the area must cover the visible row and may be larger than it, but
  // must not reach beyond the surface.
  EXPECT_TRUE(line.contains(QRect(0, 5, 500, 1)));
  EXPECT_TRUE(QRect(0, 0, 500, 500).contains(line));
  s.Ellipse(INT_MAX - 4, 0, INT_MAX, 4);
  EXPECT_TRUE(s.TakeDirty().isEmpty()) << "an ellipse off the surface changes nothing";
  s.Resize(300, 200);
  EXPECT_EQ(s.TakeDirty(), QRect(0, 0, 300, 200));
}

// A copy of the image taken between two drawing calls must not see the later
// drawing (the painter stays open between calls).
TEST(DrawSurfaceTest, ImagesAndCopiesTakenEarlierDoNotChangeLater) {
  DrawSurface s;
  s.MoveTo(0, 10);
  s.LineTo(100, 10);
  // QImage shares its pixels between copies until one is written, so the surface has to separate
  // its own data before it draws again.
  const QImage snapshot = s.Image();
  const DrawSurface copy = s;
  s.MoveTo(0, 20);
  s.LineTo(100, 20);
  s.SetBrushColor(clRed);
  s.Ellipse(200, 200, 240, 240);
  EXPECT_EQ(snapshot.pixel(50, 20), 0xFFFFFFFFu);
  // The first line must be present in the snapshot; without this check a blank image would pass
  // the test above.
  EXPECT_EQ(snapshot.pixel(50, 10), 0xFF000000u);
  EXPECT_EQ(*copy.Pixel(50, 20), clWhite);
  EXPECT_EQ(*copy.Pixel(220, 220), clWhite);
  EXPECT_EQ(*s.Pixel(50, 20), clBlack);
  EXPECT_EQ(*s.Pixel(220, 220), clRed);
}

}  // namespace
}  // namespace pelorin
