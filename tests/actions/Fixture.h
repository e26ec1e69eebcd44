#pragma once
// A started program on the recording host, and the file and picture helpers
// the command tests share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/Program.h"
#include "core/Point.h"
#include "tests/actions/TestHost.h"
#include "tests/support/Files.h"
#include "tests/support/Pictures.h"

namespace pelorin::testing {

// Whether a regular file (or a link to one) is there.
bool IsFile(const std::string& path);

// Pictures for the commands to load: a JPEG (EncodeJpeg) or a BMP the image
// library writes (SavePicture), here mostly of one colour (FlatImage).
using test_support::EncodeJpeg;
using test_support::FlatImage;
using test_support::SavePicture;
using test_support::WriteBytes;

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
