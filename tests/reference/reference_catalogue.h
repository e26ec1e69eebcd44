/*
 * Cuts a polyline at its (-1, -1) separators, applies one simplifying or smoothing rule to each
 * stroke and joins the results with the separators put back. The rules that can be written as keep
 * flags over a single path go through SimplifyEachStroke; Visvalingam, DouglasPeuckerToCount and
 * TopologyPreservingDouglasPeucker keep their own loops because their choices look across all
 * strokes. The smoothers share HalfWidthAt and Wrap, apart from Chaikin, which cuts corners and
 * makes strokes longer. The closed flag takes effect only when there is a single stroke, and the
 * functions work on copies, so the input stays unchanged.
 */
#pragma once
// Plain, literal versions of the simplifiers and smoothers beyond the four
// (core/RadialDistance.h ... core/RunningMedian.h): one loop per rule, each
// stroke cut out by hand, no heap, no grid, no shared stroke helper. The
// distances are core/PlanarDistance.h's (the metric, not a fast path), so a
// tie is the same tie on both sides. The versions in core/ must give the same
// items.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/PlanarDistance.h"
#include "core/Point.h"
#include "core/Rounding.h"
#include "core/SegmentIntersection.h"

namespace pelorin::reference {

// The strokes between separators, literally; and whether the polyline is
// one closed stroke.
inline std::vector<std::vector<TPoint>> Strokes(std::span<const TPoint> items) {
  // Starting with one stroke means that k separators give k + 1 strokes, empty ones included: A,
  // separator, separator, B becomes {A}, {}, {B}. Empty input gives one empty stroke.
  std::vector<std::vector<TPoint>> strokes(1);
  for (const TPoint& p : items) {
    if (p.x == -1 && p.y == -1)
      strokes.emplace_back();
    else
      strokes.back().push_back(p);
  }
  return strokes;
}

// Undoes Strokes: a separator goes between parts, not after the last, and an empty part still gets
// its separators. Joining untouched strokes therefore gives back the input exactly, leading,
// doubled and trailing separators included.
inline std::vector<TPoint> Join(const std::vector<std::vector<TPoint>>& parts) {
  std::vector<TPoint> out;
  for (size_t s = 0; s < parts.size(); ++s) {
    if (s > 0) out.push_back(TPoint{-1, -1});
    for (const TPoint& p : parts[s]) out.push_back(p);
  }
  return out;
}

// A simplifier given as keep flags over an open path: each stroke of 3 or
// more items run on its path (closed: the stroke and its first item again),
// the flagged items kept, the repeated first dropped.
template <class Flags>
std::vector<TPoint> SimplifyEachStroke(std::span<const TPoint> items, bool closed, Flags flags) {
  std::vector<std::vector<TPoint>> strokes = Strokes(items);
  // With several strokes there is no single ring to close, so the flag is then ignored and each
  // stroke is treated as open.
  const bool isClosed = closed && strokes.size() == 1;
  for (std::vector<TPoint>& stroke : strokes) {
    if (stroke.size() < 3) continue;
    std::vector<TPoint> path = stroke;
    if (isClosed) path.push_back(stroke[0]);
    // flags gets the path with the repeated first item and must return a flag for each of its
    // items. The loop below stops at stroke.size(), which is how the repeat is left out of the
    // result.
    const std::vector<bool> keep = flags(path);
    std::vector<TPoint> kept;
    for (size_t i = 0; i < stroke.size(); ++i)
      if (keep[i]) kept.push_back(path[i]);
    stroke = kept;
  }
  return Join(strokes);
}

inline std::vector<TPoint> RadialDistance(std::span<const TPoint> items, double tolerance,
                                          bool closed) {
  return SimplifyEachStroke(items, closed, [&](const std::vector<TPoint>& path) {
    std::vector<bool> keep(path.size(), false);
    TPoint last = path[0];
    keep[0] = true;
    for (size_t i = 1; i + 1 < path.size(); ++i) {
      // Distance is measured from the last kept item, not from the previous one, so many small
      // steps add up until one leaves the radius. An item exactly on the radius is judged by
      // WithinRadius alone.
      if (!WithinRadius(last, path[i], tolerance)) {
        keep[i] = true;
        last = path[i];
      }
    }
    keep[path.size() - 1] = true;
    return keep;
  });
}

inline std::vector<TPoint> NthPoint(std::span<const TPoint> items, int32_t n, bool closed) {
  return SimplifyEachStroke(items, closed, [&](const std::vector<TPoint>& path) {
    std::vector<bool> keep(path.size(), false);
    // n must be positive, since it is the divisor. With 6 items and n = 4, positions 0 and 4 are
    // kept here and position 5 by the line below, as the end of the path.
    for (size_t i = 0; i < path.size(); ++i) keep[i] = i % static_cast<size_t>(n) == 0;
    keep[path.size() - 1] = true;
    return keep;
  });
}

inline std::vector<TPoint> PerpendicularDistance(std::span<const TPoint> items, double tolerance,
                                                 bool closed, int passes) {
  return SimplifyEachStroke(items, closed, [&](const std::vector<TPoint>& path) {
    std::vector<bool> keep(path.size(), true);
    for (int pass = 0; pass < passes; ++pass) {
      // Each pass works on the survivors of the pass before, so the positions in alive are one
      // step removed from those in path.
      std::vector<size_t> alive;
      for (size_t i = 0; i < path.size(); ++i)
        if (keep[i]) alive.push_back(i);
      size_t key = 0;
      size_t c = 1;
      while (c + 1 < alive.size()) {
        if (LineDistance(path[alive[key]], path[alive[c + 1]], path[alive[c]]) <= tolerance) {
          keep[alive[c]] = false;
          // After a drop the next item becomes the key without being tested, so one pass never
          // drops two neighbours. Five items on a straight line lose 1 and 3 in the first pass and
          // 2 in the second, which leaves 0 and 4.
          key = c + 1;
          c = c + 2;
        } else {
          key = c;
          c = c + 1;
        }
      }
    }
    return keep;
  });
}

inline std::vector<TPoint> ReumannWitkam(std::span<const TPoint> items, double width, bool closed) {
  return SimplifyEachStroke(items, closed, [&](const std::vector<TPoint>& path) {
    const size_t n = path.size();
    std::vector<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    size_t key = 0;
    while (true) {
      // The strip's direction needs two different points, so copies of the key are stepped over.
      // If d reaches the last item there is nothing left to test, and that item is already kept.
      size_t d = key + 1;
      while (d < n && path[d] == path[key]) d = d + 1;
      if (d + 1 >= n) break;
      // i stops at the first item outside the strip, which reaches width / 2 to either side of the
      // line through key and d. The item before it becomes the new key; as i - 1 is at least d,
      // the key moves forward on every round.
      size_t i = d + 1;
      while (i < n && LineDistance(path[key], path[d], path[i]) <= width / 2) i = i + 1;
      if (i == n) break;
      key = i - 1;
      keep[key] = true;
    }
    return keep;
  });
}

inline std::vector<TPoint> Opheim(std::span<const TPoint> items, double tolerance, double reach,
                                  bool closed) {
  return SimplifyEachStroke(items, closed, [&](const std::vector<TPoint>& path) {
    const size_t n = path.size();
    std::vector<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    size_t key = 0;
    while (true) {
      // r becomes the first item outside the tolerance circle around the key and gives the ray its
      // direction. The search stops at the last item at the latest, and then no further key is
      // needed.
      size_t r = key + 1;
      while (r + 1 < n && WithinRadius(path[key], path[r], tolerance)) r = r + 1;
      if (r + 1 >= n) break;
      size_t i = r + 1;
      // An item must stay both near the ray and within reach of the key; the first to fail either
      // test ends the run. The item before it is kept, and since i - 1 is at least r, the loop
      // advances.
      while (i < n && RayDistance(path[key], path[r], path[i]) <= tolerance &&
             WithinRadius(path[key], path[i], reach))
        i = i + 1;
      if (i == n) break;
      key = i - 1;
      keep[key] = true;
    }
    return keep;
  });
}

inline std::vector<TPoint> Lang(std::span<const TPoint> items, double tolerance, int lookAhead,
                                bool closed) {
  return SimplifyEachStroke(items, closed, [&](const std::vector<TPoint>& path) {
    const size_t n = path.size();
    std::vector<bool> keep(n, false);
    keep[0] = true;
    size_t key = 0;
    while (key + 1 < n) {
      // lookAhead must be at least 1: with 0, end would equal key and the outer loop would not
      // advance. The cap at n - 1 makes the last item the final key, so it is kept.
      size_t end = std::min(key + static_cast<size_t>(lookAhead), n - 1);
      // The chord shrinks from its far end until all items between fit. With key 0 and lookAhead 4
      // the chords tried are 0-4, 0-3 and 0-2; 0-1 has nothing between and is accepted untested.
      while (end > key + 1) {
        bool fits = true;
        for (size_t i = key + 1; i < end; ++i)
          if (LineDistance(path[key], path[end], path[i]) > tolerance) fits = false;
        if (fits) break;
        end = end - 1;
      }
      keep[end] = true;
      key = end;
    }
    return keep;
  });
}

// Visvalingam-Whyatt, literally: every step scans all strokes for the
// living interior item of smallest effective area (doubled, exact), the
// lowest position among the items on a tie, and drops it while the area is
// below the threshold (areaLimit2, doubled) and more than targetPoints items
// are left. A drop sets each neighbour's area to max(its new triangle, the
// dropped area).
inline std::vector<TPoint> Visvalingam(std::span<const TPoint> items, bool closed,
                                       long double areaLimit2, long long targetPoints) {
  std::vector<std::vector<TPoint>> strokes = Strokes(items);
  const bool isClosed = closed && strokes.size() == 1;
  struct Item {
    TPoint p;
    size_t stroke;
    // end marks items that may not be dropped: both ends of a path, and all items of a stroke with
    // fewer than 3.
    bool end, alive;
    __int128 area;
  };
  std::vector<Item> all;  // the paths one after another
  long long points = 0;
  for (size_t s = 0; s < strokes.size(); ++s) {
    std::vector<TPoint> path = strokes[s];
    if (isClosed && path.size() >= 3) path.push_back(path[0]);
    // Counts the stroke rather than the path, so the repeated first item of a closed stroke does
    // not count towards targetPoints.
    points += static_cast<long long>(strokes[s].size());
    for (size_t i = 0; i < path.size(); ++i)
      all.push_back({path[i], s, path.size() < 3 || i == 0 || i + 1 == path.size(), true, 0});
  }
  // Only for items that are not ends. The ends of a path stay alive, so the walk stops inside the
  // same stroke at the latest on one of them. It also works from an item that was just dropped,
  // because it steps before it tests.
  auto neighbour = [&](size_t i, int step) {
    size_t j = i;
    do {
      j = step < 0 ? j - 1 : j + 1;
    } while (!all[j].alive);
    return j;
  };
  auto triangle = [&](size_t i) {
    const TPoint a = all[neighbour(i, -1)].p, b = all[i].p, c = all[neighbour(i, 1)].p;
    using I = __int128;
    // Twice the triangle's area: (0, 0), (4, 0), (4, 3) gives 4 * 3 - 0 * 4 = 12 for an area of 6.
    // Differences of 32-bit coordinates can need 33 bits and their products more than 64, hence
    // the conversion before the first subtraction.
    const I cross = (I(b.x) - a.x) * (I(c.y) - a.y) - (I(b.y) - a.y) * (I(c.x) - a.x);
    return cross < 0 ? -cross : cross;
  };
  for (size_t i = 0; i < all.size(); ++i)
    if (!all[i].end) all[i].area = triangle(i);
  while (points > targetPoints) {
    size_t best = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].end || !all[i].alive) continue;
      if (best == all.size() || all[i].area < all[best].area) best = i;
    }
    // Only ends are left, so the result may hold more than targetPoints items.
    if (best == all.size()) break;
    if (!(static_cast<long double>(all[best].area) < areaLimit2)) break;
    all[best].alive = false;
    points = points - 1;
    // Taking the larger area keeps the sequence of dropped areas from falling: if an item of 12
    // goes and a neighbour's new triangle is 5, the neighbour gets 12. Once the smallest area
    // reaches the limit, no later one can be below it, so the loop can stop there.
    for (const size_t j : {neighbour(best, -1), neighbour(best, 1)})
      if (!all[j].end) all[j].area = std::max(triangle(j), all[best].area);
  }
  std::vector<std::vector<TPoint>> parts(strokes.size());
  for (size_t i = 0; i < all.size(); ++i) {
    // The repeat is the very last entry because a closed polyline has just one stroke. The size
    // test matches the one that added it.
    const bool repeatedFirst = isClosed && strokes[0].size() >= 3 && i + 1 == all.size();
    if (all[i].alive && !repeatedFirst) parts[all[i].stroke].push_back(all[i].p);
  }
  return Join(parts);
}

