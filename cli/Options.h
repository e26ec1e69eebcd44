#pragma once
// The command line of pelorin-batch, read into plain settings, and its help.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/BatchInput.h"
#include "cli/Chain.h"
#include "cli/ChainRun.h"

namespace pelorin {

// A command line that cannot be run; the program exits with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunOptions {
  std::vector<std::string> files;
  std::vector<RingSpec> rings;  // after the files
  std::vector<ChainStep> chain;
  ChainSettings settings;
  std::string out;  // --out: the file, or with several inputs the name each result's is made from
  std::string outDir;  // --out-dir
  std::string log;     // --log: runs.csv to append to
  NumberRule numbers = NumberRule::Strict;
  int threads = 0;  // --threads; 0: every processor
};

struct SweepOptions {
  std::optional<std::string> file;
  std::optional<RingSpec> ring;
  const Algorithm* algorithm = nullptr;
  double from = 0;
  double to = 0;
  int steps = 100;
  bool logScale = false;
  bool closed = true;
  std::string plot;  // --plot: the SVG to write
  NumberRule numbers = NumberRule::Strict;
  int threads = 0;
};

struct CommandLine {
  enum class Kind { Help, Run, Sweep };
  Kind kind = Kind::Help;
  RunOptions run;
  SweepOptions sweep;
};

// argv[1 ..]: "run ...", "sweep ...", "--help" / "-h" / "help". Options take
// their value as the next argument or after "=". Throws UsageError with a
// line saying what is wrong.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The subcommands, their options, every catalogue algorithm with its
// parameter (name, range, preset, unit) and examples.
std::string HelpText();

}  // namespace pelorin
