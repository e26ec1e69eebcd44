// The frame every command runs in: settings, busy and idle, clearing, the
// minimum-point check, drawing in the command's style, committing and the
// output files.

#include "actions/Frame.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <utility>

#include "actions/CatalogueCommand.h"
#include "actions/FileNames.h"
#include "actions/KeptJudgement.h"
#include "actions/Format.h"
#include "actions/Program.h"
#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"
#include "core/PlatformError.h"
#include "io/FileAppend.h"
#include "io/FileRead.h"
#include "io/RunLog.h"
#include "io/VerticesFile.h"
#include "render/BitmapFile.h"
#include "render/Colors.h"
#include "render/RenderPolyline.h"

namespace pelorin {

namespace {

// What the renderer asks while a command draws: the check boxes read at the
// moment it needs them, pumping through the frame, and each drawn point
// forwarded to the command (for its debug line).
class FrameHooks final : public RenderHooks {
 public:
  FrameHooks(CommandFrame& frame, const CommandFrame::PointFn& onPoint)
      : frame_(frame), onPoint_(onPoint) {}

  bool DrawMarkers() override { return frame_.Checked(CheckSetting::Vertices); }
  bool RandomColourPerPoint() override { return frame_.Checked(CheckSetting::RndColors); }
  bool CloseCurve() override {
    // The answer is kept because a later pump may let the user change the box; the judgement must
    // follow the curve as it was drawn.
    closed_ = frame_.Checked(CheckSetting::ClosedCurve);
    return closed_;
  }
  void PointDrawn(int l, const TPoint& p) override {
    if (onPoint_) onPoint_(l, p);
  }
  bool PumpAndCheckStop() override {
    // Pumping comes before the test, so a STOP click delivered by this pump takes effect at once.
    frame_.Pump();
    if (frame_.ws().bStop) stopped_ = true;
    return frame_.ws().bStop;
  }

  bool Stopped() const { return stopped_; }
  // The closing line's answer, as the renderer asked for it.
  bool Closed() const { return closed_; }

 private:
  CommandFrame& frame_;
  // Held by reference, so the hooks must not outlive the callback passed to Draw; they are a local
  // there.
  const CommandFrame::PointFn& onPoint_;
  bool stopped_ = false;
  bool closed_ = false;
};

}  // namespace

CommandFrame::CommandFrame(Program& program)
    : program_(program),
      ws_(program.ws_),
      rng_(program.rng_),
      surface_(program.surface_),
      host_(program.host_) {}

// Runs can nest: while InitRandom runs ResetPoints, Current() is the ResetPoints row, so its green
// pen and zzzPolyline.bmp apply.
void CommandFrame::Run(const Command& command) {
  const Command* outer = current_;
  current_ = &command;
  // Restoring in a destructor brings the outer command back even when the body throws.
  struct Restore {
    const Command*& current;
    const Command* outer;
    ~Restore() { current = outer; }
  } restore{current_, outer};
  command.body(*this);
}

int CommandFrame::Spin(SpinSetting which) { return ClampToBox(which, host().ReadSpin(which)); }

bool CommandFrame::Checked(CheckSetting which) { return host().ReadCheck(which); }

bool CommandFrame::DebugDown() { return host().ReadCheck(CheckSetting::Debug); }

void CommandFrame::Log(const std::string& line) { host().AppendLine(ListId::Debug, line); }

void CommandFrame::SetInfo(LabelId which, const std::string& text) { host().SetLabel(which, text); }

void CommandFrame::BeginAction(bool algorithm) {
  // A run that failed before its end leaves nothing for the next command.
  Judge().run = RunJudge::Run{};
  if (algorithm) {
    Judge().run.active = true;
    Judge().run.begun = RunJudge::Clock::now();
  }
  host().SetCursor(CursorKind::Busy);
  // EndAction leaves the flag set, so without this reset the first poll would stop the new
  // command.
  ws().bStop = false;
  host().ClearList(ListId::Debug);
  if (algorithm) {
    host().ClearList(ListId::Vertices);
    // Cleared together with the list on screen, so a run cannot write an earlier result's lines to
    // vertices.txt.
    vertexLines_.clear();
  }
}

void CommandFrame::ClearSurface() {
  if (Checked(CheckSetting::HoldOn)) return;
  surface().SetBrushColor(clWhite);
  const QRect all = surface().ClipRect();
  // QRect::right() is one less than left() + width(), so the sums are used to name the edge past
  // the last pixel: left 0 and width 800 give 800, not 799.
  surface().FillRect(all.left(), all.top(), all.left() + all.width(), all.top() + all.height());
}

// Makes the current count the input count, so algorithms chain: after a result of 250 points the
// next run starts from 250. On false the message has been shown and the stop requested, and the
// caller has only to leave.
bool CommandFrame::RequireThree(bool showInfo1) {
  ws().nPoints = ws().nCount;
  if (showInfo1) SetInfo(LabelId::Info1, "nPoints: " + FormatD(ws().nPoints));
  if (ws().nPoints >= 3) return true;
  host().ShowMessage("nPoints must be minimum 3.");
  Stop();
  return false;
}

void CommandFrame::EndAction() {
  if (Judge().run.active && Judge().run.judged && !Judge().run.recorded) RecordRun();
  Judge().run.active = false;
  host().SetCursor(CursorKind::Default);
  ws().bStop = true;
}

void CommandFrame::Stop() { program_.Stop(); }

// Pending clicks are handled inside this call, so the stop flag and the settings may differ
// afterwards; a loop that pumps has to test bStop after it.
void CommandFrame::Pump() {
  const auto start = RunJudge::Clock::now();
  host().PumpEvents();
  Judge().run.pumps += RunJudge::Clock::now() - start;
}

bool CommandFrame::ClosePending() const { return program_.close_ == Program::CloseState::Pending; }

bool CommandFrame::Draw(const TPoint* points, int count, TPoint closeTarget,
                        const PointFn& onPoint) {
  if (current_ == nullptr || !current_->style) {
    throw std::logic_error("a command without a drawing style draws");
  }
  const DrawStyle& style = *current_->style;
  if (style.clearBrush) surface().SetBrushClear();
  if (style.random == RandomColours::OnePerRun && Checked(CheckSetting::RndColors)) {
    surface().SetPen(PickDimColor(rng()), 1);
  } else {
    surface().SetPen(style.pen, 1);
  }
  FrameHooks hooks(*this, onPoint);
  RenderPolyline(surface(), rng(), points, count, current_->Rendering(), closeTarget, hooks);
  if (Judge().run.active)
    Judge().run.drawn = DrawRule{style.honourSeparators, hooks.Closed(), closeTarget};
  return hooks.Stopped();
}

void CommandFrame::CommitResult(const TPoint* vertices, int count) {
  std::vector<std::string>& lines = vertexLines_;
  lines.clear();
  lines.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int l = 0; l < count; ++l) lines.push_back(FormatVertex(vertices[l]));

