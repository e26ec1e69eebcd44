// pelorin-batch through its real process: every catalogue algorithm and a
// chain against the core's own results, bad inputs and their exit codes,
// the help, side-by-side inputs, and the sweep's rows against single runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Algorithms.h"
#include "core/Ring.h"
#include "io/RunLog.h"
#include "io/VerticesFile.h"
#include "tests/cli/BatchProcess.h"
#include "tests/support/Csv.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace pelorin::testing {
namespace {

using test_support::CsvRows;
using test_support::ParseCsv;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

std::string VerticesText(const std::vector<TPoint>& points) {
  std::string text;
  for (const TPoint& p : points) text += FormatVertex(p) + "\r\n";
  return text;
}

// Without a precision, to_chars writes the fewest digits that read back as the same double, so the
// program gets exactly the value the core is called with: 64.0 becomes 64 and 1.5 stays 1.5. Fixed
// notation keeps 100000 from turning into 1e+05.
std::string Shortest(double v) {
  char text[400];  // fixed notation of any double fits
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  // to_chars writes no terminating zero, so the end is taken from r.ptr.
  return std::string(text, r.ptr);
}

// Two strokes, the second after a separator line.
constexpr const char* kTwoStrokes =
    "10,10\n60,15\n90,70\n40,90\n45,120\n80,140\n120,130\n150,160\n140,200\n"
    "100,230\n60,220\n30,180\nstroke\n200,200\n260,210\n300,290\n330,250\n"
    "350,300\n320,340\n280,330\n250,360\n";

// Each test gets a fresh fixture and so a directory of its own, which holds its inputs, its
// results and the two capture files of the last run.
class BatchCli : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.Path(name);
    WriteBytes(path, text);
    return path;
  }
  BatchResult Batch(const std::vector<std::string>& args) { return RunBatch(args, dir.Root()); }
  TempDir dir{"pelorin-batch"};
};

// Every entry of the catalogue, by its short name at its preset and at the
// top of its range, on the default ring and on a file with a separator: the
// program's points are the core's.
TEST_F(BatchCli, EveryAlgorithmGivesTheCoresPoints) {
  const std::string file = Write("two.txt", kTwoStrokes);
  std::vector<TPoint> fileItems;
  // Steps through the text line by line; each line ends in a newline, the last included, so strchr
  // finds one. The line "stroke" holds no number, so sscanf returns 0 and a separator is added,
  // which makes 12 + 1 + 8 = 21 items.
  for (const char* line = kTwoStrokes; *line;) {
    int x = 0, y = 0;
    if (std::sscanf(line, "%d,%d", &x, &y) == 2)
      fileItems.push_back({x, y});
    else
      fileItems.push_back(kSeparator);
    line = std::strchr(line, '\n') + 1;
  }
  const std::vector<TPoint> ring = RingPoints(2021, 200, 180, 45);
  for (const Algorithm& a : Algorithms()) {
    // The upper value is capped at 64, so the factor of sd, whose range ends at 128, runs at 64.
    // That is enough to reach the refusal below: 21 / 64 leaves no points.
    for (const double value : {a.parameter.preset, std::min(a.parameter.max, 64.0)}) {
      for (const bool fromFile : {false, true}) {
        const std::vector<TPoint>& items = fromFile ? fileItems : ring;
        std::vector<std::string> args{"run"};
        if (fromFile)
          args.push_back(file);
        else
          args.insert(args.end(), {"--ring", "2021,200,180,45"});
        args.insert(args.end(), {"--chain", std::string(a.shortName) + ":" + Shortest(value)});
        std::string expected;
        try {
          // The core is asked first, since its answer decides which outcome the program must show:
          // these points with status 0, or this refusal with status 1. The last argument is the
          // closed flag, matching a run without --open.
          expected = VerticesText(RunAlgorithm(a, items, value, true));
        } catch (const std::invalid_argument& e) {
          // The core refuses (a decimation below 3 points): so must the program.
          const BatchResult r = Batch(args);
          EXPECT_EQ(r.status, 1) << a.name << " " << value;
          EXPECT_NE(r.err.find(e.what()), std::string::npos) << r.err;
          continue;
        }
        const BatchResult r = Batch(args);
        EXPECT_EQ(r.status, 0) << a.name << " " << value << ": " << r.err;
        EXPECT_EQ(r.out, expected) << a.name << " " << value << (fromFile ? " file" : " ring")
                                   << ": the program's points differ from the core's";
      }
    }
  }
}

struct ChainRow {
  const char* chain;
  // false adds --open to the command line.
  bool closed;
  const char* fault;
};

