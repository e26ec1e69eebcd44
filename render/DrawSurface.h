#pragma once
// The raster all commands draw on: a 24-bit image with a persistent pen,
// brush and current position. Antialiasing is never used.
//
// Rasterisation:
// - A 1-pixel line from (x0, y0) to (x1, y1) sets, along its longer axis,
//   the pixels from the start up to but without the end (a line of length 0
//   sets nothing), each at the other coordinate rounded half up from the
//   ideal line, counted from the start: pixel k of a line with |dx| >= |dy|
//   is (x0 + k sx, y0 + sy floor((2 k |dy| + |dx|) / (2 |dx|))), k = 0 ..
//   |dx|-1. In a polyline each vertex is set by the line that starts there.
//   Wider pens are the painter's aliased lines with round caps.
// - Ellipse(x1, y1, x2, y2) with a 1-pixel pen stays inside the columns
//   x1 .. x2-1 and rows y1 .. y2-1, and reaches all four edges unless the
//   box is very flat (such as 40 x 2). With pixel centres measured from the
//   box centre (cx, cy) = ((x1 + x2 - 1) / 2, (y1 + y2 - 1) / 2), semi-axes
//   a = (x2 - x1 - 1) / 2, b = (y2 - y1 - 1) / 2 and pen width p, a pixel is
//   pen when it lies inside the ellipse of semi-axes (a + p/2, b + p/2) but
//   not strictly inside that of (a - p/2, b - p/2), and brush when it is.
//
// Speed: a polyline holds the pixel buffer for its whole run, markers of up
// to 64 pixels that lie on the surface are stamped from offsets worked out
// once, and lines with both ends on the surface skip the clipping. Measured
// by bench/render/bench_render_polyline (a 32768-point ring with markers
// and closing line, in each command's style; a 15-core AMD EPYC virtual
// machine, 2026-12-23; 8 runs alternating with the per-shape drawing that
// came before, medians): 2.6-2.7 ms against 6.2-7.1 ms, 2.4-2.6x.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/Point.h"
#include "render/Colors.h"

namespace pelorin {

// The one place where packed 0x00BBGGRR colours meet Qt's 0xAARRGGBB.
inline constexpr QRgb ToQRgb(TColor c) {
  return 0xFF000000u | (static_cast<QRgb>(RedOf(c)) << 16) | (static_cast<QRgb>(GreenOf(c)) << 8) |
         static_cast<QRgb>(BlueOf(c));
}
inline constexpr TColor FromQRgb(QRgb rgb) {
  return PackRGB(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                 static_cast<int>(rgb & 0xFF));
}

class DrawSurface {
 public:
  static constexpr int kAreaSize = 500;  // the image area's own size

  // A white kAreaSize x kAreaSize surface; pen black width 1, brush solid white.
  // A copy shares the pixels until either side draws; it never shares an
  // open run.
  DrawSurface();

  int Width() const;
  int Height() const;
  const QImage& Image() const { return image_; }

  // Pen: colour, width in pixels (values below 1 draw as 1), always solid.
  void SetPen(TColor colour, int width);
  void SetPenColor(TColor colour);
  void SetPenWidth(int width);
  TColor PenColor() const { return penColor_; }
  int PenWidth() const { return penWidth_; }

  // Setting the brush colour turns a clear brush solid.
  void SetBrushColor(TColor colour);
  // Clearing the brush also sets its colour to white.
  void SetBrushClear();
  TColor BrushColor() const { return brushColor_; }
  bool BrushIsClear() const { return brushClear_; }

  TPoint PenPos() const { return pos_; }

  // Fills [x1, x2) x [y1, y2) with the brush (nothing when it is clear).
  void FillRect(int x1, int y1, int x2, int y2);
  // The rectangle of the whole surface.
  QRect ClipRect() const;
  void MoveTo(int x, int y);
  // Line with the pen from the current position to (x, y); moves there.
  // Any 32-bit coordinates are drawn promptly (the raster clips).
  void LineTo(int x, int y);
  // The ellipse inscribed in the box [x1, x2) x [y1, y2): outline with the
  // pen, interior with the brush. Boxes that cannot touch the surface cost nothing.
  void Ellipse(int x1, int y1, int x2, int y2);
  // The colour at (x, y), or nullopt outside the surface.
  std::optional<TColor> Pixel(int x, int y) const;

  // Memory: every call that writes pixels first takes the surface's own
  // copy of them (a copy of the surface, such as an undo level, shares them
  // until then). When that copy, or any other image a call needs, cannot be
  // allocated, the call throws std::bad_alloc before it changes anything.

