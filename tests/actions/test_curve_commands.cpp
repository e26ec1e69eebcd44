// InitRandom, ResetPoints and InitFromFile end to end on the recording host.

#include <QImage>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "actions/FileNames.h"
#include "actions/SeedChoice.h"
#include "core/PlatformError.h"
#include "render/Colors.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Files.h"
#include "tests/support/Pixels.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"

namespace pelorin::testing {
namespace {

using test_support::AnyColourNear;
using test_support::CountColour;
using test_support::PrintTo;
using test_support::ReferenceRing;
using test_support::RowName;
using test_support::WriteBytes;

using CurveCommands = ProgramTest;

// Nothing is run before the first checks: the ring, the idle state and the snapshot must already
// be there when the fixture is ready. Only the closing line needs a second drawing to compare
// with.
TEST_F(CurveCommands, StartUpDrawsTheDefaultRingClosedAndSavesIt) {
  const std::vector<TPoint> ring = ReferenceRing(2021);
  // Ties the reference ring to a literal point, so the comparisons below do not rest on the helper
  // alone.
  ASSERT_EQ(ring.front(), (TPoint{422, 250}));
  EXPECT_EQ(Prefix(program.ws().pinn, 200), ring);
  EXPECT_EQ(Prefix(program.ws().pcur, 200), ring);
  EXPECT_EQ(Prefix(program.ws().pout, 200), ring);
  EXPECT_EQ(program.ws().nPoints, 200);
  EXPECT_EQ(program.ws().nCount, 200);
  EXPECT_TRUE(program.ws().bStop) << "idle after start-up";
  EXPECT_FALSE(program.Busy());
  EXPECT_EQ(host.seedText, "2021");

  // Green pen, clear brush: ring markers.
  DrawSurface& s = program.surface();
  EXPECT_EQ(s.PenColor(), clGreen);
  EXPECT_EQ(s.PenWidth(), 1);
  EXPECT_TRUE(s.BrushIsClear());
  for (const TPoint& p : ring) {
    ASSERT_TRUE(AnyColourNear(s.Image(), p.x, p.y, 1, clGreen)) << "every ring point is drawn";
  }

  // The snapshot is a readable BMP of exactly the surface.
  const QImage saved(QString::fromStdString(host.PathOf("zzzPolyline.bmp")));
  ASSERT_FALSE(saved.isNull());
  // QImage counts a different pixel format as a difference, so both sides are brought to RGB32
  // before they are compared.
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            s.Image().convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(Output("vertices.txt")) << "ResetPoints writes only its snapshot";

  // The closing line: what an open drawing lacks is green, near the chord
  // from the last point to the first.
  const QImage closed = s.Image().copy();
  host.checks[CheckSetting::ClosedCurve] = false;
  program.Run("ResetPoints");
  const QImage open = s.Image();
  int differing = 0;
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 500; ++x) {
      // The two drawings differ in the ClosedCurve setting alone, so each pixel that differs
      // belongs to the closing line.
      if (closed.pixel(x, y) == open.pixel(x, y)) continue;
      ++differing;
      // The mask drops the alpha byte of the pixel and leaves red, green and blue.
      EXPECT_EQ(closed.pixel(x, y) & 0xFFFFFF, 0x008000u);
      // The limits are the box around the chord's two ends, (398, 245) and (422, 250), widened by
      // one pixel on each side for the way the line is rasterised.
      EXPECT_GE(x, 398 - 1);
      EXPECT_LE(x, 422 + 1);
      EXPECT_GE(y, 245 - 1);
      EXPECT_LE(y, 250 + 1);
    }
  }
  // The chord spans 24 columns, but pixels already green from markers or other lines do not count
  // as differing, so the bound is well below 24.
  EXPECT_GT(differing, 10) << "the closing line joins (398, 245) to (422, 250)";
}

TEST_F(CurveCommands, InitRandomSetsTheLabelsAndEndsIdle) {
  program.Run("InitRandom");
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: 200");
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: 200");
  EXPECT_EQ(host.labels[LabelId::Info3], "Percent: 0.00");
  ASSERT_FALSE(host.cursors.empty());
  // The first cursor must be the busy one and the last the default one, so a command that leaves
  // the busy cursor standing fails here.
  EXPECT_EQ(host.cursors.front(), CursorKind::Busy);
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);
}

