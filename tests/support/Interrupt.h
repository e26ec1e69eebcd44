#pragma once
// A signal sent to a child process while it is in the middle of a write.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace pelorin::test_support {

struct Interrupted {
  bool duringWrite = false;  // the signal went out while `writing` held
  bool killedBySignal = false;
  int signal = 0;            // the signal that ended the child, if any
};

// Forks; the child runs body and exits. The parent watches `writing` (say, a
// temporary file that exists and has grown) and, once it holds, sends sig.
// Gives up watching after about 20 s.
inline Interrupted InterruptWhileWriting(const std::function<void()>& body, const std::function<bool()>& writing,
                                         int sig) {
  Interrupted result;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  for (int i = 0; i < 200000; ++i) {
    if (writing()) {
      result.duringWrite = ::kill(pid, sig) == 0;
      break;
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      result.killedBySignal = WIFSIGNALED(status);
      result.signal = result.killedBySignal ? WTERMSIG(status) : 0;
      return result;
    }
    const timespec pause{0, 100'000};
    ::nanosleep(&pause, nullptr);
  }
  if (!result.duringWrite) ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.killedBySignal = WIFSIGNALED(status);
  result.signal = result.killedBySignal ? WTERMSIG(status) : 0;
  return result;
}

}  // namespace pelorin::test_support
