#include "io/InterruptCleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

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

// Once the signals are routed, the thread that takes them and the Holds of
// every thread exclude each other through this lock.
std::atomic<bool> gRouted{false};
std::recursive_mutex gHoldLock;

// Only async-signal-safe calls: unlink, ftruncate.
void RunArmedCleanup() {
  if (gAction == kRemove && gPath != nullptr) {
    ::unlink(gPath);
  } else if (gAction == kTruncate && gFd >= 0) {
    if (::ftruncate(gFd, gSize) != 0) {
      // Nothing more can be done on the way out.
    }
  }
  gAction = kNothing;
}

// Only async-signal-safe calls: unlink, ftruncate, signal, raise, sigprocmask.
void OnInterrupt(int sig) {
  const int savedErrno = errno;
  RunArmedCleanup();
  // End the process as the signal would have: default action, delivered now.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  errno = savedErrno;  // reached only if the default action did not end the process
}

// The routed signals' own thread: each one waits for the Holds of every
// thread, runs the armed cleanup, then ends the process as it would have.
void TakeRoutedSignals(sigset_t routed) {
  for (;;) {
    int sig = 0;
    if (::sigwait(&routed, &sig) != 0) continue;
    std::lock_guard<std::recursive_mutex> lock(gHoldLock);
    RunArmedCleanup();
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // pending here until the mask lets it through
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    // The default action has ended the process; a signal whose default does
    // not reaches here, and is waited for again.
    ::pthread_sigmask(SIG_BLOCK, &one, nullptr);
  }
}

bool ByDefault(int sig) {
  struct sigaction current {};
  return ::sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

}  // namespace

bool RouteInterruptsToOneThread() {
  if (gRouted.load()) return true;
  sigset_t routed;
  sigemptyset(&routed);
  for (const int sig : kSignals) {
    if (ByDefault(sig)) sigaddset(&routed, sig);
  }
  // Blocked in this thread first, so that every thread made from now on,
  // the taker included, is born with them blocked.
  sigset_t saved;
  if (::pthread_sigmask(SIG_BLOCK, &routed, &saved) != 0) return false;
  try {
    std::thread(TakeRoutedSignals, routed).detach();
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return false;
  }
  gRouted.store(true);
  return true;
}

InterruptCleanup::InterruptCleanup() {
  // A write past the file-size limit then fails with EFBIG and is undone
  // like any failed write, instead of killing the process half way.
  if (ByDefault(SIGXFSZ)) ignoringFileSize_ = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  // Routed signals are taken by their own thread, which runs the cleanup.
  if (gRouted.load()) return;
  for (int i = 0; i < kInterruptSignalCount; ++i) {
    if (!ByDefault(kSignals[i])) continue;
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
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
  locked_ = gRouted.load();
  if (locked_) gHoldLock.lock();
}

InterruptCleanup::Hold::~Hold() {
  if (locked_) gHoldLock.unlock();
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace pelorin
