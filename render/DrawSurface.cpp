#include "render/DrawSurface.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace pelorin {

namespace {

constexpr QRgb kWhiteRgb = 0xFFFFFFFFu;

// Twice the semi-axes of an ellipse, so that box sizes stay integers.
struct EllipseAxes {
  long double a;
  long double b;
};

// Whether the point (dx, dy), in doubled coordinates from the centre, lies
// inside the ellipse (on its edge counts unless strict).
bool InsideEllipse(long double dx, long double dy, const EllipseAxes& e, bool strict) {
  const long double v = (dx * dx) / (e.a * e.a) + (dy * dy) / (e.b * e.b);
  return strict ? v < 1.0L : v <= 1.0L;
}

// The pixel columns first .. last of one row that lie inside the ellipse
// centred at cX / 2: estimated from the square root, then settled by
// InsideEllipse itself, so the span is exactly the pixels that pass it.
bool EllipseRow(long long cX, long double dy, const EllipseAxes& e, bool strict, long long& first,
                long long& last) {
  long double t = 1.0L - (dy * dy) / (e.b * e.b);
  if (t < 0.0L) t = 0.0L;
  const long double half = e.a * std::sqrt(t);
  first = static_cast<long long>(std::ceil((cX - half) / 2.0L));
  last = static_cast<long long>(std::floor((cX + half) / 2.0L));
  auto inside = [&](long long i) {
    return InsideEllipse(static_cast<long double>(2 * i - cX), dy, e, strict);
  };
  while (inside(first - 1)) --first;
  while (first <= last && !inside(first)) ++first;
  while (inside(last + 1)) ++last;
  while (last >= first && !inside(last)) --last;
  return first <= last;
}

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

}  // namespace

DrawSurface::DrawSurface() : image_(kAreaSize, kAreaSize, QImage::Format_RGB32) {
  image_.fill(kWhiteRgb);
}

DrawSurface::PixelRun::PixelRun(DrawSurface& surface)
    : surface_(surface), outermost_(surface.run_.bits == nullptr) {
  Retake();
}

DrawSurface::PixelRun::~PixelRun() {
  if (outermost_) surface_.run_ = Raster{nullptr, 0, 0, 0};
}

void DrawSurface::PixelRun::Retake() {
  surface_.run_ = Raster{nullptr, 0, 0, 0};
  surface_.run_ = surface_.TakeRaster();
}

DrawSurface::Raster DrawSurface::TakeRaster() {
  if (run_.bits != nullptr) return run_;
  if (image_.isNull()) return Raster{nullptr, 0, 0, 0};
  // bits() copies the pixels first when a copy of the image shares them (an
  // undo level does); without the memory for that copy it returns null and
  // leaves a null image behind, so the shared one is kept to be put back.
  QRgb* bits = nullptr;
  if (image_.isDetached()) {
    bits = reinterpret_cast<QRgb*>(image_.bits());
  } else {
    const QImage shared = image_;
    bits = reinterpret_cast<QRgb*>(image_.bits());
    if (bits == nullptr) image_ = shared;
  }
  if (bits == nullptr) throw std::bad_alloc();
  return Raster{bits, image_.bytesPerLine() / static_cast<long long>(sizeof(QRgb)), image_.width(),
                image_.height()};
}

void DrawSurface::OwnPixels() { TakeRaster(); }

int DrawSurface::Width() const { return image_.width(); }
int DrawSurface::Height() const { return image_.height(); }

void DrawSurface::SetPen(TColor colour, int width) {
  penColor_ = colour;
  penWidth_ = std::max(width, 1);
}

void DrawSurface::SetPenColor(TColor colour) { penColor_ = colour; }

void DrawSurface::SetPenWidth(int width) { penWidth_ = std::max(width, 1); }

void DrawSurface::SetBrushColor(TColor colour) {
  brushColor_ = colour;
  brushClear_ = false;
}

void DrawSurface::SetBrushClear() {
  brushClear_ = true;
  brushColor_ = clWhite;
}