// The farthest interior item of points[first .. last] from the chord's line,
// literally: the largest LineDistance, the lowest position on equal
// distances; first and -1 without interior items.
inline std::pair<int32_t, double> FarthestFromChord(std::span<const TPoint> points, int32_t first,
                                                    int32_t last) {
  // Starting at -1 lets an item exactly on the line still be reported, with distance 0, which sets
  // it apart from a range that has no interior items.
  std::pair<int32_t, double> best{first, -1.0};
  for (int32_t i = first + 1; i < last; ++i) {
    const double d = LineDistance(points[first], points[last], points[i]);
    if (d > best.second) best = {i, d};
  }
  return best;
}

// Douglas-Peucker to a count, literally: every step scans every pair of
// neighbouring kept items of every stroke for the farthest interior item
// (the lowest position on equal distances) and keeps the one of largest
// distance over all (the lowest position among the items on a tie), while it
// is positive and fewer than targetPoints items are kept.
inline std::vector<TPoint> DouglasPeuckerToCount(std::span<const TPoint> items,
                                                 long long targetPoints, bool closed) {
  std::vector<std::vector<TPoint>> strokes = Strokes(items);
  const bool isClosed = closed && strokes.size() == 1;
  std::vector<std::vector<TPoint>> paths;
  std::vector<std::vector<bool>> keep;
  long long kept = 0;
  for (const std::vector<TPoint>& stroke : strokes) {
    std::vector<TPoint> path = stroke;
    if (isClosed && path.size() >= 3) path.push_back(path[0]);
    // Strokes with fewer than 3 items start fully kept; longer ones start with their two ends
    // only. These count even when they already exceed targetPoints, since nothing is taken away
    // later.
    std::vector<bool> k(path.size(), path.size() < 3);
    if (!path.empty()) k.front() = k.back() = true;
    for (size_t i = 0; i < stroke.size(); ++i) kept += k[i] ? 1 : 0;
    paths.push_back(path);
    keep.push_back(k);
  }
  while (kept < targetPoints) {
    // Starting at 0 with a strict comparison means items on their chord are never added, so the
    // result can stay below targetPoints. It also gives ties to the first item met.
    double best = 0;
    size_t bestStroke = 0, bestAt = 0;
    bool found = false;
    for (size_t s = 0; s < paths.size(); ++s) {
      size_t first = 0;
      // first and last move along as a pair of neighbouring kept items, so each dropped item is
      // measured against the chord that currently spans it.
      for (size_t last = 1; last < paths[s].size(); ++last) {
        if (!keep[s][last]) continue;
        for (size_t i = first + 1; i < last; ++i) {
          const double d = LineDistance(paths[s][first], paths[s][last], paths[s][i]);
          if (d > best) {
            best = d;
            bestStroke = s;
            bestAt = i;
            found = true;
          }
        }
        first = last;
      }
    }
    if (!found) break;
    keep[bestStroke][bestAt] = true;
    kept = kept + 1;
  }
  std::vector<std::vector<TPoint>> parts(strokes.size());
  for (size_t s = 0; s < strokes.size(); ++s)
    for (size_t i = 0; i < strokes[s].size(); ++i)
      if (keep[s][i]) parts[s].push_back(paths[s][i]);
  return Join(parts);
}

