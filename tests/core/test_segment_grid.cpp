// The segment grid of the topology-preserving simplifier against the plain
// test of every living segment: segments through cell corners, along cell
// borders, vertical and horizontal, one pixel off a corner, long ones across
// many columns, at +-30000 and across the 32-bit plane (the wide arithmetic).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "core/SegmentGrid.h"
#include "core/SegmentIntersection.h"

namespace pelorin {
namespace {

struct GridRow {
  const char* name;
  int cellShift;    // -1: the grid chooses
  int64_t base;     // the lowest corner of the box, on a cell corner
  int64_t step;     // the lattice the points lie on
  int cellsAcross;  // the box's side in steps
  int jitter;       // pixels a point may stray off its lattice point
  int maxRun;       // the longest move between points, in steps
  const char* fault;
};

const GridRow kRows[] = {
    {"corners", 3, 0, 8, 12, 0, 3,
     "a segment through a cell corner or along a cell border is left out of a cell it touches"},
    {"off corners", 3, 0, 8, 12, 1, 3,
     "a border's row is rounded instead of floored, or a point one pixel past a corner is lost"},
    {"half cells", 4, 0, 8, 20, 0, 4, "a segment ending on a border inside a cell misses a cell"},
    {"long", 2, 0, 4, 64, 1, 60, "the stepped row drifts from the exact one over many columns"},
    {"far", 10, -30000, 1024, 58, 1, 12, "the 64-bit rows overflow or lose a cell near +-30000"},
    {"plane", 26, -2147483647, int64_t{1} << 26, 63, 1, 60,
     "the 128-bit rows beyond a 2^31 span lose a cell"},
    {"chosen", -1, 0, 1, 500, 0, 9, "the side the grid chooses lists a segment in too few cells"},
};

struct Scene {
  std::vector<TPoint> points;
  std::vector<std::pair<int32_t, int32_t>> paths;
};

// A point on the lattice (or off it by the jitter), within the box.
TPoint Lattice(const GridRow& row, int64_t i, int64_t j, std::mt19937& rng) {
  std::uniform_int_distribution<int> off(-row.jitter, row.jitter);
  const int64_t hi = row.base + row.step * row.cellsAcross;
  auto at = [&](int64_t k) {
    return std::clamp<int64_t>(row.base + k * row.step + off(rng), row.base, hi);
  };
  return {static_cast<int32_t>(at(i)), static_cast<int32_t>(at(j))};
}

// Moves along x, along y, along either diagonal or anywhere, by whole steps:
// every kind of segment a border or a corner can catch.
std::vector<TPoint> Walk(const GridRow& row, int n, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 4), run(1, row.maxRun), sign(0, 1);
  std::vector<TPoint> v;
  int64_t i = row.cellsAcross / 2, j = row.cellsAcross / 2;
  for (int k = 0; k < n; ++k) {
    v.push_back(Lattice(row, i, j, rng));
    const int d = run(rng) * (sign(rng) != 0 ? 1 : -1), e = run(rng) * (sign(rng) != 0 ? 1 : -1);
    switch (kind(rng)) {
      case 0:
        i += d;
        break;
      case 1:
        j += d;
        break;
      case 2:
        i += d, j += d;
        break;
      case 3:
        i += d, j -= d;
        break;
      default:
        i += d, j += e;
        break;
    }
    i = std::clamp<int64_t>(i, 0, row.cellsAcross);
    j = std::clamp<int64_t>(j, 0, row.cellsAcross);
  }
  return v;
}

Scene SceneOf(const GridRow& row, std::mt19937& rng) {
  Scene s;
  // The box's corners fix the grid's origin and extent.
  const auto lo = static_cast<int32_t>(row.base);
  const auto hi = static_cast<int32_t>(row.base + row.step * row.cellsAcross);
  s.points = {{lo, lo}, {hi, hi}};
  s.paths.emplace_back(0, 1);
  for (int p = 0; p < 2; ++p) {
    const int32_t first = static_cast<int32_t>(s.points.size());
    const std::vector<TPoint> w = Walk(row, 150, rng);
    s.points.insert(s.points.end(), w.begin(), w.end());
    s.paths.emplace_back(first, static_cast<int32_t>(s.points.size()) - 1);
  }
  return s;
}

struct Living {
  TPoint a, b;
  int32_t id;
};

bool PlainConflicts(const std::vector<Living>& living, TPoint a, TPoint b, int32_t skipLo,
                    int32_t skipHi) {
  for (const Living& s : living)
    if ((s.id < skipLo || s.id >= skipHi) && SegmentsConflict(a, b, s.a, s.b)) return true;
  return false;
}

TEST(SegmentGrid, AnswersAsThePlainScanOnBordersCornersAndFarCoordinates) {
  for (const GridRow& row : kRows) {
    std::mt19937 rng(2027);
    const Scene scene = SceneOf(row, rng);
    SegmentGrid grid(scene.points, scene.paths, row.cellShift);
    if (row.cellShift >= 0) {
      ASSERT_EQ(grid.CellSide(), int64_t{1} << row.cellShift) << row.name;
    }
    std::vector<Living> living;
    for (const auto& [first, last] : scene.paths)
      for (int32_t g = first; g < last; ++g)
        living.push_back({scene.points[g], scene.points[g + 1], g});

    // Every query the walk's own moves and random pairs make, with and without a skipped range.
    GridRow shortMoves = row;
    shortMoves.maxRun = std::max(1, row.maxRun / 4);
    const std::vector<TPoint> ends = Walk(shortMoves, 400, rng);
    std::uniform_int_distribution<int32_t> pick(0, static_cast<int32_t>(scene.points.size()) - 1);
    int conflicts = 0, clear = 0;
    auto check = [&](const char* stage) {
      for (size_t q = 0; q + 1 < ends.size(); ++q) {
        const int32_t lo = pick(rng), hi = std::min<int32_t>(lo + 5, scene.points.size());
        for (const auto& [skipLo, skipHi] : {std::pair<int32_t, int32_t>{0, 0}, {lo, hi}}) {
          const bool plain = PlainConflicts(living, ends[q], ends[q + 1], skipLo, skipHi);
          ASSERT_EQ(grid.Conflicts(ends[q], ends[q + 1], skipLo, skipHi), plain)
              << row.name << " " << stage << ": (" << ends[q].x << ", " << ends[q].y << ")-("
              << ends[q + 1].x << ", " << ends[q + 1].y << ") skipping " << skipLo << ".." << skipHi
              << ": " << row.fault;
          (plain ? conflicts : clear) += 1;
        }
      }
    };
    check("as built");
    // Runs of segments replaced by their chords, as the simplifier does.
    for (int32_t g = scene.paths[1].first; g + 7 < scene.paths[1].second; g += 11) {
      for (int32_t k = g; k < g + 7; ++k) grid.Kill(k);
      std::erase_if(living, [&](const Living& s) { return s.id >= g && s.id < g + 7; });
      const int32_t id = grid.Add(scene.points[g], scene.points[g + 7]);
      living.push_back({scene.points[g], scene.points[g + 7], id});
    }
    check("with chords");
    // Both answers occur, so a grid that always says one thing fails.
    EXPECT_GT(conflicts, 50) << row.name;
    EXPECT_GT(clear, 50) << row.name;
  }
}

// One segment alone in a grid, touched at each of its whole points (every
// point where it crosses a cell border or corner among them) by short
// queries in eight directions: the grid finds it exactly when the two
// conflict, so no cell the segment passes through is left out of its list.
TEST(SegmentGrid, FindsASegmentFromEveryCellItPassesThrough) {
  for (const GridRow& row : kRows) {
    std::mt19937 rng(2021);
    const auto lo = static_cast<int32_t>(row.base);
    const auto hi = static_cast<int32_t>(row.base + row.step * row.cellsAcross);
    const std::vector<TPoint> walk = Walk(row, 120, rng);
    int touched = 0;
    for (size_t k = 0; k + 1 < walk.size(); ++k) {
      const TPoint a = walk[k], b = walk[k + 1];
      if (a == b) continue;
      // The box's corners and a few more points without segments, so the
      // segment's id is past those Conflicts tries before the cells.
      std::vector<TPoint> points(20, TPoint{lo, lo});
      points[1] = {hi, hi};
      std::vector<std::pair<int32_t, int32_t>> paths;
      for (int32_t i = 0; i < 20; ++i) paths.emplace_back(i, i);
      points.insert(points.end(), {a, b});
      paths.emplace_back(20, 21);
      SegmentGrid grid(points, paths, row.cellShift);
      const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
      const int64_t g = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
      const int64_t stride = std::max<int64_t>(1, g / 48);  // at most about 48 points a segment
      for (int64_t t = 0; t <= g; t += stride) {
        const TPoint p{static_cast<int32_t>(a.x + dx / g * t),
                       static_cast<int32_t>(a.y + dy / g * t)};
        for (const TPoint d :
             {TPoint{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}) {
          const TPoint q{std::clamp(p.x + d.x, lo, hi), std::clamp(p.y + d.y, lo, hi)};
          const bool plain = SegmentsConflict(p, q, a, b);
          ASSERT_EQ(grid.Conflicts(p, q, 0, 0), plain)
              << row.name << ": (" << a.x << ", " << a.y << ")-(" << b.x << ", " << b.y
              << ") touched at (" << p.x << ", " << p.y << ") towards (" << q.x << ", " << q.y
              << "): " << row.fault;
          touched += plain ? 1 : 0;
        }
      }
    }
    EXPECT_GT(touched, 100) << row.name;
  }
}

}  // namespace
}  // namespace pelorin