const ChainRow kChains[] = {
    {"dp:2,sd:2,fir:8,fft:200", true, "a step runs on the input instead of the step before"},
    {"fft:3000,dp:5.5", false, "--open or a fractional tolerance is lost"},
    {"SmoothFIR:4,DouglasPeucker", true, "long names or a left-out parameter are refused"},
};

TEST_F(BatchCli, AChainAppliesEachStepToTheResultBefore) {
  const std::vector<TPoint> ring = RingPoints(7, 500, 120, 30);
  for (const ChainRow& row : kChains) {
    std::vector<TPoint> points = ring;
    std::string text = row.chain;
    // Takes the chain apart, one name and optional value a step. The last step has no comma, so
    // its end is the end of the text; begin then passes text.size(), which ends the loop.
    for (size_t begin = 0; begin <= text.size();) {
      size_t end = text.find(',', begin);
      if (end == std::string::npos) end = text.size();
      const std::string step = text.substr(begin, end - begin);
      const size_t colon = step.find(':');
      // For a step without a colon, substr(0, npos) is the whole step, and the preset stands in
      // for the value.
      const Algorithm* a = FindAlgorithm(step.substr(0, colon));
      ASSERT_NE(a, nullptr) << step;
      const double value =
          colon == std::string::npos ? a->parameter.preset : std::stod(step.substr(colon + 1));
      // Writes back into points, so the next step starts from this result; a program that ran each
      // step on the ring would differ from here on.
      points = RunAlgorithm(*a, points, value, row.closed);
      begin = end + 1;
    }
    const std::string out = dir.Path("chain.txt");
    std::vector<std::string> args{"run",   "--ring", "7,500,120,30", "--chain", row.chain,
                                  "--out", out};
    if (!row.closed) args.push_back("--open");
    const BatchResult r = Batch(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(out), VerticesText(points)) << row.chain << ": " << row.fault;
  }
}

struct BadRun {
  std::vector<std::string> args;  // "@name" is the file of that name in the test's directory
  int status;
  const char* message;  // a part of stderr ("@" expands as in args)
  const char* fault;
};

