#include "io/InterruptCleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace pelorin {

namespace {

// The signals that end the process by default and that a user, a shell or
// a closed terminal send: each first undoes the write in progress.
constexpr int kSignals[kInterruptSignalCount] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kSignals) sigaddset(&set, sig);
  return set;
}

enum : int { kNothing = 0, kRemove = 1, kTruncate = 2 };

// Read by the handler; written only while the signals are held back.
volatile sig_atomic_t gAction = kNothing;
const char* volatile gPath = nullptr;
volatile int gFd = -1;
volatile off_t gSize = 0;

// Only async-signal-safe calls: unlink, ftruncate, signal, raise, sigprocmask.
void OnInterrupt(int sig) {
  const int savedErrno = errno;
  if (gAction == kRemove && gPath != nullptr) {
    ::unlink(gPath);
  } else if (gAction == kTruncate && gFd >= 0) {
    if (::ftruncate(gFd, gSize) != 0) {
      // Nothing more can be done on the way out.
    }
  }
  gAction = kNothing;
  // End the process as the signal would have: default action, delivered now.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  errno = savedErrno;  // reached only if the default action did not end the process
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  // A write past the file-size limit then fails with EFBIG and is undone
  // like any failed write, instead of killing the process half way.
  struct sigaction xfsz {};
  if (::sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && (xfsz.sa_flags & SA_SIGINFO) == 0 &&
      xfsz.sa_handler == SIG_DFL) {
    ignoringFileSize_ = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  }
  for (int i = 0; i < kInterruptSignalCount; ++i) {
    struct sigaction current {};
    if (::sigaction(kSignals[i], nullptr, &current) != 0) continue;
    const bool byDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (!byDefault) continue;
    struct sigaction mine {};
    mine.sa_handler = OnInterrupt;
    mine.sa_mask = InterruptSet();
    installed_[i] = ::sigaction(kSignals[i], &mine, nullptr) == 0;
  }
}

InterruptCleanup::~InterruptCleanup() {
  Hold hold;
  gAction = kNothing;
  for (int i = 0; i < kInterruptSignalCount; ++i) {
    if (installed_[i]) ::signal(kSignals[i], SIG_DFL);
  }
  if (ignoringFileSize_) ::signal(SIGXFSZ, SIG_DFL);
}

void InterruptCleanup::RemoveOnSignal(const char* path) {
  Hold hold;
  gPath = path;
  gAction = kRemove;
}

void InterruptCleanup::TruncateOnSignal(int fd, off_t size) {
  Hold hold;
  gFd = fd;
  gSize = size;
  gAction = kTruncate;
}

void InterruptCleanup::Disarm() {
  Hold hold;
  gAction = kNothing;
}

InterruptCleanup::Hold::Hold() {
  const sigset_t set = InterruptSet();
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

InterruptCleanup::Hold::~Hold() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace pelorin
