#include "io/InterruptCleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace pelorin {

namespace {

constexpr int kSignals[2] = {SIGTERM, SIGINT};

enum : int { kNothing = 0, kRemove = 1, kTruncate = 2 };

// Read by the handler; written only while both signals are held back.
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
  for (int i = 0; i < 2; ++i) {
    struct sigaction current {};
    if (::sigaction(kSignals[i], nullptr, &current) != 0) continue;
    const bool byDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (!byDefault) continue;
    struct sigaction mine {};
    mine.sa_handler = OnInterrupt;
    sigemptyset(&mine.sa_mask);
    sigaddset(&mine.sa_mask, SIGTERM);
    sigaddset(&mine.sa_mask, SIGINT);
    installed_[i] = ::sigaction(kSignals[i], &mine, nullptr) == 0;
  }
}

InterruptCleanup::~InterruptCleanup() {
  Hold hold;
  gAction = kNothing;
  for (int i = 0; i < 2; ++i) {
    if (installed_[i]) ::signal(kSignals[i], SIG_DFL);
  }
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
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

InterruptCleanup::Hold::~Hold() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace pelorin
