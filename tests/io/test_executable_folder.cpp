// The output folder comes from the executable's real path as bytes: a folder
// name that is not valid UTF-8 stays what it is.

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "io/ExecutableFolder.h"
#include "tests/support/Printing.h"
#include "tests/support/TempDir.h"

namespace pelorin {
namespace {

using test_support::PrintTo;
using test_support::RowName;
using test_support::TempDir;

struct FolderCase {
  const char* fault;
  // The link is made with this text unchanged, and nothing need exist at the path, so rows can
  // name folders that the machine lacks.
  std::string target;  // what the link stands for ("" : no link at all)
  bool found;
  std::string folder;  // when found
};

// The expected folder runs up to and including the last slash. For "/opt/app/pelorin (deleted)"
// that gives "/opt/app/": the mark Linux adds to the link of a removed program goes away with the
// file name. The long row is a target of 504 bytes.
const FolderCase kFolders[] = {
    {"a folder named caf\\xe9 (Latin-1, not UTF-8) became \"/\"", "/opt/caf\xe9/pelorin", true,
     "/opt/caf\xe9/"},
    {"a plain folder", "/usr/local/bin/pelorin", true, "/usr/local/bin/"},
    {"an executable replaced while it runs", "/opt/app/pelorin (deleted)", true, "/opt/app/"},
    {"a folder path longer than the first buffer",
     "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/p", true,
     "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/"},
    {"the executable at the root", "/pelorin", true, "/"},
    {"a path that names no folder", "pelorin", false, ""},
    {"no link to read (no /proc)", "", false, ""},
};

class Folder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(Folder, IsTheLinkTargetsFolderAsBytes) {
  const FolderCase& c = GetParam();
  TempDir dir;
  const std::string link = dir.Path("exe");
  // With no link made, the lookup meets a missing name, as it would without /proc.
  if (!c.target.empty()) {
    ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
  }
  const OutputFolder got = ExecutableFolder(link.c_str());
  EXPECT_EQ(got.found, c.found) << got.reason;
  if (c.found) {
    EXPECT_EQ(got.path, c.folder);
  } else {
    // A lookup that finds nothing must say why, since callers have no path to report.
    EXPECT_FALSE(got.reason.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Links, Folder, ::testing::ValuesIn(kFolders), RowName());

TEST(ExecutableFolder, OfThisProcessHoldsThisTestProgram) {
  const OutputFolder got = ExecutableFolder();
  ASSERT_TRUE(got.found) << got.reason;
  ASSERT_FALSE(got.path.empty());
  EXPECT_EQ(got.path.back(), '/');
  // The path ends in a slash, so the program's name is appended directly; the test program has to
  // be called io_tests for this to hold.
  EXPECT_EQ(::access((got.path + "io_tests").c_str(), X_OK), 0) << got.path;
}

}  // namespace
}  // namespace pelorin