// typed is put into the seed box, seed is the number it must be read as, and written is what the
// box must show after the run.
struct SeedCase {
  const char* fault;
  const char* typed;
  int32_t seed;
  const char* written;
};

// The box ends up in plain decimal whatever was typed: "$10" is read as 16 and shown as 16, and
// text that gives no number is replaced by the 2021 used in its place.
const SeedCase kSeedCases[] = {
    {"blanks around the seed", "  77  ", 77, "77"},
    {"not an integer gives 2021", "abc", 2021, "2021"},
    {"hexadecimal seed", "$10", 16, "16"},
    {"a negative seed stays negative", "-5", -5, "-5"},
};

// GoogleTest builds a new fixture for each row, so every row starts with its own host, program and
// temporary directory.
class SeedChoice : public ProgramTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(SeedChoice, SeedsTheRingAndWritesTheSeedBack) {
  const SeedCase& c = GetParam();
  host.seedText = c.typed;
  program.Run("InitRandom");
  EXPECT_EQ(host.seedText, c.written) << c.fault;
  EXPECT_EQ(Prefix(program.ws().pinn, 200), ReferenceRing(c.seed)) << c.fault;
}

INSTANTIATE_TEST_SUITE_P(Cases, SeedChoice, ::testing::ValuesIn(kSeedCases), RowName());

// The seed cannot be known in advance, so the test reads it back from the box and rebuilds the
// ring from it.
TEST_F(CurveCommands, RandomizeWritesANonNegativeSeedThatReproducesTheRing) {
  host.checks[CheckSetting::Randomize] = true;
  host.seedText = "2021";
  program.Run("InitRandom");
  const int32_t seed = SeedFromText(host.seedText);
  // Also catches text that cannot be read as a number: SeedFromText would give 2021 for it, whose
  // decimal form differs from the text.
  EXPECT_EQ(std::to_string(seed), host.seedText);
  // INT32_MIN is the one negative value let through; its absolute value does not fit in 32 bits.
  EXPECT_TRUE(seed >= 0 || seed == INT32_MIN);
  EXPECT_EQ(Prefix(program.ws().pinn, 200), ReferenceRing(seed));

  // Unchecked again, InitRandom uses the seed shown in the box.
  host.checks[CheckSetting::Randomize] = false;
  const std::vector<TPoint> before = Prefix(program.ws().pinn, 200);
  program.Run("InitRandom");
  EXPECT_EQ(Prefix(program.ws().pinn, 200), before);
}

TEST_F(CurveCommands, ResetPointsStoppedAfterItem100LeavesLaterItemsAndStillCloses) {
  host.spins[SpinSetting::NumPoints] = 350;
  program.Run("InitRandom");
  Workspace& ws = program.ws();
  const std::vector<TPoint> ring = Prefix(ws.pinn, 350);
  // A marker value in both output buffers shows afterwards which items the run wrote. pinn is left
  // alone, as ResetPoints takes its points from there.
  for (int i = 0; i < 350; ++i) ws.pcur[i] = ws.pout[i] = TPoint{7, 7};
  // Sets the pump count back to 0 after InitRandom's own pumps; without it, pump 2 below would not
  // be the one at item 100.
  host.ClearRecord();

  host.onPump = [this](int pump) {
    // RenderPolyline polls at items 0, 100, 200 and so on, after the point is drawn and reported.
    // When the second pump stops the run, item 100 is therefore already done, and 101 items have
    // been written.
    if (pump == 2) program.Stop();  // during item 100
  };
  program.Run("ResetPoints");

  EXPECT_EQ(host.pumps, 2) << "pumps at items 0 and 100, then the loop is left";
  for (int i = 0; i < 350; ++i) {
    const TPoint expected = i <= 100 ? ring[i] : TPoint{7, 7};
    ASSERT_EQ(ws.pcur[i], expected) << i;
    ASSERT_EQ(ws.pout[i], expected) << i;
  }
  // The counts still say 350, although only items 0 to 100 were copied.
  EXPECT_EQ(ws.nPoints, 350);
  EXPECT_EQ(ws.nCount, 350);
  const QImage& img = program.surface().Image();
  EXPECT_EQ(img.pixel(ring[100].x, ring[100].y) & 0xFFFFFF, 0x008000u);
  // The 7 x 7 square around item 250 must hold no green at all, neither marker nor line.
  EXPECT_EQ(CountColour(img.copy(ring[250].x - 3, ring[250].y - 3, 7, 7), clGreen), 0)
      << "item 250 is not drawn";
  // After the stop the pen stands at item 100, so the closing line runs from there to item 0, and
  // its midpoint is looked at.
  const int mx = (ring[100].x + ring[0].x) / 2, my = (ring[100].y + ring[0].y) / 2;
  EXPECT_TRUE(AnyColourNear(img, mx, my, 1, clGreen)) << "the closing line to pout[0]";
  EXPECT_TRUE(Output("zzzPolyline.bmp"));
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
}

