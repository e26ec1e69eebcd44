#pragma once
// A started program on the recording host, and the file helpers the command
// tests share.

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "actions/Program.h"
#include "core/Point.h"
#include "tests/actions/TestHost.h"

namespace pelorin::testing {

// Whether a regular file (or a link to one) is there.
bool IsFile(const std::string& path);

// A baseline JPEG of one colour, written with libjpeg.
void WriteJpeg(const std::string& path, int width, int height, TColor colour);
// A 24-bit BMP of one colour.
void WriteBmp(const std::string& path, int width, int height, TColor colour);

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::vector<TPoint> Prefix(const TPointArr& buffer, int n) const {
    return std::vector<TPoint>(buffer.begin(), buffer.begin() + n);
  }
  // Writes the text to name in the executable directory; returns its path.
  std::string WritePoints(const std::string& name, const std::string& text);
  // Loads the file through InitFromFile, as a drop would.
  void Load(const std::string& path) { program.FileDropped(path); }
  bool Output(const std::string& name) const { return IsFile(host.PathOf(name)); }
  std::vector<std::string> Log() { return host.Lines(ListId::Debug); }

  TestHost host;
  Program program{host, host.TempDir()};
};

}  // namespace pelorin::testing