void DrawSurface::MarkDirty(const QRect& r) {
  const QRect clipped = r.intersected(ClipRect());
  if (!clipped.isEmpty()) {
    MarkDirtyInside(clipped.left(), clipped.top(), clipped.left() + clipped.width(),
                    clipped.top() + clipped.height());
  }
}

QRect DrawSurface::TakeDirty() {
  const QRect r = dirtyLeft_ < dirtyRight_ ? QRect(dirtyLeft_, dirtyTop_, dirtyRight_ - dirtyLeft_,
                                                   dirtyBottom_ - dirtyTop_)
                                           : QRect();
  dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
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
  const Raster raster = TakeRaster();
  const QRgb colour = ToQRgb(brushColor_);
  for (long long y = top; y < bottom; ++y) {
    FillSpan(raster, static_cast<int>(y), static_cast<int>(left), static_cast<int>(right - 1),
             colour);
  }
  MarkDirtyInside(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                  static_cast<int>(bottom));
}

void DrawSurface::MoveTo(int x, int y) { pos_ = TPoint{x, y}; }

void DrawSurface::LineTo(int x, int y) {
  const TPoint from = pos_;
  pos_ = TPoint{x, y};
  if (penWidth_ == 1) {
    const Raster raster = TakeRaster();
    if (raster.bits == nullptr) return;
    if (static_cast<unsigned>(from.x) < static_cast<unsigned>(raster.width) &&
        static_cast<unsigned>(x) < static_cast<unsigned>(raster.width) &&
        static_cast<unsigned>(from.y) < static_cast<unsigned>(raster.height) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(raster.height)) {
      ThinLineInside(raster, from.x, from.y, x, y);
    } else {
      ThinLine(raster, from.x, from.y, x, y);
    }
    return;
  }
  if (image_.isNull()) return;
  // Lines that stay near the surface are drawn as given. Longer ones are cut
  // to a margin around it first: the painter's stroker loses pixels' worth of
  // precision on segments millions of pixels long.
  const double margin = static_cast<double>(penWidth_) + 2.0;
  const double loX = -margin, loY = -margin;
  const double hiX = image_.width() - 1 + margin, hiY = image_.height() - 1 + margin;
  auto inside = [&](const TPoint& p) {
    return p.x >= loX && p.x <= hiX && p.y >= loY && p.y <= hiY;
  };
  double x0 = from.x, y0 = from.y, x1 = x, y1 = y;
  if (!inside(from) || !inside(pos_)) {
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
  }
  // The painter would detach a shared image itself and, without the memory,
  // draw nothing: detached here, where a failure is seen.
  TakeRaster();
  {
    // The painter writes to the image's buffer itself; an open run holds
    // that buffer already, so the image is not shared and stays where it is.
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(
        QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QLineF(x0, y0, x1, y1));
  }
  const int pad = penWidth_ + 1;
  const double l = std::floor(std::min(x0, x1)) - pad, t = std::floor(std::min(y0, y1)) - pad;
  const double r = std::ceil(std::max(x0, x1)) + pad, b = std::ceil(std::max(y0, y1)) + pad;
  MarkDirty(QRect(QPoint(static_cast<int>(l), static_cast<int>(t)),
                  QPoint(static_cast<int>(r), static_cast<int>(b))));
}

void DrawSurface::ThinLineInside(const Raster& raster, int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;  // both ends on the surface: no overflow
  if (dx == 0 && dy == 0) return;
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const long long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const long long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -raster.stride : raster.stride;
  const long long stepMajor = xMajor ? sx : sy, stepMinor = xMajor ? sy : sx;
  const QRgb colour = ToQRgb(penColor_);
  QRgb* const start = raster.bits + static_cast<long long>(y0) * raster.stride + x0;
  // Pixel k has the minor offset floor((2 k minor + major) / (2 major));
  // rem carries the numerator's remainder from pixel to pixel.
  long long offset = 0, rem = major;
  QRgb* p = start;
  *p = colour;
  for (long long k = 1; k < major; ++k) {
    p += stepMajor;
    rem += 2 * minor;
    if (rem >= 2 * major) {
      rem -= 2 * major;
      p += stepMinor;
      ++offset;
    }
    *p = colour;
  }
  const long long mEnd = major - 1;
  const int xl = static_cast<int>(xMajor ? x0 + sx * mEnd : x0 + sx * offset);
  const int yl =
      static_cast<int>(xMajor ? y0 + (dy < 0 ? -offset : offset) : y0 + (dy < 0 ? -mEnd : mEnd));
  MarkDirtyInside(std::min(x0, xl), std::min(y0, yl), std::max(x0, xl) + 1, std::max(y0, yl) + 1);
}

