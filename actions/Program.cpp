// The requests the window makes, and the guard that keeps one command at a
// time: a click delivered while a command pumps events is ignored.

#include "actions/Program.h"

#include "io/FileReplace.h"

namespace pelorin {

Program::Program(ActionHost& host, OutputFolder outputs) : host_(host), outputs_(std::move(outputs)) {}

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
}

void Program::Run(const Command& command) {
  if (command.body == nullptr) return;
  if (!command.guarded) {
    frame_.Run(command);
    return;
  }
  Guarded([this, &command] { frame_.Run(command); });
}

void Program::FileDropped(const std::string& path) {
  Guarded([this, &path] {
    ws_.dataFileName = path;
    frame_.Run("InitFromFile");
  });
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
