// Wild mouse and click sequences: strokes past the capacity or far off the
// surface, clicks and a close that arrive while a command pumps, probes
// outside the surface.

#include <climits>
#include <string>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "render/Colors.h"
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
  EXPECT_EQ(program.ws().pinn[kCapacity - 1], (TPoint{267, 65}));  // recorded, then dropped as the last
  EXPECT_EQ(program.ws().pcur[kCapacity - 2], (TPoint{266, 65}));
  ExpectNextCommandRuns();
}

TEST_F(WildInput, StrokeAtTheLimitsIsRecordedAndDrawn) {
  host.checks[CheckSetting::AutoMode] = false;
  const TPoint moves[] = {{250, 250}, {kMax, 250}, {kMin, kMin}, {kMax, kMax}, {250, kMin}, {0, 0}, {1, 1}};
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
  for (const auto& [x, y] : {std::pair{-1, 0}, {500, 0}, {0, 500}, {kMin, kMin}, {kMax, kMax}, {kMin, 5}}) {
    program.Probe(x, y);
    EXPECT_EQ(host.labels[LabelId::CurColor], label) << x << ", " << y;
    EXPECT_EQ(host.panelColour, panel);
  }
}

// Every request a click can make, delivered during a pump of a running
// command: ignored until that command ends, except STOP, the probe and Clear.
struct ClickCase {
  std::string name;
  std::string fault;
  std::function<void(Program&)> click;
};

// Every guarded command of the table, and the other requests a click or a
// drop makes.
std::vector<ClickCase> Clicks() {
  std::vector<ClickCase> clicks;
  for (const Command& c : Commands()) {
    if (!c.guarded) continue;
    clicks.push_back({std::string(c.name), std::string(c.name), [&c](Program& p) { p.Run(c); }});
  }
  clicks.push_back({"DroppedFile", "a dropped file", [](Program& p) { p.FileDropped("/nonexistent/points.txt"); }});
  clicks.push_back({"DrawModeAndStroke", "draw mode, a stroke and its end", [](Program& p) {
                      p.DrawModeToggled(true);
                      p.StrokeMove(1, 1, true);
                      p.StrokeMove(2, 2, true);
                      p.StrokeEnd();
                    }});
  // The window's keys: Ctrl+Z would put back the running command's own
  // level halfway through it.
  clicks.push_back({"Undo", "undo", [](Program& p) { p.Undo(); }});
  clicks.push_back({"Redo", "redo", [](Program& p) { p.Redo(); }});
  clicks.push_back({"SaveResult", "a result saved halfway", [](Program& p) {
                      p.SaveResult("/nonexistent/result.txt", ResultFormat::Vertices);
                    }});
  return clicks;
}

class ClicksDuringPump : public FaultTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClicksDuringPump, AreIgnoredUntilTheCommandEnds) {
  const ClickCase& c = GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  // What SmartDecimation alone gives.
  const State alone = RunAlone([](Program& p) { p.Run("SmartDecimation"); });

  bool clicked = false;
  host.onPump = [&](int) {
    if (clicked) return;
    clicked = true;
    EXPECT_TRUE(program.Busy());
    c.click(program);
  };
  host.ClearRecord();
  ASSERT_EQ(ErrorOf([&] { program.Run("SmartDecimation"); }), "<no error>");
  ASSERT_TRUE(clicked);
  host.onPump = nullptr;
  EXPECT_EQ(DiffDrawnAndCommitted(alone, Now()), "");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(program.Busy());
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

// The window closed while a command pumps: the buffers go only when the
// command has ended (the sanitizer build would see a use after release).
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
  EXPECT_EQ(program.ws().pinn.size(), 0u);
  // Requests after the close are ignored, not run on empty buffers.
  EXPECT_EQ(ErrorOf([&] { program.Run("DouglasPeucker"); }), "<no error>");
  EXPECT_EQ(ErrorOf([&] { program.Run("ResetPoints"); }), "<no error>");
  program.StrokeMove(1, 1, true);
  program.Probe(1, 1);
  program.Clear();
}

}  // namespace
}  // namespace pelorin::faults
