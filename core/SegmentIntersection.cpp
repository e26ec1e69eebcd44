#include "core/SegmentIntersection.h"

#include <algorithm>
#include <cstdint>

namespace pelorin {

namespace {

// Every test in I: __int128 holds every product of 32-bit differences;
// int64_t those of differences below 2^31.
template <class I>
int Orientation(TPoint a, TPoint b, TPoint c) {
  const I cross = (I(b.x) - a.x) * (I(c.y) - a.y) - (I(b.y) - a.y) * (I(c.x) - a.x);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// p on segment ab, given that the three are collinear.
bool WithinBox(TPoint a, TPoint b, TPoint p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

template <class I>
bool Intersect(TPoint a, TPoint b, TPoint c, TPoint d) {
  const int o1 = Orientation<I>(a, b, c), o2 = Orientation<I>(a, b, d);
  const int o3 = Orientation<I>(c, d, a), o4 = Orientation<I>(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && WithinBox(a, b, c)) return true;
  if (o2 == 0 && WithinBox(a, b, d)) return true;
  if (o3 == 0 && WithinBox(c, d, a)) return true;
  if (o4 == 0 && WithinBox(c, d, b)) return true;
  return false;
}

// Whether p and q lie on the same side of s along their common line.
template <class I>
bool SameWay(TPoint s, TPoint p, TPoint q) {
  return (I(p.x) - s.x) * (I(q.x) - s.x) + (I(p.y) - s.y) * (I(q.y) - s.y) > 0;
}

template <class I>
bool ConflictWith(TPoint a, TPoint b, TPoint c, TPoint d) {
  if (!Intersect<I>(a, b, c, d)) return false;
  // They meet. Harmless only when the meeting is a shared end and nothing more.
  TPoint shared, p, q;  // the shared end, the other end of ab, of cd
  if (a == c) {
    shared = a, p = b, q = d;
  } else if (a == d) {
    shared = a, p = b, q = c;
  } else if (b == c) {
    shared = b, p = a, q = d;
  } else if (b == d) {
    shared = b, p = a, q = c;
  } else {
    return true;
  }
  if (p == shared || q == shared) return false;  // a point segment at the shared end
  if (p == q) return true;                       // the same segment
  if (Orientation<I>(shared, p, q) != 0) return false;
  // Collinear: they overlap when both run on from the shared end the same way.
  return SameWay<I>(shared, p, q);
}

}  // namespace

bool SegmentsConflict(TPoint a, TPoint b, TPoint c, TPoint d) {
  return ConflictWith<__int128>(a, b, c, d);
}

bool SegmentsConflictNarrow(TPoint a, TPoint b, TPoint c, TPoint d) {
  return ConflictWith<int64_t>(a, b, c, d);
}

}  // namespace pelorin
