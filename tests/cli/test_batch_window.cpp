// pelorin-batch against the window: the same input and chain through the
// window's commands on the recording host and through the program give the
// same vertices.txt bytes, the same saved result and the same runs.csv rows.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "actions/SaveResult.h"
#include "tests/actions/Fixture.h"
#include "tests/cli/BatchProcess.h"
#include "tests/support/Csv.h"
#include "tests/support/Files.h"

namespace pelorin::testing {
namespace {

using test_support::CsvRows;
using test_support::ParseCsv;
using test_support::ReadBytes;

// One command of the chain as the window runs it. The value goes into the host's spin box just
// before the command, so two steps sharing a box, as DouglasPeucker and SmartDecimation do, each
// get their own.
struct WindowStep {
  const char* command;
  SpinSetting box;
  int value;
};

struct WindowChain {
  const char* input;  // "ring" (with the ring below) or the name of kFiles' file
  // Read only when the input is "ring"; the rows on a file leave them 0.
  int seed, n, r, rr;
  std::vector<WindowStep> window;
  // The steps of `window` again, in the --chain spelling. The two are kept equal by hand:
  // {"SmoothFIR", KernelParam, 8} is "fir:8", so a step changed in one must be changed in the
  // other.
  const char* chain;
  bool autoMode;
  bool closed;
  const char* fault;
};

// Two strokes, of 12 and 8 points, parted by the "stroke" line.
constexpr const char* kTwoStrokes =
    "10,10\n60,15\n90,70\n40,90\n45,120\n80,140\n120,130\n150,160\n140,200\n"
    "100,230\n60,220\n30,180\nstroke\n200,200\n260,210\n300,290\n330,250\n"
    "350,300\n320,340\n280,330\n250,360\n";

const WindowChain kChains[] = {
    {"ring",
     2021,
     200,
     180,
     45,
     {{"DouglasPeucker", SpinSetting::KernelParam, 2},
      {"SmartDecimation", SpinSetting::KernelParam, 2},
      {"SmoothFIR", SpinSetting::KernelParam, 8},
      {"SmoothFFT", SpinSetting::FilterThresh, 200}},
     "dp:2,sd:2,fir:8,fft:200",
     false,
     true,
     "the issue's chain differs from the window's"},
    {"ring",
     2021,
     200,
     180,
     45,
     {{"SmartDecimation", SpinSetting::KernelParam, 2}},
     "sd:2",
     true,
     true,
     "--auto-mode does not repeat as the window's AutoMode does"},
    {"ring",
     77,
     3000,
     400,
     90,
     {{"SmoothFFT", SpinSetting::FilterThresh, 3000},
      {"DouglasPeucker", SpinSetting::KernelParam, 5}},
     "fft:3000,dp:5",
     false,
     true,
     "another seed's ring is not the window's InitRandom"},
    {"two.txt",
     0,
     0,
     0,
     0,
     {{"SmartDecimation", SpinSetting::KernelParam, 3},
      {"DouglasPeucker", SpinSetting::KernelParam, 2}},
     "sd:3,dp:2",
     false,
     false,
     "a file with a separator, open, differs"},
    {"two.txt",
     0,
     0,
     0,
     0,
     {{"SmoothFIR", SpinSetting::KernelParam, 4}},
     "fir:4",
     false,
     true,
     "the smoother takes the file's separator otherwise than the window"},
};

// Fields that are the moment's, not the run's.
const std::set<std::string> kMomentFields = {"time", "algorithm_ms", "command_ms"};

using BatchAgainstWindow = ProgramTest;

// Each row runs twice, first through the host and then as a separate process. The host lives
// through the whole loop, so every setting a row depends on is set again before its commands run.
TEST_F(BatchAgainstWindow, VerticesResultAndLogRowsAreTheWindows) {
  const std::string file = WritePoints("two.txt", kTwoStrokes);
  for (const WindowChain& c : kChains) {
    const bool ring = std::string(c.input) == "ring";
    // Both logs must hold this chain's runs alone, because their row counts are compared below.
    std::filesystem::remove(host.PathOf("runs.csv"));
    host.checks[CheckSetting::AutoMode] = c.autoMode;
    host.checks[CheckSetting::ClosedCurve] = c.closed;
    if (ring) {
      host.seedText = std::to_string(c.seed);
      host.spins[SpinSetting::NumPoints] = c.n;
      host.spins[SpinSetting::BLRadius] = c.r;
      host.spins[SpinSetting::RndRange] = c.rr;
      program.Run("InitRandom");
    } else {
      Load(file);
    }
    for (const WindowStep& step : c.window) {
      host.spins[step.box] = step.value;
      program.Run(step.command);
    }
    // Read after the last step, so these bytes are the result of the whole chain.
    const std::string windowVertices = ReadBytes(host.PathOf("vertices.txt"));
    const std::string windowLog = ReadBytes(host.PathOf("runs.csv"));

    test_support::TempDir out("pelorin-batch-window");
    // Builds the command line for a row; the third one gives run --ring 77,3000,400,90 --chain
    // fft:3000,dp:5 --out and the path. A closed curve and a single pass need no flag, so only
    // --open and --auto-mode are ever added.
    auto argsFor = [&](const std::string& result, bool log) {
      std::vector<std::string> args{"run"};
      if (ring)
        args.insert(args.end(),
                    {"--ring", std::to_string(c.seed) + "," + std::to_string(c.n) + "," +
                                   std::to_string(c.r) + "," + std::to_string(c.rr)});
      else
        args.push_back(file);
      args.insert(args.end(), {"--chain", c.chain, "--out", result});
      if (log) args.insert(args.end(), {"--log", out.Path("runs.csv")});
      if (c.autoMode) args.push_back("--auto-mode");
      if (!c.closed) args.push_back("--open");
      return args;
    };
    const std::vector<std::string> args = argsFor(out.Path("result.txt"), true);
    const BatchResult r = RunBatch(args, out.Root());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(out.Path("result.txt")), windowVertices) << c.chain << ": " << c.fault;

    const auto windowRecords = ParseCsv(windowLog);
    const auto batchRecords = ParseCsv(ReadBytes(out.Path("runs.csv")));
    // Both are dereferenced next, so a log that does not parse has to end the test here.
    ASSERT_TRUE(windowRecords && batchRecords);
    // The loop below walks the window's columns by name and would not notice an extra column in
    // the program's log; this comparison does.
    EXPECT_EQ((*batchRecords)[0], (*windowRecords)[0]) << "the log's header is not the window's";
    const auto windowRows = CsvRows(*windowRecords);
    const auto batchRows = CsvRows(*batchRecords);
    // Fatal, since the window's row count also indexes batchRows.
    ASSERT_EQ(batchRows.size(), windowRows.size()) << c.chain << ": " << c.fault;
    for (size_t i = 0; i < windowRows.size(); ++i) {
      for (const auto& [name, value] : windowRows[i]) {
        if (kMomentFields.count(name)) continue;
        // The program has no seed box: a file's runs record no seed.
        if (name == "seed" && !ring) {
          // Only the program's field is checked. The loop leaves host.seedText as the last ring
          // set it, so the window's value is no measure for a file.
          EXPECT_EQ(batchRows[i].at(name), "");
          continue;
        }
        EXPECT_EQ(batchRows[i].at(name), value)
            << c.chain << " run " << i << " column " << name << ": " << c.fault;
      }
    }

    // The other formats of the saved result, as the window's Ctrl+S writes them.
    for (const char* ext : {".csv", ".svg", ".png"}) {
      const std::string name = std::string("result") + ext;
      const std::string windowSaved = host.PathOf("saved" + std::string(ext));
      // No command has run since the chain ended, so the window saves the result it already holds.
      ASSERT_TRUE(program.SaveResult(windowSaved, *ResultFormatOfName(name)));
      // The program keeps nothing between runs and repeats the whole chain for each format,
      // without --log, so the log compared above gets only the first run.
      const BatchResult saved = RunBatch(argsFor(out.Path(name), false), out.Root());
      ASSERT_EQ(saved.status, 0) << saved.err;
      EXPECT_EQ(ReadBytes(out.Path(name)), ReadBytes(windowSaved))
          << c.chain << " " << ext << ": the saved result differs from the window's";
    }
  }
}

}  // namespace
}  // namespace pelorin::testing
