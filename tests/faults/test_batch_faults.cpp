// Faults found by attacking pelorin-batch: each row the command line, what
// it must exit with, print and say, and the wrong behaviour it guards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/BatchProcess.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace pelorin::testing {
namespace {

// A row passes when the exit status, the presence of output and the message all agree; the fault
// text is only shown when one of them does not.
struct BatchFault {
  std::vector<std::string> args;  // "@" starts a name in the test's directory
  int status;
  bool printsPoints;    // whether anything reaches stdout
  const char* message;  // a part of stderr ("@" as in args)
  const char* fault;
};

// Status 2 goes with arguments refused as written, such as a tolerance of nan; status 1 with
// well-formed ones that fail on a file or on the points, as in the sweep, where 200 / 128 leaves 1
// point.
const BatchFault kFaults[] = {
    {{"run", "--ring", "1,200,180,45", "--chain", "dp", "--log", "@logdir"},
     1,
     false,
     "Cannot create file \"@logdir\". Is a directory",
     "a log that cannot be written still prints the input's points as if it succeeded"},
    {{"run", "--ring", "1,200,180,45", "--chain", "dp", "--out-dir", "@missing/dir"},
     1,
     false,
     "Cannot create file \"@missing/dir/ring-1-200-180-45.txt\". No such file or directory",
     "an output folder that does not exist passes silently"},
    {{"run", "@empty.txt", "--chain", "dp"},
     1,
     false,
     "@empty.txt: DouglasPeucker needs at least 3 points, got 0",
     "an empty file is not named with its reason"},
    {{"run", "--ring", "1,200,180,45", "--chain", "dp:nan"},
     2,
     false,
     "the tolerance \"nan\" is not a number",
     "a NaN tolerance reaches the split"},
    {{"run", "--ring", "1,200,180,45", "--chain", "dp:1e999"},
     2,
     false,
     "the tolerance \"1e999\" is not a number",
     "an overflowing tolerance becomes infinity"},
    {{"run", "--ring", "1,200,180,45", "--chain", "dp:2", "--out", "-"},
     2,
     false,
     "--out -: the name must end in",
     "\"-\" as --out writes a file named -"},
    {{"sweep", "--ring", "1,200,180,45", "--algorithm", "sd", "--from", "2", "--to", "128",
      "--steps", "5"},
     1,
     false,
     "a decimation by 128 leaves 1 of 200 points",
     "a sweep past what the input allows prints rows without saying a step failed"},
};

TEST(BatchFaults, EachAttackEndsAsItShould) {
  test_support::TempDir dir("pelorin-batch-faults");
  // The rows rely on this empty file and on logdir being a directory. The folder "missing" is
  // deliberately not created, as its row needs the open to fail.
  test_support::WriteBytes(dir.Path("empty.txt"), "");
  std::filesystem::create_directory(dir.Path("logdir"));
  auto expand = [&dir](std::string s) {
    // With root /tmp/d, "@empty.txt" becomes "/tmp/d/empty.txt". The step below moves to the
    // inserted slash, so the search resumes after the prefix and an '@' within the root itself is
    // not expanded again.
    for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + 1)) {
      s.replace(at, 1, dir.Root() + "/");
      at += dir.Root().size();
    }
    // A lone "@" thus names the root without a trailing slash.
    if (!s.empty() && s.back() == '/') s.pop_back();
    return s;
  };
  // All rows share one directory and use EXPECT, so a failing row does not keep the later ones
  // from running.
  for (const BatchFault& f : kFaults) {
    std::vector<std::string> args;
    for (const std::string& a : f.args) args.push_back(expand(a));
    const BatchResult r = RunBatch(args, dir.Root());
    EXPECT_EQ(r.status, f.status) << f.fault << "\n" << r.err;
    EXPECT_EQ(!r.out.empty(), f.printsPoints) << f.fault << "\nstdout: " << r.out.substr(0, 200);
    // The message is expanded like the arguments, so the paths in it match those the process was
    // given; text around it in stderr is ignored.
    EXPECT_NE(r.err.find(expand(f.message)), std::string::npos) << f.fault << "\n" << r.err;
  }
}

}  // namespace
}  // namespace pelorin::testing
