// The requests the window makes, and the guard that keeps one command at a
// time: a click delivered while a command pumps events is ignored.

#include "actions/Program.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Algorithms.h"
#include "io/FileReplace.h"

namespace pelorin {

Program::Program(ActionHost& host, OutputFolder outputs)
    : host_(host), outputs_(std::move(outputs)) {}

void Program::Start() {
  if (outputs_.found) {
    RemoveStaleTemporaries(outputs_.path);
  } else {
    host_.ShowMessage("The program's folder cannot be found (" + outputs_.reason +
                      "). No output files will be written.");
  }
  rng_.Randomize();
  ws_.Allocate();
  Run("InitRandom");
  // The first ring is where the history starts.
  history_.Clear();
}

void Program::Close() {
  // A close delivered during a pump must not pull the buffers from under the
  // running command: stop its loops and release when it has ended.
  if (busy_) {
    if (close_ == CloseState::Open) close_ = CloseState::Pending;
    ws_.bStop = true;
    return;
  }
  close_ = CloseState::Closed;
  ws_.Release();
  history_.Clear();
}

void Program::Run(const Command& command) {
  if (command.body == nullptr) return;
  if (!command.guarded) {
    frame_.Run(command);
    return;
  }
  Press([this, &command] { frame_.Run(command); });
}

void Program::RunAlgorithm(std::string_view name, double parameter) {
  const Algorithm* algorithm = FindAlgorithm(name);
  if (algorithm == nullptr)
    throw std::invalid_argument("no algorithm is named \"" + std::string(name) + "\"");
  CheckParameter(*algorithm, parameter);
  const Command& command = CommandNamed(algorithm->name);
  if (command.parameterBox) {
    const SpinBox& box = SpinBoxOf(*command.parameterBox);
    if (parameter == std::floor(parameter) && parameter >= box.min && parameter <= box.max) {
      // Set only when the press may act, as a click on an idle window.
      if (!Idle()) return;
      host_.SetSpin(*command.parameterBox, static_cast<int>(parameter));
      Run(command);
      return;
    }
  }
  Press([this, &command, parameter] { frame_.RunGiven(command, parameter); });
}

void Program::FileDropped(const std::string& path) {
  Press([this, &path] {
    ws_.dataFileName = path;
    frame_.Run("InitFromFile");
  });
}

void Program::Undo() { Step(false); }

void Program::Redo() { Step(true); }

void Program::Step(bool forward) {
  Guarded([this, forward] {
    if (drawModeDown_) {
      // The stroke's level ends with what was drawn of it; the toggle goes
      // up, so that moves no longer record into the restored buffers.
      drawModeDown_ = false;
      host_.SetDrawMode(false);
    }
    if (forward) {
      history_.Redo();
    } else {
      history_.Undo();
    }
    Stop();
  });
}

bool Program::SaveResult(const std::string& path, ResultFormat format) {
  bool written = false;
  Guarded([this, &path, format, &written] {
    // A large picture takes a while: the busy cursor, and the window's
    // events between bands of rows, where STOP, Esc, a close or the
    // progress box's Cancel end the save without writing anything.
    host_.SetCursor(CursorKind::Busy);
    ws_.bStop = false;
    struct EndProgress {
      ActionHost& host;
      ~EndProgress() { host.EndProgress(); }
    } end{host_};
    const std::string what = "Saving " + path;
    written =
        WriteResult(path, format, ws_, surface_, DrawnResult(), [this, &what](int done, int total) {
          host_.PumpEvents();
          return host_.ShowProgress(what, done, total) && !ws_.bStop;
        });
    Stop();
  });
  return written;
}

DrawnCurve Program::DrawnResult() {
  // An algorithm's result is the judged one, with the rule it was drawn by.
  if (const RunJudgement* last = judge_.Last()) return last->result;
  const int count = std::clamp(ws_.nCount, 0, static_cast<int>(ws_.pcur.size()));
  if (count == 0) return {};
  // A stroke is drawn as one open line.
  if (judge_.source.kind == RunSource::Kind::Stroke)
    return BuildDrawnCurve(ws_.pcur.data(), count, DrawRule{true, false, {}});
  // Otherwise the input as ResetPoints drew it, closed by the check box as
  // it is now (whether it was when the input was drawn is not kept).
  const DrawStyle& style = *CommandNamed("ResetPoints").style;
  return BuildDrawnCurve(
      ws_.pcur.data(), count,
      DrawRule{style.honourSeparators, host_.ReadCheck(CheckSetting::ClosedCurve), ws_.pcur[0]});
}

void Program::ClearJudgement() {
  judge_.Clear();
  host_.SetLabel(LabelId::Measures, std::string());
}

void Program::Stop() {
  host_.SetCursor(CursorKind::Default);
  ws_.bStop = true;
}

}  // namespace pelorin