  RunJudge::Run& run = Judge().run;
  std::unique_ptr<RunJudgement> judged;
  bool chained = false;  // a run before this one, since the last new input
  if (run.active) {
    const auto start = RunJudge::Clock::now();
    // The input is pcur as the run found it, before the commit below.
    const int n = std::max(ws().nPoints, 0);
    // Every algorithm draws its result before committing it.
    if (!run.drawn) throw std::logic_error("an algorithm commits a result it has not drawn");
    const DrawRule& resultRule = *run.drawn;
    const DrawRule inputRule{resultRule.honourSeparators, resultRule.closed,
                             n > 0 ? ws().pcur[0] : TPoint{}};
    judged = std::make_unique<RunJudgement>();
    judged->input = BuildDrawnCurve(ws().pcur.data(), n, inputRule);
    // The first run after a new input starts the chain: its input is the original.
    if (const RunJudgement* last = Judge().Last(); last != nullptr && last->original) {
      judged->original = last->original;
      chained = true;
    } else
      judged->original =
          std::make_shared<const std::vector<TPoint>>(ws().pcur.begin(), ws().pcur.begin() + n);
    judged->result = BuildDrawnCurve(vertices, std::max(count, 0), resultRule);
    judged->inputRule = inputRule;
    judged->resultRule = resultRule;
    run.inputCount = n;
    run.outputCount = std::max(count, 0);
    run.measuring += RunJudge::Clock::now() - start;
  }

  ws().Commit(vertices, count);
  host().AppendLines(ListId::Vertices, lines);

  if (judged) {
    const auto start = RunJudge::Clock::now();
    judged->measures = MeasureRun(judged->input, judged->result);
    const std::vector<TPoint>& original = *judged->original;
    if (chained) {
      // By the running command's rule, as its input is drawn.
      const DrawRule rule{run.drawn->honourSeparators, run.drawn->closed,
                          original.empty() ? TPoint{} : original.front()};
      judged->againstOriginal =
          MeasureRun(BuildDrawnCurve(original.data(), static_cast<int>(original.size()), rule),
                     judged->result);
    }
    run.judged = true;
    SetInfo(LabelId::Measures, MeasuresText(judged->measures));
    Judge().Set(std::move(judged));
    run.measuring += RunJudge::Clock::now() - start;
  }
}

void CommandFrame::SaveOutputs() {
  if (!program_.outputs_.found) return;  // said once at start-up
  const std::string vertices(kVerticesFile);
  WriteOutput(vertices, [&] { WriteVertices(OutputPath(vertices), vertexLines_); });
  SaveSnapshot();
}

void CommandFrame::WriteOutput(const std::string& name, const std::function<void()>& write) {
  try {
    write();
  } catch (const PlatformError&) {
    // The result is current already: its run is logged, naming what failed.
    RunJudge::Run& run = Judge().run;
    if (run.active && run.judged && !run.recorded) {
      run.failedOutput = name;
      try {
        RecordRun();
      } catch (const PlatformError&) {
        // The output's failure is the one the command ends with.
      }
    }
    throw;
  }
}

