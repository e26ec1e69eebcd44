/*
 * Saves a finished result without a window, by rebuilding what the shared writer expects.
 * WriteResultFile picks the format from the name, fills a Workspace with the points, draws on a
 * surface for PNG alone, and passes everything to WriteResult. DefaultHooks answers the renderer's
 * questions with fixed values and the caller's closed flag.
 */
#include "cli/ResultFile.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "actions/Commands.h"
#include "actions/SaveResult.h"
#include "core/MeasuredRun.h"
#include "core/Workspace.h"
#include "render/RenderPolyline.h"

namespace pelorin {
namespace {

// The window's boxes at start-up, without a window to ask.
class DefaultHooks final : public RenderHooks {
 public:
  explicit DefaultHooks(bool closed) : closed_(closed) {}
  bool DrawMarkers() override { return CheckBoxOf(CheckSetting::Vertices).checked; }
  bool RandomColourPerPoint() override { return false; }
  bool CloseCurve() override { return closed_; }
  void PointDrawn(int, const TPoint&) override {}
  // Drawing here has no message loop to serve, so a stop is never requested.
  bool PumpAndCheckStop() override { return false; }

 private:
  bool closed_;
};

void DrawAsCommand(DrawSurface& surface, std::span<const TPoint> result, const Algorithm& algorithm,
                   bool closed) {
  const Command& command = CommandNamed(algorithm.name);
  // A command without a style leaves the surface as it was constructed.
  if (!command.style) return;
  const DrawStyle& style = *command.style;
  if (style.clearBrush) surface.SetBrushClear();
  surface.SetPen(style.pen, 1);
  RandomSource rng;
  DefaultHooks hooks(closed);
  // The start point needs the empty case: front() on an empty span is undefined, so a default
  // TPoint is passed instead.
  RenderPolyline(surface, rng, result.data(), static_cast<int>(result.size()), command.Rendering(),
                 result.empty() ? TPoint{} : result.front(), hooks);
}

}  // namespace

bool IsResultFileName(const std::string& path) { return ResultFormatOfName(path).has_value(); }

void WriteResultFile(const std::string& path, std::span<const TPoint> result,
                     const Algorithm& drawnBy, bool closed) {
  const std::optional<ResultFormat> format = ResultFormatOfName(path);
  // Thrown before anything is drawn or written.
  if (!format) throw std::invalid_argument(path + ": not a .txt, .csv, .svg or .png name");
  Workspace ws;
  ws.pcur.assign(result.begin(), result.end());
  // nCount has to match the number of points just copied into pcur.
  ws.nCount = static_cast<int32_t>(result.size());
  DrawSurface surface;
  if (*format == ResultFormat::Png) DrawAsCommand(surface, result, drawnBy, closed);
  // The SVG draws the segments the window's surface would show.
  const DrawnCurve drawn = BuildDrawnCurve(result.data(), static_cast<int>(result.size()),
                                           DrawRuleFor(drawnBy, result, closed));
  WriteResult(path, *format, ws, surface, drawn);
}

}  // namespace pelorin
