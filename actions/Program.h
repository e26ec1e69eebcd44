#pragma once
// Everything the commands share: the workspace, the generator, the surface
// and the host they report to. Commands are the members; the window's
// handlers only read widgets and call these.

#include <string>

#include "actions/ActionHost.h"
#include "core/Random.h"
#include "core/Spectral.h"
#include "core/Workspace.h"
#include "render/DrawSurface.h"

namespace pelorin {

class Program {
 public:
  explicit Program(ActionHost& host);

  Workspace& ws() { return ws_; }
  RandomSource& rng() { return rng_; }
  DrawSurface& surface() { return surface_; }
  ActionHost& host() { return host_; }

  // Start-up: Randomize, Allocate, InitRandom.
  void Start();
  // Close: Release.
  void Close();

  // Command requests from the window. Each is ignored while another command
  // runs (a click delivered during a pump); the guard is released however the
  // command ends. A PlatformError propagates to the caller, which shows it.
  void InitRandom();
  void ResetPoints();
  void InitFromFile();
  void SmartDecimation();
  void DouglasPeucker();
  void SmoothFIR();
  void SmoothFFT();

  // Always act, even while a command runs.
  void Stop();
  void Clear();
  // Colour probe at (x, y) of the surface; outside it nothing changes.
  void Probe(int x, int y);
  // Draw-mode toggle clicked, with its new state.
  void DrawModeToggled(bool down);
  // A mouse move over the image area while draw mode is down. leftOnly: the
  // left button is held and no other button, Shift, Ctrl or Alt.
  void StrokeMove(int x, int y, bool leftOnly);
  // The button released after a press in the image area, draw mode down.
  void StrokeEnd();
  // A dropped file: its path becomes dataFileName, then InitFromFile.
  void FileDropped(const std::string& path);

  bool Busy() const { return busy_; }

 private:
  // The command bodies, callable from each other without the guard.
  void DoInitRandom();
  void DoResetPoints();
  void DoInitFromFile();
  void DoSmartDecimation();
  void DoDouglasPeucker();
  void DoSmoothFIR();
  void DoSmoothFFT();

  template <class Body>
  void Guarded(Body&& body);

  ActionHost& host_;
  Workspace ws_;
  RandomSource rng_;
  DrawSurface surface_;
  SpectrumBuffers spectra_;
  bool busy_ = false;
};

}  // namespace pelorin
