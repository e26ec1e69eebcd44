// The image area's mouse: the colour probe, freehand strokes, and Clear.

#include <optional>

#include "actions/Format.h"
#include "actions/Program.h"
#include "render/Colors.h"

namespace pelorin {

void Program::Probe(int x, int y) {
  const std::optional<TColor> colour = surface_.Pixel(x, y);
  if (!colour) return;  // off the surface: panel and label keep their last value
  host_.SetColorPanel(*colour);
  const int r = RedOf(*colour);
  const int g = GreenOf(*colour);
  const int b = BlueOf(*colour);
  host_.SetLabel(LabelId::CurColor, "P[" + FormatD(x) + ", " + FormatD(y) + "] = RGB-Gr (" +
                                        FormatD(r) + ", " + FormatD(g) + ", " + FormatD(b) +
                                        ") " + FormatD(GrayOf(r, g, b)));
}

void Program::DrawModeToggled(bool down) {
  bool acted = false;
  Guarded([this, down, &acted] {
    acted = true;
    if (down) {
      host_.SetCursor(CursorKind::Cross);
      ws_.nCount = 0;
      // The stroke replaces the current polyline: its judgement is gone.
      ClearJudgement();
    } else {
      host_.SetCursor(CursorKind::Default);
    }
  });
  // Refused while a command runs: the toggle goes back to where it was.
  if (!acted) host_.SetDrawMode(!down);
}

void Program::StrokeMove(int x, int y, bool leftOnly) {
  Guarded([this, x, y, leftOnly] {
    surface_.SetPen(clFuchsia, 2);
    if (!leftOnly) return;
    // The input buffer ends at the capacity: later moves record nothing.
    if (ws_.nCount < 0 || ws_.nCount >= kCapacity) return;
    ws_.pinn[ws_.nCount] = TPoint{x, y};
    if (ws_.nCount == 0) {
      surface_.MoveTo(x, y);
    } else {
      surface_.LineTo(x, y);
    }
    ++ws_.nCount;
  });
}

void Program::StrokeEnd() {
  Guarded([this] {
    host_.SetDrawMode(false);
    Stop();
    ws_.nCount = ws_.nCount - 1;
    ws_.nPoints = ws_.nCount;
    host_.SetPointCount(ws_.nPoints);
    for (int i = 0; i < ws_.nCount; ++i) ws_.LoadInput(i);
    judge_.source = RunSource{};
    judge_.source.kind = RunSource::Kind::Stroke;
    ClearJudgement();
  });
}

void Program::Clear() {
  surface_.SetBrushColor(clWhite);
  surface_.SetPenColor(clBlack);
  surface_.FillRect(0, 0, DrawSurface::kAreaSize, DrawSurface::kAreaSize);
  host_.Repaint();
  host_.ClearList(ListId::Debug);
}

}  // namespace pelorin
