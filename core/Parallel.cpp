#include "core/Parallel.h"

#include <pthread.h>
#include <csignal>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pelorin {
namespace {

int ProcessorsAvailable() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::atomic<int> gThreads{0};  // 0: the default

// True on pool threads, and on a caller while its chunks run: a ParallelFor
// from there runs on that thread.
thread_local bool tInsideParallelWork = false;

class Pool {
 public:
  static Pool& Instance() {
    static Pool pool;
    return pool;
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Runs chunk(c) for c < chunks on the caller and up to helpers pool
  // threads. False, with nothing run, when another caller holds the pool.
  bool Run(std::size_t chunks, int helpers, const std::function<void(std::size_t)>& chunk) {
    std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
    if (!owner.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      StartWorkers(helpers);
      job_ = &chunk;
      chunks_ = chunks;
      next_.store(0, std::memory_order_relaxed);
      failed_.store(false, std::memory_order_relaxed);
      error_ = nullptr;
      openSeats_ = helpers;
      ++generation_;
    }
    for (int i = 0; i < helpers; ++i) wake_.notify_one();
    ClaimChunks();
    std::unique_lock<std::mutex> lock(mutex_);
    openSeats_ = 0;  // a thread that wakes from now on has nothing to join
    finished_.wait(lock, [this] { return seated_ == 0; });
    job_ = nullptr;
    std::exception_ptr error = error_;
    error_ = nullptr;
    lock.unlock();
    if (error) std::rethrow_exception(error);
    return true;
  }

 private:
  Pool() = default;

  void StartWorkers(int wanted) {
    if (static_cast<int>(workers_.size()) >= wanted) return;
    // Pool threads take no asynchronous signal: the program's handlers run
    // on the thread that set them up, never in the middle of a chunk. A new
    // thread inherits the creating thread's mask, so block, create, restore.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) sigdelset(&all, s);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    // A new thread may join the job about to be published: it starts from the
    // generation before it.
    while (static_cast<int>(workers_.size()) < wanted)
      workers_.emplace_back([this, before = generation_] { Work(before); });
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  }

  void Work(std::uint64_t seen) {
    tInsideParallelWork = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && openSeats_ > 0); });
      if (stopping_) return;
      seen = generation_;
      --openSeats_;
      ++seated_;
      lock.unlock();
      ClaimChunks();
      lock.lock();
      if (--seated_ == 0) finished_.notify_one();
    }
  }

  void ClaimChunks() {
    for (;;) {
      const std::size_t c = next_.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks_ || failed_.load(std::memory_order_relaxed)) return;
      try {
        (*job_)(c);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        failed_.store(true, std::memory_order_relaxed);
      }
    }
  }

  std::mutex owner_;  // held by the one caller whose job runs
  std::mutex mutex_;  // guards everything below but next_ and failed_
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t chunks_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::exception_ptr error_;
  int openSeats_ = 0;  // pool threads that may still join the job
  int seated_ = 0;     // pool threads working on the job
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace

int ParallelThreads() {
  const int set = gThreads.load(std::memory_order_relaxed);
  if (set > 0) return set;
  static const int available = ProcessorsAvailable();
  return available;
}

void SetParallelThreads(int threads) {
  gThreads.store(std::max(0, threads), std::memory_order_relaxed);
}

void ParallelFor(std::size_t count, std::size_t grain,
                 const std::function<void(std::size_t begin, std::size_t end)>& body) {
  if (count == 0) return;
  grain = std::max<std::size_t>(grain, 1);
  const std::size_t chunks = (count + grain - 1) / grain;
  const auto chunk = [&](std::size_t c) {
    const std::size_t begin = c * grain;
    body(begin, std::min(count, begin + grain));
  };
  const int threads = ParallelThreads();
  if (chunks > 1 && threads > 1 && !tInsideParallelWork) {
    const int helpers = static_cast<int>(std::min<std::size_t>(threads - 1, chunks - 1));
    tInsideParallelWork = true;
    struct Reset {
      ~Reset() { tInsideParallelWork = false; }
    } reset;
    if (Pool::Instance().Run(chunks, helpers, chunk)) return;
  }
  for (std::size_t c = 0; c < chunks; ++c) chunk(c);
}

ParallelThreadsScope::ParallelThreadsScope(int threads) : saved_(gThreads.load()) {
  SetParallelThreads(threads);
}

ParallelThreadsScope::~ParallelThreadsScope() { SetParallelThreads(saved_); }

}  // namespace pelorin
