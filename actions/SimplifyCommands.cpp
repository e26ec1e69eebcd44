// SmartDecimation (with its automatic repetition) and DouglasPeucker.

#include <optional>
#include <vector>

#include "actions/Format.h"
#include "actions/Frame.h"
#include "core/Decimation.h"
#include "core/DouglasPeucker.h"

namespace pelorin {

namespace {

// What the chain goes on with after a run: the repeat settings and the
// reduction percentage, read once for the run's record and the chain alike.
struct AfterRun {
  DecimationSettings settings;
  double percent;
};

// One run of the decimation; nullopt when refused (fewer than 3 points).
std::optional<AfterRun> SmartDecimationOnce(CommandFrame& f) {
  Workspace& ws = f.ws();
  if (!f.BeginAlgorithmRun(true)) return std::nullopt;

  const int K = f.Spin(SpinSetting::KernelParam);
  f.TimeAlgorithm([&] {
    ws.nCount = ChooseCount(ws.nPoints, K, [&f, &ws](int32_t gcd, int32_t candidate) {
      ws.nCount = candidate;
      f.Log("k: " + FormatD(gcd) + ", nCount: " + FormatD(candidate));
      if (ws.bStop) return true;
      f.Pump();
      return false;
    });
    DecimateByAveraging(ws.pcur.data(), ws.nPoints, ws.pout.data(), ws.nCount);
  });

  f.Draw(ws.pout.data(), ws.nCount, ws.pout[0], [&f](int j, const TPoint& p) {
    if (f.DebugDown()) f.Log(IndexedPointLine("pout", j, p));
  });

  f.SetInfo(LabelId::Info2, "nCount: " + FormatD(ws.nCount));
  f.host().Repaint();
  f.Pump();

  // Read before the outputs are written (nothing pumps from here on).
  const AfterRun after{
      DecimationSettings{f.Checked(CheckSetting::AutoMode), f.Checked(CheckSetting::SafeLimit),
                         f.Spin(SpinSetting::SafePercent)},
      ReductionPercent(ws.nCount, f.Spin(SpinSetting::NumPoints))};
  f.EndAlgorithmRun(
      ws.pout.data(), ws.nCount,
      CommandFrame::NoteOf(SpinSetting::KernelParam, K, after.settings, after.percent));
  return after;
}

}  // namespace

namespace commands {

// Divides the point count by KernelParam (made coprime), averaging; each run
// repeats on its own committed result while the reduction stays below the
// limit. The stop flag does not end the chain.
void SmartDecimation(CommandFrame& f) {
  for (;;) {
    const std::optional<AfterRun> after = SmartDecimationOnce(f);
    if (!after) return;  // refused: fewer than 3 points
    f.SetInfo(LabelId::Info3, "Percent: " + FormatF(after->percent));
    const DecimationSettings& s = after->settings;
    if (!ShouldRepeat(after->percent, s.autoMode, s.safeLimit, s.safePercent)) return;
    if (f.ClosePending()) return;
  }
}

// Keeps the vertices a split with tolerance KernelParam (pixels) needs.
void DouglasPeucker(CommandFrame& f) {
  Workspace& ws = f.ws();
  if (!f.BeginAlgorithmRun(true)) return;

  const int tolerance = f.Spin(SpinSetting::KernelParam);
  const double eps = tolerance;
  const SimplifyResult result = f.TimeAlgorithm([&] {
    return Simplify(ws.pcur.data(), ws.nPoints, eps, ws.indexes,
                    [&f](int last) { f.Log("ndxFirst: 0; ndxLast: " + FormatD(last)); });
  });
  ws.nCount = result.count;
  f.SetInfo(LabelId::Info2, "nCount: " + FormatD(ws.nCount));

  // The kept vertices, in ascending position; committing them to the front
  // of pcur is the same as the in-place copy.
  std::vector<TPoint> vertices(static_cast<size_t>(result.count));
  for (int l = 0; l < result.count; ++l) vertices[l] = ws.pcur[ws.indexes[l]];

  f.Draw(vertices.data(), result.count, vertices.front(), [&f](int l, const TPoint& p) {
    if (f.DebugDown()) f.Log(IndexedPointLine("vertices", l, p));
  });

  f.EndAlgorithmRun(vertices.data(), result.count,
                    CommandFrame::NoteOf(SpinSetting::KernelParam, tolerance));
}

}  // namespace commands

}  // namespace pelorin
