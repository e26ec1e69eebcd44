#pragma once
// How far each algorithm run strays from its input: the judgement the frame
// makes of a run (its input and result as the running command draws them,
// and the measures between them), the text the window shows of it, and the
// state the frame keeps between the steps of a run.
//
// Both curves are taken by the running command's own rule: separators lift
// the pen where its style honours them, and the closing line (ClosedCurve as
// it was read while the result was drawn) runs to the first item, as the
// command closes its result. The input is thus measured as the command would
// draw it, not as it was last drawn: a difference between the curves is then
// the algorithm's doing, never a check box changed between runs or another
// command's style (a stroke is drawn without a closing line, ResetPoints lifts
// the pen at a separator that the smoothers average as a point).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/Settings.h"
#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"
#include "io/RunLog.h"

namespace pelorin {

// A judged run. Each curve is BuildDrawnCurve of its items by its rule.
struct RunJudgement {
  DrawnCurve input;
  DrawnCurve result;
  RunMeasures measures;
  DrawRule inputRule;
  DrawRule resultRule;
  // The chain's original input: the items pcur held when the first run after
  // the last ring, load, stroke or ResetPoints began, shared along the chain.
  std::shared_ptr<const std::vector<TPoint>> original;
  // The result against the original, both drawn by the running command's
  // rule; empty for the chain's first run, whose input is the original.
  std::optional<RunMeasures> againstOriginal;
  const RunMeasures& AgainstOriginal() const {
    return againstOriginal ? *againstOriginal : measures;
  }
};

// The label's text, e.g. "Hausdorff 4.12 px (4.12 / 2.30) · mean 1.03 · rms
// 1.40 · length -3.2 % · area -0.8 % · 0 crossings". A figure that does not
// exist for the run (an open curve's area, a change from zero) is left out;
// touchings are named only when there are some. A capped count reads
// "≥10000 crossings", with no touchings (they were not counted).
std::string MeasuresText(const RunMeasures& m);

// The label's tooltip: what each figure is.
extern const std::string_view kMeasuresTip;
// The overlay toggle's tooltip.
extern const std::string_view kOverlayTip;

// What a run's record holds that only the command's body knows.
struct RunNote {
  std::string parameter;  // the box that steers it ("KernelParam") or the catalogue's name
  double value = 0;       // as the algorithm used it
  std::optional<DecimationSettings> decimation;  // SmartDecimation's repeat settings
  std::optional<double> percent;                 // the percentage the command shows
};

struct KeptCurve;  // actions/KeptJudgement.h

// A recorded run of the session: its runs.csv row (as written, or as it
// would have been without an output folder) and its result as drawn, kept
// as points (the segments are rebuilt when it is shown): a session of many
// large runs must not hold every judgement.
struct SessionRun {
  RunLogRow row;
  std::shared_ptr<const KeptCurve> result;
};

// What the frame keeps about the program's runs.
struct RunJudge {
  using Clock = std::chrono::steady_clock;

  // The run in progress: from BeginAction of an algorithm command to its
  // EndAction.
  struct Run {
    bool active = false;
    Clock::time_point begun{};
    Clock::duration pumps{};        // spent pumping events, over the whole run
    Clock::duration algorithm{};    // in the algorithm, its pumps left out
    Clock::duration measuring{};    // in measuring the result
    std::optional<DrawRule> drawn;  // how the result was drawn
    std::optional<RunNote> note;
    // Measured when its result was committed: the judgement is then Last().
    bool judged = false;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    // The output that failed after the commit, and whether the row is in.
    std::string failedOutput;
    bool recorded = false;
  };

  // Where the current input came from (the ring, a points file, a stroke).
  RunSource source;
  Run run;
  // Every recorded run since start-up, in order; undo removes none (they
  // were run).
  std::vector<SessionRun> session;

  // The last judgement; null before the first run and after a new input.
  const RunJudgement* Last() const { return last_.get(); }
  // The same, shared (an undo level keeps it).
  const std::shared_ptr<const RunJudgement>& Shared() const { return last_; }
  // Changes with every new judgement and every clearing (so a view knows
  // when to repaint what it shows of it).
  uint64_t Generation() const { return generation_; }
  void Set(std::shared_ptr<const RunJudgement> judgement) {
    last_ = std::move(judgement);
    ++generation_;
  }
  void Clear() {
    last_.reset();
    ++generation_;
  }

 private:
  std::shared_ptr<const RunJudgement> last_;
  uint64_t generation_ = 0;
};

}  // namespace pelorin