TEST_F(CurveCommands, ResetPointsLogsEachDrawnItemOnlyWithDebugDown) {
  host.checks[CheckSetting::Debug] = true;
  program.Run("ResetPoints");
  const std::vector<TPoint> ring = ReferenceRing(2021);
  ASSERT_EQ(Log().size(), 200u);
  EXPECT_EQ(Log()[0], "points[0]: 422, 250");
  EXPECT_EQ(Log()[199], "points[199]: 398, 245");

  host.checks[CheckSetting::Debug] = false;
  program.Run("ResetPoints");
  // An empty log shows that the run without Debug also removed the 200 lines left by the run
  // before.
  EXPECT_TRUE(Log().empty());
}

// read and count differ for short files: a file of 2 items gives read 2 for the labels, but count
// 3 for the workspace and the point-count box.
struct PointsCase {
  const char* fault;
  std::string text;
  std::vector<TPoint> items;  // the leading items of pcur afterwards
  int read;                   // items read from the file (info 1)
  int count;                  // nPoints and nCount afterwards
};

// With only 2 items in the file the count is raised to 3, and the third item is whatever pinn held
// there before, the start-up ring's (393, 259). In the last row $1F is 31 and 0x10 is 16; a blank
// before the comma, as in "10 ,20", makes x 0, while the blank after the semicolon in "10; 20"
// does no harm.
const std::vector<PointsCase> kPointsCases = {
    {"a separator line becomes (-1, -1)",
     "100,100\n200,100\nstroke\n200,300\n100,300\n",
     {{100, 100}, {200, 100}, {-1, -1}, {200, 300}, {100, 300}},
     5,
     5},
    {"blank lines give no item, and 2 items clamp to 3",
     "\n\n0,0\n\n5,5\n\n",
     {{0, 0}, {5, 5}, {393, 259}},
     2,
     3},
    {"two items: the third is the ring's item 2",
     "10,10\r\n20,20",
     {{10, 10}, {20, 20}, {393, 259}},
     2,
     3},
    {"CR-only line ends", "1,2\r3,4\r5,6\r7,8", {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, 4, 4},
    {"mixed delimiters and hexadecimal",
     "10; 20\n$1F;0x10\n10 ,20\n",
     {{10, 20}, {31, 16}, {0, 20}},
     3,
     3},
};

class PointsFile : public ProgramTest, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(PointsFile, LoadsTheItemsAndDrawsThem) {
  const PointsCase& c = GetParam();
  const std::string path = WritePoints("input.txt", c.text);
  Load(path);
  const Workspace& ws = program.ws();
  EXPECT_EQ(ws.nPoints, c.count) << c.fault;
  EXPECT_EQ(ws.nCount, c.count) << c.fault;
  EXPECT_EQ(host.spins[SpinSetting::NumPoints], c.count) << c.fault;
  // Compares only as many leading items as the row lists.
  EXPECT_EQ(Prefix(ws.pcur, static_cast<int>(c.items.size())), c.items) << c.fault;
  EXPECT_EQ(Prefix(ws.pout, static_cast<int>(c.items.size())), c.items) << c.fault;
  // The labels give the number of items read, before it is raised to the minimum of 3.
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: " + std::to_string(c.read)) << c.fault;
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: " + std::to_string(c.read)) << c.fault;
  EXPECT_EQ(host.labels[LabelId::Info3], "Percent: 0.00");
  EXPECT_EQ(ws.dataFileName, path);
  EXPECT_EQ(ws.dataFileExt, ".TXT");
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(ws.bStop);
  EXPECT_TRUE(Output("zzzPolyline.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PointsFile, ::testing::ValuesIn(kPointsCases), RowName());

// The probes are midpoints. (150, 100) and (150, 300) lie on the strokes, (200, 200) lies where a
// pen that was not lifted would cross, and (100, 200) lies on the line from (100, 300) back to
// (100, 100).
TEST_F(CurveCommands, ASeparatorLineDrawsTwoStrokes) {
  Load(WritePoints("two.txt", "100,100\n200,100\nstroke\n200,300\n100,300\n"));
  const QImage& img = program.surface().Image();
  EXPECT_TRUE(AnyColourNear(img, 150, 100, 0, clGreen)) << "first stroke";
  EXPECT_TRUE(AnyColourNear(img, 150, 300, 0, clGreen)) << "second stroke";
  EXPECT_FALSE(AnyColourNear(img, 200, 200, 3, clGreen)) << "the pen is lifted between them";
  EXPECT_TRUE(AnyColourNear(img, 100, 200, 0, clGreen))
      << "closing line from the end of the second stroke to the first point";
  // The list shows the lines as they stand in the file, with the word "stroke" and not the (-1,
  // -1) it is turned into.
  EXPECT_EQ(host.Lines(ListId::Points),
            (std::vector<std::string>{"100,100", "200,100", "stroke", "200,300", "100,300"}));
}

TEST_F(CurveCommands, TheDefaultFileIsPointsTxtBesideTheExecutable) {
  WritePoints("points.txt", "1,1\n2,2\n3,3\n");
  // The fallback applies only while no file has been named, so the test first makes sure that none
  // has.
  ASSERT_TRUE(program.ws().dataFileName.empty());
  program.Run("InitFromFile");
  EXPECT_EQ(program.ws().dataFileName, host.PathOf("points.txt"));
  EXPECT_EQ(host.labels[LabelId::DataSet], "") << "the label shows the name before the default";
  EXPECT_EQ(Prefix(program.ws().pcur, 3), (std::vector<TPoint>{{1, 1}, {2, 2}, {3, 3}}));

  // The first run left the default path in dataFileName, so this time the label has a name to
  // show.
  program.Run("InitFromFile");  // the same file again
  EXPECT_EQ(host.labels[LabelId::DataSet], host.PathOf("points.txt"));
}

TEST_F(CurveCommands, AMissingPointsFileIsReportedAfterTheSurfaceIsReset) {
  const std::string jpeg = host.PathOf("wide.jpg");
  WriteBytes(jpeg, EncodeJpeg(FlatImage(37, 23, PackRGB(200, 30, 30))));
  Load(jpeg);
  // A picture of 37 x 23 makes the later reset to 500 x 500 visible; the default surface would
  // look the same before and after.
  ASSERT_EQ(program.surface().Width(), 37);
  const std::vector<TPoint> before = Prefix(program.ws().pinn, 200);
  // Old lines in both lists, so that finding them empty below means the failed load cleared them.
  host.lists[ListId::Points] = {"old"};
  host.lists[ListId::Debug] = {"old"};

  Load(host.PathOf("nowhere.txt"));
  EXPECT_EQ(host.messages, std::vector<std::string>{"Points file not found."});
  EXPECT_EQ(program.surface().Width(), 500);
  EXPECT_EQ(program.surface().Height(), 500);
  EXPECT_TRUE(host.Lines(ListId::Points).empty());
  EXPECT_TRUE(host.Lines(ListId::Debug).empty());
  // Surface and lists are reset by the failed load, but the points themselves must stay.
  EXPECT_EQ(Prefix(program.ws().pinn, 200), before);
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);

  // A directory of that name is no points file either: it is named for what
  // it is, and the picture loaded again stays.
  Load(jpeg);
  const std::string dir = host.PathOf("folder.txt");
  std::filesystem::create_directory(dir);
  Load(dir);
  // Messages pile up over the test: the first is from the missing file, the second from the
  // folder.
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages.back(), "\"" + dir + "\" is a folder, not a file.");
  EXPECT_EQ(program.surface().Width(), 37);
}

TEST_F(CurveCommands, StopDuringAPointsFileLoadEndsTheReadingButNotTheDrawing) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::to_string(i * 10) + "," + std::to_string(i) + "\n";
  // Taken before the load, which overwrites the first items of pinn; item 3 is needed later to
  // show where the reading ended.
  const std::vector<TPoint> ring = Prefix(program.ws().pinn, 10);
  host.checks[CheckSetting::Debug] = true;
  std::vector<std::string> logAtThirdPump;
  host.onPump = [&](int pump) {
    // Exactly the third pump and not every later one: the stop is meant for the reading, and
    // another stop at the drawing's own pump for item 0 would cut the drawing short as well.
    if (pump == 3) {
      // Copied here because the drawing that follows clears the log and writes its own three
      // lines, which by number alone look the same.
      logAtThirdPump = host.Lines(ListId::Debug);
      program.Stop();
    }
  };
  Load(WritePoints("ten.txt", text));

  EXPECT_EQ(logAtThirdPump,
            (std::vector<std::string>{"in[0]: 0, 0", "in[1]: 10, 1", "in[2]: 20, 2"}));
  const Workspace& ws = program.ws();
  EXPECT_EQ(ws.nPoints, 3);
  EXPECT_EQ(ws.nCount, 3);
  EXPECT_EQ(host.spins[SpinSetting::NumPoints], 3);
  // Items 0 to 2 come from the file, while item 3 is still the ring's.
  EXPECT_EQ(Prefix(ws.pinn, 4), (std::vector<TPoint>{{0, 0}, {10, 1}, {20, 2}, ring[3]}))
      << "items after the stop are not read";
  EXPECT_EQ(Log().size(), 3u) << "ResetPoints ran in full: its own three debug lines";
  EXPECT_TRUE(Output("zzzPolyline.bmp"));
}

// Everything a refused points file must leave as it was.
struct Snapshot {
  // Everything is held by value, so a later command cannot change a snapshot already taken.
  std::vector<TPoint> pinn, pcur, pout;
  int nPoints, nCount;
  std::string dataFileName;
  QImage image;
  std::map<ListId, std::vector<std::string>> lists;
  std::map<LabelId, std::string> labels;
  int pointCount;
};

// The values are listed in the order of Snapshot's fields; a field added there must be added at
// the same place here and compared in ExpectUnchanged.
Snapshot Take(Program& program, TestHost& host) {
  const Workspace& ws = program.ws();
  return {ws.pinn,
          ws.pcur,
          ws.pout,
          ws.nPoints,
          ws.nCount,
          ws.dataFileName,
          program.surface().Image().copy(),
          host.lists,
          host.labels,
          host.spins[SpinSetting::NumPoints]};
}

// Large contents are compared inside EXPECT_TRUE, so a failure names the field that differs
// without printing what it holds.
void ExpectUnchanged(const Snapshot& a, const Snapshot& b) {
  EXPECT_TRUE(a.pinn == b.pinn);
  EXPECT_TRUE(a.pcur == b.pcur);
  EXPECT_TRUE(a.pout == b.pout);
  EXPECT_EQ(a.nPoints, b.nPoints);
  EXPECT_EQ(a.nCount, b.nCount);
  EXPECT_EQ(a.dataFileName, b.dataFileName);
  EXPECT_TRUE(a.image == b.image);
  EXPECT_TRUE(a.lists == b.lists);
  EXPECT_TRUE(a.labels == b.labels);
  EXPECT_EQ(a.pointCount, b.pointCount);
}

std::string Lines(int n, const std::string& line) {
  std::string text;
  // One byte more than the line for its line end: 32769 lines of "1,1" take 4 bytes each, 131076
  // in all.
  text.reserve(static_cast<size_t>(n) * (line.size() + 1));
  for (int i = 0; i < n; ++i) text += line + "\n";
  return text;
}

TEST_F(CurveCommands, APointsFileBeyondTheCapacityIsRefusedWithNothingChanged) {
  // Unlike a missing file, a file that is too long must leave the lists as they are; these entries
  // would show a clear.
  host.lists[ListId::Points] = {"earlier"};
  host.lists[ListId::Debug] = {"earlier"};
  const Snapshot before = Take(program, host);
  Load(WritePoints("big.txt", Lines(32769, "1,1")));
  EXPECT_EQ(host.messages,
            std::vector<std::string>{"The points file holds 32769 items; at most 32768 fit."});
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);
  Snapshot after = Take(program, host);
  after.dataFileName = before.dataFileName;  // the drop itself named the file
  ExpectUnchanged(before, after);
  // No pump at all means that the items are counted and refused before the first of them is taken
  // in.
  EXPECT_EQ(host.pumps, 0);
}

