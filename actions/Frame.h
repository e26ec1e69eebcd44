#pragma once
// What the commands hand the renderer: the check boxes read at the moment
// the renderer needs them, pumping through the command frame, and each
// drawn point forwarded to the command (for its debug line).

#include <functional>

#include "actions/Program.h"
#include "render/RenderPolyline.h"

namespace pelorin {

class CommandHooks final : public RenderHooks {
 public:
  using PointFn = std::function<void(int l, const TPoint& p)>;

  CommandHooks(Program& program, PointFn onPoint);

  bool VerticesChecked() override;
  bool RndColorsChecked() override;
  bool ClosedCurveChecked() override;
  void PointDrawn(int l, const TPoint& p) override;
  bool PumpAndCheckStop() override;

  // Whether a pump answered stop, and at which drawn point.
  bool Stopped() const { return stopped_; }
  int StoppedAt() const { return stoppedAt_; }

 private:
  Program& program_;
  PointFn onPoint_;
  int lastDrawn_ = -1;
  bool stopped_ = false;
  int stoppedAt_ = -1;
};

template <class Body>
void Program::Guarded(Body&& body) {
  if (busy_ || ws_.pinn.size() != static_cast<size_t>(kCapacity)) return;
  busy_ = true;
  // Released on every way out, a PlatformError included, so that a failed
  // command never locks the program.
  struct Release {
    Program& program;
    ~Release() {
      program.busy_ = false;
      if (program.closePending_) {
        program.closePending_ = false;
        program.ws_.Release();
      }
      program.host_.Repaint();
    }
  } release{*this};
  try {
    body();
  } catch (...) {
    // A failure ends the command as STOP does: the window that shows its
    // error box is idle, and must not say busy.
    Stop();
    throw;
  }
}

}  // namespace pelorin
