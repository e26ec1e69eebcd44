#pragma once
// Child processes that each keep a core busy until the object goes: the
// other programs of a desktop, for timings under load.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pelorin::bench {

class BusyProcesses {
 public:
  explicit BusyProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long x = 0;
        for (;;) x = x + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
    usleep(200000);  // let them start and settle on cores
  }
  ~BusyProcesses() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;

 private:
  std::vector<pid_t> pids_;
};

// The loads the benchmarks time under: none of their own, 2 busy processes
// (any desktop), and one per core.
struct Load {
  std::string name;
  int busy;
};
inline std::vector<Load> StandardLoads() {
  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  return {{"no busy process", 0},
          {"2 busy processes", 2},
          {std::to_string(cores) + " busy processes (one per core)", cores}};
}

}  // namespace pelorin::bench
