#pragma once
// Sets the thread count of the parallel helper (core/Parallel.h) and of
// OpenMP, which code not yet moved to the helper still uses, and restores
// both however the test ends.

#include <omp.h>

#include "core/Parallel.h"

namespace pelorin::test_support {

class ThreadCount {
 public:
  explicit ThreadCount(int n) : helper_(n), savedOpenMp_(omp_get_max_threads()) {
    omp_set_num_threads(n);
  }
  ~ThreadCount() { omp_set_num_threads(savedOpenMp_); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  ParallelThreadsScope helper_;
  int savedOpenMp_;
};

}  // namespace pelorin::test_support
