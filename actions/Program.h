#pragma once
// Everything the commands share: the workspace, the generator, the surface
// and the host they report to, and the requests the window makes. The
// window's handlers only read widgets and call these; the commands
// themselves are the rows of actions/Commands.h.

#include <new>
#include <string>
#include <string_view>

#include "actions/ActionHost.h"
#include "actions/Commands.h"
#include "actions/Frame.h"
#include "actions/History.h"
#include "actions/SaveResult.h"
#include "actions/RunJudge.h"
#include "core/DrawnCurve.h"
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
  // The folder outputs go to (found or not).
  const OutputFolder& outputs() const { return outputs_; }

  // Start-up: removes the temporary files that killed writers left in the
  // output folder, then Randomize, Allocate, InitRandom.
  void Start();
  // Close: stops a running command and releases the workspace, once that
  // command has ended. Every request after it is ignored.
  void Close();
  // Whether Close was asked for (the release may still wait for a command).
  bool Closing() const { return close_ != CloseState::Open; }

  // A command of the table, as its button asks for it. A guarded command is
  // ignored while another command runs (a click delivered during a pump),
  // and before Start or after Close; the guard is released however the
  // command ends. A failure (a PlatformError) ends the command as STOP does
  // (default cursor, bStop set) and propagates to the caller, which shows
  // it. Running out of memory (std::bad_alloc) ends it the same way and
  // first puts back everything the press changed, its undo level included.
  // When a request has run, the image area is asked to repaint.
  void Run(const Command& command);
  // The command of that name (CommandNamed).
  void Run(std::string_view name) { Run(CommandNamed(name)); }

  // The catalogue algorithm of that name or short name (core/Algorithms.h)
  // run as its command, as one press (an undo level, vertices.txt, its
  // snapshot by its row's rule, a runs.csv row with the exact parameter).
  // A button command given a value its box takes (a whole number in the
  // box's range) has the box set to it through the host and runs as a click
  // would; any other value runs the catalogue rows' generic body with it.
  // Throws std::invalid_argument for an unknown name or a parameter the
  // catalogue refuses, before anything changes. Ignored, like Run, while a
  // command runs.
  void RunAlgorithm(std::string_view name, double parameter);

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

  // Undo and redo of the presses above (actions/History.h): ignored while a
  // command runs, and before Start or after Close. A stroke being drawn
  // ends first, and draw mode goes up. No file is written.
  void Undo();
  void Redo();
  History& history() { return history_; }

  // Writes the current result, pcur[0 .. nCount-1], to path in that format
  // (actions/SaveResult.h); ignored while a command runs. A failure throws
  // PlatformError ("Cannot create file ..."). Busy cursor meanwhile; a PNG
  // pumps events and reports its progress, and the stop flag (STOP, Esc, a
  // close) or a cancelled progress ends it with nothing written. Returns
  // whether the file was written (false when ignored or cancelled).
  bool SaveResult(const std::string& path, ResultFormat format);

  bool Busy() const { return busy_; }

  // The judgement of the last algorithm run (its measures, its input as
  // drawn), for the window's overlay.
  const RunJudge& judge() const { return judge_; }

 private:
  friend class CommandFrame;

  // Whether a request may act: no command runs, and the workspace is held
  // (after Start, before the release at Close).
  bool Idle() const { return !busy_ && ws_.pinn.size() == static_cast<size_t>(kCapacity); }
  // Runs body when Idle.
  template <class Body>
  void Guarded(Body&& body);
  // The same, as one level of the history.
  template <class Body>
  void Press(Body&& body);
  // Undo or Redo.
  void Step(bool forward);
  // A new input: the last judgement and its label go.
  void ClearJudgement();
  // The current result as the surface shows it (its strokes, the closing line).
  DrawnCurve DrawnResult();

  enum class CloseState { Open, Pending, Closed };

  ActionHost& host_;
  OutputFolder outputs_;
  Workspace ws_;
  RandomSource rng_;
  DrawSurface surface_;
  CommandFrame frame_{*this};
  // Declared before the history, which keeps its judgements.
  RunJudge judge_;
  History history_{ws_, rng_, surface_, host_, History::kPixelBudget, &judge_};
  // Draw mode is down (a stroke may be on its way).
  bool drawModeDown_ = false;
  bool busy_ = false;
  CloseState close_ = CloseState::Open;
  // The stand-in for runs.csv the user was last told about; empty while
  // runs.csv itself takes the rows.
  std::string runLogAnnounced_;
};

template <class Body>
void Program::Guarded(Body&& body) {
  if (!Idle()) return;
  busy_ = true;
  // Released on every way out, a PlatformError included, so that a failed
  // command never locks the program.
  struct Release {
    Program& program;
    ~Release() {
      program.busy_ = false;
      if (program.close_ == CloseState::Pending) {
        program.close_ = CloseState::Closed;
        program.ws_.Release();
        program.history_.Clear();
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

template <class Body>
void Program::Press(Body&& body) {
  Guarded([this, &body] {
    history_.Begin();
    try {
      body();
    } catch (const std::bad_alloc&) {
      // Out of memory: the press is taken back whole (picture, polyline,
      // labels), and the history stays as it was before it.
      history_.Abandon();
      throw;
    } catch (...) {
      // Any other failure keeps what the press changed before it, as a
      // level that can be undone.
      history_.End();
      throw;
    }
    history_.End();
  });
}

}  // namespace pelorin
