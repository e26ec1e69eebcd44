#pragma once
// Draws one command's result polyline by that command's style.

#include <cstdint>

#include "core/Point.h"
#include "core/Random.h"
#include "render/DrawSurface.h"

namespace pelorin {

enum class RenderKind { ResetPoints, SmoothFIR, SmoothFFT, SmartDecimation, DouglasPeucker };

struct RenderStyle {
  bool honourSeparators;  // (-1, -1) lifts the pen
  bool randomPerPoint;    // random 24-bit pen colour before each drawn point (when RndColors)
  int markerLow;          // marker box from (x + markerLow, y + markerLow)
  int markerHigh;         // ... to (x + markerHigh, y + markerHigh)
  bool polls;             // pump and test the stop flag at every 100th item
};

RenderStyle StyleFor(RenderKind kind);

// What the renderer asks of its command while drawing; each setting is read
// at the moment it is needed.
class RenderHooks {
 public:
  virtual ~RenderHooks() = default;
  virtual bool VerticesChecked() = 0;
  virtual bool RndColorsChecked() = 0;
  virtual bool ClosedCurveChecked() = 0;
  // Called after each drawn point (not for separators) with its index l.
  // It must leave the surface alone: the renderer holds its pixels.
  virtual void PointDrawn(int l, const TPoint& p) = 0;
  // Pumps window events; returns true when the stop flag is set afterwards.
  virtual bool PumpAndCheckStop() = 0;
};

// Draws points[0 .. count-1]: markers, moves and lines, per-point random
// colours, polling; then, when ClosedCurve is checked, a line to closeTarget
// from wherever the pen stands (also after a stop, and for count 0).
void RenderPolyline(DrawSurface& surface, RandomSource& rng, const TPoint* points, int count,
                    RenderKind kind, TPoint closeTarget, RenderHooks& hooks);

}  // namespace pelorin