// Topology-preserving Douglas-Peucker, literally: the same depth-first
// ranges, every chord tested against every segment standing, one by one.
inline std::vector<TPoint> TopologyPreservingDouglasPeucker(std::span<const TPoint> items,
                                                            double tolerance, bool closed) {
  std::vector<std::vector<TPoint>> strokes = Strokes(items);
  const bool isClosed = closed && strokes.size() == 1;
  struct Seg {
    TPoint a, b;
    size_t stroke;
    long long from;  // the input segment's first position; -1 for a chord
    bool alive;
  };
  std::vector<std::vector<TPoint>> paths;
  // Holds the current state of the whole drawing: first all input segments of all strokes, later
  // also the accepted chords. Strokes not yet handled thus already block chords of earlier ones.
  std::vector<Seg> segs;
  for (size_t s = 0; s < strokes.size(); ++s) {
    std::vector<TPoint> path = strokes[s];
    if (isClosed && path.size() >= 3) path.push_back(path[0]);
    for (size_t i = 0; i + 1 < path.size(); ++i)
      segs.push_back({path[i], path[i + 1], s, static_cast<long long>(i), true});
    paths.push_back(path);
  }
  std::vector<std::vector<TPoint>> parts(strokes.size());
  for (size_t s = 0; s < paths.size(); ++s) {
    const std::vector<TPoint>& path = paths[s];
    if (path.size() < 3) {
      parts[s] = path;
      continue;
    }
    std::vector<bool> keep(path.size(), false);
    keep.front() = keep.back() = true;
    // Depth first, the lower half first, as a recursion would go.
    std::vector<std::pair<size_t, size_t>> todo = {{0, path.size() - 1}};
    while (!todo.empty()) {
      const auto [lo, hi] = todo.back();
      todo.pop_back();
      // Neighbouring items have nothing between them, so their input segment simply stays
      // standing.
      if (hi - lo < 2) continue;
      double best = -1;
      size_t at = lo;
      for (size_t i = lo + 1; i < hi; ++i) {
        const double d = LineDistance(path[lo], path[hi], path[i]);
        if (d > best) {
          best = d;
          at = i;
        }
      }
      bool conflict = false;
      if (best <= tolerance) {
        for (const Seg& g : segs) {
          if (!g.alive) continue;
          // The segments the chord would replace must not block it: for the range 2 to 5 these
          // start at 2, 3 and 4. A chord has from = -1 and is never own, so chords accepted
          // earlier in the same stroke are tested too.
          const bool own = g.stroke == s && g.from >= static_cast<long long>(lo) &&
                           g.from < static_cast<long long>(hi);
          if (!own && SegmentsConflict(path[lo], path[hi], g.a, g.b)) conflict = true;
        }
      }
      // A chord is accepted only if it is close enough and free of conflicts. Replacing its
      // segments at once matters, as later ranges are tested against the chord and no longer
      // against what it replaced.
      if (best <= tolerance && !conflict) {
        for (Seg& g : segs)
          if (g.stroke == s && g.from >= static_cast<long long>(lo) &&
              g.from < static_cast<long long>(hi))
            g.alive = false;
        segs.push_back({path[lo], path[hi], s, -1, true});
      } else {
        // A conflict also splits at the farthest item, even when that lies within the tolerance.
        // Both halves are shorter than the range, so splitting ends at single input segments at
        // the latest.
        keep[at] = true;
        todo.push_back({at, hi});
        todo.push_back({lo, at});
      }
    }
    const size_t end = isClosed ? path.size() - 1 : path.size();
    for (size_t i = 0; i < end; ++i)
      if (keep[i]) parts[s].push_back(path[i]);
  }
  return Join(parts);
}

