// SmartDecimation (with its AutoMode chain) and DouglasPeucker end to end.

#include <algorithm>
#include <string>
#include <vector>

#include "io/VerticesFile.h"
#include "render/Colors.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Files.h"
#include "tests/support/Pixels.h"
#include "tests/support/Printing.h"

namespace pelorin::testing {
namespace {

using test_support::AnyColourNear;
using test_support::PrintTo;
using test_support::ReadBytes;

using SimplifyCommands = ProgramTest;

// vertices.txt as the lines of the current polyline, each ending in CR LF.
std::string VerticesText(const Workspace& ws, int count) {
  std::string text;
  for (int l = 0; l < count; ++l) text += FormatVertex(ws.pcur[l]) + "\r\n";
  return text;
}

// KernelParam is 2 here. A run starts from its point count divided by 2 and adds one for as long
// as the result shares a divisor with that count: 200 gives 100, then 101; 101 gives 50, which is
// already coprime; 50 gives 25, then 26, then 27.
TEST_F(SimplifyCommands, TheDefaultChainRunsThreeTimesTo27Points) {
  program.Run("SmartDecimation");
  const Workspace& ws = program.ws();
  EXPECT_EQ(ws.nCount, 27);
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: 50");
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: 27");
  // Measured against the 200 points of the start, not the 50 the last run began with: (200 - 27) /
  // 200 = 86.5 %. The run before stood at 75 %, so the chain went on.
  EXPECT_EQ(host.labels[LabelId::Info3], "Percent: 86.50");
  EXPECT_TRUE(Output("zzzSD-101.bmp"));
  EXPECT_TRUE(Output("zzzSD-50.bmp"));
  EXPECT_TRUE(Output("zzzSD-27.bmp"));
  // Each run starts the log afresh, so the third run's lines are what is left. A line holds the
  // divisor just found and the count that follows from it: 50 and 25 share 25, which moves the
  // count to 26; 2 moves it to 27; 1 ends the search.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"k: 25, nCount: 26", "k: 2, nCount: 27", "k: 1, nCount: 27"}))
      << "the log of the last run, written with debug up";
  const std::string text = ReadBytes(host.PathOf("vertices.txt"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 27);
  EXPECT_EQ(text, VerticesText(ws, 27));
  EXPECT_EQ(host.Lines(ListId::Vertices).size(), 27u);
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(ws.bStop);
}

TEST_F(SimplifyCommands, WithAutoModeOffItRunsOnce) {
  host.checks[CheckSetting::AutoMode] = false;
  program.Run("SmartDecimation");
  const Workspace& ws = program.ws();
  EXPECT_EQ(ws.nCount, 101);
  EXPECT_EQ(Prefix(ws.pcur, 4),
            (std::vector<TPoint>{{439, 253}, {405, 262}, {403, 272}, {412, 284}}));
  EXPECT_EQ(ws.pcur[99], (TPoint{456, 228}));
  EXPECT_EQ(ws.pcur[100], (TPoint{418, 242}));
  // The result is built in pout and committed to pcur, so both hold the same 101 points at the
  // front.
  EXPECT_TRUE(std::equal(ws.pcur.begin(), ws.pcur.begin() + 101, ws.pout.begin()));
  EXPECT_EQ(Log(), (std::vector<std::string>{"k: 100, nCount: 101", "k: 1, nCount: 101"}));
  EXPECT_EQ(host.labels[LabelId::Info3], "Percent: 49.50");
  EXPECT_TRUE(Output("zzzSD-101.bmp"));
  EXPECT_FALSE(Output("zzzSD-50.bmp"));
  EXPECT_EQ(ReadBytes(host.PathOf("vertices.txt")), VerticesText(ws, 101));
  // Red lines, ring markers.
  EXPECT_EQ(program.surface().PenColor(), clRed);
  EXPECT_TRUE(program.surface().BrushIsClear());
  EXPECT_TRUE(AnyColourNear(program.surface().Image(), 439, 253, 1, clRed));
}

// 3 / 5 is 0 in whole numbers, so there is no count to search from, and the log shows k as -1. The
// run still completes, with an empty vertices.txt and a snapshot, and 100 % ends the chain without
// a message.
TEST_F(SimplifyCommands, ThreePointsWithK5GiveNoPointsAndTheNextCommandRefuses) {
  Load(WritePoints("three.txt", "100,100\n300,120\n200,300\n"));
  host.spins[SpinSetting::KernelParam] = 5;
  host.ClearRecord();
  program.Run("SmartDecimation");
  EXPECT_EQ(program.ws().nCount, 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"k: -1, nCount: 0"});
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: 0");
  EXPECT_EQ(host.labels[LabelId::Info3], "Percent: 100.00");
  EXPECT_TRUE(Output("zzzSD-0.bmp"));
  EXPECT_EQ(ReadBytes(host.PathOf("vertices.txt")), "");
  EXPECT_TRUE(host.messages.empty());

  program.Run("DouglasPeucker");
  EXPECT_EQ(host.messages, std::vector<std::string>{"nPoints must be minimum 3."});
  // The label is set before the point count is checked, so it shows the refused count; the
  // snapshot comes after the check and is not written.
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: 0");
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);
  EXPECT_FALSE(Output("zzzDP-0.bmp"));
}

// 5 / 2 gives 2, which is coprime to 5, so two points are kept. The load had copied the five items
// to pout, and committing its first two makes the result the first two input points.
TEST_F(SimplifyCommands, FivePointsWithK2CommitWhatPoutHeldAndTheChainThenRefuses) {
  Load(WritePoints("five.txt", "10,10\n20,30\n40,50\n60,20\n80,90\n"));
  program.Run("SmartDecimation");
  const Workspace& ws = program.ws();
  EXPECT_EQ(ws.nCount, 2);
  EXPECT_EQ(Prefix(ws.pcur, 2), (std::vector<TPoint>{{10, 10}, {20, 30}}))
      << "the averaging wrote nothing: pout kept the loaded items";
  EXPECT_TRUE(Output("zzzSD-2.bmp"));
  EXPECT_EQ(ReadBytes(host.PathOf("vertices.txt")), "10, 10\r\n20, 30\r\n");
  // 60 % is below the limit: the repetition starts and refuses 2 points.
  EXPECT_EQ(host.messages, std::vector<std::string>{"nPoints must be minimum 3."});
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: 2");
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
}

TEST_F(SimplifyCommands, StopDuringTheCountSearchEndsItButTheChainContinues) {
  // 24 points, K 3: the search goes 9, 10, 11; a stop at the first pump
  // leaves it at 10 (not coprime), and the drawing stops after item 0.
  host.spins[SpinSetting::NumPoints] = 24;
  program.Run("InitRandom");
  host.spins[SpinSetting::KernelParam] = 3;
  host.ClearRecord();
  std::vector<std::vector<std::string>> logs;
  // The list is copied before the stop is asked for, so logs[0] is the log at the stop and logs[1]
  // the log one pump later.
  host.onPump = [&](int pump) {
    logs.push_back(host.Lines(ListId::Debug));
    if (pump == 1) program.Stop();
  };
  program.Run("SmartDecimation");

  ASSERT_GE(logs.size(), 3u);
  EXPECT_EQ(logs[1], (std::vector<std::string>{"k: 8, nCount: 9", "k: 3, nCount: 10"}))
      << "the step after the stop answers stop";
  EXPECT_TRUE(Output("zzzSD-10.bmp"));
  EXPECT_FALSE(Output("zzzSD-11.bmp")) << "an unstopped search reaches 11";
  EXPECT_TRUE(Output("zzzSD-3.bmp")) << "the chain continued on the 10 points";
  // Run 2 divides 10 by 3 to get 3, coprime to 10, so its search ends at once. Going from 24
  // points to 3 is 87.5 %, and the chain ends.
  EXPECT_EQ(program.ws().nCount, 3);
  EXPECT_EQ(Log(), std::vector<std::string>{"k: 1, nCount: 3"});
  EXPECT_EQ(host.pumps, 6) << "run 1: search, item 0, after drawing; run 2: the same";
}

TEST_F(SimplifyCommands, DebugDownLogsEveryDrawnPoint) {
  host.checks[CheckSetting::Debug] = true;
  // With the chain on, the log would hold just the last run's lines and its 27 points.
  host.checks[CheckSetting::AutoMode] = false;
  program.Run("SmartDecimation");
  // The two search lines come first, so pout[i] is at index 2 + i.
  ASSERT_EQ(Log().size(), 2u + 101u);
  EXPECT_EQ(Log()[2], "pout[0]: 439, 253");
  EXPECT_EQ(Log()[102], "pout[100]: 418, 242");
}

TEST_F(SimplifyCommands, DouglasPeuckerOnTheDefaultRingKeeps175) {
  const std::vector<TPoint> ring = Prefix(program.ws().pinn, 200);
  program.Run("DouglasPeucker");
  const Workspace& ws = program.ws();
  EXPECT_EQ(Log(), std::vector<std::string>{"ndxFirst: 0; ndxLast: 199"});
  EXPECT_EQ(ws.nCount, 175);
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: 200");
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: 175");
  EXPECT_TRUE(Output("zzzDP-175.bmp"));
  EXPECT_EQ(ReadBytes(host.PathOf("vertices.txt")), VerticesText(ws, 175));
  EXPECT_EQ(ws.pcur[0], ring[0]);
  EXPECT_EQ(ws.pcur[174], ring[199]);
  EXPECT_EQ(Prefix(ws.pout, 200), ring) << "DouglasPeucker leaves pout alone";
  EXPECT_EQ(program.surface().PenColor(), clPurple);
  EXPECT_TRUE(AnyColourNear(program.surface().Image(), ring[0].x, ring[0].y, 1, clPurple));
}

TEST_F(SimplifyCommands, DouglasPeuckerTwiceKeepsASubsetWithBothEnds) {
  program.Run("DouglasPeucker");
  // Copied, because the second run overwrites pcur with its own result.
  const std::vector<TPoint> first = Prefix(program.ws().pcur, program.ws().nCount);
  host.spins[SpinSetting::KernelParam] = 10;
  program.Run("DouglasPeucker");
  const std::vector<TPoint> second = Prefix(program.ws().pcur, program.ws().nCount);
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: 175");
  ASSERT_LT(second.size(), first.size());
  EXPECT_EQ(second.front(), first.front());
  EXPECT_EQ(second.back(), first.back());
  // In order: every kept vertex appears in the first result after the previous one.
  auto it = first.begin();
  for (const TPoint& p : second) {
    it = std::find(it, first.end(), p);
    ASSERT_NE(it, first.end());
    // Searching on from it keeps the order, and stepping past the match stops one vertex of the
    // first result from answering for two equal ones in the second.
    ++it;
  }
}

TEST_F(SimplifyCommands, DouglasPeuckerLogsItsVerticesWithDebugDown) {
  host.checks[CheckSetting::Debug] = true;
  program.Run("DouglasPeucker");
  ASSERT_EQ(Log().size(), 1u + 175u);
  EXPECT_EQ(Log()[1], "vertices[0]: 422, 250");
  EXPECT_EQ(Log()[175], "vertices[174]: 398, 245");
}

}  // namespace
}  // namespace pelorin::testing
