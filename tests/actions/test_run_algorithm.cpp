// Program::RunAlgorithm: a catalogue algorithm run by name with a real
// parameter, as one press of its command.

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "core/Algorithms.h"
#include "io/VerticesFile.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Errors.h"
#include "tests/support/Csv.h"
#include "tests/support/Files.h"

namespace pelorin::testing {
namespace {

using test_support::InvalidArgumentOf;

using test_support::CsvRows;
using test_support::ParseCsv;
using test_support::ReadBytes;

class RunAlgorithmTest : public ProgramTest {
 protected:
  std::vector<std::map<std::string, std::string>> Runs() {
    const std::string path = host.PathOf(std::string(kRunsFile));
    if (!IsFile(path)) return {};
    const auto records = ParseCsv(ReadBytes<std::string>(path));
    EXPECT_TRUE(records.has_value());
    return records ? CsvRows(*records) : std::vector<std::map<std::string, std::string>>{};
  }
};

struct GivenRun {
  const char* name;  // as a caller names it: the command's name or the short name
  double parameter;
  std::optional<SpinSetting> box;  // set to the value when the button path runs
  const char* parameterColumn;
  const char* valueColumn;
  const char* fault;
};

const GivenRun kGivenRuns[] = {
    {"dp", 2, SpinSetting::KernelParam, "KernelParam", "2",
     "a value the box takes does not run the command as a click would"},
    {"DouglasPeucker", 17, SpinSetting::KernelParam, "KernelParam", "17",
     "the box is not set to the caller's value before the press"},
    {"dp", 0.5, std::nullopt, "tolerance", "0.5",
     "a tolerance below the box's range is clamped to the box instead of used"},
    {"dp", 300.25, std::nullopt, "tolerance", "300.25",
     "a real tolerance above the box is rounded or clamped"},
    {"fft", 5000, std::nullopt, "threshold", "5000",
     "a whole value outside the box's range is clamped to the box"},
    {"fir", 4, SpinSetting::KernelParam, "KernelParam", "4",
     "a smoother's window does not reach its box"},
};

// Each run: its result is the catalogue's on the same input, its vertices
// are in vertices.txt, runs.csv names it with the exact value, and one undo
// brings the input back.
TEST_F(RunAlgorithmTest, RunsAsOnePressWithTheExactValue) {
  for (const GivenRun& row : kGivenRuns) {
    program.Run("ResetPoints");
    host.spins[SpinSetting::KernelParam] = 2;
    host.spins[SpinSetting::FilterThresh] = 200;
    const Workspace& ws = program.ws();
    const std::vector<TPoint> input = Prefix(ws.pcur, ws.nCount);
    const size_t runsBefore = Runs().size();
    const int levelsBefore = program.history().UndoLevels();
    const Algorithm* algorithm = FindAlgorithm(row.name);
    ASSERT_NE(algorithm, nullptr);

    program.RunAlgorithm(row.name, row.parameter);

    const std::vector<TPoint> committed = Prefix(ws.pcur, ws.nCount);
    EXPECT_EQ(committed, RunAlgorithm(*algorithm, input, row.parameter, true))
        << row.name << " " << row.parameter << ": " << row.fault;
    std::string lines;
    for (const TPoint& p : committed) lines += FormatVertex(p) + "\r\n";
    EXPECT_EQ(ReadBytes<std::string>(host.PathOf("vertices.txt")), lines) << row.fault;
    if (row.box) {
      EXPECT_EQ(host.spins[*row.box], static_cast<int>(row.parameter)) << row.fault;
    }
    EXPECT_EQ(host.spins[SpinSetting::KernelParam], row.box ? host.spins[*row.box] : 2)
        << row.fault;
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), runsBefore + 1) << row.fault;
    EXPECT_EQ(runs.back().at("command"), algorithm->name) << row.fault;
    EXPECT_EQ(runs.back().at("parameter"), row.parameterColumn) << row.fault;
    EXPECT_EQ(runs.back().at("value"), row.valueColumn) << row.fault;
    EXPECT_EQ(program.history().UndoLevels(), levelsBefore + 1) << row.fault;
    program.Undo();
    EXPECT_EQ(Prefix(ws.pcur, ws.nCount), input) << row.fault;
    EXPECT_FALSE(program.Busy());
  }
}

