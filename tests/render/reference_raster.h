#pragma once
// Plain, literal versions of the surface's 1-pixel line and ellipse: every
// pixel decided on its own from the rules render/DrawSurface.h states at its
// top, nothing clipped in advance, nothing stepped incrementally, no stamps.
// The surface draws the same pixels faster; these are the yardstick the
// tests hold it to.

#include <QImage>

#include <cstdint>
#include <cstdlib>

#include "core/Point.h"
#include "render/DrawSurface.h"

namespace pelorin::ref {

// Pixel k of the line from (x0, y0) to (x1, y1), k = 0 .. major-1, is
// (x0 + k sx, y0 + sy floor((2 k |dy| + |dx|) / (2 |dx|))) when |dx| >= |dy|,
// and the same with the axes exchanged otherwise. visit(x, y) is called for
// every k, on the surface or not.
template <class Visit>
void ThinLinePixels(long long x0, long long y0, long long x1, long long y1, Visit&& visit) {
  const long long dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long major = xMajor ? std::llabs(dx) : std::llabs(dy);
  const long long minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  const long long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  for (long long k = 0; k < major; ++k) {
    const long long off = (2 * k * minor + major) / (2 * major);
    visit(xMajor ? x0 + sx * k : x0 + sx * off, xMajor ? y0 + sy * off : y0 + sy * k);
  }
}

enum class EllipsePart { kNone, kPen, kBrush };

// What the ellipse inscribed in [x1, x2) x [y1, y2) with pen width pen makes
// of pixel (x, y): twice the offset of its centre from the box centre against
// twice the semi-axes of the pen's outer edge (inclusive) and inner edge
// (exclusive). Requires x1 < x2 and y1 < y2.
inline EllipsePart EllipseAt(long long x, long long y, long long x1, long long y1, long long x2,
                             long long y2, int pen) {
  const long long w = x2 - x1, h = y2 - y1;
  const long double ao = w - 1 + pen, bo = h - 1 + pen, ai = w - 1 - pen, bi = h - 1 - pen;
  const long double dx = 2.0L * x - (2 * x1 + w - 1), dy = 2.0L * y - (2 * y1 + h - 1);
  const bool outer = (dx * dx) / (ao * ao) + (dy * dy) / (bo * bo) <= 1.0L;
  const bool inner = ai > 0 && bi > 0 && (dx * dx) / (ai * ai) + (dy * dy) / (bi * bi) < 1.0L;
  if (inner) return EllipsePart::kBrush;
  return outer ? EllipsePart::kPen : EllipsePart::kNone;
}

// A bare image to draw the references on, pixel by pixel.
struct PlainCanvas {
  QImage image;
  TColor pen = clBlack;
  TColor brush = clWhite;
  bool brushClear = false;
  TPoint pos{0, 0};

  PlainCanvas(int width, int height) : image(width, height, QImage::Format_RGB32) {
    image.fill(0xFFFFFFFFu);
  }

  void Set(long long x, long long y, TColor c) {
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
      image.setPixel(static_cast<int>(x), static_cast<int>(y), ToQRgb(c));
    }
  }
  void LineTo(int x, int y) {
    ThinLinePixels(pos.x, pos.y, x, y, [&](long long px, long long py) { Set(px, py, pen); });
    pos = TPoint{x, y};
  }
  // A 1-pixel pen reaches at most half a pixel beyond the box: the ellipse
  // rule is evaluated for every pixel of the box and a margin of two around
  // it.
  void Ellipse(long long x1, long long y1, long long x2, long long y2) {
    for (long long y = y1 - 2; y < y2 + 2; ++y) {
      for (long long x = x1 - 2; x < x2 + 2; ++x) {
        const EllipsePart part = EllipseAt(x, y, x1, y1, x2, y2, 1);
        if (part == EllipsePart::kPen) Set(x, y, pen);
        if (part == EllipsePart::kBrush && !brushClear) Set(x, y, brush);
      }
    }
  }
};

}  // namespace pelorin::ref
