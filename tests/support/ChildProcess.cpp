/*
 * Runs code in forked children, so that a limit, a mount, a changed user or a fatal signal stays
 * out of the test process. ChildProcess owns one child's pid and remembers its end once it is
 * reaped; the other helpers build on it. RunInChild adds a pipe: the child applies its setup,
 * reports on the pipe whether that worked, runs the body and passes the verdict on in its exit
 * code. The parent reads the pipe to its end before it waits. InterruptWhileWriting polls a
 * condition instead and signals the child when it holds.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace pelorin::test_support {

// ----- ChildProcess

ChildProcess::ChildProcess(const std::function<void()>& body) {
  // What the parent has buffered would otherwise be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_ = ::fork();
  if (pid_ == 0) {
    body();
    ::_exit(0);
  }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), reaped_(other.reaped_), end_(other.end_) {
  // Leaves the source not Started, so its destructor neither kills nor reaps the child that now
  // belongs to this object.
  other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
  // The guard matters for pid -1 too: kill would take it as every process the caller may signal.
  if (!Started() || reaped_) return;
  ::kill(pid_, SIGKILL);
  Wait();
}

// Once reaped_ is set, the pid is not waited for or signalled again, since the kernel may give it
// to another process. A child that calls _exit(3) yields bySignal false, signal 0, exitCode 3; one
// ended by SIGKILL yields true, 9, -1.
ChildProcess::End ChildProcess::EndOf(int status) {
  reaped_ = true;
  end_.bySignal = WIFSIGNALED(status);
  end_.signal = end_.bySignal ? WTERMSIG(status) : 0;
  end_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end_;
}

bool ChildProcess::Running() {
  if (!Started() || reaped_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  EndOf(status);
  return false;
}

// A child that has ended but is not reaped still accepts a signal, so true does not prove that sig
// ended it; the End tells that.
bool ChildProcess::Signal(int sig) { return Started() && !reaped_ && ::kill(pid_, sig) == 0; }

ChildProcess::End ChildProcess::Wait() {
  if (!Started() || reaped_) return end_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return end_;
  }
  return EndOf(status);
}

pid_t EndedProcessId() {
  ChildProcess child([] {});
  child.Wait();
  return child.Pid();
}

ChildProcess FifoWriter(const std::string& fifo) {
  return ChildProcess([fifo] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
    ::_exit(fd >= 0 ? 0 : 1);
  });
}

// ----- RunInChild

namespace {

// What a child writes back first: 'R' when it ran the body, 'S' and a reason
// when its setup could not be made.
void SendSkip(int fd, const std::string& reason) {
  const std::string msg = "S" + reason;
  if (::write(fd, msg.data(), msg.size()) < 0) ::_exit(3);
  ::_exit(77);
}

// Reads errno, so call it before anything else can change it.
std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Mounts come first and the change of user last, because mounting needs the privileges that the
// change gives up.
void SetUpChild(const ChildSetup& setup, int fd) {
  if (!setup.tmpfsAt.empty()) {
    if (::unshare(CLONE_NEWNS) != 0) SendSkip(fd, Failed("no private mount namespace"));
    // A new namespace can inherit shared mounts, and the tmpfs would then show up outside the
    // child.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      SendSkip(fd, Failed("cannot make the mounts private"));
    }
    const std::string options = "size=" + setup.tmpfsSize + ",mode=0755";
    if (::mount("tmpfs", setup.tmpfsAt.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
      SendSkip(fd, Failed("cannot mount a small tmpfs"));
    }
  }
  if (setup.fileSizeLimit >= 0) {
    std::signal(SIGXFSZ, setup.keepFileSizeSignal ? SIG_DFL : SIG_IGN);
    // The soft limit only, so that the test can lift it again.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(setup.fileSizeLimit);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) SendSkip(fd, Failed("setrlimit"));
  }
  if (setup.addressSpaceMargin >= 0) {
    std::ifstream status("/proc/self/status");
    std::string line;
    long long vmKb = -1;
    while (std::getline(status, line)) {
      if (line.rfind("VmSize:", 0) == 0) vmKb = std::stoll(line.substr(7));
    }
    if (vmKb < 0) SendSkip(fd, "no VmSize in /proc/self/status");
    // With VmSize at 20000 kB and a margin of 1048576, the limit is 20480000 + 1048576 = 21528576
    // bytes.
    const auto bytes = static_cast<rlim_t>(vmKb * 1024 + setup.addressSpaceMargin);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) SendSkip(fd, Failed("setrlimit"));
  }
  if (setup.timeoutSeconds > 0) ::alarm(setup.timeoutSeconds);
  if (setup.asNobody && ::geteuid() == 0) {
    // Groups go before the user: after setuid the process may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      SendSkip(fd, Failed("cannot switch to user nobody"));
    }
    // Root could still get back; a child that could is no real test.
    if (::setuid(0) == 0) SendSkip(fd, "privileges were not dropped");
  }
}

}  // namespace

ChildResult RunInChild(const ChildSetup& setup, const std::function<void()>& body) {
  ChildResult result;
  int fds[2];
  if (::pipe(fds) != 0) {
    result.skipped = true;
    result.skipReason = "pipe failed";
    return result;
  }
  ChildProcess child([&] {
    ::close(fds[0]);
    SetUpChild(setup, fds[1]);
    if (::write(fds[1], "R", 1) != 1) ::_exit(3);
    body();
    // _exit does not flush stdio, so buffered assertion messages would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  });
  ::close(fds[1]);
  if (!child.Started()) {
    ::close(fds[0]);
    result.skipped = true;
    result.skipReason = "fork failed";
    return result;
  }
  std::string got;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    got.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  const ChildProcess::End end = child.Wait();
  if (!got.empty() && got[0] == 'S') {
    result.skipped = true;
    result.skipReason = got.substr(1);
    return result;
  }
  // A child that ends before it sends 'R' fails here even with exit code 0.
  result.passed = got == "R" && !end.bySignal && end.exitCode == 0;
  if (end.bySignal) {
    ADD_FAILURE() << "the child process died of signal " << end.signal
                  << (end.signal == SIGALRM ? " (its time ran out: a call blocked)" : "");
  }
  return result;
}

void LiftFileSizeLimit() {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  limit.rlim_cur = limit.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

void GiveToNobody(const std::string& path) {
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }
}

// ----- InterruptWhileWriting

Interrupted InterruptWhileWriting(const std::function<void()>& body,
                                  const std::function<bool()>& writing, int sig) {
  Interrupted result;
  ChildProcess child(body);
  if (!child.Started()) return result;
  // 200000 rounds with a pause of 100 µs make 20 s, plus the time the checks take.
  for (int i = 0; i < 200000; ++i) {
    if (writing()) {
      result.duringWrite = child.Signal(sig);
      break;
    }
    if (!child.Running()) break;
    const timespec pause{0, 100'000};
    ::nanosleep(&pause, nullptr);
  }
  // Keeps Wait from blocking on a child that never reached the write. Its End then shows SIGKILL,
  // so read duringWrite before the other two fields.
  if (!result.duringWrite) child.Signal(SIGKILL);
  const ChildProcess::End end = child.Wait();
  result.killedBySignal = end.bySignal;
  result.signal = end.signal;
  return result;
}

}  // namespace pelorin::test_support
