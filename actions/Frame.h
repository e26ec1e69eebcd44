#pragma once
// What a command body works with: the shared state, the settings read at the
// moment they are needed, and the steps of the frame every command runs in
// (busy and idle, clearing, the minimum-point check, drawing in the
// command's style, committing, the output files).
//
// The frame of an algorithm command: BeginAlgorithmRun (BeginAction(true),
// ClearSurface, RequireThree), its own steps (compute inside TimeAlgorithm,
// log, Draw, labels), EndAlgorithmRun (CommitResult, the run's note,
// SaveOutputs, EndAction).
//
// Each algorithm run is judged (actions/RunJudge.h): CommitResult measures
// the result against the run's input and shows the measures; EndAction
// appends the run's row to runs.csv beside the executable.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/Commands.h"
#include "actions/RunJudge.h"
#include "core/Point.h"
#include "core/Random.h"
#include "core/Workspace.h"
#include "render/DrawSurface.h"

namespace pelorin {

class Program;

class CommandFrame {
 public:
  // Made by the program, after the parts it shares.
  explicit CommandFrame(Program& program);
  CommandFrame(const CommandFrame&) = delete;
  CommandFrame& operator=(const CommandFrame&) = delete;

  Workspace& ws() { return ws_; }
  RandomSource& rng() { return rng_; }
  DrawSurface& surface() { return surface_; }
  ActionHost& host() { return host_; }

  // The command whose body runs (the innermost one, when a body runs another).
  const Command& Current() const { return *current_; }
  // Runs another command's body inside this one, without the guard:
  // InitRandom ends with ResetPoints.
  void Run(const Command& command);
  void Run(std::string_view name) { Run(CommandNamed(name)); }

  // Settings. Spin values are brought into their box's range: a value read
  // while the user is still typing must not reach the buffers or the loops
  // out of range.
  int Spin(SpinSetting which);
  bool Checked(CheckSetting which);
  bool DebugDown();
  void Log(const std::string& line);
  void SetInfo(LabelId which, const std::string& text);

  // Busy: hourglass, stop flag cleared, debug log emptied (algorithm: the
  // vertices list too).
  void BeginAction(bool algorithm);
  // Fills the surface white unless Hold-on is checked.
  void ClearSurface();
  // nPoints := nCount; refuses fewer than 3 (message, STOP). showInfo1: set
  // info 1 between the assignment and the check.
  bool RequireThree(bool showInfo1);
  // Idle: default cursor, stop flag set. After an algorithm run whose
  // result was committed, first its row is appended to runs.csv; a failed
  // append ends the command as a failed vertices.txt does (a PlatformError).
  void EndAction();
  // STOP: default cursor, stop flag set.
  void Stop();
  void Pump();
  // Whether the window was closed while this command ran; the workspace is
  // released once it ends, so a repeating command stops.
  bool ClosePending() const;

  // Draws points[0 .. count-1] in the current command's style (its row):
  // sets its pen and brush, then renders with markers, separators, colours
  // and polling as the style and the check boxes say, and the closing line
  // to closeTarget. onPoint is called after each drawn point with its index
  // (a separator is not drawn where the style lifts the pen). Returns
  // whether a pump answered stop.
  using PointFn = std::function<void(int l, const TPoint& p)>;
  bool Draw(const TPoint* points, int count, TPoint closeTarget, const PointFn& onPoint);

  // pcur[0 .. count-1] := vertices, each listed as "x, y". In an algorithm
  // run, the result is then measured against the run's input (pcur[0 ..
  // nPoints-1] as it was), both by the rule the result was drawn with, and
  // the measures label shows it.
  void CommitResult(const TPoint* vertices, int count);
  // vertices.txt and the current command's snapshot, beside the executable.
  // When one cannot be written after an algorithm's result was committed,
  // the run's row is appended first, naming it in failed_output, and then
  // the failure ends the command (so the body notes its run before).
  void SaveOutputs();
  // The snapshot alone.
  void SaveSnapshot();
  // The name in the output folder; empty when the folder was not found.
  std::string OutputPath(const std::string& name) const;

  // Runs the algorithm's own steps; their time, less the time spent pumping
  // inside them, is the run's algorithm time in runs.csv.
  template <class Fn>
  decltype(auto) TimeAlgorithm(Fn&& fn) {
    struct Clock {
      RunJudge::Run& run;
      RunJudge::Clock::time_point start = RunJudge::Clock::now();
      RunJudge::Clock::duration pumpsBefore = run.pumps;
      ~Clock() { run.algorithm += RunJudge::Clock::now() - start - (run.pumps - pumpsBefore); }
    } clock{Judge().run};
    return std::forward<Fn>(fn)();
  }
  // The opening every algorithm command shares: BeginAction(true),
  // ClearSurface, RequireThree(showInfo1). False when refused (fewer than 3
  // points): the body returns at once.
  bool BeginAlgorithmRun(bool showInfo1);
  // The closing every algorithm command shares: CommitResult, the note for
  // the run's row (NoteOf), SaveOutputs, EndAction. The note comes before the
  // outputs, so that an output that fails still logs a whole row.
  void EndAlgorithmRun(const TPoint* vertices, int count, RunNote note);
  // What the run's row records that only the body knows: its parameter as
  // used, SmartDecimation's repeat settings, the percentage it shows.
  static RunNote NoteOf(SpinSetting parameter, int value,
                        std::optional<DecimationSettings> decimation = std::nullopt,
                        std::optional<double> percent = std::nullopt);
  // The same for a parameter given by a caller, under its catalogue name.
  static RunNote NoteOf(std::string_view parameter, double value);

  // Runs the generic body of catalogue rows (actions/CatalogueCommand.h) for
  // that row with the parameter a caller gave, inside the running press.
  void RunGiven(const Command& command, double parameter);
  // The parameter the caller gave to the running generic body; none when
  // its row was run as a press of the table (the body then takes the
  // catalogue's preset).
  std::optional<double> GivenParameter() const { return given_; }
  // Where the input the commands now work on came from (the commands that
  // make a new input say so).
  void SetSource(const RunSource& source);
  // A new input: the last judgement no longer applies; its label is emptied.
  void ClearJudgement();

 private:
  RunJudge& Judge();
  // Appends the run's row to runs.csv (once a run).
  void RecordRun();
  // Runs write, the writing of the output of that name.
  void WriteOutput(const std::string& name, const std::function<void()>& write);
  // Appends row to runs.csv or, when that is another program's file, to
  // the first stand-in that is not (saying so once).
  void AppendRunLogRow(const RunLogRow& row);

  Program& program_;
  Workspace& ws_;
  RandomSource& rng_;
  DrawSurface& surface_;
  ActionHost& host_;
  const Command* current_ = nullptr;
  std::optional<double> given_;
  // The lines CommitResult listed; SaveOutputs writes them to vertices.txt.
  std::vector<std::string> vertexLines_;
};

}  // namespace pelorin
