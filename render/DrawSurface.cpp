#include "render/DrawSurface.h"

#include <QColor>
#include <QFile>
#include <QImageWriter>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/PlatformError.h"
#include "render/BitmapFile.h"

namespace pelorin {

namespace {

constexpr QRgb kWhiteRgb = 0xFFFFFFFFu;

// Above this box size the painter's curve flattening costs milliseconds per
// shape, growing with the size; such ellipses are drawn row by row instead.
constexpr long long kSpanThreshold = 4096;

QColor ToQColor(TColor c) { return QColor::fromRgb(ToQRgb(c)); }

// Clips the segment (x0, y0)-(x1, y1) to [lo_x, hi_x] x [lo_y, hi_y]
// (Liang-Barsky). False when nothing of it lies inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double loX, double loY, double hiX,
                 double hiY) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  double t0 = 0.0;
  double t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - loX, hiX - x0, y0 - loY, hiY - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double sx = x0;
  const double sy = y0;
  x0 = sx + t0 * dx;
  y0 = sy + t0 * dy;
  x1 = sx + t1 * dx;
  y1 = sy + t1 * dy;
  return true;
}

// The integer pixel range [lo, hi] of a real range, cut to [0, limit - 1];
// false when empty.
bool PixelRange(double lo, double hi, int limit, int& first, int& last) {
  const double a = std::max(std::ceil(lo), 0.0);
  const double b = std::min(std::floor(hi), static_cast<double>(limit) - 1.0);
  if (!(a <= b)) return false;
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return true;
}

}  // namespace

DrawSurface::DrawSurface() : image_(kAreaSize, kAreaSize, QImage::Format_RGB32) {
  image_.fill(kWhiteRgb);
}

DrawSurface::~DrawSurface() { EndPainting(); }

DrawSurface::DrawSurface(const DrawSurface& other)
    : image_(other.Image()),
      penColor_(other.penColor_),
      penWidth_(other.penWidth_),
      brushColor_(other.brushColor_),
      brushClear_(other.brushClear_),
      pos_(other.pos_),
      dirty_(other.dirty_) {}

DrawSurface& DrawSurface::operator=(const DrawSurface& other) {
  if (this == &other) return *this;
  EndPainting();
  image_ = other.Image();
  penColor_ = other.penColor_;
  penWidth_ = other.penWidth_;
  brushColor_ = other.brushColor_;
  brushClear_ = other.brushClear_;
  pos_ = other.pos_;
  dirty_ = other.dirty_;
  return *this;
}

int DrawSurface::Width() const { return image_.width(); }
int DrawSurface::Height() const { return image_.height(); }

const QImage& DrawSurface::Image() const {
  // An open painter writes into the shared pixel data: end it before anyone
  // can take a copy.
  EndPainting();
  return image_;
}

void DrawSurface::SetPen(TColor colour, int width) {
  penColor_ = colour;
  penWidth_ = std::max(width, 1);
  painterPenValid_ = false;
}

void DrawSurface::SetPenColor(TColor colour) {
  penColor_ = colour;
  painterPenValid_ = false;
}

void DrawSurface::SetPenWidth(int width) {
  penWidth_ = std::max(width, 1);
  painterPenValid_ = false;
}

void DrawSurface::SetBrushColor(TColor colour) {
  brushColor_ = colour;
  brushClear_ = false;
  painterBrushValid_ = false;
}

void DrawSurface::SetBrushClear() {
  brushClear_ = true;
  brushColor_ = clWhite;
  painterBrushValid_ = false;
}

QPainter& DrawSurface::Painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painterPenValid_ = false;
    painterBrushValid_ = false;
  }
  if (!painterPenValid_) {
    // A 1-pixel line leaves out its end pixel; wider pens end round.
    const Qt::PenCapStyle cap = penWidth_ == 1 ? Qt::FlatCap : Qt::RoundCap;
    painter_->setPen(QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, cap, Qt::RoundJoin));
    painterPenValid_ = true;
  }
  if (!painterBrushValid_) {
    if (brushClear_) {
      painter_->setBrush(Qt::NoBrush);
    } else {
      painter_->setBrush(ToQColor(brushColor_));
    }
    painterBrushValid_ = true;
  }
  return *painter_;
}