void CommandFrame::SaveSnapshot() {
  if (!program_.outputs_.found) return;
  const SnapshotRule& rule = Current().snapshot;
  // The seed text is read only by a rule that names the file after it.
  const std::string seedText =
      rule.kind == SnapshotRule::Kind::SeedText ? host().SeedText() : std::string();
  const std::string name = SnapshotName(rule, Current().name, seedText, ws().nCount);
  if (name.empty()) return;
  WriteOutput(name, [&] { WriteBitmapFile(OutputPath(name), surface().Image()); });
}

// With no output directory the result is empty, which InitFromFile then reports as a missing
// points file.
std::string CommandFrame::OutputPath(const std::string& name) const {
  return program_.outputs_.found ? JoinPath(program_.outputs_.path, name) : std::string();
}

RunJudge& CommandFrame::Judge() { return program_.judge_; }

bool CommandFrame::BeginAlgorithmRun(bool showInfo1) {
  BeginAction(true);
  ClearSurface();
  return RequireThree(showInfo1);
}

void CommandFrame::EndAlgorithmRun(const TPoint* vertices, int count, RunNote note) {
  CommitResult(vertices, count);
  Judge().run.note = std::move(note);
  SaveOutputs();
  EndAction();
}

RunNote CommandFrame::NoteOf(SpinSetting parameter, int value,
                             std::optional<DecimationSettings> decimation,
                             std::optional<double> percent) {
  return RunNote{std::string(SpinBoxOf(parameter).name), static_cast<double>(value), decimation,
                 percent};
}

RunNote CommandFrame::NoteOf(std::string_view parameter, double value) {
  return RunNote{std::string(parameter), value, std::nullopt, std::nullopt};
}

void CommandFrame::RunGiven(const Command& command, double parameter) {
  const Command* outer = current_;
  const std::optional<double> outerGiven = given_;
  current_ = &command;
  given_ = parameter;
  struct Restore {
    CommandFrame& frame;
    const Command* outer;
    std::optional<double> outerGiven;
    ~Restore() {
      frame.current_ = outer;
      frame.given_ = outerGiven;
    }
  } restore{*this, outer, outerGiven};
  commands::CatalogueAlgorithm(*this);
}

void CommandFrame::SetSource(const RunSource& source) { Judge().source = source; }

void CommandFrame::ClearJudgement() { program_.ClearJudgement(); }

// More than any header of runs.csv.
constexpr size_t kRunLogHeadBytes = 8192;

void CommandFrame::RecordRun() {
  RunJudge::Run& run = Judge().run;
  using Ms = std::chrono::duration<double, std::milli>;
  RunLogRow row;
  row.time = LocalTimeOf(std::time(nullptr));
  row.command = std::string(Current().name);
  if (run.note) {
    row.parameterName = run.note->parameter;
    row.parameterValue = run.note->value;
    row.decimation = run.note->decimation;
    row.percent = run.note->percent;
  }
  // Read only for the file, as before the session kept its runs.
  if (program_.outputs_.found) row.seedText = host().SeedText();
  row.source = Judge().source;
  row.inputCount = run.inputCount;
  row.outputCount = run.outputCount;
  row.measures = Judge().Last()->measures;
  row.originalCount = static_cast<int32_t>(Judge().Last()->original->size());
  row.againstOriginal = Judge().Last()->AgainstOriginal();
  row.algorithmMs = Ms(run.algorithm).count();
  // The command's own work, outputs included; the measuring is not its.
  row.commandMs = Ms(RunJudge::Clock::now() - run.begun - run.measuring).count();
  row.failedOutput = run.failedOutput;
  const RunJudgement& judged = *Judge().Last();
  Judge().session.push_back(
      {row, std::make_shared<const KeptCurve>(KeepCurve(judged.result, judged.resultRule))});
  if (!program_.outputs_.found) return;  // said once at start-up
  run.recorded = true;                   // once, even when the append fails
  AppendRunLogRow(row);
}

void CommandFrame::AppendRunLogRow(const RunLogRow& row) {
  for (int n = 1; n <= kRunLogChoices; ++n) {
    const std::string path = OutputPath(RunLogName(n));
    // An older log of this program keeps its header: its rows get that
    // header's columns. Never written into when it is another program's
    // file: its rows would not fit under its header.
    const std::optional<std::string> start = ReadFileStart(path, kRunLogHeadBytes);
    const size_t columns = RunLogColumnsFor(start ? *start : std::string());
    if (!AppendFileContents(path, FormatRunLogRow(row, columns), RunLogHeader(columns), true))
      continue;
    if (n > 1 && program_.runLogAnnounced_ != path) {
      host().ShowMessage("\"" + OutputPath(RunLogName(1)) +
                         "\" does not start with this program's header, so no row is written "
                         "into it. Runs are logged in \"" +
                         path + "\" instead.");
    }
    program_.runLogAnnounced_ = n > 1 ? path : std::string();
    return;
  }
  throw PlatformError("Cannot create file \"" + OutputPath(RunLogName(kRunLogChoices)) +
                      "\". runs.csv and every stand-in for it are other programs' files");
}

namespace commands {

// STOP: only sets the flag; a running command sees it after its next pump.
void Stop(CommandFrame& f) { f.Stop(); }

}  // namespace commands

}  // namespace pelorin
