#pragma once
// Draws a polyline in a given style: markers, strokes lifted at separators,
// per-point random colours, polling and the closing line.

#include <cstdint>

#include "core/Point.h"
#include "core/Random.h"
#include "render/DrawSurface.h"

namespace pelorin {

struct RenderStyle {
  bool honourSeparators;  // (-1, -1) lifts the pen
  bool randomPerPoint;    // a random 24-bit pen colour before each drawn point, when the hook asks
                          // for one
  int markerLow;          // marker box from (x + markerLow, y + markerLow)
  int markerHigh;         // ... to (x + markerHigh, y + markerHigh)
  bool polls;             // pump and test the stop flag at every 100th item
};

// What the renderer asks of its caller while drawing; each answer is asked
// for at the moment it is needed.
class RenderHooks {
 public:
  virtual ~RenderHooks() = default;
  // Whether the point gets its marker box.
  virtual bool DrawMarkers() = 0;
  // Whether a style with per-point colours picks a random one for this point.
  virtual bool RandomColourPerPoint() = 0;
  // Whether the closing line is drawn after the points.
  virtual bool CloseCurve() = 0;
  // Called after each drawn point (not for separators) with its index l.
  // It must leave the surface alone: the renderer holds its pixels.
  virtual void PointDrawn(int l, const TPoint& p) = 0;
  // Pumps window events; returns true when the stop flag is set afterwards.
  virtual bool PumpAndCheckStop() = 0;
};

// Draws points[0 .. count-1]: markers, moves and lines, per-point random
// colours, polling; then, when the hooks close the curve, a line to
// closeTarget from wherever the pen stands (also after a stop, and for count 0).
void RenderPolyline(DrawSurface& surface, RandomSource& rng, const TPoint* points, int count,
                    const RenderStyle& style, TPoint closeTarget, RenderHooks& hooks);

}  // namespace pelorin