void DrawSurface::ThinLine(const Raster& raster, long long x0, long long y0, long long x1,
                           long long y1) {
  using Wide = __int128;
  const long long dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  // Work along the longer axis ("major") with the other one ("minor") as
  // an offset that grows from 0; pixel k of the line (k = 0 .. major-1) has
  // the minor offset floor((2 k minor + major) / (2 major)).
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const long long m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  const long long dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
  const int sm = dm < 0 ? -1 : 1, sn = dn < 0 ? -1 : 1;
  const long long major = dm < 0 ? -dm : dm, minor = dn < 0 ? -dn : dn;
  const long long mSize = xMajor ? raster.width : raster.height;
  const long long nSize = xMajor ? raster.height : raster.width;

  // Steps whose major coordinate lies on the surface.
  long long kFirst = 0, kLast = major - 1;
  if (sm > 0) {
    kFirst = std::max(kFirst, -m0);
    kLast = std::min(kLast, mSize - 1 - m0);
  } else {
    kFirst = std::max(kFirst, m0 - (mSize - 1));
    kLast = std::min(kLast, m0);
  }
  // ... and whose minor offset does: offset >= lo  <=>  2 k minor + major >= 2 major lo,
  // offset <= hi  <=>  2 k minor + major < 2 major (hi + 1).
  const long long offLo = std::max<long long>(0, sn > 0 ? -n0 : n0 - (nSize - 1));
  const long long offHi = sn > 0 ? nSize - 1 - n0 : n0;
  if (offHi < offLo) return;
  if (minor == 0) {
    if (offLo > 0) return;
  } else {
    const Wide twoMinor = static_cast<Wide>(2) * minor;
    const Wide needLo = static_cast<Wide>(2) * major * offLo - major;  // k * twoMinor >= needLo
    const Wide needHi = static_cast<Wide>(2) * major * (static_cast<Wide>(offHi) + 1) -
                        major;  // k * twoMinor < needHi
    const Wide lo = needLo <= 0 ? 0 : (needLo + twoMinor - 1) / twoMinor;
    const Wide hi = needHi <= 0 ? -1 : (needHi - 1) / twoMinor;
    kFirst = static_cast<long long>(std::max<Wide>(kFirst, lo));
    kLast = static_cast<long long>(std::min<Wide>(kLast, hi));
  }
  if (kFirst > kLast) return;

  const Wide start = static_cast<Wide>(2) * kFirst * minor + major;
  long long offset = static_cast<long long>(start / (static_cast<Wide>(2) * major));
  long long rem = static_cast<long long>(start % (static_cast<Wide>(2) * major));
  const long long twoMajor = 2 * major, twoMinor = 2 * minor;
  const QRgb colour = ToQRgb(penColor_);
  QRgb* bits = raster.bits;
  const long long stride = raster.stride;
  long long m = m0 + sm * kFirst;
  for (long long k = kFirst; k <= kLast; ++k, m += sm) {
    const long long n = n0 + sn * offset;
    if (xMajor) {
      bits[n * stride + m] = colour;
    } else {
      bits[m * stride + n] = colour;
    }
    rem += twoMinor;
    if (rem >= twoMajor) {
      rem -= twoMajor;
      ++offset;
    }
  }
  const long long mA = m0 + sm * kFirst, mB = m0 + sm * kLast;
  const long long nA = n0 + sn * (static_cast<long long>(start / (static_cast<Wide>(2) * major))),
                  nB = n0 + sn * offset;
  const long long loM = std::min(mA, mB), hiM = std::max(mA, mB);
  const long long loN = std::max<long long>(std::min(nA, nB), 0),
                  hiN = std::min(std::max(nA, nB), nSize - 1);
  if (xMajor) {
    MarkDirtyInside(static_cast<int>(loM), static_cast<int>(loN), static_cast<int>(hiM + 1),
                    static_cast<int>(hiN + 1));
  } else {
    MarkDirtyInside(static_cast<int>(loN), static_cast<int>(loM), static_cast<int>(hiN + 1),
                    static_cast<int>(hiM + 1));
  }
}

