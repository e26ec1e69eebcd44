// The command frame: busy and idle, refusals, failures of the output files,
// (requests and a close during a pump: tests/faults/test_wild_input.cpp) and number formatting
// under a decimal-comma locale.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "core/PlatformError.h"
#include "render/Colors.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Files.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/Pixels.h"
#include "tests/support/Printing.h"

namespace pelorin::testing {
namespace {

using test_support::CountColour;
using test_support::DecimalCommaLocale;
using test_support::PrintTo;
using test_support::RowName;
using test_support::WriteBytes;

using Frame = ProgramTest;

TEST_F(Frame, AnAlgorithmCommandRunsBusyAndEndsIdle) {
  program.Run("DouglasPeucker");
  // Stops the test here when too few events were recorded, because the lines below index the list
  // directly.
  ASSERT_GE(host.events.size(), 4u);
  EXPECT_EQ(host.events[0], "cursor busy");
  EXPECT_EQ(host.events[1], "clear debug");
  EXPECT_EQ(host.events[2], "clear vertices");
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);
  EXPECT_FALSE(program.Busy());
  EXPECT_EQ(host.events.back(), "repaint") << "the image area shows the result";
}

// A refusal is not free of effects: the surface and the vertex list are emptied before the count
// is checked, while the points in pcur and the output files stay untouched.
TEST_F(Frame, TooFewPointsAreRefusedAfterClearing) {
  program.DrawModeToggled(true);
  program.StrokeEnd();  // nothing recorded: nCount -1
  // Setting up the empty stroke may record events of its own; dropping them leaves only those of
  // the command under test.
  host.ClearRecord();
  // A stale line is planted so that the empty list expected later proves a clearing and not just a
  // list that was never filled.
  host.lists[ListId::Vertices] = {"old"};
  const std::vector<TPoint> pcur = Prefix(program.ws().pcur, 200);

  program.Run("SmoothFIR");
  EXPECT_EQ(host.messages, std::vector<std::string>{"nPoints must be minimum 3."});
  EXPECT_EQ(program.ws().nPoints, -1);
  EXPECT_EQ(CountColour(program.surface().Image(), clWhite), 500 * 500)
      << "the surface was cleared";
  EXPECT_TRUE(host.Lines(ListId::Vertices).empty());
  EXPECT_EQ(Prefix(program.ws().pcur, 200), pcur);
  EXPECT_FALSE(Output("zzzSmoothFIR-2021.bmp"));
  EXPECT_FALSE(Output("vertices.txt"));
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);
  // The message comes before the return to idle.
  const auto message =
      std::find(host.events.begin(), host.events.end(), "message nPoints must be minimum 3.");
  // Must hold before the next search, which starts from this iterator.
  ASSERT_NE(message, host.events.end());
  // Searching from the message onwards ignores any earlier return to the default cursor, so the
  // order is tested as well as the presence.
  EXPECT_NE(std::find(message, host.events.end(), "cursor default"), host.events.end());
}

TEST_F(Frame, StopWhileIdleChangesNothingVisible) {
  // A deep copy, so that painting done by Stop could not alter the reference image too.
  const QImage before = program.surface().Image().copy();
  const auto labels = host.labels;
  program.Stop();
  EXPECT_TRUE(program.surface().Image() == before);
  EXPECT_TRUE(host.labels == labels);
  EXPECT_TRUE(program.ws().bStop);
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
}

// Each row breaks one output and can undo it, so the same program object can be shown to work
// again afterwards.
struct UnwritableCase {
  const char* fault;
  // Makes the outputs fail; returns the file the error must name and its reason.
  std::function<std::pair<std::string, std::string>(TestHost&)> arrange;
  // Takes the fault away again.
  std::function<void(TestHost&)> mend;
};