// Chaikin, literally: the iterations that fit the workspace, each cut as
// written, the coordinates kept in doubles and rounded once.
inline std::vector<TPoint> Chaikin(std::span<const TPoint> items, int iterations, bool closed) {
  const std::vector<std::vector<TPoint>> strokes = Strokes(items);
  const bool isClosed = closed && strokes.size() == 1;
  int k = iterations;
  while (k > 0) {
    // One iteration doubles a stroke of 2 or more items, open or closed: an open one has 2 * (n -
    // 1) cut points plus its 2 ends. So 5 items give 40 after 3 iterations. The separators are
    // counted as well, and k falls until the total fits kCapacity.
    long long total = static_cast<long long>(strokes.size()) - 1;
    for (const std::vector<TPoint>& s : strokes)
      total += s.size() < 2 ? static_cast<long long>(s.size())
                            : static_cast<long long>(s.size()) * (1LL << k);
    if (total <= kCapacity) break;
    k = k - 1;
  }
  if (k == 0) return std::vector<TPoint>(items.begin(), items.end());
  std::vector<std::vector<TPoint>> parts;
  for (const std::vector<TPoint>& stroke : strokes) {
    std::vector<double> x, y;
    for (const TPoint& p : stroke) {
      x.push_back(p.x);
      y.push_back(p.y);
    }
    for (int it = 0; it < k && stroke.size() >= 2; ++it) {
      std::vector<double> nx, ny;
      const size_t n = x.size();
      if (!isClosed) {
        nx.push_back(x[0]);
        ny.push_back(y[0]);
      }
      // A closed stroke also cuts the segment from its last item back to the first, which j
      // reaches by wrapping. An open one leaves it out and keeps its two end points instead.
      const size_t segments = isClosed ? n : n - 1;
      for (size_t i = 0; i < segments; ++i) {
        const size_t j = (i + 1) % n;
        // Points at a quarter and at three quarters of the segment: from 0 to 8 these are 2 and 6.
        nx.push_back(0.75 * x[i] + 0.25 * x[j]);
        ny.push_back(0.75 * y[i] + 0.25 * y[j]);
        nx.push_back(0.25 * x[i] + 0.75 * x[j]);
        ny.push_back(0.25 * y[i] + 0.75 * y[j]);
      }
      if (!isClosed) {
        nx.push_back(x[n - 1]);
        ny.push_back(y[n - 1]);
      }
      x = nx;
      y = ny;
    }
    std::vector<TPoint> out;
    // Rounding only here keeps rounding errors of one iteration from being carried into the next.
    for (size_t i = 0; i < x.size(); ++i) out.push_back({RoundHalfUp(x[i]), RoundHalfUp(y[i])});
    parts.push_back(out);
  }
  return Join(parts);
}

