#include "render/RenderPolyline.h"

#include <algorithm>
#include <cstdint>

namespace pelorin {

namespace {

int SaturateToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void RenderPolyline(DrawSurface& surface, RandomSource& rng, const TPoint* points, int count,
                    const RenderStyle& style, TPoint closeTarget, RenderHooks& hooks) {
  DrawSurface::PixelRun run(surface);
  int stroke = 0;
  for (int l = 0; l < count; ++l) {
    const TPoint p = points[l];
    if (style.honourSeparators && IsSeparator(p)) {
      stroke = 0;
      continue;
    }
    if (style.randomPerPoint && hooks.RandomColourPerPoint())
      surface.SetPenColor(RandomColor24(rng));
    if (hooks.DrawMarkers()) {
      // Computed wide: a marker next to the 32-bit limits must not wrap around
      // (it lies far off the surface either way).
      surface.Ellipse(SaturateToInt(static_cast<long long>(p.x) + style.markerLow),
                      SaturateToInt(static_cast<long long>(p.y) + style.markerLow),
                      SaturateToInt(static_cast<long long>(p.x) + style.markerHigh),
                      SaturateToInt(static_cast<long long>(p.y) + style.markerHigh));
    }
    const bool first = style.honourSeparators ? stroke == 0 : l == 0;
    if (first) {
      surface.MoveTo(p.x, p.y);
    } else {
      surface.LineTo(p.x, p.y);
    }
    ++stroke;
    hooks.PointDrawn(l, p);
    if (style.polls && l % 100 == 0) {
      const bool stop = hooks.PumpAndCheckStop();
      run.Retake();  // a repaint may have shared the image
      if (stop) break;
    }
  }
  if (hooks.CloseCurve()) surface.LineTo(closeTarget.x, closeTarget.y);
}

}  // namespace pelorin