const std::vector<UnwritableCase> kUnwritable = {
    {"the output folder was moved away and a regular file took its name",
     [](TestHost& host) {
       const std::string folder = host.TempDir();
       // Renaming keeps the folder's contents for the mending step. With a regular file in its
       // place, opening anything below that path fails with ENOTDIR.
       EXPECT_EQ(::rename(folder.c_str(), (folder + ".moved").c_str()), 0);
       WriteBytes(folder, "x");
       return std::make_pair(folder + "/vertices.txt", std::string(std::strerror(ENOTDIR)));
     },
     [](TestHost& host) {
       const std::string folder = host.TempDir();
       EXPECT_EQ(::unlink(folder.c_str()), 0);
       EXPECT_EQ(::rename((folder + ".moved").c_str(), folder.c_str()), 0);
     }},
    {"the snapshot name is taken by a directory",
     [](TestHost& host) {
       // Opening a directory for writing fails with EISDIR. The name carries 175, the number of
       // points DouglasPeucker leaves, so it must change if that result changes.
       std::filesystem::create_directory(host.PathOf("zzzDP-175.bmp"));
       return std::make_pair(host.PathOf("zzzDP-175.bmp"), std::string(std::strerror(EISDIR)));
     },
     [](TestHost& host) { std::filesystem::remove(host.PathOf("zzzDP-175.bmp")); }},
    {"the runs' record is taken by a directory: vertices.txt and the snapshot are written first",
     [](TestHost& host) {
       std::filesystem::create_directory(host.PathOf("runs.csv"));
       return std::make_pair(host.PathOf("runs.csv"), std::string(std::strerror(EISDIR)));
     },
     [](TestHost& host) { std::filesystem::remove(host.PathOf("runs.csv")); }},
};

// ProgramTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class Unwritable : public ProgramTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(Unwritable, TheErrorNamesTheFileAndWhatWasDoneStays) {
  const UnwritableCase& c = GetParam();
  const auto [file, reason] = c.arrange(host);
  // Declared outside the try block so the checks can follow it. If it is still empty afterwards,
  // no PlatformError arrived.
  std::string error;
  try {
    program.Run("DouglasPeucker");
  } catch (const PlatformError& e) {
    error = e.what();
  }
  ASSERT_FALSE(error.empty()) << c.fault << ": the failure must reach the caller";
  EXPECT_NE(error.find("\"" + file + "\""), std::string::npos) << c.fault << ": " << error;
  EXPECT_NE(error.find(reason), std::string::npos) << c.fault << ": " << error;
  EXPECT_GT(error.size(), file.size() + 20) << c.fault << ": a reason follows the name: " << error;

  // Drawn and committed before the failure.
  const Workspace& ws = program.ws();
  // The same three values hold for every row, including the one where vertices.txt itself cannot
  // be written, so the result is committed before the first file is opened.
  EXPECT_EQ(ws.nCount, 175);
  EXPECT_EQ(host.Lines(ListId::Vertices).size(), 175u);
  EXPECT_GT(CountColour(program.surface().Image(), clPurple), 100);
  // The command ended at the failure as STOP ends it: nothing runs, so
  // nothing says busy (default cursor, stop flag set), and the guard is free.
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(ws.bStop);
  EXPECT_FALSE(program.Busy());

  // The second command runs on the same program without any reset, which shows that the failed one
  // left neither a held guard nor lost points.
  c.mend(host);
  program.Run("SmoothFIR");
  EXPECT_TRUE(Output("zzzSmoothFIR-2021.bmp")) << c.fault;
  EXPECT_TRUE(Output("vertices.txt"));
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_EQ(program.ws().nCount, 175) << "the smoother worked on the committed result";
}

INSTANTIATE_TEST_SUITE_P(Cases, Unwritable, ::testing::ValuesIn(kUnwritable), RowName());

TEST_F(Frame, AnUnwritableSnapshotEndsResetPointsAndInitRandomToo) {
  // The regular file must be removed first, because create_directory does not replace an existing
  // file. The directory stays empty, so the later remove can delete it.
  std::filesystem::remove(host.PathOf("zzzPolyline.bmp"));
  std::filesystem::create_directory(host.PathOf("zzzPolyline.bmp"));
  EXPECT_THROW(program.Run("InitRandom"), PlatformError);
  EXPECT_FALSE(program.Busy());
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);
  std::filesystem::remove(host.PathOf("zzzPolyline.bmp"));
  program.Run("InitRandom");
  EXPECT_TRUE(Output("zzzPolyline.bmp"));
  EXPECT_TRUE(program.ws().bStop);
}

struct OutOfRangeCase {
  const char* fault;
  SpinSetting spin;
  int typed;
  std::function<void(Program&)> run;
  std::function<void(Program&, TestHost&)> check;
};