// Status 1 stands for inputs that cannot be read or run, status 2 for a command line that is
// refused. Two points in a file give 1, while a --ring of two points gives 2.
TEST_F(BatchCli, BadInputsAndUsageErrorsSayWhatAndExitAsDocumented) {
  Write("good.txt", "1,1\n50,1\n50,50\n1,50\n");
  Write("bad.txt", "1,1\n50,1\n\n12a, 7\n1,50\n");
  Write("two.txt", "1,1\n50,1\n");
  std::string many;
  // Runs one past the capacity: 32769 lines where 32768 fit. The points are laid out in rows of
  // 400, so no two are equal.
  for (int i = 0; i <= kCapacity; ++i)
    many += std::to_string(i % 400) + "," + std::to_string(i / 400) + "\n";
  Write("many.txt", many);
  std::filesystem::create_directory(dir.Path("folder"));
  std::filesystem::create_directory(dir.Path("sub"));
  // Has the same base name as good.txt, so with --out-dir both results would go to out/good.txt.
  Write("sub/good.txt", "1,1\n50,1\n50,50\n");
  const BadRun kBad[] = {
      {{"run", "@missing.txt", "--chain", "dp"},
       1,
       "@missing.txt: no such file",
       "a missing file is not named"},
      {{"run", "@bad.txt", "--chain", "dp"},
       1,
       "@bad.txt: line 4: x \"12a\" is not an integer",
       "an unreadable number passes as 0, or the line counts skip blank lines"},
      {{"run", "@many.txt", "--chain", "dp"},
       1,
       "line 32769: more than 32768 items",
       "a file with more items than fit is cut or accepted"},
      {{"run", "@two.txt", "--chain", "fir"},
       1,
       "@two.txt: SmoothFIR needs at least 3 points, got 2",
       "too few points reach an algorithm"},
      {{"run", "@folder", "--chain", "dp"},
       1,
       "Cannot open file \"@folder\"",
       "a directory is read as a points file"},
      {{"run", "@good.txt", "@bad.txt", "--chain", "dp", "--out-dir", "@out"},
       1,
       "1 of 2 inputs failed",
       "one failing input fails the others or passes silently"},
      {{"run", "@good.txt", "--chain", "zz:2"},
       2,
       "no algorithm is called \"zz\"",
       "an unknown algorithm is skipped"},
      {{"run", "@good.txt", "--chain", "sd:1"},
       2,
       "sd: the factor \"1\" lies outside 2 .. 128",
       "a parameter out of range runs"},
      {{"run", "@good.txt", "--chain", "fir:2.5"},
       2,
       "must be a whole number",
       "a fractional window is rounded silently"},
      {{"run", "@good.txt", "--chain", "dp:,fir"},
       2,
       "the tolerance \"\" is not a number",
       "an empty parameter reads as 0"},
      {{"run", "@good.txt"}, 2, "run needs --chain", "a run without a chain does nothing quietly"},
      {{"run", "--chain", "dp"}, 2, "run needs an input", "no input passes"},
      {{"run", "--ring", "2021,2,180,45", "--chain", "dp"},
       2,
       "the ring's NumPoints 2 lies outside 3 .. 32768",
       "a ring outside the boxes is made"},
      {{"run", "--ring", "2021,200,180", "--chain", "dp"},
       2,
       "--ring takes SEED,N,R,RR",
       "a short --ring argument is filled in"},
      {{"run", "@good.txt", "--chain", "dp", "--out", "@x.bmp"},
       2,
       "the name must end in .txt, .csv, .svg or .png",
       "an unknown format is written as text"},
      {{"run", "@good.txt", "@bad.txt", "--chain", "dp"},
       2,
       "several inputs need --out",
       "several results are mixed on stdout"},
      {{"run", "@good.txt", "@sub/good.txt", "--chain", "dp", "--out-dir", "@out"},
       2,
       "two inputs would both write",
       "one result overwrites another"},
      {{"run", "@good.txt", "--chain", "dp", "--out-dir", "@"},
       2,
       "would replace the input",
       "a result overwrites its own input"},
      {{"run", "@good.txt", "--chain", "dp", "--frobnicate"},
       2,
       "unknown option --frobnicate",
       "an unknown option is ignored"},
      {{"sweep", "@good.txt", "--algorithm", "dp", "--from", "-1", "--to", "4"},
       2,
       "--from -1: the tolerance of dp lies in 0 .. 100000",
       "a sweep outside the range runs"},
      {{"sweep", "@good.txt", "--algorithm", "dp", "--from", "0", "--to", "4", "--log-scale"},
       2,
       "--log-scale needs --from and --to above 0",
       "a log sweep from 0 gives NaN rows"},
      {{"sweep", "@two.txt", "--algorithm", "dp", "--from", "1", "--to", "4"},
       1,
       "DouglasPeucker needs at least 3 points, got 2",
       "a failing sweep exits 0"},
      {{"frob"}, 2, "unknown subcommand \"frob\"", "an unknown subcommand runs something"},
      {{}, 2, "no subcommand", "no arguments crash or pass"},
  };
  // Puts the test's directory and a slash in place of each @. After the insertion, at stands on
  // that slash, so the next search begins behind it and an @ in the directory's own path is left
  // alone.
  auto expand = [this](std::string s) {
    for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + 1)) {
      s.replace(at, 1, dir.Root() + "/");
      at += dir.Root().size();
    }
    // A lone @ would end in a slash; without it the argument is the plain directory.
    if (!s.empty() && s.back() == '/') s.pop_back();
    return s;
  };
  std::filesystem::create_directory(dir.Path("out"));
  for (const BadRun& bad : kBad) {
    std::vector<std::string> args;
    for (const std::string& a : bad.args) args.push_back(expand(a));
    const BatchResult r = Batch(args);
    EXPECT_EQ(r.status, bad.status) << bad.fault << "\n" << r.err;
    EXPECT_NE(r.err.find(expand(bad.message)), std::string::npos)
        << bad.fault << "\nstderr: " << r.err;
  }
  // The good input of the mixed run was written all the same, and the bad
  // one named with its reason.
  EXPECT_TRUE(std::filesystem::exists(dir.Path("out/good.txt")));
  // As the window reads it: the unreadable x is 0.
  const BatchResult lenient = Batch({"run", dir.Path("bad.txt"), "--chain", "fir:2", "--lenient"});
  EXPECT_EQ(lenient.status, 0) << lenient.err;
  // Five lines give four points: the blank one adds no item, and "12a, 7" becomes (0, 7) with its
  // y kept.
  const std::vector<TPoint> asWindow{{1, 1}, {50, 1}, {0, 7}, {1, 50}};
  EXPECT_EQ(lenient.out, VerticesText(RunAlgorithm(*FindAlgorithm("fir"), asWindow, 2, true)))
      << "--lenient does not read as the window does";
}