// Every entry without a button, by its short name at its preset and at
// another value, on the ring and on two strokes, open and closed: the
// committed result is the catalogue's, runs.csv names the catalogue
// parameter, and the snapshot follows the row's rule.
TEST_F(RunAlgorithmTest, EveryCatalogueRowCommitsTheCatalogueResult) {
  const std::string twoStrokes =
      WritePoints("two.txt",
                  "10,10\n60,15\n90,70\n40,90\n45,120\n80,140\n120,130\n150,160\n140,200\n"
                  "stroke\n200,200\n260,210\n300,290\n330,250\n350,300\n320,340\n");
  host.seedText = "s";
  for (const Algorithm& a : Algorithms()) {
    const Command& row = CommandNamed(a.name);
    if (row.HasButton()) continue;
    const double values[] = {a.parameter.preset, a.parameter.integer
                                                     ? a.parameter.min
                                                     : (a.parameter.min + a.parameter.preset) / 2};
    for (const bool fromFile : {false, true}) {
      for (const bool closed : {false, true}) {
        for (const double value : values) {
          if (fromFile)
            Load(twoStrokes);
          else
            program.Run("ResetPoints");
          host.checks[CheckSetting::ClosedCurve] = closed;
          const Workspace& ws = program.ws();
          const std::vector<TPoint> input = Prefix(ws.pcur, ws.nCount);
          program.RunAlgorithm(a.shortName, value);
          EXPECT_EQ(Prefix(ws.pcur, ws.nCount), RunAlgorithm(a, input, value, closed))
              << a.name << " " << value << (fromFile ? " file" : " ring")
              << (closed ? " closed" : " open")
              << ": the command commits another result than its entry";
          const auto runs = Runs();
          ASSERT_FALSE(runs.empty());
          EXPECT_EQ(runs.back().at("command"), a.name);
          EXPECT_EQ(runs.back().at("parameter"), a.parameter.name)
              << a.name << ": the row names another parameter than the catalogue's";
          EXPECT_EQ(std::strtod(runs.back().at("value").c_str(), nullptr), value) << a.name;
          EXPECT_TRUE(Output(SnapshotName(row.snapshot, row.name, "s", ws.nCount))) << a.name;
        }
      }
    }
  }
}

// Through the generic body the four keep their snapshot names.
TEST_F(RunAlgorithmTest, TheGenericBodyNamesTheSnapshotByTheRow) {
  program.RunAlgorithm("dp", 0.5);
  EXPECT_TRUE(Output("zzzDP-" + std::to_string(program.ws().nCount) + ".bmp"));
  host.seedText = "s1";
  program.RunAlgorithm("fft", 4000);
  EXPECT_TRUE(Output("zzzSmoothFFT-s1.bmp"));
}

struct RefusedRun {
  const char* name;
  double parameter;
  const char* message;
  const char* fault;
};

const RefusedRun kRefused[] = {
    {"nonesuch", 2, "no algorithm is named \"nonesuch\"", "an unknown name runs something"},
    {"dp", -0.5, "DouglasPeucker: the tolerance must lie in 0 .. 100000, got -0.5",
     "a negative tolerance reaches the split"},
    {"sd", 2.5, "SmartDecimation: the factor must be a whole number, got 2.5",
     "a fractional factor is rounded into the box"},
};

// A refused call changes nothing: no undo level, no runs.csv row, the box
// as it was.
TEST_F(RunAlgorithmTest, ARefusedCallChangesNothing) {
  for (const RefusedRun& row : kRefused) {
    const int levels = program.history().UndoLevels();
    const size_t runs = Runs().size();
    EXPECT_EQ(InvalidArgumentOf([&] { program.RunAlgorithm(row.name, row.parameter); }),
              row.message)
        << row.fault;
    EXPECT_EQ(program.history().UndoLevels(), levels) << row.fault;
    EXPECT_EQ(Runs().size(), runs) << row.fault;
    EXPECT_EQ(host.spins[SpinSetting::KernelParam], 2) << row.fault;
  }
}

}  // namespace
}  // namespace pelorin::testing
