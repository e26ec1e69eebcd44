/*
 * Checks how a list of items turns into drawn segments, and which pairs of those segments count as
 * neighbours. Both tests walk a table: each row's items and drawing rule go through
 * BuildDrawnCurve, and the result is compared with values worked out by hand. The first test also
 * checks the curve against itself, since segments, lone points and strokes refer to positions in
 * one vertex list. The second passes the built curve to SegmentsAdjacent, so its indices count the
 * segments that remain after zero-length steps are dropped.
 */
#include "core/DrawnCurve.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <utility>
#include <vector>

#include "tests/support/Printing.h"

namespace pelorin {
namespace {

using Points = std::vector<TPoint>;
using Pairs = std::vector<std::pair<TPoint, TPoint>>;
// Keeps the point lists in the tables short. The same value is a pen lift or the plain point (-1,
// -1), depending on the row's rule.
constexpr TPoint S = kSeparator;

struct CurveRow {
  const char* fault;
  Points items;
  // Written in the rows as: honour separators, draw a closing line, the closing line's target.
  DrawRule rule;
  Pairs segments;
  // Expected coordinates of strokes that no segment touches; the curve itself holds vertex
  // positions for these.
  Points lone;
  // Positions among the drawn points, not among the items: two points, a separator and two more
  // points give 0 and 2, although the second stroke starts at item 3.
  std::vector<int32_t> strokeStarts;
  // Stays false when closing is asked for but no point was drawn, and is true even when the
  // closing line has no length and adds no segment.
  bool closed;
};

// Keeps only the end coordinates, so rows need not spell out vertex positions; the test checks va
// and vb on their own.
Pairs SegmentsOf(const DrawnCurve& c) {
  Pairs out;
  for (const CurveSegment& s : c.segments) out.emplace_back(s.a, s.b);
  return out;
}

TEST(BuildDrawnCurve, Table) {
  const DrawRule open{true, false, {}};
  const CurveRow rows[] = {
      {"no items: nothing is drawn, not even a closing line",
       {},
       {true, true, {5, 5}},
       {},
       {},
       {},
       false},
      {"only separators: no point, so no closing line from an unknown pen position",
       {S, S},
       {true, true, {5, 5}},
       {},
       {},
       {},
       false},
      {"one point is a lone point", {{3, 4}}, open, {}, {{3, 4}}, {0}, false},
      {"a repeated point is still one lone point",
       {{3, 4}, {3, 4}},
       open,
       {},
       {{3, 4}},
       {0},
       false},
      {"a pen step between equal points gives no zero-length segment",
       {{0, 0}, {0, 0}, {5, 0}, {5, 0}, {5, 5}},
       open,
       {{{0, 0}, {5, 0}}, {{5, 0}, {5, 5}}},
       {},
       {0},
       false},
      {"the closing line runs from the last point to the target",
       {{0, 0}, {10, 0}, {10, 10}},
       {true, true, {0, 0}},
       {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 0}}},
       {},
       {0},
       true},
      {"a closing line to the last point itself has no length",
       {{0, 0}, {10, 0}},
       {true, true, {10, 0}},
       {{{0, 0}, {10, 0}}},
       {},
       {0},
       true},
      {"the target need not be a drawn point",
       {{0, 0}, {10, 0}},
       {true, true, {7, 7}},
       {{{0, 0}, {10, 0}}, {{10, 0}, {7, 7}}},
       {},
       {0},
       true},
      {"an honoured separator lifts the pen: two strokes, no line between them",
       {{0, 0}, {10, 0}, S, {0, 5}, {10, 5}},
       open,
       {{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}},
       {},
       {0, 2},
       false},
      {"a separator not honoured is the point (-1, -1)",
       {{0, 0}, S, {10, 0}},
       {false, false, {}},
       {{{0, 0}, {-1, -1}}, {{-1, -1}, {10, 0}}},
       {},
       {0},
       false},
      {"closed with two strokes: the line runs from the end of the second to the target",
       {{0, 0}, {10, 0}, S, {0, 5}, {10, 5}},
       {true, true, {0, 0}},
       {{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}, {{10, 5}, {0, 0}}},
       {},
       {0, 2},
       true},
      {"a trailing separator leaves the pen at the last drawn point",
       {{0, 0}, {10, 0}, S},
       {true, true, {0, 5}},
       {{{0, 0}, {10, 0}}, {{10, 0}, {0, 5}}},
       {},
       {0},
       true},
      {"a one-point stroke in the middle is a lone point",
       {{0, 0}, {10, 0}, S, {50, 50}, S, {0, 5}, {10, 5}},
       open,
       {{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}},
       {{50, 50}},
       {0, 2, 3},
       false},
      {"a one-point last stroke that the closing line leaves is not lone",
       {{0, 0}, {10, 0}, S, {50, 50}},
       {true, true, {0, 0}},
       {{{0, 0}, {10, 0}}, {{50, 50}, {0, 0}}},
       {},
       {0, 2},
       true},
      {"a one-point curve closed to itself stays a lone point",
       {{4, 4}},
       {true, true, {4, 4}},
       {},
       {{4, 4}},
       {0},
       true},
      {"32-bit extremes are kept as they are",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
       {true, true, {INT_MIN, INT_MAX}},
       {{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}, {{INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}}},
       {},
       {0},
       true},
  };
  for (const CurveRow& row : rows) {
    SCOPED_TRACE(row.fault);
    const DrawnCurve c = BuildDrawnCurve(row.items, row.rule);
    EXPECT_EQ(SegmentsOf(c), row.segments);
    Points lone;
    // Turns positions into coordinates, so a wrong position shows up as a wrong point.
    for (int32_t v : c.lonePoints) lone.push_back(c.vertices[v]);
    EXPECT_EQ(lone, row.lone);
    EXPECT_EQ(c.strokeStarts, row.strokeStarts);
    EXPECT_EQ(c.closed, row.closed);
    // Every drawn item is a vertex; each segment's positions name its ends.
    Points drawn;
    for (const TPoint& p : row.items) {
      // A separator is left out only when the rule honours it. Repeated points stay: (3, 4) twice
      // gives two vertices but one lone point and no segment.
      if (!(row.rule.honourSeparators && IsSeparator(p))) drawn.push_back(p);
    }
    EXPECT_EQ(c.vertices, drawn);
    for (const CurveSegment& s : c.segments) {
      // The start must be a drawn vertex for every segment, the closing line included, so va is
      // used without a sign test.
      EXPECT_EQ(c.vertices[s.va], s.a);
      // A negative vb says the segment's end is not given as a vertex position. Only the closing
      // target may be such an end, for example (7, 7) in the row whose target is not among the
      // items.
      if (s.vb >= 0) {
        EXPECT_EQ(c.vertices[s.vb], s.b);
      } else {
        EXPECT_EQ(s.b, row.rule.closeTarget);
      }
    }
  }
}

