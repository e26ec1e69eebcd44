/*
 * Checks how points become text and how that text reaches the disk: FormatVertex makes one line
 * from a point, and WriteVertices stores a list of such lines. A table drives the formatting
 * cases, while the write tests each work in a TempDir of their own and look at the real file
 * afterwards. The refusal tests compare the whole error text and, where files existed beforehand,
 * check that their content survived. Cases that need a resource limit or another user do the write
 * in a child process, and the parent then inspects the result.
 */
#include "io/VerticesFile.h"

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/Printing.h"
#include "tests/support/TempDir.h"

namespace pelorin {
namespace {

using test_support::ChildSetup;
using test_support::DirectoryNames;
using test_support::ErrorOf;
using test_support::PrintTo;
using test_support::ReadBytes;
using test_support::RowName;
using test_support::TempDir;
using test_support::WriteBytes;

struct FormatCase {
  const char* fault;
  TPoint p;
  const char* line;
};

// The last row holds both ends of the range. INT32_MIN has no positive counterpart in 32 bits, so
// formatting that negated the value before printing would fail there.
const FormatCase kFormatCases[] = {
    {"the origin", {0, 0}, "0, 0"},
    {"plain values", {12, 345}, "12, 345"},
    {"negative values keep their sign", {-7, -1}, "-7, -1"},
    {"the extremes of 32 bits", {INT32_MAX, INT32_MIN}, "2147483647, -2147483648"},
};

class VertexLine : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VertexLine, IsCommaSpaceDecimal) { EXPECT_EQ(FormatVertex(GetParam().p), GetParam().line); }

INSTANTIATE_TEST_SUITE_P(Table, VertexLine, ::testing::ValuesIn(kFormatCases), RowName());

TEST(WriteVertices, EveryLineEndsInCrLf) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt");
  // The point (-1, -1) gets a line like the others; it is neither skipped nor turned into a blank
  // line.
  WriteVertices(
      path, {FormatVertex({10, 20}), FormatVertex({-1, -1}), FormatVertex({INT32_MAX, INT32_MIN})});
  EXPECT_EQ(ReadBytes(path), "10, 20\r\n-1, -1\r\n2147483647, -2147483648\r\n");
  // Nothing but the file itself is left in the directory.
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"vertices.txt"});
}

TEST(WriteVertices, NoVerticesWriteAnEmptyFile) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt");
  WriteVertices(path, {});
  ASSERT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(WriteVertices, ReplacesALongerEarlierFile) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt");
  // The old content is far longer than the 6 bytes that replace it, so a write that did not
  // shorten the file would leave a tail of 'o' behind.
  WriteBytes(path, std::string(10000, 'o'));
  WriteVertices(path, {"1, 2"});
  EXPECT_EQ(ReadBytes(path), "1, 2\r\n");
  WriteVertices(path, {});
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"vertices.txt"});
}

TEST(WriteVertices, GetsTheModeOfAPlainCreate) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt");
  // With mask 022 a plain create gives 0666 & ~022 = 0644. The mask belongs to the whole process,
  // so it is put back before the assertions.
  const mode_t old = ::umask(022);
  WriteVertices(path, {"1, 2"});
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(WriteVertices, TargetThatIsADirectoryIsRefused) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt");
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  WriteBytes(path + "/inside", "kept");
  EXPECT_EQ(ErrorOf([&] { WriteVertices(path, {"1, 2"}); }),
            "Cannot create file \"" + path + "\". Is a directory");
  EXPECT_EQ(ReadBytes(path + "/inside"), "kept");
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"vertices.txt"});
}

TEST(WriteVertices, DirectoryBelowARegularFileIsRefused) {
  TempDir dir;
  WriteBytes(dir.Path("plain"), "kept");
  // A regular file stands where the path needs a directory, so the expected reason differs from
  // that of a directory that does not exist.
  const std::string path = dir.Path("plain/vertices.txt");
  EXPECT_EQ(ErrorOf([&] { WriteVertices(path, {"1, 2"}); }),
            "Cannot create file \"" + path + "\". Not a directory");
  EXPECT_EQ(ReadBytes(dir.Path("plain")), "kept");
}

TEST(WriteVertices, MissingDirectoryIsRefused) {
  TempDir dir;
  const std::string path = dir.Path("gone/vertices.txt");
  EXPECT_EQ(ErrorOf([&] { WriteVertices(path, {"1, 2"}); }),
            "Cannot create file \"" + path + "\". No such file or directory");
}

// A file size limit makes the write stop part-way, as a full disk would, and
// holds for root as well.
TEST(WriteVertices, FailedWriteKeepsTheEarlierFile) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt");
  WriteBytes(path, "5, 5\r\n");
  // Each line takes 14 characters plus CR LF, so 1000 lines need 16000 bytes, far past the limit
  // of 100 bytes.
  std::vector<std::string> lines(1000, "123456, 654321");

  ChildSetup setup;
  setup.fileSizeLimit = 100;
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { WriteVertices(path, lines); }),
              "Cannot write file \"" + path + "\". File too large");
  });

  EXPECT_EQ(ReadBytes(path), "5, 5\r\n");
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"vertices.txt"});
  // The next write works again.
  WriteVertices(path, {"1, 2"});
  EXPECT_EQ(ReadBytes(path), "1, 2\r\n");
}

TEST(WriteVertices, ReadOnlyDirectoryForAnUnprivilegedUser) {
  TempDir dir;
  const std::string sub = dir.Path("exe");
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  const std::string path = sub + "/vertices.txt";
  // The earlier file has to be created before the chmod, which takes away the right to add entries
  // to the directory.
  WriteBytes(path, "5, 5\r\n");
  ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
  ChildSetup setup;
  // Root passes over permission bits, so the refusal can only be seen from a process without that
  // privilege.
  setup.asNobody = true;
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { WriteVertices(path, {"1, 2"}); }),
              "Cannot create file \"" + path + "\". Permission denied");
  });
  EXPECT_EQ(ReadBytes(path), "5, 5\r\n");
}

}  // namespace
}  // namespace pelorin
