// The 64-bit conflict test against the 128-bit one it stands in for: hand
// cases of every kind of meeting, and seeded quadruples on small lattices
// (many collinear and shared ends) and at the edge of its range (differences
// just below 2^31).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/SegmentIntersection.h"

namespace pelorin {
namespace {

// Meeting at an end that both segments share is no conflict. Touching the inside of the other
// segment or overlapping along a line is one, even when an end is shared as well: (0, 0)-(4, 0)
// and (4, 0)-(2, 0) conflict.
struct ConflictRow {
  TPoint a, b, c, d;
  bool conflict;
  const char* fault;
};

const ConflictRow kRows[] = {
    {{0, 0}, {4, 4}, {0, 4}, {4, 0}, true, "a proper crossing is missed"},
    {{0, 0}, {4, 0}, {4, 0}, {8, 3}, false, "neighbours sharing an end conflict"},
    {{0, 0}, {4, 0}, {2, 0}, {2, 5}, true, "an end on the inside of the other is missed"},
    {{0, 0}, {4, 0}, {4, 0}, {2, 0}, true, "a collinear fold back at a shared end is missed"},
    {{0, 0}, {4, 0}, {4, 0}, {6, 0}, false, "collinear neighbours running on conflict"},
    {{0, 0}, {4, 0}, {5, 0}, {9, 0}, false, "collinear segments with a gap conflict"},
    {{0, 0}, {4, 0}, {3, 0}, {9, 0}, true, "a collinear overlap is missed"},
    {{0, 0}, {4, 0}, {4, 0}, {4, 0}, false, "a point segment at a shared end conflicts"},
    {{0, 0}, {4, 0}, {0, 0}, {4, 0}, true, "the same segment does not conflict"},
    {{-1073741824, -1073741824},
     {1073741823, 1073741823},
     {-1073741824, 1073741823},
     {1073741823, -1073741824},
     true,
     "a crossing at the edge of the 64-bit range is missed"},
    {{-1073741824, 0},
     {1073741823, 1},
     {-1073741824, 1},
     {1073741823, 2},
     false,
     "near-parallel segments 2^31 long are taken for crossing"},
};

// Both functions are held to the hand answers, because the random test below compares them just
// with each other and would miss an error they share.
TEST(SegmentsConflictNarrow, HandCases) {
  for (const ConflictRow& row : kRows) {
    EXPECT_EQ(SegmentsConflict(row.a, row.b, row.c, row.d), row.conflict) << row.fault;
    EXPECT_EQ(SegmentsConflictNarrow(row.a, row.b, row.c, row.d), row.conflict) << row.fault;
  }
}

struct SpreadRow {
  int32_t lo, hi;  // coordinates drawn from [lo, hi]
  const char* fault;
};

// The last range gives differences up to 2^31 - 1. A product then stays below 2^62 and the
// difference of two products below 2^63, which still fits a signed 64-bit integer.
const SpreadRow kSpreads[] = {
    {0, 3, "a collinear or shared-end case is judged otherwise in 64 bits"},
    {-30000, 30000, "a case at the workspace's extreme coordinates differs"},
    {-1073741824, 1073741823, "a product of differences just below 2^31 overflows"},
};

TEST(SegmentsConflictNarrow, EqualsTheWideTest) {
  for (const SpreadRow& row : kSpreads) {
    // The fixed seed repeats the same quadruples on each run, so a reported failure can be
    // reproduced.
    std::mt19937 rng(31);
    std::uniform_int_distribution<int32_t> coordinate(row.lo, row.hi);
    int conflicts = 0;
    for (int i = 0; i < 200000; ++i) {
      const TPoint a{coordinate(rng), coordinate(rng)}, b{coordinate(rng), coordinate(rng)};
      const TPoint c{coordinate(rng), coordinate(rng)}, d{coordinate(rng), coordinate(rng)};
      const bool wide = SegmentsConflict(a, b, c, d);
      ASSERT_EQ(SegmentsConflictNarrow(a, b, c, d), wide)
          << "(" << a.x << ", " << a.y << ")-(" << b.x << ", " << b.y << ") and (" << c.x << ", "
          << c.y << ")-(" << d.x << ", " << d.y << "): " << row.fault;
      conflicts += wide ? 1 : 0;
    }
    // Without this count, two functions that both kept answering false would agree and pass.
    EXPECT_GT(conflicts, 1000) << row.fault;  // both answers occur
  }
}

}  // namespace
}  // namespace pelorin
