/*
 * Starts the program before each test and gives tests small file helpers.
 */
#include "tests/actions/Fixture.h"

#include <filesystem>

namespace pelorin::testing {

bool IsFile(const std::string& path) {
  std::error_code ec;
  // With ec, a failed lookup gives false instead of throwing.
  return std::filesystem::is_regular_file(path, ec);
}

void ProgramTest::SetUp() {
  program.Start();
  host.ClearRecord();
}

std::string ProgramTest::WritePoints(const std::string& name, const std::string& text) {
  const std::string path = host.PathOf(name);
  WriteBytes(path, text);
  return path;
}

}  // namespace pelorin::testing
