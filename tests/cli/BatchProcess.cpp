/*
 * Starts the built program with posix_spawn, waits for it to end and reads back what it wrote.
 * Both output streams go to fixed file names under dir, so two runs in one directory must not
 * overlap, and the files stay there afterwards. A start that fails throws; a program that fails is
 * reported through its status.
 */
#include "tests/cli/BatchProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace pelorin::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

const char* BatchProgram() { return PELORIN_BATCH_PROGRAM; }

BatchResult RunBatch(const std::vector<std::string>& args, const std::string& dir) {
  const std::string outPath = dir + "/.batch-stdout";
  const std::string errPath = dir + "/.batch-stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> all{BatchProgram()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv holds pointers into the strings of all, so all must be complete before this loop and
  // outlive the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, BatchProgram(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error(std::string("cannot start ") + BatchProgram());
  int status = 0;
  waitpid(pid, &status, 0);
  BatchResult result;
  // A process ended by a signal has no exit code and gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  return result;
}

}  // namespace pelorin::testing
