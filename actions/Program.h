#pragma once
// Everything the commands share: the workspace, the generator, the surface
// and the host they report to. Commands are the members; the window's
// handlers only read widgets and call these.

#include <string>
#include <vector>

#include "actions/ActionHost.h"
#include "core/Point.h"
#include "core/Random.h"
#include "core/Workspace.h"
#include "io/ExecutableFolder.h"
#include "render/DrawSurface.h"

namespace pelorin {

class Program {
 public:
  // outputs: the folder outputs are written to and points.txt is read from
  // (the executable's, found once at start-up). When it was not found, Start
  // says so once, and no output file is written.
  Program(ActionHost& host, OutputFolder outputs);

  Workspace& ws() { return ws_; }
  RandomSource& rng() { return rng_; }
  DrawSurface& surface() { return surface_; }
  ActionHost& host() { return host_; }

  // Start-up: removes the temporary files that killed writers left in the
  // output folder, then Randomize, Allocate, InitRandom.
  void Start();
  // Close: Release (deferred to the end of a running command).
  void Close();

  // Command requests from the window. Each is ignored while another command
  // runs (a click delivered during a pump), and before Start or after Close;
  // the guard is released however the command ends. A failure (a
  // PlatformError) ends the command as STOP does (default cursor, bStop set)
  // and propagates to the caller, which shows it. When a request has run,
  // the image area is asked to repaint.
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

  // The stroke requests: ignored while a command runs, like the commands. A
  // draw-mode click that is ignored puts the toggle back (SetDrawMode).
  // Draw-mode toggle clicked, with its new state.
  void DrawModeToggled(bool down);
  // A mouse move over the image area while draw mode is down. leftOnly: the
  // left button is held and no other button, Shift, Ctrl or Alt. Recording
  // stops at the workspace capacity.
  void StrokeMove(int x, int y, bool leftOnly);
  // The button released after a press in the image area, draw mode down.
  void StrokeEnd();
  // A dropped file: its path becomes dataFileName, then InitFromFile.
  void FileDropped(const std::string& path);

  bool Busy() const { return busy_; }

  // The most items a points file may hold; larger files are refused.
  static constexpr int kMaxFileItems = kCapacity;

 private:
  // The command bodies, callable from each other without the guard.
  void DoInitRandom();
  void DoResetPoints();
  void DoInitFromFile();
  void DoLoadPointsFile(const std::string& ext);
  bool DoSmartDecimationOnce();  // false when refused
  void DoSmartDecimation();
  void DoDouglasPeucker();
  void DoSmoothFIR();
  void DoSmoothFFT();

  template <class Body>
  void Guarded(Body&& body);

  // The command frame (Frame.cpp).
  // Settings, read at the moment they are needed. Spin values are brought
  // into their box's range: a value read while the user is still typing must
  // not reach the buffers or the loops out of range.
  int Spin(SpinSetting which);
  bool Checked(CheckSetting which);
  bool DebugDown();
  void Log(const std::string& line);
  void SetInfo(LabelId which, const std::string& text);

  void BeginAction(bool algorithm);
  void ClearSurface();
  // nPoints := nCount; refuses fewer than 3 (message, STOP). showInfo1: set
  // info 1 between the assignment and the check.
  bool RequireThree(bool showInfo1);
  void EndAction();
  void Pump();
  void CommitResult(const TPoint* vertices, int count);
  void SaveOutputs(const std::string& snapshotName);
  void SaveSnapshot(const std::string& snapshotName);
  // The name in the output folder; empty when the folder was not found.
  std::string OutputPath(const std::string& name) const;

  // Pen for the smoothers: one dim random colour per run, or blue.
  void SetSmootherPen();

  ActionHost& host_;
  OutputFolder outputs_;
  Workspace ws_;
  RandomSource rng_;
  DrawSurface surface_;
  // The lines CommitResult listed; SaveOutputs writes them to vertices.txt.
  std::vector<std::string> vertexLines_;
  bool busy_ = false;
  bool closePending_ = false;

  friend class CommandHooks;
};

}  // namespace pelorin