// The window of point i in a stroke of n: offsets -h_i .. h_i, literally.
inline int HalfWidthAt(int i, int n, int h, bool closed) {
  // Limits the window to at most n points, so no item of a ring is counted twice: n = 4 gives half
  // width 1 even for a larger h.
  if (closed) return std::min(h, (n - 1) / 2);
  // Shrinks both sides alike near an end, so the window stays centred. With n = 10 and h = 3,
  // point 1 gets 1 and point 5 gets 3; the end points get 0 and thus stay as they are.
  return std::min(h, std::min(i, n - 1 - i));
}
// In C++ the remainder of a negative number is not positive, so n is added before the second one:
// j = -1 with n = 5 gives 4. On open strokes HalfWidthAt already keeps the index in range.
inline int Wrap(int j, int n) { return ((j % n) + n) % n; }

inline std::vector<TPoint> GaussianSmooth(std::span<const TPoint> items, double sigma,
                                          bool closed) {
  std::vector<std::vector<TPoint>> strokes = Strokes(items);
  const bool isClosed = closed && strokes.size() == 1;
  // Cuts the bell off at three sigma, rounded up: 1.5 gives 5 points to each side. sigma must be
  // above 0, as it ends up in the divisor of the exponent.
  const int h = static_cast<int>(std::ceil(3 * sigma));
  for (std::vector<TPoint>& stroke : strokes) {
    const int n = static_cast<int>(stroke.size());
    std::vector<TPoint> out(stroke.size());
    for (int i = 0; i < n; ++i) {
      const int hi = HalfWidthAt(i, n, h, isClosed);
      double sx = 0, sy = 0, sw = 0;
      for (int k = -hi; k <= hi; ++k) {
        const double w =
            std::exp(-(static_cast<double>(std::abs(k)) * std::abs(k)) / (2 * sigma * sigma));
        const TPoint p = stroke[Wrap(i + k, n)];
        sx += w * p.x;
        sy += w * p.y;
        sw += w;
      }
      // Dividing by the weights actually used keeps this a true average where the window was
      // shortened. The result goes to out, so later points still read the unsmoothed stroke.
      out[i] = {RoundHalfUp(sx / sw), RoundHalfUp(sy / sw)};
    }
    stroke = out;
  }
  return Join(strokes);
}

