// The command table holds to what the commands do: every row's claims
// (settings read, labels shown, pumping, outputs, pen and brush) are checked
// by running the command, so a tooltip made from a row tells the truth and a
// new row is checked without a new test. The drawing styles are checked
// against each command's drawing written out here, by the pixels it draws.

#include <QRect>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "render/Colors.h"
#include "render/RenderPolyline.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Printing.h"

namespace pelorin::testing {
namespace {

std::vector<const Command*> AllCommands() {
  std::vector<const Command*> all;
  for (const Command& c : Commands()) all.push_back(&c);
  return all;
}

std::string NameOf(const ::testing::TestParamInfo<const Command*>& info) {
  return std::string(info.param->name);
}

// 150 items with a separator: a load pumps, and its drawing polls twice.
std::string PointsFile() {
  std::string text;
  for (int i = 0; i < 150; ++i) {
    text += i == 60 ? std::string("-1, -1")
                    : std::to_string(100 + (i * 37) % 300) + ", " + std::to_string(50 + i * 2);
    text += "\r\n";
  }
  return text;
}

// Read by every command that clears or draws, and so named by no row.
const std::set<CheckSetting> kFrameChecks = {CheckSetting::HoldOn, CheckSetting::Debug,
                                             CheckSetting::Vertices, CheckSetting::RndColors,
                                             CheckSetting::ClosedCurve};

class EveryCommand : public ProgramTest, public ::testing::WithParamInterface<const Command*> {};

TEST_P(EveryCommand, DoesWhatItsRowSays) {
  const Command& c = *GetParam();
  WritePoints("points.txt", PointsFile());  // what InitFromFile loads
  host.checks[CheckSetting::AutoMode] = false;
  std::filesystem::remove(host.PathOf("zzzPolyline.bmp"));
  host.ClearRecord();
  for (LabelId id : {LabelId::Info1, LabelId::Info2, LabelId::Info3, LabelId::Info4,
                     LabelId::DataSet, LabelId::CurColor}) {
    host.labels[id] = "untouched";
  }

  program.Run(c);

  // The settings: every one the row names is read, and nothing else but
  // what the frame reads for every command.
  std::set<SpinSetting> spins;
  std::set<CheckSetting> checks;
  bool seed = false;
  for (const SettingRead& r : c.reads) {
    if (r.kind == SettingRead::Kind::Spin) spins.insert(r.spin);
    if (r.kind == SettingRead::Kind::Check) checks.insert(r.check);
    if (r.kind == SettingRead::Kind::SeedText) seed = true;
    EXPECT_FALSE(r.meaning.empty()) << "a setting without its meaning";
  }
  EXPECT_EQ(host.SpinsRead(), spins);
  std::set<CheckSetting> extra;
  const std::set<CheckSetting> read = host.ChecksRead();
  for (CheckSetting s : read) {
    if (checks.count(s) == 0 && kFrameChecks.count(s) == 0) extra.insert(s);
  }
  EXPECT_TRUE(extra.empty()) << extra.size() << " check boxes read that the row does not name";
  for (CheckSetting s : checks) EXPECT_EQ(read.count(s), 1u) << "named, but not read";
  EXPECT_EQ(host.seedTextRead, seed);

  // The labels: exactly those it shows were written.
  std::set<LabelId> written;
  for (const auto& [id, text] : host.labels) {
    if (text != "untouched") written.insert(id);
  }
  EXPECT_EQ(written, std::set<LabelId>(c.shows.begin(), c.shows.end()));

  EXPECT_EQ(host.pumps > 0, c.pumps);
  EXPECT_EQ(Output("vertices.txt"), c.algorithm)
      << "an algorithm, and only an algorithm, writes vertices.txt";
  if (c.snapshot.kind != SnapshotRule::Kind::None) {
    const std::string name = SnapshotName(c.snapshot, c.name, host.seedText, program.ws().nCount);
    EXPECT_TRUE(Output(name)) << name;
  }
  if (c.style) {
    EXPECT_EQ(program.surface().PenColor(), c.style->pen);
    EXPECT_EQ(program.surface().BrushIsClear(), c.style->clearBrush);
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(program.ws().bStop);
  EXPECT_FALSE(program.Busy());
}

INSTANTIATE_TEST_SUITE_P(Table, EveryCommand, ::testing::ValuesIn(AllCommands()), NameOf);

TEST(CommandTable, NamesButtonsAndSnapshotPrefixesAreOneEach) {
  std::set<std::string_view> names, buttons;
  std::set<std::string> snapshots;
  for (const Command& c : Commands()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    if (c.HasButton()) {
      EXPECT_TRUE(buttons.insert(c.button).second) << c.button;
    }
    if (c.snapshot.kind != SnapshotRule::Kind::None) {
      const std::string prefix =
          c.snapshot.text.empty() ? SnapshotPrefixOf(c.name) : std::string(c.snapshot.text);
      EXPECT_TRUE(snapshots.insert(prefix).second)
          << c.name << ": two commands would overwrite one snapshot";
    }
    EXPECT_EQ(&CommandNamed(c.name), &c);
  }
  EXPECT_THROW(CommandNamed("no such command"), std::out_of_range);
}

// ---------------------------------------------------------------- styles

// Each command's drawing, written out here rather than taken from the
// table: pen colour, marker rings (a clear brush) or white discs, separators
// lifting the pen, the marker box.
struct StyleCase {
  const char* fault;
  const char* command;
  TColor pen;
  bool rings;
  RenderStyle style;  // separators, per-point colours, marker box, polling
};

const StyleCase kStyles[] = {
    {"ResetPoints: green rings in the box (x-1, y-1) to (x+2, y+2), strokes",
     "ResetPoints",
     clGreen,
     true,
     {true, true, -1, 2, true}},
    {"SmartDecimation: red rings, strokes",
     "SmartDecimation",
     clRed,
     true,
     {true, true, -2, 2, true}},
    {"DouglasPeucker: purple rings, strokes",
     "DouglasPeucker",
     clPurple,
     true,
     {true, true, -2, 2, true}},
    {"SmoothFIR: blue discs, one curve through the separator",
     "SmoothFIR",
     clBlue,
     false,
     {false, false, -2, 2, false}},
    {"SmoothFFT: blue discs, one curve through the separator",
     "SmoothFFT",
     clBlue,
     false,
     {false, false, -2, 2, false}},
};

using test_support::PrintTo;
using test_support::RowName;

class WrittenOutStyle : public ProgramTest, public ::testing::WithParamInterface<StyleCase> {};

// The hooks of a plain run: markers and the closing line, no random colours.
struct PlainHooks final : RenderHooks {
  bool DrawMarkers() override { return true; }
  bool RandomColourPerPoint() override { return false; }
  bool CloseCurve() override { return true; }
  void PointDrawn(int, const TPoint&) override {}
  bool PumpAndCheckStop() override { return false; }
};

TEST_P(WrittenOutStyle, IsWhatTheCommandDraws) {
  const StyleCase& c = GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  Load(WritePoints("points.txt", PointsFile()));
  ASSERT_EQ(program.ws().nCount, 150);
  program.Run(c.command);
  const Workspace& ws = program.ws();
  // What it drew: the input for ResetPoints, else the committed result.
  const TPoint* drawn = std::string(c.command) == "ResetPoints" ? ws.pinn.data() : ws.pcur.data();
  ASSERT_GT(ws.nCount, 2);

  DrawSurface want;
  want.SetBrushColor(clWhite);
  want.FillRect(0, 0, DrawSurface::kAreaSize, DrawSurface::kAreaSize);
  if (c.rings) want.SetBrushClear();
  want.SetPen(c.pen, 1);
  RandomSource rng;
  PlainHooks hooks;
  RenderPolyline(want, rng, drawn, ws.nCount, c.style, drawn[0], hooks);
  EXPECT_TRUE(program.surface().Image() == want.Image()) << c.fault;
}

INSTANTIATE_TEST_SUITE_P(Commands, WrittenOutStyle, ::testing::ValuesIn(kStyles), RowName());

// The same drawings seen in their pixels alone, on eight points, without
// RenderPolyline: the outermost pixels the markers reach around the drawn
// points, the pen's colour, and what the random colours do.
struct DrawnFactCase {
  const char* fault;
  const char* command;
  TColor pen;
  int from, to;         // the marker's outermost pixels, x + from .. x + to (and y)
  bool colourPerPoint;  // with RndColors: a colour per point; else one dim colour for the run
};

const DrawnFactCase kDrawnFacts[] = {
    {"ResetPoints' markers are not 3 x 3 or not green", "ResetPoints", clGreen, -1, 1, true},
    {"SmartDecimation's markers are not 4 x 4 or not red", "SmartDecimation", clRed, -2, 1, true},
    {"DouglasPeucker's markers are not 4 x 4 or not purple", "DouglasPeucker", clPurple, -2, 1,
     true},
    {"SmoothFIR's markers are not 4 x 4 or not blue, or its colours change per point", "SmoothFIR",
     clBlue, -2, 1, false},
    {"SmoothFFT's markers are not 4 x 4 or not blue, or its colours change per point", "SmoothFFT",
     clBlue, -2, 1, false},
};

class DrawnFacts : public ProgramTest, public ::testing::WithParamInterface<DrawnFactCase> {};

TEST_P(DrawnFacts, OnEightPoints) {
  const DrawnFactCase& c = GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  host.checks[CheckSetting::Vertices] = true;
  host.spins[SpinSetting::KernelParam] = 2;
  const std::string few = WritePoints(
      "few.txt", "200,200\n260,190\n320,210\n330,260\n300,300\n240,300\n210,280\n190,240\n");
  for (const bool random : {false, true}) {
    SCOPED_TRACE(random ? "RndColors checked" : "RndColors unchecked");
    Load(few);
    ASSERT_EQ(program.ws().nCount, 8);
    host.checks[CheckSetting::RndColors] = random;
    program.Run(c.command);
    const Workspace& ws = program.ws();
    const TPoint* drawn = std::string(c.command) == "ResetPoints" ? ws.pinn.data() : ws.pcur.data();
    ASSERT_GE(ws.nCount, 2);
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (int i = 0; i < ws.nCount; ++i) {
      minX = std::min(minX, drawn[i].x);
      minY = std::min(minY, drawn[i].y);
      maxX = std::max(maxX, drawn[i].x);
      maxY = std::max(maxY, drawn[i].y);
    }
    // Every pixel that is not white: its colours and their bounding box.
    const QImage& img = program.surface().Image();
    std::set<TColor> colours;
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const TColor px = program.surface().Pixel(x, y).value();
        if (px == clWhite) continue;
        colours.insert(px);
        box |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_EQ(box, QRect(QPoint(minX + c.from, minY + c.from), QPoint(maxX + c.to, maxY + c.to)))
        << c.fault;
    if (!random) {
      EXPECT_EQ(colours, std::set<TColor>{c.pen}) << c.fault;
    } else if (c.colourPerPoint) {
      EXPECT_GE(colours.size(), 2u) << c.fault;
    } else {
      EXPECT_EQ(colours.size(), 1u) << c.fault;
      EXPECT_NE(*colours.begin(), c.pen) << c.fault;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, DrawnFacts, ::testing::ValuesIn(kDrawnFacts), RowName());

}  // namespace
}  // namespace pelorin::testing