TEST_F(BatchCli, HelpListsSubcommandsEveryAlgorithmAndAnExample) {
  const BatchResult r = Batch({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* part : {"pelorin-batch run", "pelorin-batch sweep", "Examples:", "Exit status"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  for (const Algorithm& a : Algorithms()) {
    const std::string line = "  " + std::string(a.shortName) + " (" + std::string(a.name) + ")";
    const size_t at = r.out.find(line);
    ASSERT_NE(at, std::string::npos) << a.name << " is missing from --help";
    // Cuts the entry to its single line, so the range and preset must stand beside the name and a
    // neighbour's figures cannot satisfy the check.
    const std::string entry = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NE(entry.find(std::string(a.parameter.name) + " " + Shortest(a.parameter.min) + " .. " +
                         Shortest(a.parameter.max)),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("preset " + Shortest(a.parameter.preset)), std::string::npos) << entry;
  }
  // -h after run must give the general help, word for word, although the input and --chain that
  // run needs are absent.
  EXPECT_EQ(Batch({"run", "-h"}).out, r.out) << "help after a subcommand differs";
}

// Inputs side by side: each result is the one a run of that input alone
// gives, written beside the others, and the log holds every input's rows.
TEST_F(BatchCli, SeveralInputsRunSideBySide) {
  std::vector<std::string> args{"run"};
  std::vector<std::string> stems;
  // Different seeds and sizes, 300 to 550 points, make the six inputs differ, so a mix-up between
  // them shows.
  for (int i = 0; i < 6; ++i) {
    std::string text;
    for (const TPoint& p : RingPoints(100 + i, 300 + 50 * i, 150, 40))
      text += std::to_string(p.x) + "," + std::to_string(p.y) + "\n";
    const std::string name = "in" + std::to_string(i);
    args.push_back(Write(name + ".txt", text));
    stems.push_back(name);
  }
  args.insert(args.end(), {"--ring", "5,1000,200,45"});
  stems.push_back("ring-5-1000-200-45");
  std::filesystem::create_directory(dir.Path("out"));
  args.insert(args.end(), {"--chain", "dp:1.5,fir:4", "--out-dir", dir.Path("out"), "--log",
                           dir.Path("runs.csv")});
  const BatchResult all = Batch(args);
  ASSERT_EQ(all.status, 0) << all.err;
  // Skips "run" and takes the six file paths; the ring is the seventh entry of stems and has no
  // path here.
  const std::vector<std::string> inputs(args.begin() + 1, args.begin() + 7);
  for (size_t i = 0; i < stems.size(); ++i) {
    std::vector<std::string> one{"run"};
    if (i < inputs.size())
      one.push_back(inputs[i]);
    else
      one.insert(one.end(), {"--ring", "5,1000,200,45"});
    one.insert(one.end(), {"--chain", "dp:1.5,fir:4"});
    // With one input and no --out the result goes to stdout, which is compared byte for byte with
    // the file of the joint run.
    const BatchResult alone = Batch(one);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(ReadBytes(dir.Path("out/" + stems[i] + ".txt")), alone.out)
        << stems[i] << ": a result run beside others differs from one run alone";
  }
  const auto records = ParseCsv(ReadBytes(dir.Path("runs.csv")));
  ASSERT_TRUE(records.has_value()) << "runs.csv is not RFC 4180";
  const std::string header = RunLogHeader();
  EXPECT_EQ(ReadBytes(dir.Path("runs.csv")).substr(0, header.size()), header);
  std::map<std::string, std::vector<std::string>> commandsBySource;
  // The three joined fields must differ from input to input, or two inputs would fall into one
  // group and the size check would fail. Grouping lets rows of different inputs interleave in the
  // log, while the order within one input still counts.
  for (const auto& row : CsvRows(*records))
    commandsBySource[row.at("source") + row.at("points_file") + row.at("ring_n")].push_back(
        row.at("command"));
  EXPECT_EQ(commandsBySource.size(), stems.size()) << "an input's rows are missing";
  for (const auto& [source, commands] : commandsBySource)
    EXPECT_EQ(commands, (std::vector<std::string>{"DouglasPeucker", "SmoothFIR"}))
        << source << ": an input's rows are missing, repeated or out of order";
}

struct SweepRow {
  const char* algorithm;
  const char* from;
  const char* to;
  // Text, as it goes on the command line; it is also the number of rows expected.
  const char* steps;
  bool logScale;
  const char* fault;
};

// Four even steps from 2 to 40 would fall at 14.67 and 27.33 between the ends. A run refuses a
// fractional window, so the sweep must report the rounded value for the single run to accept it.
const SweepRow kSweeps[] = {
    {"dp", "0.5", "64", "7", true, "a step's measures or count differ from a run at its value"},
    {"fir", "2", "40", "4", false, "a whole parameter is not rounded as a run takes it"},
    {"fft", "50", "5000", "3", true, "the smoother's sweep differs from its runs"},
};

// A sweep row equals a single run at that parameter: the kept points are the
// run's result count and every measure, written as runs.csv writes it, is
// the run's --log field of the same name.
TEST_F(BatchCli, EachSweepRowEqualsASingleRun) {
  for (const SweepRow& s : kSweeps) {
    std::vector<std::string> args{
        "sweep", "--ring", "2021,200,180,45", "--algorithm", s.algorithm, "--from", s.from,
        "--to",  s.to,     "--steps",         s.steps};
    if (s.logScale) args.push_back("--log-scale");
    const BatchResult sweep = Batch(args);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const auto records = ParseCsv(sweep.out);
    ASSERT_TRUE(records.has_value()) << sweep.out;
    const auto rows = CsvRows(*records);
    ASSERT_EQ(rows.size(), static_cast<size_t>(std::stoi(s.steps))) << s.fault;
    for (const auto& row : rows) {
      const std::string log = dir.Path("single.csv");
      // Exactly one row is expected in the log below, so the file of the step before must be gone
      // in case a run adds to an existing log.
      std::filesystem::remove(log);
      // The parameter is handed over as the text the sweep printed, so the row must give it with
      // enough digits to repeat the same result.
      const BatchResult single =
          Batch({"run", "--ring", "2021,200,180,45", "--chain",
                 std::string(s.algorithm) + ":" + row.at("parameter"), "--log", log});
      ASSERT_EQ(single.status, 0) << single.err;
      const auto logRows = CsvRows(*ParseCsv(ReadBytes(log)));
      ASSERT_EQ(logRows.size(), 1u);
      const auto& run = logRows[0];
      EXPECT_EQ(row.at("kept"), run.at("output_count"))
          << s.algorithm << " " << row.at("parameter") << ": " << s.fault;
      for (const auto& [name, value] : row) {
        // These two are not looked up by name: the first chose the run, and kept was compared with
        // output_count above.
        if (name == "parameter" || name == "kept") continue;
        ASSERT_TRUE(run.count(name)) << name << " is no runs.csv column";
        // stod would throw on an empty text; a measure left blank in the sweep must be blank in
        // the log too.
        if (value.empty()) {
          EXPECT_EQ(run.at(name), "") << name;
          continue;
        }
        // The log's own decimals: the sweep's exact figure rounds to its field.
        const std::string& field = run.at(name);
        const size_t point = field.find('.');
        // Counts the digits after the point: 3.250 has size 5 and its point at 1, so 5 - 1 - 1 =
        // 3, and a sweep value of 3.24987 printed with three decimals matches.
        const int decimals = point == std::string::npos ? 0 : int(field.size() - point - 1);
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, std::stod(value));
        EXPECT_EQ(text, field) << s.algorithm << " " << row.at("parameter") << " " << name << ": "
                               << s.fault;
      }
    }
  }
}

TEST_F(BatchCli, SweepPlotDrawsBothFiguresOverTheKeptPoints) {
  const std::string plot = dir.Path("dp.svg");
  const BatchResult r =
      Batch({"sweep", "--ring", "2021,200,180,45", "--algorithm", "dp", "--from", "0.5", "--to",
             "64", "--steps", "12", "--log-scale", "--plot", plot});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = ReadBytes(plot);
  // rfind from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  for (const char* series : {"class=\"hausdorff\"", "class=\"deviation_rms\""}) {
    // The search for the d attribute starts here, so a path has to carry its class ahead of its d.
    const size_t at = svg.find(series);
    ASSERT_NE(at, std::string::npos) << series << " is not drawn";
    // The closing quote is searched from 3 characters in, past the opening d=" itself.
    const std::string d = svg.substr(
        svg.find("d=\"", at), svg.find("\"", svg.find("d=\"", at) + 3) - svg.find("d=\"", at));
    // One vertex a step: the path's moves and lines.
    int vertices = 0;
    // The condition adds 1 for an M or an L. One move and eleven lines make 12; a break in the
    // line that turns an L into an M leaves the count the same.
    for (const char c : d) vertices += c == 'M' || c == 'L';
    EXPECT_EQ(vertices, 12) << series << ": a step is missing from the plot";
  }
  EXPECT_NE(svg.find("</svg>"), std::string::npos) << "the plot is cut short";
}

}  // namespace
}  // namespace pelorin::testing
