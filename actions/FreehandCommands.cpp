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
                                        FormatD(r) + ", " + FormatD(g) + ", " + FormatD(b) + ") " +
                                        FormatD(GrayOf(r, g, b)));
}

void Program::DrawModeToggled(bool down) {
  bool acted = false;
  Guarded([this, down, &acted] {
    acted = true;
    // A stroke is one level of the history, from the toggle going down to
    // the stroke's end (or the toggle going up).
    if (down) {
      history_.Begin();
      host_.SetCursor(CursorKind::Cross);
      ws_.nCount = 0;
      // The stroke replaces the current polyline: its judgement is gone.
      ClearJudgement();
    } else {
      host_.SetCursor(CursorKind::Default);
      history_.End();
    }
    drawModeDown_ = down;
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
    drawModeDown_ = false;
    history_.End();
    judge_.source = RunSource{};
    judge_.source.kind = RunSource::Kind::Stroke;
    ClearJudgement();
  });
}

void Program::Clear() {
  // Acts at once, also while a command runs; a level of its own only when
  // none does (otherwise it is part of the running command's).
  const bool level = Idle();
  if (level) history_.Begin();
  struct EndLevel {
    History& history;
    bool level;
    ~EndLevel() {
      if (level) history.End();
    }
  } end{history_, level};
  // The surface's own copy of a picture an undo level shares is made
  // before anything changes: without the memory, Clear changes nothing.
  surface_.OwnPixels();
  surface_.SetBrushColor(clWhite);
  surface_.SetPenColor(clBlack);
  surface_.FillRect(0, 0, DrawSurface::kAreaSize, DrawSurface::kAreaSize);
  host_.Repaint();
  host_.ClearList(ListId::Debug);
}

}  // namespace pelorin
