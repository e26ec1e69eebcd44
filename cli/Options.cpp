/*
 * Turns argv into a CommandLine and builds the help text. ParseCommandLine looks for a help
 * request first, then hands the arguments after the subcommand to ParseRun or ParseSweep, which
 * walk them once, left to right, through an Arguments cursor. Rules that involve several options
 * wait until that walk is over, so they hold whatever the order of the options. Bad input is
 * reported as a UsageError, and the std::invalid_argument of the ring and chain parsers is
 * translated to that type.
 */
#include "cli/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

#include "actions/SaveResult.h"
#include "actions/Settings.h"
#include "io/IntegerSyntax.h"

namespace pelorin {
namespace {

// The arguments after the subcommand, option by option.
class Arguments {
 public:
  Arguments(int argc, const char* const* argv, int first) {
    for (int i = first; i < argc; ++i) args_.emplace_back(argv[i]);
  }
  bool Done() const { return next_ >= args_.size(); }
  // Must not be called once Done holds, as the index is not checked here; the parsing loops and
  // ValueOf test Done first.
  std::string Take() { return args_[next_++]; }
  // The value of the option just taken: after "=", or the next argument.
  std::string ValueOf(const std::string& option, const std::optional<std::string>& inline_) {
    // An inline value wins even when it is empty, so "--from=" yields an empty text and leaves the
    // next argument alone.
    if (inline_) return *inline_;
    if (Done()) throw UsageError(option + " needs a value");
    // The next argument is taken whatever it looks like, which lets "--from -5" pass a negative
    // number; equally "--from --to" makes "--to" the value, which Number then refuses.
    return Take();
  }

