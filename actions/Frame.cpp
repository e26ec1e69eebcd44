// The frame every command runs in: settings, busy and idle, clearing, the
// minimum-point check, committing and the output files.

#include "actions/Frame.h"

#include <algorithm>
#include <utility>

#include "actions/FileNames.h"
#include "actions/Format.h"
#include "io/VerticesFile.h"
#include "render/Colors.h"

namespace pelorin {

CommandHooks::CommandHooks(Program& program, PointFn onPoint)
    : program_(program), onPoint_(std::move(onPoint)) {}

bool CommandHooks::VerticesChecked() { return program_.Checked(CheckSetting::Vertices); }
bool CommandHooks::RndColorsChecked() { return program_.Checked(CheckSetting::RndColors); }
bool CommandHooks::ClosedCurveChecked() { return program_.Checked(CheckSetting::ClosedCurve); }

void CommandHooks::PointDrawn(int l, const TPoint& p) {
  lastDrawn_ = l;
  if (onPoint_) onPoint_(l, p);
}

bool CommandHooks::PumpAndCheckStop() {
  program_.Pump();
  if (program_.ws_.bStop) {
    stopped_ = true;
    stoppedAt_ = lastDrawn_;
  }
  return program_.ws_.bStop;
}

int Program::Spin(SpinSetting which) {
  const SpinRange range = SpinRangeOf(which);
  return std::clamp(host_.ReadSpin(which), range.min, range.max);
}

bool Program::Checked(CheckSetting which) { return host_.ReadCheck(which); }

bool Program::DebugDown() { return host_.ReadCheck(CheckSetting::Debug); }

void Program::Log(const std::string& line) { host_.AppendLine(ListId::Debug, line); }

void Program::SetInfo(LabelId which, const std::string& text) { host_.SetLabel(which, text); }

void Program::BeginAction(bool algorithm) {
  host_.SetCursor(CursorKind::Busy);
  ws_.bStop = false;
  host_.ClearList(ListId::Debug);
  if (algorithm) {
    host_.ClearList(ListId::Vertices);
    vertexLines_.clear();
  }
}

void Program::ClearSurface() {
  if (Checked(CheckSetting::HoldOn)) return;
  surface_.SetBrushColor(clWhite);
  const QRect all = surface_.ClipRect();
  surface_.FillRect(all.left(), all.top(), all.left() + all.width(), all.top() + all.height());
}

bool Program::RequireThree(bool showInfo1) {
  ws_.nPoints = ws_.nCount;
  if (showInfo1) SetInfo(LabelId::Info1, "nPoints: " + FormatD(ws_.nPoints));
  if (ws_.nPoints >= 3) return true;
  host_.ShowMessage("nPoints must be minimum 3.");
  Stop();
  return false;
}

void Program::EndAction() {
  host_.SetCursor(CursorKind::Default);
  ws_.bStop = true;
}

void Program::Pump() { host_.PumpEvents(); }

void Program::CommitResult(const TPoint* vertices, int count) {
  vertexLines_.clear();
  vertexLines_.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int l = 0; l < count; ++l) vertexLines_.push_back(FormatVertex(vertices[l]));
  ws_.Commit(vertices, count);
  host_.AppendLines(ListId::Vertices, vertexLines_);
}

void Program::SaveOutputs(const std::string& snapshotName) {
  if (!outputs_.found) return;  // said once at start-up
  WriteVertices(OutputPath(std::string(kVerticesFile)), vertexLines_);
  SaveSnapshot(snapshotName);
}

void Program::SaveSnapshot(const std::string& snapshotName) {
  if (!outputs_.found) return;
  surface_.SaveBitmap(OutputPath(snapshotName));
}

std::string Program::OutputPath(const std::string& name) const {
  return outputs_.found ? JoinPath(outputs_.path, name) : std::string();
}

void Program::SetSmootherPen() {
  if (Checked(CheckSetting::RndColors)) {
    surface_.SetPen(PickDimColor(rng_), 1);
  } else {
    surface_.SetPen(clBlue, 1);
  }
}

}  // namespace pelorin