TEST_F(CurveCommands, APointsFileAtTheCapacityIsLoaded) {
  // Blank lines are not items: 32768 items among more lines still fit.
  Load(WritePoints("full.txt", "\n\n" + Lines(32768, "3,4") + "\n\n\n"));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(program.ws().nPoints, 32768);
  EXPECT_EQ(program.ws().nCount, 32768);
  // The last valid index, so the final item was stored and not just counted.
  EXPECT_EQ(program.ws().pcur[32767], (TPoint{3, 4}));
}

struct ImageCase {
  const char* fault;
  const char* name;
  bool jpeg;
};

// The rows vary only the spelling of the extension; the bytes in the file match its kind each
// time.
const ImageCase kImageCases[] = {
    {"lower-case .jpg", "pic.jpg", true},
    {"upper-case .JPG", "pic.JPG", true},
    {".jpe", "pic.jpe", true},
    {"lower-case .jpeg", "pic.jpeg", true},
    {"mixed-case .JpEg", "pic.JpEg", true},
    {"lower-case .bmp", "pic.bmp", false},
    {"upper-case .BMP", "pic.BMP", false},
};

class Backdrop : public ProgramTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(Backdrop, ReplacesTheSurfaceAtItsOwnSizeAndNothingElse) {
  const ImageCase& c = GetParam();
  const TColor colour = PackRGB(40, 160, 220);
  const std::string path = host.PathOf(c.name);
  if (c.jpeg) {
    WriteBytes(path, EncodeJpeg(FlatImage(61, 43, colour)));
  } else {
    ASSERT_TRUE(SavePicture(path, FlatImage(61, 43, colour), "BMP"));
  }
  const std::vector<TPoint> pcur = Prefix(program.ws().pcur, 200);
  const auto labels = host.labels;
  Load(path);
  EXPECT_EQ(program.surface().Width(), 61) << c.fault;
  EXPECT_EQ(program.surface().Height(), 43) << c.fault;
  // A pixel near the middle of the 61 x 43 picture, which has one colour throughout.
  const TColor got = *program.surface().Pixel(30, 20);
  // JPEG is lossy, so each channel may be off by up to 6; a BMP must give the colour back exactly.
  const int tolerance = c.jpeg ? 6 : 0;
  EXPECT_NEAR(RedOf(got), 40, tolerance) << c.fault;
  EXPECT_NEAR(GreenOf(got), 160, tolerance) << c.fault;
  EXPECT_NEAR(BlueOf(got), 220, tolerance) << c.fault;
  EXPECT_TRUE(host.cursors.empty()) << "no busy cursor";
  EXPECT_TRUE(host.labels == labels);
  EXPECT_EQ(Prefix(program.ws().pcur, 200), pcur);
  EXPECT_GE(host.repaints, 1);
  EXPECT_EQ(program.ws().dataFileExt, c.jpeg ? UpperExtension(c.name) : ".BMP");
}

