// pelorin-batch: the catalogue's algorithms over many inputs and parameters
// from a shell, with the window's results, measures and log rows.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/BatchInput.h"
#include "cli/ChainRun.h"
#include "cli/Options.h"
#include "cli/OutputPaths.h"
#include "cli/ResultFile.h"
#include "cli/SweepOutput.h"
#include "core/Parallel.h"
#include "core/Sweep.h"
#include "io/FileAppend.h"
#include "io/FileReplace.h"
#include "io/RunLog.h"
#include "io/VerticesFile.h"

namespace pelorin {
namespace {

constexpr const char* kProgram = "pelorin-batch";

// A bar on stderr, redrawn as items finish, when stderr is a terminal.
class ProgressBar {
 public:
  // Descriptor 2 is stderr, and it is asked once, here. Only the pointer to the text is kept, so
  // it must outlive the bar; the callers pass literals.
  ProgressBar(int total, const char* what) : total_(total), what_(what), shown_(isatty(2) != 0) {}
  // Ends the bar's line, but only if one was drawn.
  ~ProgressBar() {
    if (shown_ && drawn_) std::fputs("\n", stderr);
  }
  void Show(int done) {
    if (!shown_) return;
    // Run calls this from several threads at once; the lock keeps one bar from being written into
    // another.
    std::lock_guard<std::mutex> lock(mutex_);
    constexpr int kWidth = 40;
    // Integer division rounds down: 3 of 8 gives 3 * 40 / 8 = 15 marks. A total of zero shows a
    // full bar.
    const int filled = total_ > 0 ? done * kWidth / total_ : kWidth;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, ' ');
    std::fprintf(stderr, "\r[%s] %d/%d %s", bar.c_str(), done, total_, what_);
    std::fflush(stderr);
    drawn_ = true;
  }
  bool Shown() const { return shown_; }

 private:
  int total_;
  const char* what_;
  bool shown_;
  bool drawn_ = false;
  std::mutex mutex_;
};

int Run(const RunOptions& o) {
  // Held in an optional that lives as long as the function, so a given thread count covers all the
  // work below; 0 leaves the default.
  std::optional<ParallelThreadsScope> threads;
  if (o.threads > 0) threads.emplace(o.threads);

  // Files first, then rings, in the order given.
  struct Job {
    // Exactly one of file and ring is set; the code below tests file and otherwise dereferences
    // ring.
    std::optional<std::string> file;
    std::optional<RingSpec> ring;
    std::string stem;
  };
  std::vector<Job> jobs;
  std::vector<std::string> stems;
  for (const std::string& f : o.files) {
    jobs.push_back({f, std::nullopt, std::filesystem::path(f).stem().string()});
  }
  for (const RingSpec& r : o.rings) jobs.push_back({std::nullopt, r, RingStem(r)});
  for (const Job& j : jobs) stems.push_back(j.stem);
  // Has one entry per job, in the same order; an empty one sends that result to stdout.
  const std::vector<std::string> outputs = OutputPaths(stems, o.files, o.out, o.outDir);

  // Sized before the work starts, and each job writes only its own slot, so these two need no
  // lock.
  std::vector<std::string> errors(jobs.size());
  std::vector<std::string> stdoutText(jobs.size());
  std::mutex logMutex;
  std::atomic<int> finished{0};
  ProgressBar progress(static_cast<int>(jobs.size()), "inputs");
  progress.Show(0);
  // The inputs side by side; each input's own parallel work then runs on
  // the thread that took it.
  ParallelFor(jobs.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const Job& job = jobs[i];
      const std::string name = job.file ? *job.file : RingName(*job.ring);
      try {
        const BatchInput input =
            job.file ? ReadPointsInput(*job.file, o.numbers) : RingInput(*job.ring);
        ChainOutcome outcome;
        try {
          outcome = RunChain(input, o.chain, o.settings);
        } catch (const std::invalid_argument& e) {
          // RunChain's message does not know the input, so the name is added here; the outer
          // handler then finds it in front and leaves the text alone.
          throw std::runtime_error(name + ": " + e.what());
        }
        std::string text;
        if (outputs[i].empty()) {
          for (const TPoint& p : outcome.result) text += FormatVertex(p) + "\r\n";
        } else {
          // last is set once a step has run, so the chain must hold at least one; ParseChain never
          // returns an empty one.
          WriteResultFile(outputs[i], outcome.result, *outcome.last, o.settings.closed);
        }
        if (!o.log.empty()) {
          std::string rows;
          for (const RunLogRow& row : outcome.rows) rows += FormatRunLogRow(row);
          // The rows are formatted before the lock is taken and appended in one call, which keeps
          // a chain's rows together. Inputs follow each other in the log as they finish, not as
          // they were given.
          std::lock_guard<std::mutex> lock(logMutex);
          AppendFileContents(o.log, rows, RunLogHeader());
        }
        // Printed only for an input that succeeded throughout, its log included.
        stdoutText[i] = std::move(text);
      } catch (const std::exception& e) {
        const std::string what = e.what();
        // Errors of the reading name the file already; a platform error names its own path.
        errors[i] = what.rfind(name, 0) == 0 || what.find('"' + name + '"') != std::string::npos
                        ? what
                        : name + ": " + what;
      }
      // Outside the try, so a failed input counts as finished too.
      progress.Show(++finished);
    }
  });
  // Written only after all jobs have ended, so the results come in the order of the inputs,
  // whichever finished first.
  for (const std::string& text : stdoutText) std::fwrite(text.data(), 1, text.size(), stdout);
  int failed = 0;
  for (const std::string& e : errors) {
    if (e.empty()) continue;
    std::fprintf(stderr, "%s: %s\n", kProgram, e.c_str());
    ++failed;
  }
  if (failed > 0)
    std::fprintf(stderr, "%s: %d of %zu inputs failed\n", kProgram, failed, jobs.size());
  // A failed input does not stop the others, but one is enough for exit status 1.
  return failed > 0 ? 1 : 0;
}