void DrawSurface::FillSpan(const Raster& raster, int y, int first, int last, QRgb colour) {
  QRgb* line = raster.bits + static_cast<long long>(y) * raster.stride;
  std::fill(line + first, line + last + 1, colour);
}

DrawSurface::EllipseRowSpan DrawSurface::EllipseRowOf(long long w, long long h, int pen,
                                                      long long r) {
  // Doubled coordinates from the box centre: column c of the box lies at
  // 2c - (w - 1), row r at 2r - (h - 1); the axes are doubled likewise.
  const long long cX = w - 1;
  const long double dy = static_cast<long double>(2 * r - (h - 1));
  const EllipseAxes outer{static_cast<long double>(w - 1 + pen),
                          static_cast<long double>(h - 1 + pen)};
  const EllipseAxes inner{static_cast<long double>(w - 1 - pen),
                          static_cast<long double>(h - 1 - pen)};
  EllipseRowSpan span{0, -1, 0, -1};
  if (!EllipseRow(cX, dy, outer, false, span.outerFirst, span.outerLast)) return span;
  const bool hasInner = inner.a > 0 && inner.b > 0;
  if (!hasInner || !EllipseRow(cX, dy, inner, true, span.innerFirst, span.innerLast)) {
    span.innerFirst = 0;
    span.innerLast = -1;
  }
  return span;
}

void DrawSurface::Ellipse(int x1, int y1, int x2, int y2) {
  long long left = x1, right = x2, top = y1, bottom = y2;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const long long w = right - left;
  const long long h = bottom - top;
  if (w < 1 || h < 1) return;
  const Raster raster = TakeRaster();
  if (raster.bits == nullptr) return;
  // The shape covers columns left .. right-1 and rows top .. bottom-1, plus
  // at most half the pen outside them.
  const int width = raster.width, height = raster.height;
  const long long pad = penWidth_ / 2 + 1;
  if (right - 1 + pad < 0 || left - pad > width - 1) return;
  if (bottom - 1 + pad < 0 || top - pad > height - 1) return;

  // Markers come by the thousand with one box size: their rows are worked
  // out once. Other shapes are worked out row by row over the surface only,
  // so the cost does not grow with the box.
  const bool cached = w <= kCachedBoxSize && h <= kCachedBoxSize;
  if (cached && (w != cachedW_ || h != cachedH_ || penWidth_ != cachedPen_)) {
    cachedRows_.clear();
    for (long long r = -pad; r <= h - 1 + pad; ++r)
      cachedRows_.push_back(EllipseRowOf(w, h, penWidth_, r));
    cachedW_ = w;
    cachedH_ = h;
    cachedPen_ = penWidth_;
    cachedStampStride_ = -1;
  }
  const QRgb pen = ToQRgb(penColor_);
  const QRgb brush = ToQRgb(brushColor_);
  const long long cl = std::max<long long>(left - pad, 0);
  const long long ct = std::max<long long>(top - pad, 0);
  const long long cr = std::min<long long>(right + pad, width);
  const long long cb = std::min<long long>(bottom + pad, height);

  // A small box with its pen wholly on the surface is stamped: the pixels of
  // its rows as offsets from the box's top-left pixel.
  if (cached && left - pad >= 0 && top - pad >= 0 && right - 1 + pad < width &&
      bottom - 1 + pad < height) {
    if (cachedStampStride_ != raster.stride) {
      stampPen_.clear();
      stampBrush_.clear();
      for (long long r = -pad; r <= h - 1 + pad; ++r) {
        const EllipseRowSpan& s = cachedRows_[static_cast<size_t>(r + pad)];
        for (long long c = s.outerFirst; c <= s.outerLast; ++c) {
          const bool inner = c >= s.innerFirst && c <= s.innerLast;
          (inner ? stampBrush_ : stampPen_).push_back(r * raster.stride + c);
        }
      }
      cachedStampStride_ = raster.stride;
    }
    QRgb* const origin = raster.bits + top * raster.stride + left;
    for (const long long o : stampPen_) origin[o] = pen;
    if (!brushClear_) {
      for (const long long o : stampBrush_) origin[o] = brush;
    }
    MarkDirtyInside(static_cast<int>(cl), static_cast<int>(ct), static_cast<int>(cr),
                    static_cast<int>(cb));
    return;
  }

  auto span = [&](int y, long long first, long long last, QRgb colour) {
    first = std::max<long long>(left + first, 0);
    last = std::min<long long>(left + last, width - 1);
    if (first <= last) FillSpan(raster, y, static_cast<int>(first), static_cast<int>(last), colour);
  };
  const long long rowFirst = std::max<long long>(top - pad, 0);
  const long long rowLast = std::min<long long>(bottom - 1 + pad, height - 1);
  for (long long j = rowFirst; j <= rowLast; ++j) {
    const long long r = j - top;
    const EllipseRowSpan s =
        cached ? cachedRows_[static_cast<size_t>(r + pad)] : EllipseRowOf(w, h, penWidth_, r);
    if (s.outerFirst > s.outerLast) continue;
    const int y = static_cast<int>(j);
    if (s.innerFirst <= s.innerLast) {
      if (!brushClear_) span(y, s.innerFirst, s.innerLast, brush);
      span(y, s.outerFirst, s.innerFirst - 1, pen);
      span(y, s.innerLast + 1, s.outerLast, pen);
    } else {
      span(y, s.outerFirst, s.outerLast, pen);
    }
  }
  MarkDirtyInside(static_cast<int>(cl), static_cast<int>(ct), static_cast<int>(cr),
                  static_cast<int>(cb));
}

