// Wild mouse and click sequences: strokes past the capacity or far off the
// surface, probes outside the surface, and (in one place) every request and
// the close that arrive while a command pumps.

#include <climits>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "render/Colors.h"
#include "render/DrawSurface.h"
#include "tests/faults/FaultFixture.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

constexpr int32_t kMax = 2147483647;
constexpr int32_t kMin = -2147483647 - 1;

using WildInput = FaultTest;

TEST_F(WildInput, StrokePastTheCapacityStopsRecording) {
  program.DrawModeToggled(true);
  for (int i = 0; i < 40000; ++i) program.StrokeMove(i % 500, (i / 500) % 500, true);
  EXPECT_EQ(program.ws().nCount, kCapacity);
  program.StrokeEnd();
  EXPECT_EQ(program.ws().nCount, kCapacity - 1);
  EXPECT_EQ(host.spins[SpinSetting::NumPoints], kCapacity - 1);
  EXPECT_EQ(program.ws().pinn[kCapacity - 1],
            (TPoint{267, 65}));  // recorded, then dropped as the last
  EXPECT_EQ(program.ws().pcur[kCapacity - 2], (TPoint{266, 65}));
  ExpectNextCommandRuns();
}

TEST_F(WildInput, StrokeAtTheLimitsIsRecordedAndDrawn) {
  host.checks[CheckSetting::AutoMode] = false;
  const TPoint moves[] = {{250, 250},  {kMax, 250}, {kMin, kMin}, {kMax, kMax},
                          {250, kMin}, {0, 0},      {1, 1}};
  program.DrawModeToggled(true);
  for (const TPoint& p : moves) program.StrokeMove(p.x, p.y, true);
  program.StrokeEnd();
  ASSERT_EQ(program.ws().nCount, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(program.ws().pcur[i], moves[i]) << i;
  // The first segment runs from the centre to the right edge.
  EXPECT_TRUE(AnyColourNear(program.surface().Image(), 499, 250, 1, clFuchsia));
  // Every algorithm of the table on the stroke (each on the last one's
  // result), then the stroke drawn again.
  for (const Command& c : Commands()) {
    if (!c.algorithm) continue;
    EXPECT_EQ(ErrorOf([&] { program.Run(c); }), "<no error>") << c.name;
    EXPECT_TRUE(host.messages.empty()) << c.name;
  }
  EXPECT_EQ(ErrorOf([&] { program.Run("ResetPoints"); }), "<no error>");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(WildInput, ReleaseWithoutMovesRefusesTheNextAlgorithm) {
  program.DrawModeToggled(true);
  program.StrokeEnd();
  EXPECT_EQ(program.ws().nCount, -1);
  EXPECT_EQ(host.spins[SpinSetting::NumPoints], 3);
  program.Run("DouglasPeucker");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "nPoints must be minimum 3.");
  EXPECT_FALSE(program.Busy());
  // A stray release with draw mode up again, then a fresh start at 200 points.
  program.StrokeEnd();
  host.spins[SpinSetting::NumPoints] = 200;
  EXPECT_EQ(ErrorOf([&] { program.Run("InitRandom"); }), "<no error>");
  EXPECT_EQ(program.ws().nCount, 200);
}

TEST_F(WildInput, ProbeOutsideTheSurfaceChangesNothing) {
  program.Probe(10, 10);
  ASSERT_TRUE(host.panelSet);
  const std::string label = host.labels[LabelId::CurColor];
  const TColor panel = host.panelColour;
  for (const auto& [x, y] :
       {std::pair{-1, 0}, {500, 0}, {0, 500}, {kMin, kMin}, {kMax, kMax}, {kMin, 5}}) {
    program.Probe(x, y);
    EXPECT_EQ(host.labels[LabelId::CurColor], label) << x << ", " << y;
    EXPECT_EQ(host.panelColour, panel);
  }
}

// ---------------------------------------------------------------- pumps
// Every request a click, a key or a drop can make, delivered at every pump
// of a running command: ignored until that command ends, except STOP, the
// probe and Clear. A close during a pump waits for the command's end.

// What a click has at hand: the program, the window stand-in (a toggle the
// click put down) and the sandbox (files to drop, a place to save to).
struct ClickContext {
  Program& program;
  pelorin::testing::TestHost& host;
  const Sandbox& box;
};

struct ClickCase {
  std::string fault;
  std::function<void(ClickContext&)> click;
};

// Every guarded command of the table, and the other requests a click, a key
// or a drop makes.
std::vector<ClickCase> Clicks() {
  std::vector<ClickCase> clicks;
  for (const Command& c : Commands()) {
    if (!c.guarded) continue;
    clicks.push_back({std::string(c.name) + " ran inside the running command",
                      [&c](ClickContext& x) { x.program.Run(c); }});
  }
  clicks.push_back({"a dropped points file was loaded halfway", [](ClickContext& x) {
                      WriteBytes(x.box.InPath("other.txt"), "1,1\n2,2\n3,3\n");
                      x.program.FileDropped(x.box.InPath("other.txt"));
                    }});
  clicks.push_back({"a drop of a missing file showed its box halfway",
                    [](ClickContext& x) { x.program.FileDropped("/nonexistent/points.txt"); }});
  clicks.push_back(
      {"draw mode and a stroke recorded, or the toggle left down", [](ClickContext& x) {
         x.host.drawMode = true;  // the toggle went down by the click
         x.program.DrawModeToggled(true);
         x.program.StrokeMove(1, 1, true);
         x.program.StrokeMove(2, 2, true);
         x.program.StrokeEnd();
       }});
  // The window's keys: Ctrl+Z would put back the running command's own
  // level halfway through it.
  clicks.push_back({"undo and redo acted on the levels halfway", [](ClickContext& x) {
                      x.program.Undo();
                      x.program.Redo();
                    }});
  clicks.push_back({"undo put back a level halfway", [](ClickContext& x) { x.program.Undo(); }});
  clicks.push_back({"redo acted halfway", [](ClickContext& x) { x.program.Redo(); }});
  clicks.push_back({"a result saved halfway", [](ClickContext& x) {
                      x.program.SaveResult(x.box.InPath("during.txt"), ResultFormat::Vertices);
                    }});
  clicks.push_back({"a save to an unwritable place raised its error halfway", [](ClickContext& x) {
                      x.program.SaveResult("/nonexistent/result.txt", ResultFormat::Vertices);
                    }});
  return clicks;
}

// DouglasPeucker, then SmartDecimation (which pumps), on a program of its
// own: what a run with the clicks ignored must leave.
struct Alone {
  State state;
  std::set<std::string> outputs;
  int pumps = 0;
};

Alone RunAloneWithOutputs() {
  AloneProgram alone;
  alone.program.Run("DouglasPeucker");
  alone.host.ClearRecord();
  alone.program.Run("SmartDecimation");
  return {alone.Now(), Sandbox::Entries(alone.box.Exe()), alone.host.pumps};
}

class ClicksDuringPump : public FaultTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClicksDuringPump, AreIgnoredUntilTheCommandEnds) {
  const ClickCase& c = GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  const Alone alone = RunAloneWithOutputs();
  // A level to undo, so that an undo let through would show.
  program.Run("DouglasPeucker");
  host.ClearRecord();
  State before = Now();
  // What State leaves out and undo puts back as well.
  auto rest = [this] {
    const DrawSurface& s = program.surface();
    std::ostringstream out;
    out << program.ws().dataFileName << "|" << program.ws().dataFileExt << "|"
        << program.rng().randSeed << "|" << s.PenColor() << "|" << s.BrushColor() << "|"
        << s.PenWidth() << "|" << s.BrushIsClear() << "|" << s.PenPos().x << "," << s.PenPos().y
        << "|";
    for (const double k : program.ws().kernel) out << k << ",";
    return out.str();
  };
  const std::string restBefore = rest();
  const std::string fileBefore = program.ws().dataFileName;
  const int levels = program.history().UndoLevels();