inline std::vector<TPoint> MovingAverage(std::span<const TPoint> items, int window, bool closed) {
  std::vector<std::vector<TPoint>> strokes = Strokes(items);
  const bool isClosed = closed && strokes.size() == 1;
  for (std::vector<TPoint>& stroke : strokes) {
    const int n = static_cast<int>(stroke.size());
    std::vector<TPoint> out(stroke.size());
    for (int i = 0; i < n; ++i) {
      // Halving drops the remainder, so windows 4 and 5 both reach 2 points to each side and
      // average up to 5.
      const int hi = HalfWidthAt(i, n, window / 2, isClosed);
      // The sums are 64 bits wide because adding a few 32-bit coordinates can already leave their
      // range.
      long long sx = 0, sy = 0;
      for (int k = -hi; k <= hi; ++k) {
        sx += stroke[Wrap(i + k, n)].x;
        sy += stroke[Wrap(i + k, n)].y;
      }
      out[i] = {RoundHalfUp(static_cast<double>(sx) / (2 * hi + 1)),
                RoundHalfUp(static_cast<double>(sy) / (2 * hi + 1))};
    }
    stroke = out;
  }
  return Join(strokes);
}

inline std::vector<TPoint> RunningMedian(std::span<const TPoint> items, int window, bool closed) {
  std::vector<std::vector<TPoint>> strokes = Strokes(items);
  const bool isClosed = closed && strokes.size() == 1;
  for (std::vector<TPoint>& stroke : strokes) {
    const int n = static_cast<int>(stroke.size());
    std::vector<TPoint> out(stroke.size());
    for (int i = 0; i < n; ++i) {
      const int hi = HalfWidthAt(i, n, window / 2, isClosed);
      std::vector<int32_t> xs, ys;
      for (int k = -hi; k <= hi; ++k) {
        xs.push_back(stroke[Wrap(i + k, n)].x);
        ys.push_back(stroke[Wrap(i + k, n)].y);
      }
      // x and y are sorted apart, so the result need not be a point of the stroke: (0, 5), (9, 1),
      // (2, 7) gives (2, 5). The window holds 2 * hi + 1 values, always odd, so index hi is the
      // exact middle.
      std::sort(xs.begin(), xs.end());
      std::sort(ys.begin(), ys.end());
      out[i] = {xs[hi], ys[hi]};
    }
    stroke = out;
  }
  return Join(strokes);
}

}  // namespace pelorin::reference