struct AdjacencyRow {
  const char* fault;
  Points items;
  DrawRule rule;
  // Indices into the built segments, not into the items. With three points and a closing line,
  // segments 0 and 1 join the points and 2 is the closing line.
  int i, j;
  bool adjacent;
};

// Adjacency follows shared ends, not index distance alone: segments 0 and 1 on either side of a
// pen lift are adjacent when the second stroke starts at (5, 0), where the first ended, and not
// when it starts at (6, 0). An index past the last segment must give false.
TEST(SegmentsAdjacent, Table) {
  const DrawRule open{true, false, {}};
  const AdjacencyRow rows[] = {
      {"consecutive in a stroke", {{0, 0}, {5, 0}, {5, 5}}, open, 0, 1, true},
      {"the order of the pair does not matter", {{0, 0}, {5, 0}, {5, 5}}, open, 1, 0, true},
      {"two apart in a stroke", {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, open, 0, 2, false},
      {"the closing line and the segment before it",
       {{0, 0}, {5, 0}, {5, 5}},
       {true, true, {0, 0}},
       1,
       2,
       true},
      {"the closing line back to the first point and the first segment",
       {{0, 0}, {5, 0}, {5, 5}},
       {true, true, {0, 0}},
       0,
       2,
       true},
      {"a closing line to another point does not join the first segment",
       {{0, 0}, {5, 0}, {5, 5}, {0, 5}},
       {true, true, {1, 1}},
       0,
       3,
       false},
      {"an open curve whose last point is its first joins around",
       {{0, 0}, {5, 0}, {5, 5}, {0, 0}},
       open,
       0,
       2,
       true},
      {"across a pen lift, a stroke that starts elsewhere",
       {{0, 0}, {5, 0}, S, {6, 0}, {9, 0}},
       open,
       0,
       1,
       false},
      {"across a pen lift, a stroke that starts where the last ended",
       {{0, 0}, {5, 0}, S, {5, 0}, {9, 0}},
       open,
       0,
       1,
       true},
      {"repeats removed: the neighbours of a dropped zero-length step are adjacent",
       {{0, 0}, {5, 0}, {5, 0}, {5, 5}},
       open,
       0,
       1,
       true},
      {"a segment is not adjacent to itself", {{0, 0}, {5, 0}, {5, 5}}, open, 1, 1, false},
      {"out of range", {{0, 0}, {5, 0}, {5, 5}}, open, 0, 7, false},
  };
  for (const AdjacencyRow& row : rows) {
    const DrawnCurve c = BuildDrawnCurve(row.items, row.rule);
    EXPECT_EQ(SegmentsAdjacent(c, row.i, row.j), row.adjacent) << row.fault;
  }
}

}  // namespace
}  // namespace pelorin
