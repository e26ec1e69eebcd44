// The catalogue's plain functions against the commands of the same name: an
// entry's result is what its command commits, on the same input and value.

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Algorithms.h"
#include "core/MeasuredRun.h"
#include "tests/support/SameMeasures.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Errors.h"
#include "tests/support/Printing.h"

namespace pelorin::testing {
namespace {

using test_support::InvalidArgumentOf;

using test_support::PrintTo;

using AlgorithmCatalogue = ProgramTest;

// One run of an algorithm both ways. The name finds the command as well as the catalogue entry,
// and the value goes into the command's spin box and to the entry as its parameter.
struct CatalogueRow {
  const char* name;
  SpinSetting box;
  int value;
  const char* fault;
};

// Two values for each algorithm, so that an entry which ignores its parameter cannot match its
// command in both rows unless the results happen to agree.
const CatalogueRow kButtonRows[] = {
    {"DouglasPeucker", SpinSetting::KernelParam, 2, "the kept vertices differ from the command's"},
    {"DouglasPeucker", SpinSetting::KernelParam, 17, "a larger tolerance keeps other vertices"},
    {"SmartDecimation", SpinSetting::KernelParam, 2, "one run differs from the command's one run"},
    {"SmartDecimation", SpinSetting::KernelParam, 7, "the count search differs"},
    {"SmoothFIR", SpinSetting::KernelParam, 2, "the shortest window differs"},
    {"SmoothFIR", SpinSetting::KernelParam, 64, "a long window differs"},
    {"SmoothFFT", SpinSetting::FilterThresh, 200, "the default threshold differs"},
    {"SmoothFFT", SpinSetting::FilterThresh, 3000, "a high threshold differs"},
};

// On the default ring and on a file with a stroke separator (the commands
// treat it as a point; so must the entries).
TEST_F(AlgorithmCatalogue, EachEntryCommitsWhatItsCommandCommits) {
  host.checks[CheckSetting::AutoMode] = false;
  const std::string twoStrokes =
      WritePoints("two.txt",
                  "10,10\n60,15\n90,70\n40,90\n45,120\n80,140\n120,130\n150,160\n140,200\n"
                  "100,230\n60,220\n30,180\nstroke\n200,200\n260,210\n300,290\n330,250\n"
                  "350,300\n320,340\n280,330\n250,360\n");
  for (const bool fromFile : {false, true}) {
    // The input is set up again for each row, because the command run in the row before has
    // committed its result over pcur.
    for (const CatalogueRow& row : kButtonRows) {
      if (fromFile)
        Load(twoStrokes);
      else
        program.Run("ResetPoints");
      const Workspace& ws = program.ws();
      // A copy taken before the command runs: ws is a reference, so pcur and nCount hold the
      // result by the time the entry needs the input.
      const std::vector<TPoint> input = Prefix(ws.pcur, ws.nCount);
      const Algorithm* algorithm = FindAlgorithm(row.name);
      ASSERT_NE(algorithm, nullptr) << row.name;
      host.spins[row.box] = row.value;
      program.Run(row.name);
      const std::vector<TPoint> committed = Prefix(ws.pcur, ws.nCount);
      const MeasuredRun plain = RunAndMeasure(*algorithm, input, row.value, true);
      EXPECT_EQ(plain.result, committed)
          << row.name << " " << row.value << (fromFile ? " file" : " ring") << ": " << row.fault;
      // Last() is dereferenced below, so a null must end the test here.
      ASSERT_NE(program.judge().Last(), nullptr);
      EXPECT_TRUE(test_support::SameMeasures(plain.measures, program.judge().Last()->measures))
          << row.name << " " << row.value << ": the measures differ from the window's";
    }
  }
}

// Comparing addresses also proves the names unique: a lookup gives one entry, so if two shared a
// name, at least one of them would not find itself.
TEST(AlgorithmCatalogueChecks, NamesAreUniqueAndFoundByEitherName) {
  for (const Algorithm& a : Algorithms()) {
    EXPECT_EQ(FindAlgorithm(a.name), &a);
    EXPECT_EQ(FindAlgorithm(a.shortName), &a);
    EXPECT_LE(a.parameter.min, a.parameter.preset) << a.name;
    EXPECT_LE(a.parameter.preset, a.parameter.max) << a.name;
  }
  EXPECT_EQ(FindAlgorithm("nonesuch"), nullptr);
}

// The entry's drawing rule is its command's: the measures of a preview or a
// batch run take the curves as the window draws them.
TEST(AlgorithmCatalogueChecks, EachEntryDrawsAsItsCommand) {
  for (const Algorithm& a : Algorithms()) {
    const Command& command = CommandNamed(a.name);
    // The optional is read on the next line; an entry whose command has no style ends the test
    // here, and later entries go unchecked.
    ASSERT_TRUE(command.style.has_value()) << a.name;
    EXPECT_EQ(a.honoursSeparators, command.style->honourSeparators) << a.name;
    EXPECT_TRUE(command.algorithm) << a.name;
  }
}

// A call that must be refused: the number of points to make up, the parameter, and the whole text
// of the error, compared word for word.
struct BadCall {
  const char* algorithm;
  int points;
  double parameter;
  const char* message;
  const char* fault;
};

// The last row passes the range check, as 5 lies in 2 .. 128, and fails only on its outcome: 5
// points divided by 5 leave 1. The row with kCapacity + 1 points is one past the limit, 32769
// against 32768.
const BadCall kBadCalls[] = {
    {"dp", 2, 2, "DouglasPeucker needs at least 3 points, got 2", "two points reach the split"},
    {"fir", kCapacity + 1, 2, "SmoothFIR takes at most 32768 points, got 32769",
     "more points than the workspace holds are accepted"},
    {"fir", 10, 2.5, "SmoothFIR: the window must be a whole number, got 2.5",
     "a fractional window is truncated silently"},
    {"sd", 10, 1, "SmartDecimation: the factor must lie in 2 .. 128, got 1",
     "a factor of 1 (no reduction) runs"},
    {"dp", 10, -1, "DouglasPeucker: the tolerance must lie in 0 .. 100000, got -1",
     "a negative tolerance runs"},
    {"sd", 5, 5, "a decimation by 5 leaves 1 of 5 points; at least 3 are needed",
     "a result of fewer than 3 points is returned"},
};

TEST(AlgorithmCatalogueChecks, BadCallsSayWhatIsWrong) {
  for (const BadCall& call : kBadCalls) {
    std::vector<TPoint> items(static_cast<size_t>(call.points));
    // x changes at every step, so no two neighbours coincide. Point 205, for example, is (5, 4):
    // 205 % 100 is 5, and 205 / 100 + 205 % 7 is 2 + 2.
    for (int i = 0; i < call.points; ++i) items[i] = {i % 100, i / 100 + (i % 7)};
    const Algorithm* a = FindAlgorithm(call.algorithm);
    ASSERT_NE(a, nullptr);
    // The refusal must come as an exception whose text reaches the comparison; the result of
    // RunAlgorithm is not looked at.
    EXPECT_EQ(InvalidArgumentOf([&] { RunAlgorithm(*a, items, call.parameter, true); }),
              call.message)
        << call.fault;
  }
}

}  // namespace
}  // namespace pelorin::testing
