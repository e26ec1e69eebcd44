// SmartDecimation (with its automatic repetition) and DouglasPeucker.

#include <vector>

#include "actions/FileNames.h"
#include "actions/Format.h"
#include "actions/Frame.h"
#include "core/Decimation.h"
#include "core/DouglasPeucker.h"
#include "render/Colors.h"

namespace pelorin {

void Program::DoSmartDecimation() {
  // Each run repeats on its own committed result while the reduction stays
  // below the limit; the stop flag does not end the chain.
  for (;;) {
    if (!DoSmartDecimationOnce()) return;  // refused: fewer than 3 points
    const double percent = ReductionPercent(ws_.nCount, Spin(SpinSetting::NumPoints));
    SetInfo(LabelId::Info3, "Percent: " + FormatF(percent));
    if (!ShouldRepeat(percent, Checked(CheckSetting::AutoMode), Checked(CheckSetting::SafeLimit),
                      Spin(SpinSetting::SafePercent))) {
      return;
    }
    if (closePending_) return;
  }
}

bool Program::DoSmartDecimationOnce() {
  BeginAction(true);
  ClearSurface();
  if (!RequireThree(true)) return false;

  const int K = Spin(SpinSetting::KernelParam);
  ws_.nCount = ChooseCount(ws_.nPoints, K, [this](int32_t gcd, int32_t candidate) {
    ws_.nCount = candidate;
    Log("k: " + FormatD(gcd) + ", nCount: " + FormatD(candidate));
    if (ws_.bStop) return true;
    Pump();
    return false;
  });
  DecimateByAveraging(ws_.pcur.data(), ws_.nPoints, ws_.pout.data(), ws_.nCount);

  surface_.SetBrushClear();
  surface_.SetPen(clRed, 1);
  CommandHooks hooks(*this, [this](int j, const TPoint& p) {
    if (DebugDown()) Log(IndexedPointLine("pout", j, p));
  });
  RenderPolyline(surface_, rng_, ws_.pout.data(), ws_.nCount, RenderKind::SmartDecimation,
                 ws_.pout[0], hooks);

  SetInfo(LabelId::Info2, "nCount: " + FormatD(ws_.nCount));
  host_.Repaint();
  Pump();

  CommitResult(ws_.pout.data(), ws_.nCount);
  SaveOutputs(CountSnapshotName("zzzSD-", ws_.nCount));
  EndAction();
  return true;
}

void Program::DoDouglasPeucker() {
  BeginAction(true);
  ClearSurface();
  if (!RequireThree(true)) return;

  const double eps = Spin(SpinSetting::KernelParam);
  const SimplifyResult result =
      Simplify(ws_.pcur.data(), ws_.nPoints, eps, ws_.indexes, [this](int last) {
        Log("ndxFirst: 0; ndxLast: " + FormatD(last));
      });
  ws_.nCount = result.count;
  SetInfo(LabelId::Info2, "nCount: " + FormatD(ws_.nCount));

  // The kept vertices, in ascending position; committing them to the front
  // of pcur is the same as the in-place copy.
  std::vector<TPoint> vertices(static_cast<size_t>(result.count));
  for (int l = 0; l < result.count; ++l) vertices[l] = ws_.pcur[ws_.indexes[l]];

  surface_.SetBrushClear();
  surface_.SetPen(clPurple, 1);
  CommandHooks hooks(*this, [this](int l, const TPoint& p) {
    if (DebugDown()) Log(IndexedPointLine("vertices", l, p));
  });
  RenderPolyline(surface_, rng_, vertices.data(), result.count, RenderKind::DouglasPeucker,
                 vertices.front(), hooks);

  CommitResult(vertices.data(), result.count);
  SaveOutputs(CountSnapshotName("zzzDP-", ws_.nCount));
  EndAction();
}

}  // namespace pelorin
