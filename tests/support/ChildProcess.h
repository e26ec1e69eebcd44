#pragma once
// Child processes for the faults a test cannot make in its own process:
// a user without root's privileges, a file-size, address-space or time
// limit, a small file system of its own, a signal in the middle of a write,
// a second process that holds a file or waits on a pipe.

#include <sys/types.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace pelorin::test_support {

// The user and group the unprivileged children run as.
inline constexpr unsigned kNobody = 65534;

// Whether this build runs under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A forked child that runs body and exits 0 (body may end it sooner). The
// parent may watch it, signal it and wait for its end; a child still
// running when its ChildProcess goes is killed and reaped.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<void()>& body);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Whether it has not ended yet (it is reaped when it has).
  bool Running();
  // Whether the signal went out to a child that had not been reaped.
  bool Signal(int sig);

  struct End {
    bool bySignal = false;
    int signal = 0;     // the signal that ended it
    int exitCode = -1;  // when it exited
  };
  // Waits for its end.
  End Wait();

 private:
  End EndOf(int status);

  pid_t pid_ = -1;
  bool reaped_ = false;
  End end_;
};

// The id of a process that has ended and been reaped: no process has it.
pid_t EndedProcessId();

// A child that opens the named pipe for writing: the open blocks until a
// reader opens the pipe, and the child ends once it is through.
ChildProcess FifoWriter(const std::string& fifo);

// ----- a check run in a child set up as asked

struct ChildSetup {
  // Run as nobody (when root; a non-root user is already bound by permissions).
  bool asNobody = false;
  // The soft RLIMIT_FSIZE in bytes; negative: unchanged. SIGXFSZ is ignored
  // so the write fails with EFBIG instead of killing the process, unless
  // keepFileSizeSignal (as the program starts: its writers must see to it).
  long long fileSizeLimit = -1;
  bool keepFileSizeSignal = false;
  // Mount a tmpfs of this size (mount option, e.g. "800k") over this
  // directory in a private mount namespace; empty: none.
  std::string tmpfsAt;
  std::string tmpfsSize;
  // RLIMIT_AS set this many bytes above what the child maps when it starts;
  // negative: unchanged. (Not under kAddressSanitizer: its shadow memory
  // needs an unlimited address space.)
  long long addressSpaceMargin = -1;
  // Ends the child (SIGALRM) when the body has not finished after this many
  // seconds, so that a call that blocks fails the test instead of hanging
  // it; 0: no limit.
  unsigned timeoutSeconds = 0;
};

struct ChildResult {
  bool skipped = false;
  std::string skipReason;
  bool passed = false;
};

// Runs body in a forked child set up as asked. The body uses gtest
// assertions; their failures print from the child and make it fail. A setup
// that cannot be made (no privileges, no mount) reports skipped with why.
ChildResult RunInChild(const ChildSetup& setup, const std::function<void()>& body);

// RunInChild in a test: skips the test when the setup cannot be made, and
// fails it when the checks in the child failed.
#define RUN_IN_CHILD(setup, body)                                           \
  do {                                                                      \
    const ::pelorin::test_support::ChildResult child_ =                     \
        ::pelorin::test_support::RunInChild((setup), (body));               \
    if (child_.skipped) GTEST_SKIP() << child_.skipReason;                  \
    EXPECT_TRUE(child_.passed) << "the checks in the child process failed"; \
  } while (0)

// Lifts the soft file-size limit back to the hard one.
void LiftFileSizeLimit();

// Hands a path to nobody (when root), so the unprivileged child owns it.
void GiveToNobody(const std::string& path);

// ----- a signal during a write

struct Interrupted {
  bool duringWrite = false;  // the signal went out while `writing` held
  bool killedBySignal = false;
  int signal = 0;  // the signal that ended the child, if any
};

// The child runs body and exits. The parent watches `writing` (say, a
// temporary file that exists and has grown) and, once it holds, sends sig.
// Gives up watching after about 20 s.
Interrupted InterruptWhileWriting(const std::function<void()>& body,
                                  const std::function<bool()>& writing, int sig);

}  // namespace pelorin::test_support
