// Undo and redo on the recording host: a level per press, everything a press
// changed put back exactly, redo dropped by a new press, no level for a press
// that changed nothing, the level count, the pixel budget (a small one on
// the history alone, and a 40 M-pixel backdrop through the program).

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "actions/History.h"
#include "core/Parallel.h"
#include "render/Colors.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Files.h"
#include "tests/support/Pictures.h"

using namespace pelorin;
using namespace pelorin::testing;

namespace {

// Everything undo must put back, as the program and the host hold it.
struct Present {
  TPointArr pinn, pcur, pout;
  std::vector<int32_t> indexes;
  std::vector<double> kernel;
  int32_t nPoints, nCount;
  std::string dataFileName, dataFileExt;
  uint32_t randSeed;
  TColor pen, brush;
  int penWidth;
  bool brushClear;
  TPoint penPos;
  QImage image;
  std::map<LabelId, std::string> labels;
  std::vector<std::string> vertices;
  int pointCount;
  std::string seedText;
  std::shared_ptr<const RunJudgement> judgement;  // what the overlay shows
  RunSource source;
};

Present Take(Program& program, TestHost& host) {
  const Workspace& ws = program.ws();
  const DrawSurface& s = program.surface();
  Present p{ws.pinn,
            ws.pcur,
            ws.pout,
            ws.indexes,
            ws.kernel,
            ws.nPoints,
            ws.nCount,
            ws.dataFileName,
            ws.dataFileExt,
            program.rng().randSeed,
            s.PenColor(),
            s.BrushColor(),
            s.PenWidth(),
            s.BrushIsClear(),
            s.PenPos(),
            s.Image().copy(),
            {},
            {},
            0,
            {},
            program.judge().Shared(),
            program.judge().source};
  for (const LabelId id : kViewLabels) {
    if (host.labels.count(id)) p.labels[id] = host.labels[id];
  }
  p.vertices = host.lists[ListId::Vertices];
  p.pointCount = host.spins[SpinSetting::NumPoints];
  p.seedText = host.seedText;
  return p;
}

// Names what differs, so a failure says which part undo got wrong.
std::vector<std::string> Differences(const Present& a, const Present& b) {
  std::vector<std::string> d;
  if (a.pinn != b.pinn) d.push_back("pinn");
  if (a.pcur != b.pcur) d.push_back("pcur");
  if (a.pout != b.pout) d.push_back("pout");
  if (a.indexes != b.indexes) d.push_back("indexes");
  if (a.kernel != b.kernel) d.push_back("kernel");
  if (a.nPoints != b.nPoints || a.nCount != b.nCount) d.push_back("counters");
  if (a.dataFileName != b.dataFileName || a.dataFileExt != b.dataFileExt) d.push_back("file name");
  if (a.randSeed != b.randSeed) d.push_back("generator");
  if (a.pen != b.pen || a.brush != b.brush || a.penWidth != b.penWidth ||
      a.brushClear != b.brushClear || !(a.penPos == b.penPos)) {
    d.push_back("pen, brush or position");
  }
  if (a.image != b.image) d.push_back("surface");
  if (a.labels != b.labels) d.push_back("labels");
  if (a.vertices != b.vertices) d.push_back("vertices list");
  if (a.pointCount != b.pointCount) d.push_back("point count");
  if (a.seedText != b.seedText) d.push_back("seed text");
  const bool sameJudgement =
      a.judgement == b.judgement ||
      (a.judgement != nullptr && b.judgement != nullptr &&
       MeasuresText(a.judgement->measures) == MeasuresText(b.judgement->measures) &&
       a.judgement->input.vertices == b.judgement->input.vertices &&
       a.judgement->result.vertices == b.judgement->result.vertices);
  if (!sameJudgement) d.push_back("judgement of the last run");
  if (!(a.source == b.source)) d.push_back("source of the input");
  return d;
}

using Undo = ProgramTest;

TEST_F(Undo, ASmartDecimationChainStepsBackAndForwardPressByPress) {
  // AutoMode off: one round a press, so every press leaves its own result.
  host.checks[CheckSetting::AutoMode] = false;
  host.checks[CheckSetting::RndColors] = true;  // the generator moves with every drawing
  std::vector<Present> states{Take(program, host)};
  for (int i = 0; i < 3; ++i) {
    program.Run("SmartDecimation");
    states.push_back(Take(program, host));
  }
  ASSERT_NE(states[1].nCount, states[2].nCount);
  EXPECT_EQ(program.history().UndoLevels(), 3);
  for (int i = 2; i >= 0; --i) {
    program.Undo();
    EXPECT_EQ(Differences(Take(program, host), states[i]), std::vector<std::string>{})
        << "undo to " << i;
  }
  for (int i = 1; i <= 3; ++i) {
    program.Redo();
    EXPECT_EQ(Differences(Take(program, host), states[i]), std::vector<std::string>{})
        << "redo to " << i;
  }
  // Past either end nothing moves.
  program.Redo();
  EXPECT_EQ(Differences(Take(program, host), states[3]), std::vector<std::string>{});
  EXPECT_EQ(program.history().RedoLevels(), 0);
}

TEST_F(Undo, OnePressIsOneLevelHoweverOftenItRepeatsItself) {
  const Present before = Take(program, host);
  program.Run("SmartDecimation");  // AutoMode: three rounds down to 27 points
  ASSERT_EQ(program.ws().nCount, 27);
  EXPECT_EQ(program.history().UndoLevels(), 1);
  program.Undo();
  EXPECT_EQ(Differences(Take(program, host), before), std::vector<std::string>{});
}

TEST_F(Undo, ANewPressDropsTheRedoLevels) {
  program.Run("DouglasPeucker");
  program.Run("SmoothFIR");
  program.Undo();
  ASSERT_EQ(program.history().RedoLevels(), 1);
  program.Run("SmartDecimation");
  const Present after = Take(program, host);
  EXPECT_EQ(program.history().RedoLevels(), 0);
  program.Redo();
  EXPECT_EQ(Differences(Take(program, host), after), std::vector<std::string>{});
}

TEST_F(Undo, APressAfterAnUndoDrawsWhatItDrewBefore) {
  // The generator is part of a level: the random colours come again.
  host.checks[CheckSetting::RndColors] = true;
  program.Run("DouglasPeucker");
  const Present first = Take(program, host);
  program.Undo();
  program.Run("DouglasPeucker");
  EXPECT_EQ(Differences(Take(program, host), first), std::vector<std::string>{});
}

TEST_F(Undo, APressThatChangedNothingLeavesNoLevelAndKeepsRedo) {
  // The empty measures label start-up left, which the fixture's record
  // forgot: ResetPoints writes it again.
  host.labels[LabelId::Measures] = "";
  program.Run("ResetPoints");  // draws the ring exactly as start-up left it
  program.Run("STOP");
  EXPECT_EQ(program.history().UndoLevels(), 0);
  program.Run("DouglasPeucker");
  program.Undo();
  program.Run("ResetPoints");
  EXPECT_EQ(program.history().RedoLevels(), 1);
}

TEST_F(Undo, FileLoadsArePutBack) {
  const Present ring = Take(program, host);
  Load(WritePoints("two.txt", "10,10\n50,10\n50,50\nstroke\n100,100\n120,140\n"));
  const Present file = Take(program, host);
  ASSERT_EQ(file.nCount, 6);
  const std::string picture = host.PathOf("backdrop.jpg");
  test_support::WriteBytes(
      picture, test_support::EncodeJpeg(test_support::FlatImage(640, 480, PackRGB(0, 128, 128))));
  Load(picture);
  const Present backdrop = Take(program, host);
  ASSERT_EQ(backdrop.image.size(), QSize(640, 480));

  program.Undo();
  EXPECT_EQ(Differences(Take(program, host), file), std::vector<std::string>{});
  program.Undo();
  EXPECT_EQ(Differences(Take(program, host), ring), std::vector<std::string>{});
  program.Redo();
  program.Redo();
  EXPECT_EQ(Differences(Take(program, host), backdrop), std::vector<std::string>{});
}

TEST_F(Undo, StrokesAndClearArePressesToo) {
  const Present ring = Take(program, host);
  program.DrawModeToggled(true);
  for (int i = 0; i < 5; ++i) program.StrokeMove(100 + 10 * i, 200 + i, true);
  program.StrokeEnd();
  const Present stroke = Take(program, host);
  ASSERT_EQ(stroke.nCount, 4);
  program.Clear();
  EXPECT_EQ(program.history().UndoLevels(), 2);
  program.Undo();
  EXPECT_EQ(Differences(Take(program, host), stroke), std::vector<std::string>{});
  program.Undo();
  EXPECT_EQ(Differences(Take(program, host), ring), std::vector<std::string>{});
}

TEST_F(Undo, UndoDuringAStrokePutsDrawModeUp) {
  const Present ring = Take(program, host);
  program.DrawModeToggled(true);
  program.StrokeMove(100, 100, true);
  program.StrokeMove(120, 110, true);
  program.Undo();
  EXPECT_FALSE(host.drawMode);
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_EQ(Differences(Take(program, host), ring), std::vector<std::string>{});
}

TEST_F(Undo, WritesNoFile) {
  program.Run("DouglasPeucker");
  program.Run("SmoothFIR");
  auto listing = [this] {
    std::map<std::string, std::filesystem::file_time_type> files;
    for (const auto& e : std::filesystem::directory_iterator(host.TempDir())) {
      files[e.path().filename().string()] = std::filesystem::last_write_time(e.path());
    }
    return files;
  };
  const auto before = listing();
  program.Undo();
  program.Undo();
  program.Redo();
  EXPECT_EQ(listing(), before);
}

TEST_F(Undo, KeepsThirtyTwoLevels) {
  std::vector<Present> states{Take(program, host)};
  for (int i = 0; i < History::kLevels + 8; ++i) {
    host.spins[SpinSetting::KernelParam] = 2 + i % 3;
    program.Run(i % 2 ? "DouglasPeucker" : "ResetPoints");
    states.push_back(Take(program, host));
  }
  EXPECT_EQ(program.history().UndoLevels(), History::kLevels);
  for (int i = 1; i <= History::kLevels; ++i) program.Undo();
  EXPECT_EQ(Differences(Take(program, host), states[states.size() - 1 - History::kLevels]),
            std::vector<std::string>{});
  EXPECT_EQ(program.history().UndoLevels(), 0);
  EXPECT_EQ(program.history().LevelsWithoutPixels(), 0);  // 32 whole surfaces fit the budget
}

// ---- the pixel budget, on the history alone with a small budget

struct BudgetFixture : ::testing::Test {
  static constexpr int kSide = 400;  // 640 000 bytes a whole surface
  TestHost host;
  Workspace ws;
  RandomSource rng;
  DrawSurface surface;
  // Three whole surfaces and a little.
  History history{ws, rng, surface, host, 3 * 640'000 + 1000};

  void SetUp() override {
    ws.Allocate();
    surface.Resize(kSide, kSide);
  }
  // A press that repaints the whole surface in one colour.
  void Paint(TColor colour) {
    history.Begin();
    surface.SetBrushColor(colour);
    surface.FillRect(0, 0, kSide, kSide);
    ws.nCount = static_cast<int32_t>(colour & 0xFF);
    history.End();
  }
  TColor Shown() { return *surface.Pixel(kSide / 2, kSide / 2); }
};

TEST_F(BudgetFixture, DropsTheOldestPixelsFirstAndKeepsEverythingElse) {
  const TColor colours[] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006};
  for (const TColor c : colours) Paint(c);
  // Six levels (white, then colours 1 to 5 before each paint), three with pixels.
  EXPECT_EQ(history.UndoLevels(), 6);
  EXPECT_LE(history.PixelBytes(), 3 * 640'000 + 1000);
  EXPECT_EQ(history.LevelsWithoutPixels(), 3);
  // The three newest come back exactly.
  for (const TColor c : {0x000005u, 0x000004u, 0x000003u}) {
    history.Undo();
    EXPECT_EQ(Shown(), c);
    EXPECT_EQ(ws.nCount, static_cast<int32_t>(c & 0xFF));
  }
  // Older levels lost their pixels: the counters come back, the picture of
  // the nearest newer level with pixels stays.
  history.Undo();
  EXPECT_EQ(ws.nCount, 2);
  EXPECT_EQ(Shown(), 0x000003u);
  // And forward again, every picture exactly.
  history.Redo();
  EXPECT_EQ(Shown(), 0x000003u);
  for (const TColor c : {0x000004u, 0x000005u, 0x000006u}) {
    history.Redo();
    EXPECT_EQ(Shown(), c);
  }
  EXPECT_LE(history.PixelBytes(), 3 * 640'000 + 1000);
}

TEST_F(BudgetFixture, KeepsOnlyWhatAPressChanged) {
  history.Begin();
  surface.SetPen(clRed, 1);
  surface.MoveTo(10, 20);
  surface.LineTo(50, 20);  // pixels x 10 .. 49 of row 20
  history.End();
  EXPECT_EQ(history.PixelBytes(), 40 * 1 * 4);
  history.Undo();
  EXPECT_EQ(*surface.Pixel(30, 20), clWhite);
}

TEST(DifferingRect, IsTheBoundingBoxOfTheChangedPixels) {
  QImage a(20, 10, QImage::Format_RGB32);
  a.fill(Qt::white);
  QImage b = a.copy();
  EXPECT_TRUE(History::DifferingRect(a, b).isEmpty());
  b.setPixel(3, 7, 0xFF000000u);
  b.setPixel(17, 2, 0xFF000000u);
  EXPECT_EQ(History::DifferingRect(a, b), QRect(QPoint(3, 2), QPoint(17, 7)));
  b = a.copy();
  b.setPixel(19, 9, 0xFF000000u);  // the last pixel alone
  EXPECT_EQ(History::DifferingRect(a, b), QRect(19, 9, 1, 1));
}

// ---- a 40 M-pixel backdrop through the program

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

TEST(UndoBudget, ALargeBackdropDoesNotMultiplyMemory) {
  TestHost host;
  // No output folder: the snapshots of a 40 M-pixel surface would be 120 MB each.
  Program program{host, OutputFolder::Missing("test")};
  program.Start();
  constexpr int kSide = 6320;  // 39 942 400 pixels, within the picture limit
  const std::string a = host.PathOf("a.jpg");
  const std::string b = host.PathOf("b.jpg");
  test_support::WriteBytes(
      a, test_support::EncodeJpeg(test_support::FlatImage(kSide, kSide, PackRGB(192, 192, 192))));
  test_support::WriteBytes(
      b, test_support::EncodeJpeg(test_support::FlatImage(kSide, kSide, PackRGB(128, 128, 0))));
  const long residentBefore = ResidentBytes();

  program.FileDropped(a);
  const TColor colourA = *program.surface().Pixel(kSide - 1, kSide - 1);
  host.checks[CheckSetting::HoldOn] = true;
  // Drawing over the picture keeps only what each press drew.
  for (int i = 0; i < 10; ++i) program.Run(i % 2 ? "DouglasPeucker" : "ResetPoints");
  EXPECT_LT(program.history().PixelBytes(), 12 * 1'000'000);
  // Whole new pictures, 160 MB each: the budget holds one of them.
  for (int i = 0; i < 6; ++i) program.FileDropped(i % 2 ? a : b);  // ... a, b, a
  EXPECT_LE(program.history().PixelBytes(), History::kPixelBudget);
  EXPECT_GE(program.history().LevelsWithoutPixels(), 1);
#if !defined(__SANITIZE_ADDRESS__)
  // The surface, the budget's one picture and room for decoding: far from a
  // picture a level (eight of them).
  const long picture = static_cast<long>(kSide) * kSide * 4;
  EXPECT_LT(ResidentBytes() - residentBefore, 3 * picture + 64'000'000);
#else
  (void)residentBefore;
#endif
  ASSERT_EQ(*program.surface().Pixel(kSide - 1, kSide - 1), colourA);

  // The newest level comes back with its picture ...
  program.Undo();
  EXPECT_EQ(program.ws().dataFileName, b);
  const TColor shownB = *program.surface().Pixel(kSide - 1, kSide - 1);
  EXPECT_NE(shownB, colourA);
  // ... the next lost its pixels to keep the redo level's: its file name
  // comes back, the picture shown stays.
  program.Undo();
  EXPECT_EQ(program.ws().dataFileName, a);
  EXPECT_EQ(*program.surface().Pixel(kSide - 1, kSide - 1), shownB);
  EXPECT_LE(program.history().PixelBytes(), History::kPixelBudget);
  program.Redo();
  program.Redo();
  EXPECT_EQ(*program.surface().Pixel(kSide - 1, kSide - 1), colourA);
}

}  // namespace

// ---- what a full history costs at capacity

TEST(UndoMemory, AtCapacityALevelStaysSmallAndAFullHistoryWithinBudget) {
  TestHost host;
  Program program{host, OutputFolder::Missing("test")};
  program.Start();
  host.spins[SpinSetting::NumPoints] = kCapacity;
  // On one thread: each pool thread's heap arena keeps the measures' freed
  // scratch memory, tens of MB on this machine that are not the history's.
  ParallelThreadsScope one(1);
  program.Run("InitRandom");
  const long residentBefore = ResidentBytes();
  // Each press leaves a new result, a new judgement and a redrawn surface.
  const char* const presses[] = {"ResetPoints", "DouglasPeucker", "ResetPoints", "SmoothFIR"};
  for (int i = 0; i < History::kLevels + 4; ++i) {
    host.spins[SpinSetting::KernelParam] = 2 + i % 3;
    program.Run(presses[i % 4]);
  }
  const History& history = program.history();
  ASSERT_EQ(history.UndoLevels(), History::kLevels);
  ASSERT_NE(program.judge().Last(), nullptr) << "the presses are measured";
  ASSERT_EQ(program.judge().Last()->input.vertices.size(), size_t{kCapacity});
  const double perLevel = static_cast<double>(history.Bytes()) / history.UndoLevels();
  std::printf(
      "[ MEASURED ] %d levels at %d points: %.2f MB a level, %.1f MB in all, %.1f MB pixels\n",
      history.UndoLevels(), kCapacity, perLevel / 1e6, history.Bytes() / 1e6,
      history.PixelBytes() / 1e6);
  EXPECT_LE(perLevel, 1.5e6) << "a level keeps copies it could share or rebuild";
  EXPECT_LE(history.Bytes(), 64'000'000);
#if !defined(__SANITIZE_ADDRESS__)
  // What the process holds: the levels and the heap's slack, not copies
  // the count above does not see.
  EXPECT_LT(ResidentBytes() - residentBefore, 64'000'000 + 16'000'000);
#else
  (void)residentBefore;
#endif
}
