#pragma once
// Undoing a write in progress when SIGTERM, SIGINT, SIGHUP or SIGQUIT ends
// the process, so that an interrupted output leaves neither a temporary file
// nor a cut log behind. Used by the output writers of io/ only.

#include <signal.h>
#include <sys/types.h>

namespace pelorin {

// The signals that undo a write before they end the process.
inline constexpr int kInterruptSignalCount = 4;

// Makes the four signals of the whole process (those whose disposition is
// the default now) wait for a Hold in any thread: they are blocked in the
// calling thread, and so in every thread made after it (the image library's,
// OpenMP's, the pool's), and taken by one thread of their own, which runs
// the armed cleanup once no Hold is held and then ends the process as the
// signal would have. Call it first in main(), before any other thread
// starts: a thread made earlier keeps its own mask. False when the thread
// cannot be made (the signals are then handled as without routing).
bool RouteInterruptsToOneThread();

// While alive, SIGTERM, SIGINT, SIGHUP and SIGQUIT whose disposition is the
// default (they end the process) first run the armed cleanup, then end the
// process as the signal would have; SIGXFSZ, if left at its default, is
// ignored, so that a write past the file-size limit fails (EFBIG) and is
// undone instead of killing the process. Signals the process ignores or
// handles itself are left alone. There is one armed cleanup for the
// process: an instance made while another lives shares it (and leaves the
// handlers to the outer one).
class InterruptCleanup {
 public:
  InterruptCleanup();
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  // What the signal does before the process ends. path must stay valid
  // until Disarm or the end of the scope.
  void RemoveOnSignal(const char* path);
  void TruncateOnSignal(int fd, off_t size);
  void Disarm();

  // Holds the four signals back for a scope, so that a file is never made
  // or put in place without its cleanup armed (or disarmed) in the same step.
  // Without routing it blocks them in the calling thread only; routed, the
  // taking thread waits for it wherever it is held.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    sigset_t saved_;
    bool locked_ = false;
  };

 private:
  bool installed_[kInterruptSignalCount] = {};
  bool ignoringFileSize_ = false;
};

}  // namespace pelorin