void DrawSurface::EndPainting() const {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

void DrawSurface::MarkDirty(const QRect& r) {
  const QRect clipped = r.intersected(ClipRect());
  if (!clipped.isEmpty()) dirty_ = dirty_.united(clipped);
}

QRect DrawSurface::TakeDirty() {
  const QRect r = dirty_;
  dirty_ = QRect();
  return r;
}

QRect DrawSurface::ClipRect() const { return QRect(0, 0, image_.width(), image_.height()); }

void DrawSurface::FillRect(int x1, int y1, int x2, int y2) {
  if (brushClear_ || image_.isNull()) return;
  const long long left = std::max<long long>(x1, 0);
  const long long top = std::max<long long>(y1, 0);
  const long long right = std::min<long long>(x2, image_.width());
  const long long bottom = std::min<long long>(y2, image_.height());
  if (left >= right || top >= bottom) return;
  const QRect r(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top));
  Painter().fillRect(r, ToQColor(brushColor_));
  MarkDirty(r);
}

void DrawSurface::MoveTo(int x, int y) { pos_ = TPoint{x, y}; }

void DrawSurface::LineTo(int x, int y) {
  const TPoint from = pos_;
  pos_ = TPoint{x, y};
  if (image_.isNull()) return;
  // Lines that stay near the surface are drawn as given. Longer ones are cut
  // to a margin around it first: the painter's stroker loses pixels' worth of
  // precision on segments millions of pixels long.
  const double margin = static_cast<double>(penWidth_) + 2.0;
  const double loX = -margin, loY = -margin;
  const double hiX = image_.width() - 1 + margin, hiY = image_.height() - 1 + margin;
  auto inside = [&](const TPoint& p) { return p.x >= loX && p.x <= hiX && p.y >= loY && p.y <= hiY; };
  double x0 = from.x, y0 = from.y, x1 = x, y1 = y;
  if (inside(from) && inside(pos_)) {
    Painter().drawLine(QPoint(from.x, from.y), QPoint(x, y));
  } else {
    if (!ClipSegment(x0, y0, x1, y1, loX, loY, hiX, hiY)) return;
    // An end that was inside keeps its exact integer position.
    if (inside(from)) {
      x0 = from.x;
      y0 = from.y;
    }
    if (inside(pos_)) {
      x1 = x;
      y1 = y;
    }
    Painter().drawLine(QLineF(x0, y0, x1, y1));
  }
  const int pad = penWidth_ + 1;
  const double l = std::floor(std::min(x0, x1)) - pad, t = std::floor(std::min(y0, y1)) - pad;
  const double r = std::ceil(std::max(x0, x1)) + pad, b = std::ceil(std::max(y0, y1)) + pad;
  MarkDirty(QRect(QPoint(static_cast<int>(l), static_cast<int>(t)),
                  QPoint(static_cast<int>(r), static_cast<int>(b))));
}

void DrawSurface::Ellipse(int x1, int y1, int x2, int y2) {
  if (image_.isNull()) return;
  long long left = x1, right = x2, top = y1, bottom = y2;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const long long w = right - left;
  const long long h = bottom - top;
  if (w < 1 || h < 1) return;
  // The shape covers columns left .. right-1 and rows top .. bottom-1, plus
  // at most half the pen outside them.
  const long long pad = penWidth_ / 2 + 1;
  if (right - 1 + pad < 0 || left - pad > image_.width() - 1) return;
  if (bottom - 1 + pad < 0 || top - pad > image_.height() - 1) return;
  if (w > kSpanThreshold || h > kSpanThreshold) {
    EllipseBySpans(static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                   static_cast<double>(bottom));
  } else {
    Painter().drawEllipse(QRectF(static_cast<double>(left), static_cast<double>(top),
                                 static_cast<double>(w - 1), static_cast<double>(h - 1)));
  }
  const long long cl = std::max<long long>(left - pad, 0);
  const long long ct = std::max<long long>(top - pad, 0);
  const long long cr = std::min<long long>(right + pad, image_.width());
  const long long cb = std::min<long long>(bottom + pad, image_.height());
  if (cl < cr && ct < cb) {
    MarkDirty(QRect(static_cast<int>(cl), static_cast<int>(ct), static_cast<int>(cr - cl),
                    static_cast<int>(cb - ct)));
  }
}

