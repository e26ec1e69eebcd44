// The requests the window makes, and the guard that keeps one command at a
// time: a click delivered while a command pumps events is ignored.

#include "actions/Frame.h"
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
  InitRandom();
}

void Program::Close() {
  // A close delivered during a pump must not pull the buffers from under the
  // running command: stop its loops and release when it has ended.
  if (busy_) {
    closePending_ = true;
    ws_.bStop = true;
    return;
  }
  ws_.Release();
}

void Program::InitRandom() { Guarded([this] { DoInitRandom(); }); }
void Program::ResetPoints() { Guarded([this] { DoResetPoints(); }); }
void Program::InitFromFile() { Guarded([this] { DoInitFromFile(); }); }
void Program::SmartDecimation() { Guarded([this] { DoSmartDecimation(); }); }
void Program::DouglasPeucker() { Guarded([this] { DoDouglasPeucker(); }); }
void Program::SmoothFIR() { Guarded([this] { DoSmoothFIR(); }); }
void Program::SmoothFFT() { Guarded([this] { DoSmoothFFT(); }); }

void Program::FileDropped(const std::string& path) {
  Guarded([this, &path] {
    ws_.dataFileName = path;
    DoInitFromFile();
  });
}

void Program::Stop() {
  host_.SetCursor(CursorKind::Default);
  ws_.bStop = true;
}

}  // namespace pelorin
