// A signal that ends the program, sent while a write holds the signals back
// (InterruptCleanup::Hold, around making, arming and putting a file in
// place). The hold blocked them in its own thread only, and the program has
// a dozen other threads (OpenMP's, the image library's, the pool's): the
// kernel delivered the signal there, and the cleanup ran in the middle of
// the step it must not cut. Routed as the program routes them at start-up,
// the signal waits for the hold, then runs the cleanup and ends the
// program as it would have.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Parallel.h"
#include "io/InterruptCleanup.h"
#include "tests/faults/FaultFixture.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

struct HoldCase {
  const char* fault;
  int signal;
  bool ignoredBefore;  // the program was started ignoring it (nohup)
};

class SignalDuringHold : public ::testing::TestWithParam<HoldCase> {
 protected:
  test_support::TempDir dir{"pelorin-hold"};
};

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

TEST_P(SignalDuringHold, WaitsForTheHoldInAnyThread) {
  const HoldCase& c = GetParam();
  const std::string armed = dir.Root() + "/armed.tmp";  // removed by the cleanup
  const std::string held = dir.Root() + "/held";        // written at the end of the hold
  test_support::ChildProcess child([&] {
    const rlimit noCore{0, 0};  // SIGQUIT would dump one
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (c.ignoredBefore) ::signal(c.signal, SIG_IGN);
    RouteInterruptsToOneThread();
    // Threads of every kind the program has, made after the routing as the
    // program makes them after main() routes.
    std::atomic<bool> done{false};
    std::vector<std::thread> idle;
    for (int i = 0; i < 4; ++i) {
      idle.emplace_back([&done] {
        while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
    }
    {
      ParallelThreadsScope threads(4);
      ParallelFor(64, 1, [](std::size_t, std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
    }
#pragma omp parallel num_threads(4)
    { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

    InterruptCleanup cleanup;
    ::close(::open(armed.c_str(), O_WRONLY | O_CREAT, 0644));
    {
      InterruptCleanup::Hold hold;
      cleanup.RemoveOnSignal(armed.c_str());
      ::kill(::getpid(), c.signal);
      // Time for a thread that does not block it to take the signal.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::close(::open(held.c_str(), O_WRONLY | O_CREAT, 0644));
    }
    // The signal, delivered now, ends the process before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.ignoredBefore ? 0 : 2000));
    cleanup.Disarm();
    done = true;
    for (std::thread& t : idle) t.join();
  });
  ASSERT_TRUE(child.Started());
  const test_support::ChildProcess::End end = child.Wait();
  EXPECT_TRUE(Exists(held)) << "the signal ended the program inside the hold";
  if (c.ignoredBefore) {
    EXPECT_FALSE(end.bySignal) << "a signal the program was started ignoring ended it";
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(Exists(armed)) << "an ignored signal ran the cleanup";
  } else {
    EXPECT_TRUE(end.bySignal && end.signal == c.signal)
        << "the program did not end by the signal (" << end.signal << ", exit " << end.exitCode
        << ")";
    EXPECT_FALSE(Exists(armed)) << "the armed cleanup did not run";
  }
}

const HoldCase kHoldCases[] = {
    {"SIGTERM during a hold ran the cleanup at once on another thread", SIGTERM, false},
    {"SIGINT during a hold ran the cleanup at once on another thread", SIGINT, false},
    {"SIGHUP during a hold ran the cleanup at once on another thread", SIGHUP, false},
    {"SIGQUIT during a hold ran the cleanup at once on another thread", SIGQUIT, false},
    {"a SIGHUP the program was started ignoring (nohup) must still be ignored once routed", SIGHUP,
     true},
};

INSTANTIATE_TEST_SUITE_P(Routed, SignalDuringHold, ::testing::ValuesIn(kHoldCases), RowName());

#ifdef PELORIN_PROGRAM
// The blocked signals of each thread of a running process, from /proc.
std::vector<unsigned long long> BlockedMasks(pid_t pid) {
  std::vector<unsigned long long> masks;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) == 0) masks.push_back(std::stoull(line.substr(7), nullptr, 16));
    }
  }
  return masks;
}

// The program itself routes them before its first thread starts: of all its
// threads (the window's, the image library's, OpenMP's) only the one that
// takes them lets them through, and SIGTERM still ends it.
TEST(ProgramSignals, OnlyOneThreadTakesThemAndSigtermStillEndsIt) {
  test_support::TempDir dir{"pelorin-routed"};
  const std::string program = dir.Root() + "/pelorin";
  std::filesystem::copy_file(PELORIN_PROGRAM, program);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The start-up snapshot: the window and its threads are up.
  const std::string snapshot = dir.Root() + "/zzzPolyline.bmp";
  for (int i = 0; i < 600 && !Exists(snapshot); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<unsigned long long> masks = BlockedMasks(child);
  int letThrough = 0;
  for (const unsigned long long mask : masks) {
    bool blocksAll = true;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
      blocksAll = blocksAll && (mask >> (sig - 1) & 1) != 0;
    letThrough += blocksAll ? 0 : 1;
  }
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(Exists(snapshot)) << "the program did not start";
  EXPECT_GT(masks.size(), 1u) << "the program has one thread only; the check sees nothing";
  EXPECT_EQ(letThrough, 1) << "of " << masks.size()
                           << " threads, these many may take a signal during a hold";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << "SIGTERM did not end the program";
}
#endif

}  // namespace
}  // namespace pelorin::faults