INSTANTIATE_TEST_SUITE_P(Cases, Backdrop, ::testing::ValuesIn(kImageCases), RowName());

// message is only the beginning of the expected text, so whatever detail follows it is left open.
struct BadImageCase {
  const char* fault;
  const char* name;
  std::string bytes;
  const char* message;  // what the error text starts with
};

// The .bmp bytes begin with "BM", the signature of a real bitmap, so a look at the first two bytes
// is not enough to refuse them.
const std::vector<BadImageCase> kBadImages = {
    {"random bytes named .jpg", "bad.jpg", "this is not a picture at all", "JPEG error #"},
    {"an empty .jpeg", "empty.jpeg", "", "JPEG error #"},
    {"random bytes named .bmp", "bad.bmp", "BMthis is not a bitmap either, just bytes",
     "Bitmap image is not valid"},
    {"an empty .bmp", "empty.bmp", "", "Bitmap image is not valid"},
};

class BadBackdrop : public ProgramTest, public ::testing::WithParamInterface<BadImageCase> {};

TEST_P(BadBackdrop, RaisesItsMessageAndKeepsTheSurface) {
  const BadImageCase& c = GetParam();
  const std::string path = host.PathOf(c.name);
  WriteBytes(path, c.bytes);
  const QImage before = program.surface().Image().copy();
  // Stays empty when nothing is thrown, and the comparison below then fails too, so a load that
  // wrongly succeeds is noticed.
  std::string error;
  try {
    Load(path);
  } catch (const PlatformError& e) {
    error = e.what();
  }
  // rfind with position 0 can match only at the very start, which makes this a test for the
  // prefix.
  EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.fault << ": " << error;
  EXPECT_TRUE(program.surface().Image() == before) << c.fault;
  // The exception leaves the command half way; were the program still busy afterwards, the
  // commands that follow could be affected, so one is run next.
  EXPECT_FALSE(program.Busy());
  program.Run("DouglasPeucker");
  EXPECT_TRUE(Output("zzzDP-175.bmp")) << "the next command works";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBackdrop, ::testing::ValuesIn(kBadImages), RowName());

