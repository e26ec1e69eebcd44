#pragma once
// The workbench view's mapping from surface coordinates to the screen: a
// uniform scale and an offset, screen = surface * scale + offset. Plain
// arithmetic, so the view's zoom, pan and fit can be checked by hand.

namespace pelorin::workbench {

struct ViewPoint {
  double x = 0;
  double y = 0;
};

// An axis-aligned box in surface coordinates; empty when right < left.
struct ViewBox {
  double left = 0;
  double top = 0;
  double right = -1;
  double bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
};

// Zoom stops here: far enough to see a 32 768-point file whole, near enough
// to tell 0.01 px apart.
inline constexpr double kMinScale = 1.0 / 64;
inline constexpr double kMaxScale = 4096;

struct ViewTransform {
  double scale = 1;
  double offsetX = 0;
  double offsetY = 0;

  ViewPoint ToScreen(ViewPoint surface) const {
    return {surface.x * scale + offsetX, surface.y * scale + offsetY};
  }
  ViewPoint ToSurface(ViewPoint screen) const {
    return {(screen.x - offsetX) / scale, (screen.y - offsetY) / scale};
  }
};

// Scales by factor (clamped to kMinScale .. kMaxScale) keeping the surface
// point under `screen` where it is: the wheel zooms at the cursor.
ViewTransform ZoomAt(const ViewTransform& view, ViewPoint screen, double factor);

// Moves the picture by (dx, dy) screen pixels: a drag pans.
ViewTransform Pan(const ViewTransform& view, double dx, double dy);

// The largest scale (within the limits) at which the box, with `margin`
// screen pixels on every side, fits a width x height viewport, centred. An
// empty box leaves the view as it is; a box of zero width or height takes
// the scale of its other side (a single point keeps the scale).
ViewTransform FitBox(const ViewTransform& view, const ViewBox& box, double width, double height,
                     double margin);

// Scale 1 (one surface pixel, one screen pixel), keeping the surface point
// at `screen` where it is.
ViewTransform OneToOne(const ViewTransform& view, ViewPoint screen);

}  // namespace pelorin::workbench
