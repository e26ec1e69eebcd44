#pragma once
// Pixels of an image looked up by colour alone (the alpha byte is ignored).

#include <QImage>

#include "render/DrawSurface.h"

namespace pelorin::test_support {

// Pixels of exactly this colour.
inline int CountColour(const QImage& image, TColor colour) {
  const QRgb want = ToQRgb(colour) & 0xFFFFFF;
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == want) ++n;
    }
  }
  return n;
}

// Whether any pixel within radius of (x, y), in both directions, has this colour.
inline bool AnyColourNear(const QImage& image, int x, int y, int radius, TColor colour) {
  const QRgb want = ToQRgb(colour) & 0xFFFFFF;
  for (int j = y - radius; j <= y + radius; ++j) {
    for (int i = x - radius; i <= x + radius; ++i) {
      if (i < 0 || j < 0 || i >= image.width() || j >= image.height()) continue;
      if ((image.pixel(i, j) & 0xFFFFFF) == want) return true;
    }
  }
  return false;
}

}  // namespace pelorin::test_support