  // Makes the pixels the surface's own now (the copy the next drawing call
  // would make), so that what follows cannot fail half way.
  void OwnPixels();

  // Replaces the surface by a decoded image at its own size (converted to
  // 24-bit colour). A null image leaves the surface unchanged. Picture files
  // are read and written by render/BitmapFile.h and render/JpegDecoder.h.
  void AssignImage(const QImage& image);
  // Copies part into the surface with its top-left corner at (x, y), clipped
  // to the surface; pen, brush and position stay (undo puts pixels back).
  void PutImage(int x, int y, const QImage& part);
  // Sets the size; what lies inside the new size stays, new area is white.
  void Resize(int width, int height);

  // The area changed since the last TakeDirty (for partial repaints).
  QRect TakeDirty();

  // Holds the pixel buffer for a run of drawing calls (one polyline), so that
  // it is taken once rather than at every shape. While a run is open the
  // image must not be replaced or copied behind the surface's back; after
  // anything that may have done so (a pump of window events: a repaint),
  // call Retake.
  class PixelRun {
   public:
    explicit PixelRun(DrawSurface& surface);
    ~PixelRun();
    PixelRun(const PixelRun&) = delete;
    PixelRun& operator=(const PixelRun&) = delete;
    void Retake();

   private:
    DrawSurface& surface_;
    bool outermost_;
  };

 private:
  // Where the pixels are written: row y starts at bits + y * stride.
  struct Raster {
    QRgb* bits;        // null for a null image
    long long stride;  // in pixels
    int width, height;
  };
  // The open run's buffer, or the image's own (detached) one.
  Raster TakeRaster();
  // The rectangle [left, right) x [top, bottom), already inside the surface.
  void MarkDirtyInside(int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) return;
    if (dirtyLeft_ >= dirtyRight_) {
      dirtyLeft_ = left;
      dirtyTop_ = top;
      dirtyRight_ = right;
      dirtyBottom_ = bottom;
      return;
    }
    dirtyLeft_ = std::min(dirtyLeft_, left);
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyRight_ = std::max(dirtyRight_, right);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
  }
  void MarkDirty(const QRect& r);
  // The 1-pixel line, cut to the surface exactly, so that its cost is the
  // pixels it sets whatever its coordinates.
  void ThinLine(const Raster& raster, long long x0, long long y0, long long x1, long long y1);
  // The same for a line whose ends both lie on the surface: nothing to cut.
  void ThinLineInside(const Raster& raster, int x0, int y0, int x1, int y1);
  // Sets pixels first .. last (clipped already) of row y.
  static void FillSpan(const Raster& raster, int y, int first, int last, QRgb colour);

  // One row of an ellipse in columns from the box's left edge; a part is
  // empty when its first column lies after its last.
  struct EllipseRowSpan {
    long long outerFirst, outerLast;  // pen and brush together
    long long innerFirst, innerLast;  // brush only
  };
  static EllipseRowSpan EllipseRowOf(long long w, long long h, int pen, long long row);
  static constexpr long long kCachedBoxSize = 64;

  QImage image_;
  TColor penColor_ = clBlack;
  int penWidth_ = 1;
  TColor brushColor_ = clWhite;
  bool brushClear_ = false;
  TPoint pos_{0, 0};
  // The dirty area [dirtyLeft_, dirtyRight_) x [dirtyTop_, dirtyBottom_),
  // empty when left >= right.
  int dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = 0, dirtyBottom_ = 0;
  // The open run's buffer (bits null when no run is open). A copied or
  // assigned surface has none: the buffer is the one of this surface's image.
  struct OpenRun : Raster {
    OpenRun() : Raster{nullptr, 0, 0, 0} {}
    OpenRun(const OpenRun&) : OpenRun() {}
    OpenRun& operator=(const OpenRun& other) {
      if (this != &other) *this = Raster{nullptr, 0, 0, 0};
      return *this;
    }
    OpenRun& operator=(const Raster& raster) {
      Raster::operator=(raster);
      return *this;
    }
  };
  OpenRun run_;

  // The rows of the last small box drawn, from row -pad to h-1+pad.
  std::vector<EllipseRowSpan> cachedRows_;
  long long cachedW_ = 0, cachedH_ = 0;
  int cachedPen_ = 0;
  // The same box as a stamp: offsets from its top-left pixel, for a box that
  // lies on the surface with its pen, for rows of cachedStampStride_ pixels.
  std::vector<long long> stampPen_, stampBrush_;
  long long cachedStampStride_ = -1;
};

}  // namespace pelorin