 private:
  std::vector<std::string> args_;
  size_t next_ = 0;
};

// Accepts only a finite number that fills the whole text. from_chars stops at the first character
// it cannot use, so "2.5px" leaves r.ptr at the "p" and fails the comparison with the end; "1e999"
// fails through r.ec, and "inf" and "nan", which from_chars accepts, fail isfinite.
double Number(const std::string& option, const std::string& text) {
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
      !std::isfinite(v))
    throw UsageError(option + " \"" + text + "\" is not a number");
  return v;
}

// Both bounds are inclusive: for --threads, with 1 and 4096, "4096" passes and "0" is reported as
// outside 1 .. 4096.
int Whole(const std::string& option, const std::string& text, int min, int max) {
  const std::optional<int32_t> v = TryParseInt(text);
  if (!v) throw UsageError(option + " \"" + text + "\" is not an integer");
  if (*v < min || *v > max)
    throw UsageError(option + " " + text + " lies outside " + std::to_string(min) + " .. " +
                     std::to_string(max));
  return *v;
}

// Rethrows std::invalid_argument as a UsageError with the same message, so a malformed ring counts
// as a bad command line. Other exception types pass through unchanged.
RingSpec Ring(const std::string& text) {
  try {
    return ParseRingSpec(text);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
}

// Splits "--name=value".
std::pair<std::string, std::optional<std::string>> OptionParts(const std::string& arg) {
  const size_t eq = arg.find('=');
  // Only the first "=" splits, so "--out=a=b.svg" gives "--out" and "a=b.svg". Without the leading
  // "--" the argument stays whole, which keeps a file called "a=b.txt" usable as an input.
  if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return {arg, std::nullopt};
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// Files and rings accumulate in the order given; for a repeated option that holds a single value,
// the last one wins.
RunOptions ParseRun(Arguments& a) {
  RunOptions o;
  // Set by the option's presence, so the check after the loop does not depend on what ParseChain
  // returned.
  bool chainGiven = false;
  while (!a.Done()) {
    const std::string arg = a.Take();
    const auto [name, inline_] = OptionParts(arg);
    // An empty argument or a lone "-" counts as a file name; anything else that begins with "-"
    // must match an option below or is refused as unknown.
    if (name.empty() || name[0] != '-' || name == "-") {
      o.files.push_back(arg);
    } else if (name == "--ring") {
      o.rings.push_back(Ring(a.ValueOf(name, inline_)));
    } else if (name == "--chain") {
      // The try also covers ValueOf, whose UsageError derives from std::runtime_error and so
      // passes this handler untouched.
      try {
        o.chain = ParseChain(a.ValueOf(name, inline_));
      } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
      }
      chainGiven = true;
    } else if (name == "--open") {
      o.settings.closed = false;
    } else if (name == "--closed") {
      o.settings.closed = true;
    } else if (name == "--auto-mode") {
      o.settings.repeat.autoMode = true;
    } else if (name == "--safe-percent") {
      // The limits come from the setting's SpinBox rather than from constants here, so a change
      // there moves this check too.
      const SpinBox& box = SpinBoxOf(SpinSetting::SafePercent);
      o.settings.repeat.safePercent = Whole(name, a.ValueOf(name, inline_), box.min, box.max);
    } else if (name == "--no-safe-limit") {
      o.settings.repeat.safeLimit = false;
    } else if (name == "--out") {
      o.out = a.ValueOf(name, inline_);
      // Checked while parsing, so a name without a known format is refused here and not only when
      // the result is written.
      if (!ResultFormatOfName(o.out))
        throw UsageError("--out " + o.out + ": the name must end in .txt, .csv, .svg or .png");
    } else if (name == "--out-dir") {
      o.outDir = a.ValueOf(name, inline_);
    } else if (name == "--log") {
      o.log = a.ValueOf(name, inline_);
    } else if (name == "--lenient") {
      o.numbers = NumberRule::AsWindow;
    } else if (name == "--threads") {
      o.threads = Whole(name, a.ValueOf(name, inline_), 1, 4096);
    } else {
      throw UsageError("run: unknown option " + arg);
    }
  }
  if (!chainGiven) throw UsageError("run needs --chain, e.g. --chain \"dp:2,fir:8\"");
  if (o.files.empty() && o.rings.empty())
    throw UsageError("run needs an input: points files, --ring SEED,N,R,RR, or both");
  return o;
}

// On return exactly one of file and ring is set, algorithm is not null, and both ends lie inside
// its parameter's range.
SweepOptions ParseSweep(Arguments& a) {
  SweepOptions o;
  // Kept as text until the loop ends, because --from may come before --algorithm and the limits
  // belong to the algorithm.
  std::optional<std::string> from, to;
  while (!a.Done()) {
    const std::string arg = a.Take();
    const auto [name, inline_] = OptionParts(arg);
    if (name.empty() || name[0] != '-' || name == "-") {
      if (o.file || o.ring) throw UsageError("sweep takes one input");
      o.file = arg;
    } else if (name == "--ring") {
      if (o.file || o.ring) throw UsageError("sweep takes one input");
      o.ring = Ring(a.ValueOf(name, inline_));
    } else if (name == "--algorithm") {
      const std::string value = a.ValueOf(name, inline_);
      o.algorithm = FindAlgorithm(value);
      if (!o.algorithm) {
        // ParseChain is called for its error message alone and its result is dropped. If it
        // accepts the text, control goes on to the general message below.
        try {
          ParseChain(value);  // says what the names are
        } catch (const std::invalid_argument& e) {
          throw UsageError(e.what());
        }
        throw UsageError("--algorithm \"" + value + "\" names no algorithm");
      }
    } else if (name == "--from") {
      from = a.ValueOf(name, inline_);
    } else if (name == "--to") {
      to = a.ValueOf(name, inline_);
    } else if (name == "--steps") {
      o.steps = Whole(name, a.ValueOf(name, inline_), 1, 100000);
    } else if (name == "--log-scale") {
      o.logScale = true;
    } else if (name == "--plot") {
      o.plot = a.ValueOf(name, inline_);
    } else if (name == "--open") {
      o.closed = false;
    } else if (name == "--closed") {
      o.closed = true;
    } else if (name == "--lenient") {
      o.numbers = NumberRule::AsWindow;
    } else if (name == "--threads") {
      o.threads = Whole(name, a.ValueOf(name, inline_), 1, 4096);
    } else {
      throw UsageError("sweep: unknown option " + arg);
    }
  }
  if (!o.file && !o.ring) throw UsageError("sweep needs an input: a points file or --ring");
  // Has to precede the use of o.algorithm->parameter below, just as the next check has to precede
  // the dereferencing of from and to.
  if (!o.algorithm) throw UsageError("sweep needs --algorithm NAME");
  if (!from || !to) throw UsageError("sweep needs --from and --to");
  // The range is the algorithm's: each end is read as a chain step's parameter is.
  const AlgorithmParameter& p = o.algorithm->parameter;
  // Each tuple ties an option's name and text to the field it fills, so both ends share one
  // conversion and one range check. The limits are inclusive: with a range of 0.5 .. 64, "64"
  // passes and "0.4" is refused.
  for (const auto& [option, text, value] :
       {std::tuple{"--from", *from, &o.from}, std::tuple{"--to", *to, &o.to}}) {
    *value = Number(option, text);
    if (*value < p.min || *value > p.max)
      throw UsageError(std::string(option) + " " + text + ": the " + std::string(p.name) + " of " +
                       std::string(o.algorithm->shortName) + " lies in " + ParameterText(p.min) +
                       " .. " + ParameterText(p.max));
  }
  // Equal ratios can neither start from 0 nor reach it, so an end of 0 is refused here even where
  // the algorithm's own range allows it.
  if (o.logScale && !(o.from > 0 && o.to > 0))
    throw UsageError("--log-scale needs --from and --to above 0");
  return o;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  // The kind starts as Help, so the early returns below need to set nothing.
  CommandLine line;
  if (argc < 2) throw UsageError("no subcommand (run or sweep)");
  const std::string sub = argv[1];
  // The arguments are scanned for help before any option is parsed, so "run --bogus --help" gives
  // help instead of an error. An option's value counts too: "--log -h" asks for help.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return line;  // help wherever it is asked for
  }
  // The bare word works only as the subcommand; in "run help" it is taken as an input file.
  if (sub == "help") return line;
  Arguments a(argc, argv, 2);
  if (sub == "run") {
    line.kind = CommandLine::Kind::Run;
    line.run = ParseRun(a);
  } else if (sub == "sweep") {
    line.kind = CommandLine::Kind::Sweep;
    line.sweep = ParseSweep(a);
  } else {
    throw UsageError("unknown subcommand \"" + sub + "\" (run or sweep)");
  }
  return line;
}

std::string HelpText() {
  std::string t =
      "Usage:\n"
      "  pelorin-batch run INPUT... [--ring SEED,N,R,RR] --chain STEPS [--open|--closed]\n"
      "                [--out FILE.txt|.csv|.svg|.png] [--out-dir DIR] [--log runs.csv]\n"
      "                [--auto-mode [--safe-percent P] [--no-safe-limit]] [--lenient]\n"
      "                [--threads N]\n"
      "  pelorin-batch sweep INPUT|--ring SEED,N,R,RR --algorithm NAME --from A --to B\n"
      "                [--steps N] [--log-scale] [--plot FILE.svg] [--open|--closed]\n"
      "  pelorin-batch --help\n"
      "\n"
      "run: applies the chain to every input, each step to the result of the one\n"
      "  before, as the window's commands do; the result's points equal the window's\n"
      "  vertices.txt. Inputs are points files (the window's format) and test rings\n"
      "  (the window's InitRandom with that seed, NumPoints, BLRadius and RndRange);\n"
      "  several run side by side.\n"
      "  --chain STEPS    steps NAME[:PARAMETER] separated by commas; a left-out\n"
      "                   parameter is the algorithm's preset\n"
      "  --closed/--open  whether the curve closes (ClosedCurve; default closed)\n"
      "  --out FILE       one input: its result, in the format of the extension (the\n"
      "                   window's Ctrl+S formats); several: DIR/<input>-<FILE's name>\n"
      "  --out-dir DIR    each result as DIR/<input name>.<ext> (.txt unless --out)\n"
      "                   without either, one input's vertices text goes to stdout\n"
      "  --log FILE       appends each run's row to FILE, with the window's runs.csv\n"
      "                   columns\n"
      "  --auto-mode      a step whose command repeats under the window's AutoMode\n"
      "                   (SmartDecimation) repeats as it does there; by default a\n"
      "                   step is one run. --safe-percent P is SafePercent (default\n"
      "                   80), --no-safe-limit uses 95 %\n"
      "  --lenient        a number the integer syntax refuses reads as 0, as in the\n"
      "                   window; by default it is an error naming the line\n"
      "  --threads N      threads to use (default: every processor)\n"
      "\n"
      "sweep: runs one algorithm at --steps parameter values from --from to --to\n"
      "  (evenly, or in equal ratios with --log-scale) and writes CSV to stdout: the\n"
      "  parameter, the kept points and every measure of the window's label, one row\n"
      "  a step; a row equals a single run at that parameter. --plot writes an SVG of\n"
      "  the Hausdorff distance and the RMS deviation against the kept points.\n"
      "\n"
      "Algorithms (NAME or short name, its parameter, range and preset):\n";
  // Built from the catalogue, so an algorithm added there appears with its range, unit and preset
  // without an edit here.
  for (const Algorithm& a : Algorithms()) {
    const AlgorithmParameter& p = a.parameter;
    std::string line = "  " + std::string(a.shortName) + " (" + std::string(a.name) + ")";
    // Pads the name column to 24 characters but keeps at least one space: a line of 15 grows to
    // 24, one of 30 to 31.
    line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
    line += std::string(p.name) + " " + ParameterText(p.min) + " .. " + ParameterText(p.max);
    if (!p.unit.empty()) line += " " + std::string(p.unit);
    line += ", preset " + ParameterText(p.preset);
    if (p.integer) line += ", whole";
    t += line + "\n      " + std::string(a.summary) + "\n";
  }
  t +=
      "\n"
      "Exit status: 0 when every input succeeded, 1 when some failed (each named on\n"
      "stderr), 2 for a usage error.\n"
      "\n"
      "Examples:\n"
      "  pelorin-batch run --ring 2021,200,180,45 --chain \"dp:2,sd:2,fir:8,fft:200\" --out r.svg\n"
      "  pelorin-batch run data/*.txt --chain dp:2 --out-dir out --log runs.csv\n"
      "  pelorin-batch sweep --ring 2021,200,180,45 --algorithm dp --from 0.5 --to 64 \\\n"
      "      --steps 100 --log-scale --plot dp.svg > dp.csv\n";
  return t;
}

}  // namespace pelorin
