// The requests the window makes, and the guard that keeps one command at a
// time: a click delivered while a command pumps events is ignored.

#include "actions/Program.h"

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

void Program::SaveResult(const std::string& path, ResultFormat format) {
  Guarded([this, &path, format] { WriteResult(path, format, ws_, surface_); });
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
