#pragma once
// pelorin-batch run as its own process, as a user runs it: its exit status
// and what it wrote to standard output and standard error.

#include <string>
#include <vector>

namespace pelorin::testing {

struct BatchResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The built program (its path comes from the build).
const char* BatchProgram();

// Runs the program with args, its standard input empty and its standard
// output and error captured in files under dir.
BatchResult RunBatch(const std::vector<std::string>& args, const std::string& dir);

}  // namespace pelorin::testing