TEST_F(CurveCommands, AMissingPictureNamesTheFileAndTheReason) {
  const std::string path = host.PathOf("gone.jpg");
  try {
    Load(path);
    // FAIL returns from the test and throws nothing, so the handler below sees only what Load
    // raises.
    FAIL() << "a missing picture must raise";
  } catch (const PlatformError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(path), std::string::npos) << text;
    // The reason is taken from strerror, so the test does not depend on the platform's wording.
    EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;
  }
}

TEST_F(CurveCommands, ADroppedJpegStaysBehindLaterDrawingsOnlyWithHoldOn) {
  // The same 500 x 500 as the drawing area, so that the picture lies behind the whole ring.
  WriteBytes(host.PathOf("gray.jpg"), EncodeJpeg(FlatImage(500, 500, PackRGB(128, 128, 128))));
  Load(host.PathOf("gray.jpg"));
  // Looks at one corner pixel, away from the ring, each time it is called, and allows 4 per
  // channel for the losses of JPEG.
  auto grayish = [this] {
    const TColor c = *program.surface().Pixel(5, 5);
    return std::abs(RedOf(c) - 128) <= 4 && std::abs(GreenOf(c) - 128) <= 4 &&
           std::abs(BlueOf(c) - 128) <= 4;
  };
  ASSERT_TRUE(grayish());
  host.checks[CheckSetting::HoldOn] = true;
  program.Run("ResetPoints");
  EXPECT_TRUE(grayish()) << "Hold-on keeps the picture behind the ring";
  EXPECT_TRUE(AnyColourNear(program.surface().Image(), 422, 250, 1, clGreen));
  host.checks[CheckSetting::HoldOn] = false;
  program.Run("ResetPoints");
  EXPECT_EQ(program.surface().Pixel(5, 5), clWhite) << "a command that clears paints over it";
}

}  // namespace
}  // namespace pelorin::testing