  int clicks = 0;
  ClickContext context{program, host, box};
  host.onPump = [&](int) {
    ++clicks;
    EXPECT_TRUE(program.Busy());
    c.click(context);
  };
  ASSERT_EQ(ErrorOf([&] { program.Run("SmartDecimation"); }), "<no error>");
  host.onPump = nullptr;
  ASSERT_GT(clicks, 1) << "the command pumps more than once";

  EXPECT_EQ(DiffDrawnAndCommitted(alone.state, Now()), "") << c.fault;
  EXPECT_EQ(host.pumps, alone.pumps) << "the running command did not run to its end alone";
  EXPECT_EQ(Sandbox::Entries(box.Exe()), alone.outputs) << "an output was written halfway";
  EXPECT_FALSE(IsRegularFile(box.InPath("during.txt"))) << "a result was saved halfway";
  EXPECT_EQ(program.ws().dataFileName, fileBefore) << "the drop was not ignored";
  EXPECT_FALSE(host.drawMode) << "an ignored draw-mode click is not put back";
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(program.Busy());
  EXPECT_EQ(program.history().UndoLevels(), levels + 1) << "the command is not one level";
  EXPECT_EQ(program.history().RedoLevels(), 0);
  // Undo afterwards gives back what the command found.
  program.Undo();
  // The debug log is not part of what undo puts back (ViewState).
  State undone = Now();
  before.lists.erase(ListId::Debug);
  undone.lists.erase(ListId::Debug);
  EXPECT_EQ(Diff(before, undone), "") << "undo after the command";
  EXPECT_EQ(rest(), restBefore) << "undo after the command";
  ExpectNextCommandRuns();
}