void DrawSurface::EllipseBySpans(double x1, double y1, double x2, double y2) {
  // Pixel centres at integer coordinates, as the painter places them: the
  // outline is the band of width penWidth around the ellipse through the
  // centres of the box's outer pixels, the interior what lies inside that band.
  const double cx = x1 + (x2 - x1 - 1.0) / 2.0;
  const double cy = y1 + (y2 - y1 - 1.0) / 2.0;
  const double a = (x2 - x1 - 1.0) / 2.0;
  const double b = (y2 - y1 - 1.0) / 2.0;
  const double half = penWidth_ / 2.0;
  const double ao = a + half, bo = b + half;
  const double ai = a - half, bi = b - half;
  QPainter& painter = Painter();
  const QColor pen = ToQColor(penColor_);
  const QColor brush = ToQColor(brushColor_);
  const int width = image_.width();
  int rowFirst = 0, rowLast = 0;
  if (!PixelRange(cy - bo, cy + bo, image_.height(), rowFirst, rowLast)) return;
  for (int j = rowFirst; j <= rowLast; ++j) {
    const double dy = std::fabs(j - cy);
    const double ho = ao * std::sqrt(std::max(0.0, (bo - dy) * (bo + dy))) / bo;
    int oFirst = 0, oLast = 0;
    if (!PixelRange(cx - ho, cx + ho, width, oFirst, oLast)) continue;
    // Interior: strictly inside the inner edge of the band.
    bool hasInner = false;
    double iLo = 0, iHi = -1;
    if (ai > 0.0 && bi > 0.0 && dy < bi) {
      const double hi = ai * std::sqrt((bi - dy) * (bi + dy)) / bi;
      iLo = std::floor(cx - hi) + 1.0;
      iHi = std::ceil(cx + hi) - 1.0;
      hasInner = iLo <= iHi;
    }
    auto fill = [&](double lo, double hiEnd, const QColor& colour) {
      int f = 0, l = 0;
      if (PixelRange(lo, hiEnd, width, f, l)) painter.fillRect(QRect(f, j, l - f + 1, 1), colour);
    };
    if (!hasInner) {
      fill(oFirst, oLast, pen);
      continue;
    }
    if (!brushClear_) fill(iLo, iHi, brush);
    fill(oFirst, iLo - 1.0, pen);
    fill(iHi + 1.0, oLast, pen);
  }
}

std::optional<TColor> DrawSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return std::nullopt;
  EndPainting();
  return FromQRgb(image_.pixel(x, y));
}

void DrawSurface::SaveBitmap(const std::string& path) const {
  EndPainting();
  auto fail = [&](const QString& reason) {
    throw PlatformError("Cannot create file \"" + path + "\". " + reason.toStdString());
  };
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(file.errorString());
  QImageWriter writer(&file, "bmp");
  if (!writer.write(image_)) {
    fail(file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString());
  }
  if (!file.flush()) fail(file.errorString());
  file.close();
  if (file.error() != QFileDevice::NoError) fail(file.errorString());
}

void DrawSurface::LoadBitmap(const std::string& path) {
  const QImage image = ReadBitmapFile(path);  // throws before anything changes
  AssignImage(image);
}

void DrawSurface::AssignImage(const QImage& image) {
  if (image.isNull()) return;
  QImage converted =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (converted.isNull()) return;
  EndPainting();
  image_ = std::move(converted);
  MarkDirty(ClipRect());
}

void DrawSurface::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == image_.width() && height == image_.height()) return;
  EndPainting();
  QImage resized(width, height, QImage::Format_RGB32);
  if (!resized.isNull()) {
    resized.fill(kWhiteRgb);
    const int w = std::min(width, image_.width());
    const int h = std::min(height, image_.height());
    for (int y = 0; y < h; ++y) {
      std::memcpy(resized.scanLine(y), image_.constScanLine(y), static_cast<size_t>(w) * 4);
    }
  }
  image_ = std::move(resized);
  dirty_ = QRect();
  MarkDirty(ClipRect());
}

}  // namespace pelorin
