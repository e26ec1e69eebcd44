// Every algorithm run is judged: the measures the label shows, the overlay
// holds and runs.csv records are those of the run's input and result as the
// command draws them; a new input clears them; each run (a chain's too)
// appends one row, never rewriting the file.

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "actions/RunJudge.h"
#include "core/Algorithms.h"
#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"
#include "io/RunLog.h"
#include "render/Colors.h"
#include "tests/actions/Fixture.h"
#include "tests/support/Files.h"
#include "tests/support/Pictures.h"
#include "tests/support/Csv.h"
#include "tests/support/Printing.h"

namespace pelorin::testing {
namespace {

using test_support::CsvRows;
using test_support::ParseCsv;
using test_support::PrintTo;
using test_support::ReadBytes;
using test_support::RowName;
using Row = std::map<std::string, std::string>;

// Two strokes: a separator between the fourth and the fifth item.
const std::string kTwoStrokes =
    "100,100\n200,130\n300,100\n320,180\n-1,-1\n120,300\n220,340\n320,290\n400,350\n";

// The rule a command draws by: its separators, ClosedCurve, the closing
// line to the first item.
DrawRule RuleOf(const Command& c, bool closed, const std::vector<TPoint>& items) {
  // Items may be empty, as after a decimation that leaves nothing; the test on empty() keeps
  // items[0] from being read then, and a default point stands in. Callers pass the input's items
  // for the input and the result's for the result, so each curve closes to its own first point.
  return DrawRule{c.style->honourSeparators, closed, items.empty() ? TPoint{} : items[0]};
}

// The doubles are compared exactly, without a tolerance: both sides come from the same measuring
// code on the same points, so a last-bit difference already means that another curve was measured.
// The text in what tells the two directions apart in a failure message.
void ExpectSameDistance(const DirectedDistance& got, const DirectedDistance& want,
                        const char* what) {
  EXPECT_EQ(got.value, want.value) << what;
  EXPECT_EQ(got.upper, want.upper) << what;
  EXPECT_EQ(got.from.x, want.from.x) << what;
  EXPECT_EQ(got.from.y, want.from.y) << what;
  EXPECT_EQ(got.to.x, want.to.x) << what;
  EXPECT_EQ(got.to.y, want.to.y) << what;
}

// Compares the raw figures field by field. The two percentages of change are not among them; the
// callers cover those through the label text or the formatted columns of the row.
void ExpectSameMeasures(const RunMeasures& got, const RunMeasures& want) {
  EXPECT_EQ(got.hausdorff.defined, want.hausdorff.defined);
  ExpectSameDistance(got.hausdorff.inputToResult, want.hausdorff.inputToResult, "input to result");
  ExpectSameDistance(got.hausdorff.resultToInput, want.hausdorff.resultToInput, "result to input");
  EXPECT_EQ(got.deviation.count, want.deviation.count);
  EXPECT_EQ(got.deviation.max, want.deviation.max);
  EXPECT_EQ(got.deviation.mean, want.deviation.mean);
  EXPECT_EQ(got.deviation.rms, want.deviation.rms);
  EXPECT_EQ(got.inputLength, want.inputLength);
  EXPECT_EQ(got.resultLength, want.resultLength);
  EXPECT_EQ(got.areaDefined, want.areaDefined);
  EXPECT_EQ(got.inputArea, want.inputArea);
  EXPECT_EQ(got.resultArea, want.resultArea);
  EXPECT_EQ(got.resultCrossings.crossings, want.resultCrossings.crossings);
  EXPECT_EQ(got.resultCrossings.touchings, want.resultCrossings.touchings);
}

// The columns of runs.csv that hold a measure: from the Hausdorff distance
// to the touchings.
std::vector<std::string> MeasureColumns() {
  // The names are taken from the header itself, so a measure column added between the two marker
  // columns is compared without a change here.
  const auto header = ParseCsv(RunLogHeader());
  std::vector<std::string> names;
  bool in = false;
  for (const std::string& name : header->at(0)) {
    // Both switches stand before the push, which makes the range half-open: hausdorff is already
    // in, algorithm_ms is already out. Moving the push up would lose the first and add a time that
    // differs from run to run.
    if (name == "hausdorff") in = true;
    if (name == "algorithm_ms") in = false;
    if (in) names.push_back(name);
  }
  return names;
}

// Shared base of the tests below: it reads what a run left behind in the three places a judgement
// reaches, namely the judge, the label and the file on disk.
class Judging : public ProgramTest {
 protected:
  // Reads the file again on every call, so a row vector taken before a run has to be fetched anew
  // after it. No file and a file with only a header both give an empty vector. ASSERT macros
  // return void and cannot stand in a function with a result, hence EXPECT followed by a plain
  // return.
  std::vector<Row> Runs() {
    const std::string path = host.PathOf(std::string(kRunsFile));
    if (!IsFile(path)) return {};
    const auto records = ParseCsv(ReadBytes(path));
    EXPECT_TRUE(records.has_value()) << "runs.csv is no RFC 4180 file";
    if (!records) return {};
    // Rows are later looked up by column name, so a header that was wrong or missing would make
    // each lookup below meaningless; it is checked on every read.
    EXPECT_EQ(records->at(0), ParseCsv(RunLogHeader())->at(0)) << "the header comes first, once";
    return CsvRows(*records);
  }
  // Judged (label, overlay) as runs since the last ResetPoints.
  void ExpectJudged() {
    EXPECT_NE(program.judge().Last(), nullptr);
    EXPECT_FALSE(host.labels[LabelId::Measures].empty());
  }
  // An empty label alone would prove little, because indexing yields an empty string for a label
  // never written. The count is therefore taken first, before the indexing below can add the entry
  // itself.
  void ExpectCleared() {
    EXPECT_EQ(program.judge().Last(), nullptr) << "the overlay still has a judgement";
    EXPECT_EQ(host.labels.count(LabelId::Measures), 1u) << "the label was not written";
    EXPECT_EQ(host.labels[LabelId::Measures], "");
  }
};

// One row per mistake the measuring could make; the text in fault is printed when the label
// differs. The number in kernelParam goes to whichever spin box the command reads, despite its
// name.
struct JudgeCase {
  const char* fault;
  const char* command;
  std::string points;  // empty: the default ring
  bool closed;
  int kernelParam;
};

// The rows vary three things: separators in the input, the closing line on or off, and commands
// that do or do not honour separators. A change to one row should keep its input and result
// different, since the test insists on that.
const JudgeCase kJudgeCases[] = {
    {"the result measured against pcur after the commit (itself): all zero", "DouglasPeucker", "",
     true, 2},
    {"the separator drawn as a point would add two segments to (-1, -1)", "DouglasPeucker",
     kTwoStrokes, true, 40},
    {"the input closed to the result's first point, not its own", "SmartDecimation", kTwoStrokes,
     true, 2},
    {"a closing line measured although ClosedCurve is unchecked", "SmartDecimation", kTwoStrokes,
     false, 2},
    {"the smoothers draw a separator as a point: their input lifted the pen there", "SmoothFIR",
     kTwoStrokes, true, 2},
    {"an open smoothed ring measured with its closing line", "SmoothFFT", "", false, 200},
};

class MeasuresOfARun : public Judging, public ::testing::WithParamInterface<JudgeCase> {};

// The expected measures are worked out apart from the judge, from copies of the polyline taken
// before and after the command, and then compared with the judgement, the label and the file.
TEST_P(MeasuresOfARun, AreThoseOfItsInputAndResultAsTheCommandDrawsThem) {
  const JudgeCase& c = GetParam();
  const Command& command = CommandNamed(c.command);
  // With the repeat on, SmartDecimation may run several times for one press. The input copied here
  // would then not be that of the last run, and the file would hold more than one row.
  host.checks[CheckSetting::AutoMode] = false;
  host.checks[CheckSetting::ClosedCurve] = c.closed;
  // SmoothFFT takes its parameter from FilterThresh, the other commands in the table from
  // KernelParam.
  host.spins[command.name == "SmoothFFT" ? SpinSetting::FilterThresh : SpinSetting::KernelParam] =
      c.kernelParam;
  if (!c.points.empty()) Load(WritePoints("strokes.txt", c.points));
  // This has to be a copy taken before the run: the command commits its result into the same pcur
  // and nCount, which are read again below.
  const std::vector<TPoint> input = Prefix(program.ws().pcur, program.ws().nCount);

  program.Run(command);

  const std::vector<TPoint> result = Prefix(program.ws().pcur, program.ws().nCount);
  // Each curve gets a rule built from its own items. With one shared rule both closing lines would
  // end at the same point, which is the third mistake in the table.
  const RunMeasures want = MeasureRun(BuildDrawnCurve(input, RuleOf(command, c.closed, input)),
                                      BuildDrawnCurve(result, RuleOf(command, c.closed, result)));
  // Guards the case itself: if the command changed nothing, every distance would be zero and a
  // judge that compared the result with itself would pass too.
  ASSERT_GT(want.hausdorff.Max().value, 0) << "a case whose input and result differ";
  EXPECT_EQ(want.areaDefined, c.closed);

  // Fatal on purpose, since the next line dereferences the pointer.
  ASSERT_NE(program.judge().Last(), nullptr);
  ExpectSameMeasures(program.judge().Last()->measures, want);
  EXPECT_EQ(host.labels[LabelId::Measures], MeasuresText(want)) << c.fault;

  // The record: one row with these measures, the run's counts and command.
  const std::vector<Row> rows = Runs();
  ASSERT_EQ(rows.size(), 1u);
  // Only the measures are filled in, so of the formatted row just the measure columns mean
  // anything. The command and the counts are checked on their own below.
  RunLogRow formatted;
  formatted.measures = want;
  // Going through the formatter and the parser gives the expected cells as text, so the test need
  // not repeat how each column is rounded. A header followed by one row is a complete file, and
  // index 0 is its first data row.
  const Row wantRow = CsvRows(*ParseCsv(RunLogHeader() + FormatRunLogRow(formatted)))[0];
  for (const std::string& name : MeasureColumns())
    EXPECT_EQ(rows[0].at(name), wantRow.at(name)) << name;
  EXPECT_EQ(rows[0].at("command"), c.command);
  EXPECT_EQ(rows[0].at("input_count"), std::to_string(input.size()));
  EXPECT_EQ(rows[0].at("output_count"), std::to_string(result.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasuresOfARun, ::testing::ValuesIn(kJudgeCases), RowName());

// Every algorithm command of the table is judged and recorded, whatever its row.
TEST_F(Judging, EveryAlgorithmOfTheTableIsJudgedAndRecorded) {
  // One row per press is what the running count below relies on; a repeating SmartDecimation would
  // add more.
  host.checks[CheckSetting::AutoMode] = false;
  size_t runs = 0;
  for (const Command& c : Commands()) {
    if (!c.algorithm) continue;
    // Starts each command from the same input, so a decimation earlier in the table cannot leave
    // too few points for the next one. It also empties the label, so what ExpectJudged finds comes
    // from this command.
    program.Run("ResetPoints");
    ExpectCleared();
    program.Run(c);
    ExpectJudged();
    ++runs;
    const std::vector<Row> rows = Runs();
    // Stops the test on a wrong count, because back() on an empty vector is undefined.
    ASSERT_EQ(rows.size(), runs) << c.name;
    EXPECT_EQ(rows.back().at("command"), c.name);
    EXPECT_FALSE(rows.back().at("parameter").empty()) << c.name << " noted no parameter";
  }
  // The log holds one row per algorithm of the table, in the table's order:
  // none lost, repeated or rewritten by a later run.
  std::vector<std::string> recorded, algorithms;
  for (const Row& r : Runs()) recorded.push_back(r.at("command"));
  for (const Command& c : Commands()) {
    if (c.algorithm) algorithms.emplace_back(c.name);
  }
  EXPECT_EQ(recorded, algorithms);
}

// An action on the program and whether it replaces the polyline. The judgement belongs to a
// polyline, so clears is true exactly where the items are replaced or dropped.
struct InputCase {
  const char* fault;
  std::function<void(Program&, TestHost&)> act;
  bool clears;
};

const InputCase kInputCases[] = {
    {"InitRandom makes a new ring", [](Program& p, TestHost&) { p.Run("InitRandom"); }, true},
    {"Randomize makes a new ring",
     [](Program& p, TestHost& h) {
       h.checks[CheckSetting::Randomize] = true;
       p.Run("InitRandom");
     },
     true},
    {"ResetPoints brings the input back", [](Program& p, TestHost&) { p.Run("ResetPoints"); },
     true},
    {"a points file is loaded",
     [](Program& p, TestHost& h) {
       test_support::WriteBytes(h.PathOf("three.txt"), "1,1\n50,60\n90,10\n");
       p.FileDropped(h.PathOf("three.txt"));
     },
     true},
    {"a stroke replaces the polyline",
     [](Program& p, TestHost&) {
       p.DrawModeToggled(true);
       // Six distinct positions with the button down, from (100, 100) to (150, 125), enough for a
       // stroke that becomes the new polyline.
       for (int i = 0; i < 6; ++i) p.StrokeMove(100 + 10 * i, 100 + i * i, true);
       p.StrokeEnd();
     },
     true},
    {"draw mode down already drops the polyline (nCount 0)",
     [](Program& p, TestHost&) { p.DrawModeToggled(true); }, true},
    {"a picture is only a backdrop: the polyline stays",
     [](Program& p, TestHost& h) {
       // A failed ASSERT inside a lambda leaves only the lambda; the test body goes on, but the
       // test is already marked as failed.
       ASSERT_TRUE(test_support::SavePicture(h.PathOf("backdrop.bmp"),
                                             test_support::FlatImage(40, 30, clGreen), "BMP"));
       p.FileDropped(h.PathOf("backdrop.bmp"));
     },
     false},
    {"Clear wipes the surface, not the polyline", [](Program& p, TestHost&) { p.Clear(); }, false},
    {"a points file that is not there changes nothing",
     [](Program& p, TestHost& h) { p.FileDropped(h.PathOf("missing.txt")); }, false},
    {"STOP", [](Program& p, TestHost&) { p.Run("STOP"); }, false},
};

class NewInput : public Judging, public ::testing::WithParamInterface<InputCase> {};

// Judges one run, performs the action, then looks for either all signs of clearing or none of
// them.
TEST_P(NewInput, ClearsTheJudgementAndNothingElseDoes) {
  const InputCase& c = GetParam();
  program.Run("DouglasPeucker");
  ExpectJudged();
  // Taken after the run and before the action, so that a difference can only come from the action.
  const auto generation = program.judge().Generation();
  // Forgets the labels written by the run. Without this the count of zero expected below for a
  // harmless action could not hold, and an old entry could pass for a fresh write.
  host.ClearRecord();

  c.act(program, host);

  if (c.clears) {
    ExpectCleared();
    // Only a change is asked for, not a step of one: an action may pass through more than one
    // clearing.
    EXPECT_NE(program.judge().Generation(), generation) << "a view would not know to repaint";
  } else {
    EXPECT_NE(program.judge().Last(), nullptr) << c.fault;
    EXPECT_EQ(host.labels.count(LabelId::Measures), 0u) << c.fault;
    // An action that keeps the judgement must not move the generation either, or views would
    // repaint for nothing.
    EXPECT_EQ(program.judge().Generation(), generation);
  }
  EXPECT_EQ(Runs().size(), 1u) << "only the algorithm run is recorded";
}

INSTANTIATE_TEST_SUITE_P(Cases, NewInput, ::testing::ValuesIn(kInputCases), RowName());

TEST_F(Judging, ARefusedRunLeavesTheLastJudgement) {
  // Five points decimated by 2 leave 2: the next run is refused.
  Load(WritePoints("five.txt", "10,10\n200,20\n300,200\n150,300\n20,200\n"));
  host.checks[CheckSetting::AutoMode] = false;
  program.Run("SmartDecimation");
  // States the premise of the refusal: two points are below the minimum of three. If the
  // decimation kept more, the next run would be accepted and the test would check nothing.
  ASSERT_EQ(program.ws().nCount, 2);
  ExpectJudged();
  const std::string label = host.labels[LabelId::Measures];
  program.Run("DouglasPeucker");
  // The whole list is compared, so exactly one message is expected and the accepted run before it
  // showed none.
  EXPECT_EQ(host.messages, std::vector<std::string>{"nPoints must be minimum 3."});
  EXPECT_EQ(host.labels[LabelId::Measures], label);
  EXPECT_NE(program.judge().Last(), nullptr);
  EXPECT_EQ(Runs().size(), 1u) << "a refused run is no run";
}

TEST_F(Judging, AnEmptyResultHasNoDistance) {
  // Three points decimated by 5 leave none: only the closing line would be
  // drawn, and there is no point to draw it from.
  Load(WritePoints("three.txt", "10,10\n200,20\n300,200\n"));
  host.checks[CheckSetting::AutoMode] = false;
  // The step has to exceed the three points loaded, so that no item survives.
  host.spins[SpinSetting::KernelParam] = 5;
  program.Run("SmartDecimation");
  ASSERT_EQ(program.ws().nCount, 0);
  ASSERT_NE(program.judge().Last(), nullptr);
  // The judgement exists although the distance does not: the run took place and is shown and
  // recorded, only this figure is marked as undefined.
  EXPECT_FALSE(program.judge().Last()->measures.hausdorff.defined);
  // No point drawn, so no closing line either: the result is no closed curve.
  EXPECT_EQ(host.labels[LabelId::Measures],
            "Hausdorff: none (one curve is empty) \u00b7 length -100.0 % \u00b7 0 crossings");
  const std::vector<Row> rows = Runs();
  ASSERT_EQ(rows.size(), 1u);
  // An undefined figure is an empty cell, not 0, which would read as a perfect match. The count is
  // known and so is written as 0.
  EXPECT_EQ(rows[0].at("hausdorff"), "");
  EXPECT_EQ(rows[0].at("deviation_mean"), "");
  EXPECT_EQ(rows[0].at("output_count"), "0");
}

TEST_F(Judging, AChainAppendsARowPerRunAndNeverRewrites) {
  program.Run("SmartDecimation");  // the defaults: 200, then 101, 50 and 27 points
  std::vector<Row> rows = Runs();
  ASSERT_EQ(rows.size(), 3u);
  // Input count, output count and percentage of each run. The percentage is the share removed from
  // the first 200 points, not from the run's own input: 1 - 101/200 is 49.5 %, 1 - 50/200 is 75 %
  // and 1 - 27/200 is 86.5 %. Each output count is the next row's input count.
  const char* counts[][3] = {
      {"200", "101", "49.5000"}, {"101", "50", "75.0000"}, {"50", "27", "86.5000"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Row& r = rows[i];
    EXPECT_EQ(r.at("command"), "SmartDecimation");
    EXPECT_EQ(r.at("parameter"), "KernelParam");
    EXPECT_EQ(r.at("value"), "2");
    EXPECT_EQ(r.at("auto_mode"), "1");
    EXPECT_EQ(r.at("safe_limit"), "1");
    EXPECT_EQ(r.at("safe_percent"), "80");
    EXPECT_EQ(r.at("seed"), "2021");
    EXPECT_EQ(r.at("source"), "ring");
    EXPECT_EQ(r.at("ring_n"), "200");
    EXPECT_EQ(r.at("ring_r"), "180");
    EXPECT_EQ(r.at("ring_rr"), "45");
    EXPECT_EQ(r.at("input_count"), counts[i][0]);
    EXPECT_EQ(r.at("output_count"), counts[i][1]);
    EXPECT_EQ(r.at("percent"), counts[i][2]);
    EXPECT_FALSE(r.at("hausdorff").empty());
    // The algorithm's time is a part of the command's, so it may equal it but not exceed it.
    // Actual times vary and are not pinned.
    EXPECT_LE(std::stod(r.at("algorithm_ms")), std::stod(r.at("command_ms")));
  }
  // The label and the overlay show the chain's last run.
  ASSERT_NE(program.judge().Last(), nullptr);
  EXPECT_EQ(program.judge().Last()->result.vertices.size(), 27u);

  const std::string before = ReadBytes(host.PathOf(std::string(kRunsFile)));
  host.spins[SpinSetting::FilterThresh] = 500;
  program.Run("SmoothFFT");
  const std::string after = ReadBytes(host.PathOf(std::string(kRunsFile)));
  // The old content must be a byte-for-byte prefix of the new one. This also fails if the file
  // became shorter, and it catches a rewrite that would parse to the same rows.
  EXPECT_EQ(after.compare(0, before.size(), before), 0) << "the earlier rows were rewritten";
  rows = Runs();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].at("command"), "SmoothFFT");
  EXPECT_EQ(rows[3].at("parameter"), "FilterThresh");
  EXPECT_EQ(rows[3].at("value"), "500");
  EXPECT_EQ(rows[3].at("auto_mode"), "") << "the repeat settings are SmartDecimation's alone";
  EXPECT_EQ(rows[3].at("percent"), "") << "SmoothFFT shows no percentage";
  // The smoothing took the chain's 27 remaining points as its input, not the ring of 200.
  EXPECT_EQ(rows[3].at("input_count"), "27");
}

// An action that provides the input, and the cells its row must then hold. Columns left out of
// want are not checked, but source must be present because the test reads it.
struct SourceCase {
  const char* fault;
  std::function<void(Program&, TestHost&)> make;
  std::map<std::string, std::string> want;  // columns of the row
};

const SourceCase kSources[] = {
    {"the ring's settings when it was made, not as the boxes read later",
     [](Program& p, TestHost& h) {
       h.spins[SpinSetting::NumPoints] = 150;
       h.spins[SpinSetting::BLRadius] = 200;
       h.spins[SpinSetting::RndRange] = 30;
       h.seedText = "77";
       p.Run("InitRandom");
       // Changed after the ring was made and before the algorithm runs: the row must still say 200
       // and 30, so the settings have to be kept with the ring rather than read when the row is
       // written.
       h.spins[SpinSetting::BLRadius] = 90;
       h.spins[SpinSetting::RndRange] = 0;
     },
     {{"source", "ring"},
      {"ring_n", "150"},
      {"ring_r", "200"},
      {"ring_rr", "30"},
      {"points_file", ""},
      {"seed", "77"}}},
    {"a points file by the name it was loaded from, ResetPoints keeping it",
     [](Program& p, TestHost& h) {
       // The comma and the quotes in the name force the cell to be quoted and its quotes doubled,
       // so the path also tests the escaping.
       test_support::WriteBytes(h.PathOf("my, \"best\" points.txt"), "1,1\n50,60\n90,10\n40,40\n");
       p.FileDropped(h.PathOf("my, \"best\" points.txt"));
       p.Run("ResetPoints");
     },
     {{"source", "file"}, {"ring_n", ""}, {"ring_r", ""}, {"ring_rr", ""}}},
    {"a stroke",
     [](Program& p, TestHost&) {
       p.DrawModeToggled(true);
       // The heights go 100, 130, 160 and start over, so the stroke is a zigzag. Eight moves are
       // sent and the row is expected to count seven input items.
       for (int i = 0; i < 8; ++i) p.StrokeMove(100 + 20 * i, 100 + (i % 3) * 30, true);
       p.StrokeEnd();
     },
     {{"source", "stroke"}, {"ring_n", ""}, {"points_file", ""}, {"input_count", "7"}}},
    {"the seed text exactly as typed, commas, quotes and line breaks included",
     [](Program&, TestHost& h) { h.seedText = " 20,\"21\"\r\nnext line "; },
     {{"seed", " 20,\"21\"\r\nnext line "}, {"source", "ring"}}},
};

class RecordOfARun : public Judging, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(RecordOfARun, NamesItsSourceAndSeed) {
  const SourceCase& c = GetParam();
  c.make(program, host);
  program.Run("DouglasPeucker");
  const std::vector<Row> rows = Runs();
  ASSERT_EQ(rows.size(), 1u);
  for (const auto& [column, value] : c.want)
    EXPECT_EQ(rows[0].at(column), value) << column << ": " << c.fault;
  // The full path depends on the host's folder, known only while the test runs, so it cannot stand
  // in the static table.
  if (c.want.at("source") == "file") {
    EXPECT_EQ(rows[0].at("points_file"), host.PathOf("my, \"best\" points.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordOfARun, ::testing::ValuesIn(kSources), RowName());

TEST_F(Judging, TheAlgorithmTimeLeavesOutThePumpsTheCommandTimeDoesNot) {
  // The count search pumps at each of its two steps; a pump that takes
  // 60 ms (a repaint, the user's clicks) is the command's time, not the
  // algorithm's.
  host.checks[CheckSetting::AutoMode] = false;
  // Every pump of the run is slow: the search's two and the drawing's two.
  int slowPumps = 0;
  // Installed just before the run, so pumps from the set-up are not counted. The counter is
  // captured by reference and must outlive the run.
  host.onPump = [&](int) {
    ++slowPumps;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  };
  program.Run("SmartDecimation");
  // More than the search's own two, so that at least one pump of the drawing was slowed as well.
  ASSERT_GE(slowPumps, 3);
  const std::vector<Row> rows = Runs();
  ASSERT_EQ(rows.size(), 1u);
  // A sleep lasts at least as long as asked, so a single pump counted in the algorithm's time
  // would already bring it to 60 ms.
  EXPECT_LT(std::stod(rows[0].at("algorithm_ms")), 60.0);
  // The bound grows with the pumps counted: four of them make at least 240 ms.
  EXPECT_GE(std::stod(rows[0].at("command_ms")), 60.0 * slowPumps);
}

// Builds its own program, since the output folder is chosen at construction. The host is declared
// first because the program works on it and locals are destroyed in reverse order.
TEST(RunJudgementWithoutFolder, IsShownButNotRecorded) {
  TestHost host;
  Program program(host, OutputFolder::Missing("no link"));
  program.Start();
  program.Run("DouglasPeucker");
  EXPECT_NE(program.judge().Last(), nullptr);
  EXPECT_FALSE(host.labels[LabelId::Measures].empty());
  EXPECT_TRUE(test_support::DirectoryNames(host.TempDir()).empty())
      << "nothing is written anywhere";
}

// The label's text, from figures worked by hand.
struct TextCase {
  const char* fault;
  std::function<void(RunMeasures&)> set;
  std::string text;
};

// The unrounded figures show the rounding: 4.123 becomes 4.12, 2.3 becomes 2.30 and -3.21 becomes
// -3.2. The crossings are left at their default, which the label gives as 0 crossings.
RunMeasures Worked() {
  RunMeasures m;
  m.hausdorff.defined = true;
  m.hausdorff.inputToResult.value = 4.123;
  m.hausdorff.resultToInput.value = 2.3;
  m.deviation = {200, 4.1, 1.034, 1.4};
  m.lengthChangePercent = -3.21;
  m.areaDefined = true;
  m.areaChangePercent = -0.84;
  return m;
}

const TextCase kTexts[] = {
    {"a typical smoothing run, every figure present", [](RunMeasures&) {},
     "Hausdorff 4.12 px (4.12 / 2.30) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 length -3.2 % \u00b7 "
     "area -0.8 % "
     "\u00b7 0 crossings"},
    {"the larger direction first in the headline, the brackets keep their order",
     [](RunMeasures& m) { m.hausdorff.resultToInput.value = 7.5; },
     "Hausdorff 7.50 px (4.12 / 7.50) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 length -3.2 % \u00b7 "
     "area -0.8 % "
     "\u00b7 0 crossings"},
    {"a growth carries its sign; a change that rounds to zero none",
     [](RunMeasures& m) {
       m.lengthChangePercent = 12.34;
       // Rounded to one decimal this is zero, and the text must be 0.0, with neither a minus nor a
       // plus.
       m.areaChangePercent = -0.04;
     },
     "Hausdorff 4.12 px (4.12 / 2.30) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 length +12.3 % "
     "\u00b7 area 0.0 % "
     "\u00b7 0 crossings"},
    {"an open curve has no area; one crossing is singular; touchings shown when there are some",
     [](RunMeasures& m) {
       m.areaDefined = false;
       m.areaChangePercent.reset();
       m.resultCrossings = {1, 3};
     },
     "Hausdorff 4.12 px (4.12 / 2.30) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 length -3.2 % \u00b7 "
     "1 crossing "
     "\u00b7 3 touchings"},
    {"a change from a zero length does not exist",
     [](RunMeasures& m) {
       m.lengthChangePercent.reset();
       // areaDefined stays true here, so the area must vanish from the label because its
       // percentage is absent, not because the curve is open.
       m.areaChangePercent.reset();
       m.resultCrossings = {2, 1};
     },
     "Hausdorff 4.12 px (4.12 / 2.30) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 2 crossings \u00b7 1 "
     "touching"},
    {"a count stopped at its cap read as exact, or touchings named that were not counted",
     [](RunMeasures& m) {
       // At the cap the count is only a lower bound, so the label puts a greater-or-equal sign
       // before 10000 and says nothing of touchings.
       m.resultCrossings = {kMeasuredCrossingCap, 0, true};
     },
     "Hausdorff 4.12 px (4.12 / 2.30) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 length -3.2 % \u00b7 "
     "area -0.8 % \u00b7 \u226510000 crossings"},
    {"the highest exact count taken for a capped one",
     [](RunMeasures& m) {
       // One below the cap is still exact: 9999 appears without the sign, and the touchings are
       // shown again.
       m.resultCrossings = {kMeasuredCrossingCap - 1, 2, false};
     },
     "Hausdorff 4.12 px (4.12 / 2.30) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 length -3.2 % \u00b7 "
     "area -0.8 % \u00b7 9999 crossings \u00b7 2 touchings"},
};

TEST(MeasuresText, ShowsEachFigureThatExists) {
  for (const TextCase& c : kTexts) {
    // A fresh copy for each case, so a change made by one does not reach the next.
    RunMeasures m = Worked();
    c.set(m);
    EXPECT_EQ(MeasuresText(m), c.text) << c.fault;
  }
}

// Every run is also measured against the chain's original input: the items
// current when the first run after the last new input began.
struct OriginalCase {
  const char* fault;
  // Pressed in order; "Undo" undoes the last press.
  std::vector<const char*> presses;
  // Of the last run: whether its input was the original (no second measure).
  bool lastStartsTheChain;
};

// Each list has to end with a command, not with Undo: the test measures by the last command run
// and compares with the polyline as it stands at the end.
const OriginalCase kOriginalCases[] = {
    {"the second run measured against its own input, not the ring",
     {"DouglasPeucker", "SmoothFIR"},
     false},
    {"a three-step chain forgets its original after the second step",
     {"SmoothFIR", "DouglasPeucker", "SmartDecimation"},
     false},
    {"ResetPoints does not start a new chain",
     {"DouglasPeucker", "ResetPoints", "SmoothFIR"},
     true},
    {"undo to the chain's middle loses its original",
     {"SmoothFIR", "DouglasPeucker", "Undo", "SmartDecimation"},
     false},
};

class AgainstTheOriginal : public Judging, public ::testing::WithParamInterface<OriginalCase> {};

TEST_P(AgainstTheOriginal, IsTheResultMeasuredAgainstTheChainsFirstInput) {
  const OriginalCase& c = GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  host.spins[SpinSetting::KernelParam] = 6;
  // Copied before the first press, as this is the input the whole chain is to be measured against.
  const std::vector<TPoint> ring = Prefix(program.ws().pcur, program.ws().nCount);
  std::vector<TPoint> lastInput;
  const Command* last = nullptr;
  for (const char* press : c.presses) {
    if (std::string(press) == "Undo") {
      program.Undo();
      continue;
    }
    // Overwritten at each run, so after the loop it holds the input of the last one.
    lastInput = Prefix(program.ws().pcur, program.ws().nCount);
    program.Run(CommandNamed(press));
    last = &CommandNamed(press);
  }
  const RunJudgement* judged = program.judge().Last();
  ASSERT_NE(judged, nullptr);
  ASSERT_NE(judged->original, nullptr);
  // Also holds after ResetPoints, which brings the same ring back as the start of a new chain.
  EXPECT_EQ(*judged->original, ring) << c.fault;
  const std::vector<TPoint> result = Prefix(program.ws().pcur, program.ws().nCount);
  EXPECT_EQ(judged->againstOriginal.has_value(), !c.lastStartsTheChain) << c.fault;
  // Both curves are drawn by the last command's rule, even if an earlier command of the chain
  // draws differently. The value true matches the ClosedCurve setting, which this test leaves at
  // its default.
  const RunMeasures want = MeasureRun(BuildDrawnCurve(ring, RuleOf(*last, true, ring)),
                                      BuildDrawnCurve(result, RuleOf(*last, true, result)));
  // Asked in both cases: for the first run of a chain the optional is empty, and the accessor must
  // still give measures against the ring.
  ExpectSameMeasures(judged->AgainstOriginal(), want);
  if (!c.lastStartsTheChain) {
    // Without this difference the step's measures and the chain's would be equal, and mixing them
    // up would go unnoticed.
    EXPECT_NE(lastInput, ring) << "a case whose step input is not the ring";
  }

  // The record's last columns say the same.
  const std::vector<Row> rows = Runs();
  ASSERT_FALSE(rows.empty());
  RunLogRow formatted;
  // Only the count and the second set of measures are filled in, so just the columns starting with
  // original_ are compared.
  formatted.originalCount = static_cast<int32_t>(ring.size());
  formatted.againstOriginal = want;
  const Row wantRow = CsvRows(*ParseCsv(RunLogHeader() + FormatRunLogRow(formatted)))[0];
  for (const char* name : {"original_count", "original_hausdorff", "original_hausdorff_upper",
                           "original_deviation_mean", "original_deviation_rms",
                           "original_length_change_percent", "original_area_change_percent"})
    EXPECT_EQ(rows.back().at(name), wantRow.at(name)) << name << ": " << c.fault;
}

INSTANTIATE_TEST_SUITE_P(Chains, AgainstTheOriginal, ::testing::ValuesIn(kOriginalCases),
                         RowName());

}  // namespace
}  // namespace pelorin::testing
