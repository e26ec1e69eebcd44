#pragma once
// The one way core code runs work on several threads.
//
// ParallelFor splits [0, count) into chunks of `grain` items, fixed by count
// and grain alone, and hands each chunk to whichever thread is free: the
// caller takes chunks too, so a pool thread that has not woken up (its core
// busy with another program) delays nothing but the chunks it has already
// claimed. A body that writes only its own chunk's results, or combines
// per-chunk results in chunk order afterwards, gets the same bits on any
// thread count. Idle pool threads sleep on a condition variable; nothing
// spins. Measured costs are in docs/performance.md.

#include <cstddef>
#include <functional>

namespace pelorin {

// The threads parallel work may use, the caller included (at least 1). By
// default the processors this process may run on.
int ParallelThreads();
// Sets that number (1 runs everything on the caller); 0 restores the default.
// For tests, benchmarks and programs that run several inputs side by side.
void SetParallelThreads(int threads);

// Calls body(begin, end) for the chunks [c * grain, min(count, (c + 1) * grain))
// and returns when all have run. One chunk, one thread, a call from inside a
// body, or a call while another thread's ParallelFor holds the pool: the
// chunks run on the caller, in order. An exception thrown by a body is
// rethrown here after the other claimed chunks have finished; chunks not yet
// claimed are skipped.
void ParallelFor(std::size_t count, std::size_t grain,
                 const std::function<void(std::size_t begin, std::size_t end)>& body);

// Sets the helper's thread count for a scope and restores it on leaving.
class ParallelThreadsScope {
 public:
  explicit ParallelThreadsScope(int threads);
  ~ParallelThreadsScope();
  ParallelThreadsScope(const ParallelThreadsScope&) = delete;
  ParallelThreadsScope& operator=(const ParallelThreadsScope&) = delete;

 private:
  int saved_;
};

}  // namespace pelorin