int SweepCommand(const SweepOptions& o) {
  std::optional<ParallelThreadsScope> threads;
  if (o.threads > 0) threads.emplace(o.threads);
  BatchInput input;
  try {
    input = o.file ? ReadPointsInput(*o.file, o.numbers) : RingInput(*o.ring);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
  const std::vector<double> values =
      SweepValues(o.algorithm->parameter, o.from, o.to, o.steps, o.logScale);

  // Sweep is handed this counter and the reporter thread reads it meanwhile, hence atomic.
  std::atomic<int> finished{0};
  std::vector<SweepStep> rows;
  std::string failure;
  {
    // The inner scope destroys the bar, and so ends its line, before the failure or the CSV is
    // written.
    ProgressBar progress(o.steps, "steps");
    std::mutex m;
    std::condition_variable wake;
    bool done = false;
    std::thread reporter;
    if (progress.Shown()) {
      reporter = std::thread([&] {
        std::unique_lock<std::mutex> lock(m);
        while (!done) {
          progress.Show(finished.load());
          // Gives up the lock while it waits, so the main thread can set done; without a wake-up
          // the bar is redrawn about every 100 ms.
          wake.wait_for(lock, std::chrono::milliseconds(100));
        }
        // Draws the final count, which the last timed redraw may have missed.
        progress.Show(finished.load());
      });
    }
    try {
      rows = Sweep(*o.algorithm, input.items, o.closed, values, SweepControl{nullptr, &finished});
    } catch (const std::exception& e) {
      // Kept for later instead of returning here: the reporter has to be joined first, as
      // destroying a running std::thread ends the program.
      failure = input.name + ": " + e.what();
    }
    {
      std::lock_guard<std::mutex> lock(m);
      // Set under the lock, so the change cannot fall between the reporter's test of done and its
      // wait, where the notification would be lost.
      done = true;
    }
    wake.notify_all();
    // The thread uses progress, m, wake and done by reference, so it must end before they go out
    // of scope.
    if (reporter.joinable()) reporter.join();
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, failure.c_str());
    return 1;
  }
  const std::string csv = SweepCsv(rows);
  // Written before the plot, so a plot that cannot be saved still leaves the table on stdout, with
  // exit status 1.
  std::fwrite(csv.data(), 1, csv.size(), stdout);
  if (!o.plot.empty()) {
    const std::string title =
        std::string(o.algorithm->name) + " on " + input.name + ", " +
        std::string(o.algorithm->parameter.name) + " " +
        (rows.empty() ? "" : "swept over " + std::to_string(rows.size()) + " steps");
    try {
      ReplaceFile(o.plot, SweepPlotSvg(rows, title));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace pelorin

// Exit status 2 stands for a command line that cannot be used, 1 for work that failed and 0 for
// success or help.
int main(int argc, char** argv) {
  using namespace pelorin;
  CommandLine line;
  try {
    line = ParseCommandLine(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, e.what(), kProgram);
    return 2;
  }
  try {
    switch (line.kind) {
      case CommandLine::Kind::Help:
        std::fputs(HelpText().c_str(), stdout);
        return 0;
      case CommandLine::Kind::Run:
        return Run(line.run);
      case CommandLine::Kind::Sweep:
        return SweepCommand(line.sweep);
    }
  } catch (const UsageError& e) {
    // A UsageError can also come out of the command itself, and is answered just like one from the
    // parsing.
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, e.what(), kProgram);
    return 2;
  }
  return 0;
}