// Each check looks at a result that only a bounded value can give: 99999 points become 32768, and
// a window length of -7 still leaves a kernel of two entries. The text 86.50 fits 27 points kept
// out of 200, as 100 - 13.5.
const std::vector<OutOfRangeCase> kOutOfRange = {
    {"K 1 would repeat the chain forever", SpinSetting::KernelParam, 1,
     [](Program& p) { p.Run("SmartDecimation"); },
     [](Program& p, TestHost& h) {
       EXPECT_EQ(p.ws().nCount, 27);
       EXPECT_EQ(h.labels[LabelId::Info3], "Percent: 86.50");
     }},
    {"K 0 would divide by zero", SpinSetting::KernelParam, 0,
     [](Program& p) { p.Run("SmartDecimation"); },
     [](Program& p, TestHost&) { EXPECT_EQ(p.ws().nCount, 27); }},
    {"a point count beyond the buffers", SpinSetting::NumPoints, 99999,
     [](Program& p) { p.Run("InitRandom"); },
     [](Program& p, TestHost&) { EXPECT_EQ(p.ws().nPoints, 32768); }},
    {"a negative window length", SpinSetting::KernelParam, -7,
     [](Program& p) { p.Run("SmoothFIR"); },
     [](Program& p, TestHost&) { EXPECT_EQ(p.ws().kernel.size(), 2u); }},
};

class OutOfRange : public ProgramTest, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(OutOfRange, ASpinValueReadWhileTypingIsTakenAtItsBound) {
  const OutOfRangeCase& c = GetParam();
  // Written straight into the host before the command starts, because the command reads the
  // setting when it runs.
  host.spins[c.spin] = c.typed;
  c.run(program);
  c.check(program, host);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfRange, ::testing::ValuesIn(kOutOfRange), RowName());

// The stroke line occupies a slot of its own, so six coordinate pairs and one separator make a
// count of 7. The first two points lie 4294967295 apart on each axis, more than a signed 32-bit
// difference can hold.
TEST_F(Frame, EveryAlgorithmRunsOnExtremeCoordinatesAndSeparators) {
  Load(WritePoints("extreme.txt",
                   "2147483647,-2147483648\n-2147483648,2147483647\nstroke\n0,0\n"
                   "2147483647,2147483647\n-5,7\n100,100\n"));
  ASSERT_EQ(program.ws().nCount, 7);
  // With debugging on, the extreme values also pass through the log output.
  host.checks[CheckSetting::Debug] = true;

  program.Run("SmoothFIR");
  EXPECT_EQ(program.ws().nCount, 7);
  EXPECT_TRUE(Output("zzzSmoothFIR-2021.bmp"));
  // Each algorithm overwrites the current points, so the loaded ones are restored before the next
  // algorithm runs.
  program.Run("ResetPoints");
  program.Run("SmoothFFT");
  EXPECT_EQ(program.ws().nCount, 7);
  EXPECT_TRUE(Output("zzzSmoothFFT-2021.bmp"));
  program.Run("ResetPoints");
  program.Run("DouglasPeucker");
  EXPECT_GE(program.ws().nCount, 2);
  // DouglasPeucker keeps both end points of the chain, so these two can be compared exactly
  // although the number of points between them is left open.
  EXPECT_EQ(program.ws().pcur[0], (TPoint{2147483647, -2147483648}));
  EXPECT_EQ(program.ws().pcur[program.ws().nCount - 1], (TPoint{100, 100}));
  program.Run("ResetPoints");
  host.checks[CheckSetting::AutoMode] = false;
  program.Run("SmartDecimation");
  // With automatic mode off, 7 div 2 gives 3, which shares no factor with 7 and is taken without
  // further adjustment.
  EXPECT_EQ(program.ws().nCount, 3) << "7 div 2 is already coprime with 7";
  EXPECT_TRUE(Output("zzzSD-3.bmp"));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Frame, LabelsKeepTheDecimalPointUnderADecimalCommaLocale) {
  DecimalCommaLocale german;
  if (!german.Active()) GTEST_SKIP() << german.kName << " is not installed (run scripts/setup.sh)";
  ASSERT_TRUE(german.PrintsAComma()) << "the locale must really use a decimal comma";

  program.Run("InitRandom");
  EXPECT_EQ(host.labels[LabelId::Info3], "Percent: 0.00");
  program.Run("SmoothFFT");
  EXPECT_EQ(host.labels[LabelId::Info4], "avg: 847.32; mx: 352.80");
  program.Run("ResetPoints");
  // The weight line read from the log below is checked with debugging on, and switched off again
  // before the decimation.
  host.checks[CheckSetting::Debug] = true;
  program.Run("SmoothFIR");
  EXPECT_EQ(Log()[3], "0.50000000");
  // Fresh points are needed here, since the percentage would otherwise be computed from the
  // smoothed chain.
  program.Run("InitRandom");
  host.checks[CheckSetting::Debug] = false;
  program.Run("SmartDecimation");
  EXPECT_EQ(host.labels[LabelId::Info3], "Percent: 86.50");
}

}  // namespace
}  // namespace pelorin::testing
