/*
 * Builds every new view from the old one by choosing a scale and then, except for a pan, solving
 * screen = surface * scale + offset for the offset that keeps one point in place. The functions
 * hold no state and return the new transform.
 */
#include "ui/workbench/ViewTransform.h"

#include <algorithm>

namespace pelorin::workbench {

namespace {

double Clamp(double scale) { return std::clamp(scale, kMinScale, kMaxScale); }

// The transform with this scale that shows `surface` at `screen`.
ViewTransform Anchored(double scale, ViewPoint surface, ViewPoint screen) {
  return {scale, screen.x - surface.x * scale, screen.y - surface.y * scale};
}

}  // namespace

ViewTransform ZoomAt(const ViewTransform& view, ViewPoint screen, double factor) {
  // The scale is clamped before the offset is worked out, so the point stays put at the limits
  // too.
  return Anchored(Clamp(view.scale * factor), view.ToSurface(screen), screen);
}

ViewTransform Pan(const ViewTransform& view, double dx, double dy) {
  return {view.scale, view.offsetX + dx, view.offsetY + dy};
}

ViewTransform FitBox(const ViewTransform& view, const ViewBox& box, double width, double height,
                     double margin) {
  if (box.Empty()) return view;
  // A margin wider than the window still leaves one pixel of room, so the scale stays positive.
  const double roomX = std::max(1.0, width - 2 * margin);
  const double roomY = std::max(1.0, height - 2 * margin);
  const double w = box.right - box.left;
  const double h = box.bottom - box.top;
  // A 200 x 100 box in an 800 x 600 window with margin 20 has 760 x 560 of room: the smaller of
  // 3.8 and 5.6 is taken.
  double scale = view.scale;
  if (w > 0 && h > 0)
    scale = std::min(roomX / w, roomY / h);
  else if (w > 0)
    scale = roomX / w;
  else if (h > 0)
    scale = roomY / h;
  const ViewPoint centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  return Anchored(Clamp(scale), centre, {width / 2, height / 2});
}

ViewTransform OneToOne(const ViewTransform& view, ViewPoint screen) {
  return Anchored(1, view.ToSurface(screen), screen);
}

}  // namespace pelorin::workbench