INSTANTIATE_TEST_SUITE_P(Guard, ClicksDuringPump, ::testing::ValuesIn(Clicks()), RowName());

TEST_F(WildInput, StopDuringPumpEndsTheLoopAndTheGuard) {
  host.onPump = [&](int n) {
    if (n == 2) program.Stop();
  };
  ASSERT_EQ(ErrorOf([&] { program.Run("ResetPoints"); }), "<no error>");
  host.onPump = nullptr;
  EXPECT_FALSE(program.Busy());
  ExpectNextCommandRuns();
}

// The probe and Clear act at once, during the pump, and the command still
// runs to its end.
TEST_F(WildInput, ProbeAndClearActDuringAPump) {
  host.spins[SpinSetting::NumPoints] = 350;
  program.Run("InitRandom");
  host.ClearRecord();
  bool probed = false;
  bool cleared = false;
  host.onPump = [&](int pump) {
    if (pump != 2) return;
    program.Probe(250, 250);
    probed = host.labels.count(LabelId::CurColor) > 0;
    program.Clear();
    cleared = program.surface().Pixel(422, 250) == clWhite;
  };
  program.Run("ResetPoints");
  host.onPump = nullptr;
  EXPECT_TRUE(probed);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(host.pumps, 4) << "ResetPoints of 350 items pumps at items 0, 100, 200 and 300";
  EXPECT_EQ(program.ws().nCount, 350);
  EXPECT_EQ(program.ws().pinn[0], ReferenceRing(2021, 350)[0]);
  ExpectNextCommandRuns();
}

// The window closed while a command pumps: the buffers go only when the
// command has ended (the sanitizer build would see a use after release),
// and nothing runs on them afterwards.
TEST_F(WildInput, CloseDuringPumpReleasesAfterTheCommand) {
  bool closed = false;
  host.onPump = [&](int) {
    if (closed) return;
    closed = true;
    program.Close();
    EXPECT_EQ(program.ws().pinn.size(), static_cast<size_t>(kCapacity));
  };
  ASSERT_EQ(ErrorOf([&] { program.Run("SmartDecimation"); }), "<no error>");
  EXPECT_TRUE(closed);
  EXPECT_EQ(program.ws().pinn.size(), 0u) << "released once the command ended";
  EXPECT_FALSE(program.Busy());
  // Requests after the close are ignored, not run on empty buffers.
  const std::set<std::string> outputs = Sandbox::Entries(box.Exe());
  EXPECT_EQ(ErrorOf([&] { program.Run("DouglasPeucker"); }), "<no error>");
  EXPECT_EQ(ErrorOf([&] { program.Run("ResetPoints"); }), "<no error>");
  program.StrokeMove(1, 1, true);
  program.Probe(1, 1);
  program.Clear();
  EXPECT_EQ(Sandbox::Entries(box.Exe()), outputs) << "a command after the close wrote an output";
  EXPECT_EQ(program.ws().pinn.size(), 0u);
}

}  // namespace
}  // namespace pelorin::faults
