#pragma once
// Plain versions of the run measures: every distance by scanning every
// piece, every pair of segments looked at, one thread, the subdivision as a
// recursion. The indexed, parallel measures must give the same bits; dense
// sampling gives bounds that the certified distances must respect.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"

namespace pelorin::reference {

// A segment or lone point as the measures see it: start and direction in double.
struct Piece {
  double ax, ay, dx, dy, len2;
};

inline std::vector<Piece> Pieces(const DrawnCurve& c) {
  std::vector<Piece> out;
  for (const CurveSegment& s : c.segments) {
    const double dx = double(s.b.x) - double(s.a.x), dy = double(s.b.y) - double(s.a.y);
    out.push_back({double(s.a.x), double(s.a.y), dx, dy, dx * dx + dy * dy});
  }
  for (int32_t v : c.lonePoints)
    out.push_back({double(c.vertices[v].x), double(c.vertices[v].y), 0, 0, 0});
  return out;
}

inline double Dist2(const Piece& s, double px, double py) {
  const double wx = px - s.ax, wy = py - s.ay;
  const double t = wx * s.dx + wy * s.dy;
  if (t <= 0) return wx * wx + wy * wy;
  if (t >= s.len2) return (wx - s.dx) * (wx - s.dx) + (wy - s.dy) * (wy - s.dy);
  const double c = wx * s.dy - wy * s.dx;
  return c * c / s.len2;
}

struct Near {
  double d2;
  uint32_t id;
};

// The nearest piece; the lowest id among equal distances.
inline Near Nearest(const std::vector<Piece>& pieces, double px, double py) {
  Near n{INFINITY, 0};
  for (uint32_t id = 0; id < pieces.size(); ++id) {
    const double d2 = Dist2(pieces[id], px, py);
    if (d2 < n.d2) n = {d2, id};
  }
  return n;
}

inline double Radius2(double r) {
  const double w = r * (1 + 1e-9) + 1e-4;
  return w * w;
}

// The pieces a midpoint search ends with: the radii lo + 0.5, lo + 1,
// lo + 2, ... capped at hi, the first that holds the nearest piece.
inline std::vector<Near> Within(const std::vector<Piece>& pieces, double px, double py, double lo,
                                double hi, double nearest2) {
  double r2 = INFINITY;
  for (double step = 0.5;; step *= 2) {
    const double r = std::min(hi, lo + step);
    if (nearest2 <= Radius2(r)) {
      r2 = Radius2(r);
      break;
    }
    if (r >= hi) break;
  }
  std::vector<Near> out;
  for (uint32_t id = 0; id < pieces.size(); ++id) {
    const double d2 = Dist2(pieces[id], px, py);
    if (d2 <= r2) out.push_back({d2, id});
  }
  return out;
}

struct Found {
  double best = -1;
  double t = 0;
  uint32_t id = 0;
  double upper = 0;
};

constexpr double kRefine = kHausdorffTolerance - 1e-4;

struct Segment {
  double ax, ay, dx, dy, length;
};

// One span of the subdivision, then its left half, then its right half.
inline void Subdivide(const Segment& s, const std::vector<Piece>& to, double floor, double t0,
                      double t1, double f0, double f1, double ub, Found& r) {
  if (ub <= std::max(floor, r.best) + kRefine) {
    r.upper = std::max(r.upper, ub);
    return;
  }
  const double tm = 0.5 * (t0 + t1);
  const double mx = s.ax + tm * s.dx, my = s.ay + tm * s.dy;
  const double half = s.length * (t1 - t0) * 0.5;
  const Near n = Nearest(to, mx, my);
  const std::vector<Near> near = Within(to, mx, my, std::max(0.0, std::max(f0, f1) - half),
                                        std::min(ub, std::min(f0, f1) + half), n.d2);
  const double fm = std::sqrt(n.d2);
  if (fm > r.best) r = {fm, tm, n.id, r.upper};
  auto child = [&](double te, double fe) {
    double u = std::min(ub, 0.5 * (fe + fm + half));
    const double ex = s.ax + te * s.dx, ey = s.ay + te * s.dy;
    for (const Near& c : near) {
      u = std::min(u, std::sqrt(std::max(c.d2, Dist2(to[c.id], ex, ey))));
    }
    return u;
  };
  const double ubLeft = child(t0, f0), ubRight = child(t1, f1);
  Subdivide(s, to, floor, t0, tm, f0, fm, ubLeft, r);
  Subdivide(s, to, floor, tm, t1, fm, f1, ubRight, r);
}

inline DirectedDistance Directed(const DrawnCurve& from, const DrawnCurve& to) {
  const std::vector<Piece> pieces = Pieces(to);
  std::vector<Near> at;
  for (const TPoint& v : from.vertices) at.push_back(Nearest(pieces, v.x, v.y));
  const bool target = !from.segments.empty() && from.segments.back().vb < 0;
  if (target) at.push_back(Nearest(pieces, from.segments.back().b.x, from.segments.back().b.y));
  DirectedDistance d;
  uint32_t id = 0;
  for (size_t k = 0; k < at.size(); ++k) {
    const double f = std::sqrt(at[k].d2);
    if (f > d.value) {
      d.value = f;
      const TPoint v = k < from.vertices.size() ? from.vertices[k] : from.segments.back().b;
      d.from = {double(v.x), double(v.y)};
      id = at[k].id;
    }
  }
  if (d.value == 0) {
    const TPoint v = from.vertices[0];
    d.from = {double(v.x), double(v.y)};
    id = at[0].id;
  }
  const double floor = d.value;
  double upper = floor;
  for (const CurveSegment& cs : from.segments) {
    const Near& n0 = at[cs.va];
    const Near& n1 = at[cs.vb < 0 ? from.vertices.size() : size_t(cs.vb)];
    Segment s{double(cs.a.x), double(cs.a.y), double(cs.b.x) - double(cs.a.x),
              double(cs.b.y) - double(cs.a.y), 0};
    s.length = std::sqrt(s.dx * s.dx + s.dy * s.dy);
    const double f0 = std::sqrt(n0.d2), f1 = std::sqrt(n1.d2);
    double ub = 0.5 * (f0 + f1 + s.length);
    for (uint32_t c : {n0.id, n1.id}) {
      ub = std::min(ub, std::sqrt(std::max(Dist2(pieces[c], s.ax, s.ay),
                                           Dist2(pieces[c], s.ax + s.dx, s.ay + s.dy))));
    }
    Found r;
    Subdivide(s, pieces, floor, 0, 1, f0, f1, ub, r);
    upper = std::max(upper, r.upper);
    if (r.best > d.value) {
      d.value = r.best;
      d.from = {s.ax + r.t * s.dx, s.ay + r.t * s.dy};
      id = r.id;
    }
  }
  d.upper = std::max(upper, d.value);
  // The nearest point of the nearest piece.
  const Piece& p = pieces[id];
  const double wx = d.from.x - p.ax, wy = d.from.y - p.ay;
  const double t = wx * p.dx + wy * p.dy;
  if (t <= 0) {
    d.to = {p.ax, p.ay};
  } else if (t >= p.len2) {
    d.to = {p.ax + p.dx, p.ay + p.dy};
  } else {
    d.to = {p.ax + t / p.len2 * p.dx, p.ay + t / p.len2 * p.dy};
  }
  return d;
}

// The largest distance from samples of `from` spaced at most h apart along
// every segment (its vertices and lone points included): a lower bound of
// the directed distance; adding h / 2 gives an upper bound.
inline double SampledMax(const DrawnCurve& from, const DrawnCurve& to, double h) {
  const std::vector<Piece> pieces = Pieces(to);
  double best = 0;
  for (const TPoint& v : from.vertices)
    best = std::max(best, std::sqrt(Nearest(pieces, v.x, v.y).d2));
  for (const CurveSegment& s : from.segments) {
    const double dx = double(s.b.x) - s.a.x, dy = double(s.b.y) - s.a.y;
    const int n = static_cast<int>(std::ceil(std::sqrt(dx * dx + dy * dy) / h));
    for (int k = 0; k <= n; ++k) {
      const double t = double(k) / n;
      best = std::max(best, std::sqrt(Nearest(pieces, s.a.x + t * dx, s.a.y + t * dy).d2));
    }
  }
  return best;
}

inline VertexDeviation Deviation(const DrawnCurve& input, const DrawnCurve& result) {
  const std::vector<Piece> pieces = Pieces(result);
  VertexDeviation v;
  long double sum = 0, sum2 = 0;
  for (const TPoint& p : input.vertices) {
    const double d2 = Nearest(pieces, p.x, p.y).d2;
    v.max = std::max(v.max, std::sqrt(d2));
    sum += std::sqrt(d2);
    sum2 += d2;
  }
  v.count = static_cast<int32_t>(input.vertices.size());
  v.mean = static_cast<double>(sum / v.count);
  v.rms = static_cast<double>(std::sqrt(sum2 / v.count));
  return v;
}

// Each vertex's distance to the nearest piece of `to`, then the closing
// line's end when `from` has one: every piece looked at for every point.
inline std::vector<double> VertexDistances(const DrawnCurve& from, const DrawnCurve& to) {
  const std::vector<Piece> pieces = Pieces(to);
  std::vector<double> out;
  if (pieces.empty()) return out;
  for (const TPoint& v : from.vertices) out.push_back(std::sqrt(Nearest(pieces, v.x, v.y).d2));
  if (!from.segments.empty() && from.segments.back().vb < 0) {
    const TPoint t = from.segments.back().b;
    out.push_back(std::sqrt(Nearest(pieces, t.x, t.y).d2));
  }
  return out;
}

// Every pair of segments; the adjacency and the meeting tests written out.
inline SelfCrossings Crossings(const DrawnCurve& c) {
  using I = __int128;
  auto orient = [](TPoint a, TPoint b, TPoint p) {
    return (I(b.x) - a.x) * (I(p.y) - a.y) - (I(b.y) - a.y) * (I(p.x) - a.x);
  };
  auto sign = [](I v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  auto on = [](TPoint a, TPoint b, TPoint p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
  };
  const int n = static_cast<int>(c.segments.size());
  SelfCrossings out;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const CurveSegment& s = c.segments[i];
      const CurveSegment& t = c.segments[j];
      const bool adjacent = (j == i + 1 && t.a == s.b) || (i == 0 && j == n - 1 && s.a == t.b);
      if (adjacent) continue;
      const int o1 = sign(orient(s.a, s.b, t.a)), o2 = sign(orient(s.a, s.b, t.b));
      const int o3 = sign(orient(t.a, t.b, s.a)), o4 = sign(orient(t.a, t.b, s.b));
      if (o1 * o2 == -1 && o3 * o4 == -1) {
        ++out.crossings;
      } else if ((o1 == 0 && on(s.a, s.b, t.a)) || (o2 == 0 && on(s.a, s.b, t.b)) ||
                 (o3 == 0 && on(t.a, t.b, s.a)) || (o4 == 0 && on(t.a, t.b, s.b))) {
        ++out.touchings;
      }
    }
  }
  return out;
}

// Each stroke's shoelace sum, the stroke closed on itself.
inline __int128 DoubledArea(const DrawnCurve& c) {
  if (!c.closed) return 0;
  __int128 sum = 0;
  for (size_t k = 0; k < c.strokeStarts.size(); ++k) {
    const size_t first = c.strokeStarts[k];
    const size_t end =
        k + 1 < c.strokeStarts.size() ? size_t(c.strokeStarts[k + 1]) : c.vertices.size();
    for (size_t j = first; j < end; ++j) {
      const TPoint p = c.vertices[j], q = c.vertices[j + 1 < end ? j + 1 : first];
      sum += __int128(p.x) * q.y - __int128(q.x) * p.y;
    }
  }
  return sum;
}

}  // namespace pelorin::reference