std::optional<TColor> DrawSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return std::nullopt;
  return FromQRgb(image_.pixel(x, y));
}

void DrawSurface::AssignImage(const QImage& image) {
  if (image.isNull()) return;
  QImage converted =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (converted.isNull()) throw std::bad_alloc();  // the conversion found no memory
  image_ = std::move(converted);
  MarkDirty(ClipRect());
}

void DrawSurface::PutImage(int x, int y, const QImage& part) {
  const QRect target = QRect(QPoint(x, y), part.size()) & ClipRect();
  if (target.isEmpty()) return;
  const QImage source =
      part.format() == QImage::Format_RGB32 ? part : part.convertToFormat(QImage::Format_RGB32);
  if (source.isNull()) throw std::bad_alloc();
  OwnPixels();  // before the first row is written, so that a failure changes nothing
  const size_t rowBytes = static_cast<size_t>(target.width()) * sizeof(QRgb);
  for (int row = target.top(); row <= target.bottom(); ++row) {
    const auto* from =
        reinterpret_cast<const QRgb*>(source.constScanLine(row - y)) + (target.left() - x);
    auto* to = reinterpret_cast<QRgb*>(image_.scanLine(row)) + target.left();
    std::memcpy(to, from, rowBytes);
  }
  MarkDirty(target);
}

void DrawSurface::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == image_.width() && height == image_.height()) return;
  QImage resized(width, height, QImage::Format_RGB32);
  if (resized.isNull() && width > 0 && height > 0) throw std::bad_alloc();
  if (!resized.isNull()) {
    resized.fill(kWhiteRgb);
    const int w = std::min(width, image_.width());
    const int h = std::min(height, image_.height());
    for (int y = 0; y < h; ++y) {
      std::memcpy(resized.scanLine(y), image_.constScanLine(y), static_cast<size_t>(w) * 4);
    }
  }
  image_ = std::move(resized);
  run_ = Raster{nullptr, 0, 0, 0};  // it held the old image's buffer
  dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
  MarkDirty(ClipRect());
}

}  // namespace pelorin
