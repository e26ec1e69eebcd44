// Bad points files, end to end through InitFromFile: each ends in the items
// the points-file text rule (io/PointsText.h) gives, in a refusal that
// changes nothing, or in an error that names the file, and the next command
// works.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/FileNames.h"
#include "core/Point.h"
#include "io/PointsText.h"
#include "tests/faults/FaultFixture.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

constexpr int32_t kMax = 2147483647;
constexpr int32_t kMin = -2147483647 - 1;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Item lines "i,j" for i < n.
std::string ItemLines(int n, const char* eol = "\n") {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::to_string(i % 500) + "," + std::to_string(i / 500) + eol;
  return out;
}

// ---------------------------------------------------------------- loaded

struct LoadedCase {
  const char* fault;
  std::function<std::string()> text;
  int items;                                   // k: what info 1 and 2 show
  std::vector<std::pair<int, TPoint>> probes;  // pinn entries the load must give
  int lines;                                   // lines of the points list (trimmed text)
};

class PointsFileLoads : public FaultTest, public ::testing::WithParamInterface<LoadedCase> {};

TEST_P(PointsFileLoads, GivesTheItemsOfTheTextRule) {
  const LoadedCase& c = GetParam();
  const std::vector<TPoint> ring = ReferenceRing(2021);
  const std::string path = Input("points.txt", c.text());

  ASSERT_EQ(ErrorOf([&] { Drop(path); }), "<no error>");

  EXPECT_TRUE(host.messages.empty()) << host.messages.front();
  EXPECT_EQ(host.labels[LabelId::Info1], "nPoints: " + std::to_string(c.items));
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: " + std::to_string(c.items));
  EXPECT_EQ(host.labels[LabelId::DataSet], path);
  // The box clamps the count to 3 .. 32768, and ResetPoints draws that many.
  const int drawn = std::max(c.items, 3);
  EXPECT_EQ(program.ws().nCount, drawn);
  EXPECT_EQ(program.ws().nPoints, drawn);
  for (const auto& [i, p] : c.probes) {
    EXPECT_EQ(program.ws().pinn[i], p) << "item " << i;
    EXPECT_EQ(program.ws().pcur[i], p) << "item " << i;
  }
  // Entries past the file's items keep the ring's points.
  for (int i = c.items; i < 3; ++i) EXPECT_EQ(program.ws().pinn[i], ring[i]) << "entry " << i;
  EXPECT_EQ(host.Lines(ListId::Points).size(), static_cast<size_t>(c.lines));
  EXPECT_TRUE(IsRegularFile(box.ExePath("zzzPolyline.bmp")));
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  ExpectNextCommandRuns();
}

std::string NoiseFile() {
  // Known lines first: a NUL inside a line is no end of the text, and a line
  // of NULs alone trims away. Then noise, then a last known line.
  std::string text = std::string(
      "7,8\n9,\0"
      "10\n\0\0\0\n",
      14);
  text += Noise(64 * 1024, 2021);
  text += "\n123,456";
  return text;
}

int NoiseItems() {
  // A line is an item unless it trims to nothing (every byte <= 32).
  const std::string text = NoiseFile();
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  int items = 0;
  bool content = false;
  for (size_t i = b; i < e; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (content) ++items;
      content = false;
      if (c == '\r' && i + 1 < e && text[i + 1] == '\n') ++i;
    } else if (static_cast<unsigned char>(c) > 32) {
      content = true;
    }
  }
  return items + (content ? 1 : 0);
}

int NoiseLines() {
  const std::string text = NoiseFile();
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  int lines = 1;
  for (size_t i = b; i < e; ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      ++lines;
      if (text[i] == '\r' && i + 1 < e && text[i + 1] == '\n') ++i;
    }
  }
  return lines;
}

const LoadedCase kLoaded[] = {
    {"empty file: no items, the box clamps to 3, the ring's first points stay",
     [] { return std::string(); },
     0,
     {},
     0},
    {"only blank lines (spaces, tabs, CR LF, LF, CR) give no items",
     [] { return std::string(" \r\n\t\n\n\r  \r\n\x01\x1f\n"); },
     0,
     {},
     0},
    {"only separators: three break items, no point",
     [] { return std::string("stroke\nbreak\r\n--\n"); },
     3,
     {{0, kSeparator}, {1, kSeparator}, {2, kSeparator}},
     3},
    {"binary noise with NUL bytes is read whole, NULs included",
     [] { return NoiseFile(); },
     NoiseItems(),
     {{0, {7, 8}}, {1, {9, 0}}, {NoiseItems() - 1, {123, 456}}},
     NoiseLines()},
    {"a 1 MB line of digits: y past the 128-character cut is not an integer",
     [] { return "1," + std::string(1 << 20, '9'); },
     1,
     {{0, {1, 0}}},
     1},
    {"a 1 MB line: y is read from its first 128 characters only",
     [] { return "1," + std::string(127, ' ') + "7" + std::string(1 << 20, 'x'); },
     1,
     {{0, {1, 7}}},
     1},
    {"a 1 MB line without a delimiter is one separator",
     [] { return std::string(1 << 20, 'a'); },
     1,
     {{0, kSeparator}},
     1},
    {"200 000 lines of which 20 000 hold items",
     [] {
       std::string t;
       for (int i = 0; i < 200000; ++i) t += (i % 10 == 0) ? std::to_string(i / 10) + ",5\n" : "\n";
       return t;
     },
     20000,
     {{0, {0, 5}}, {19999, {19999, 5}}},
     199991},
    {"exactly 32768 items fill the workspace",
     [] { return ItemLines(32768); },
     32768,
     {{0, {0, 0}}, {32767, {267, 65}}},
     32768},
    {"a file of exactly the size cap (8 MiB) still loads",
     [] { return "1,2\n3,4\n5,6" + std::string(kMaxPointsFileBytes - 11, ' '); },
     3,
     {{0, {1, 2}}, {2, {5, 6}}},
     3},
    {"CR-only line endings",
     [] { return std::string("1,2\r3,4\r5,6\r"); },
     3,
     {{0, {1, 2}}, {1, {3, 4}}, {2, {5, 6}}},
     3},
    {"mixed CR LF, LF and CR endings; LF CR is two breaks with a blank line between",
     [] { return std::string("1,2\r\n3,4\n5,6\r7,8\n\r9,10"); },
     5,
     {{0, {1, 2}}, {1, {3, 4}}, {2, {5, 6}}, {3, {7, 8}}, {4, {9, 10}}},
     6},
    {"coordinates at the 32-bit limits, decimal and hex",
     [] {
       return std::string(
           "2147483647,-2147483648\n-2147483647,2147483647\n$7FFFFFFF;$80000000\n"
           "-2147483648 -2147483648\n2147483648,1\n-2147483649,-0x80000000\n");
     },
     6,
     {{0, {kMax, kMin}},
      {1, {-kMax, kMax}},
      {2, {kMax, kMin}},
      {3, {kMin, kMin}},
      {4, {0, 1}},
      {5, {0, kMin}}},
     6},
};

INSTANTIATE_TEST_SUITE_P(BadText, PointsFileLoads, ::testing::ValuesIn(kLoaded), RowName());

// ---------------------------------------------------------------- refused

struct RefusedCase {
  const char* fault;
  std::function<std::string()> text;
  int items;  // the count the message names
};

class PointsFileRefused : public FaultTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PointsFileRefused, OverCapacityChangesNothing) {
  const RefusedCase& c = GetParam();
  const std::string path = Input("big.txt", c.text());
  const State before = Now();
  const auto treeBefore = box.Tree();

  ASSERT_EQ(ErrorOf([&] { Drop(path); }), "<no error>");

  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find(std::to_string(c.items)), std::string::npos) << host.messages[0];
  EXPECT_NE(host.messages[0].find("32768"), std::string::npos) << host.messages[0];
  EXPECT_EQ(Diff(before, Now()), "");
  EXPECT_EQ(box.Tree(), treeBefore) << "a refused file wrote something";
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  // The ring is still the current polyline: DouglasPeucker keeps its 175.
  ExpectNextCommandRuns();
  EXPECT_EQ(program.ws().nCount, 175);
}

const RefusedCase kRefused[] = {
    {"32769 items: one past the capacity", [] { return ItemLines(32769); }, 32769},
    {"200 000 item lines", [] { return ItemLines(200000); }, 200000},
    {"200 000 separator lines", [] { return Repeat("x\r\n", 200000); }, 200000},
    {"40 000 items with CR-only endings", [] { return ItemLines(40000, "\r"); }, 40000},
};

INSTANTIATE_TEST_SUITE_P(BadText, PointsFileRefused, ::testing::ValuesIn(kRefused), RowName());

// ---------------------------------------------------------------- too large

struct TooLargeCase {
  const char* fault;
  // Makes the file in the sandbox's in/; returns its path.
  std::function<std::string(const Sandbox&)> make;
};

class PointsFileTooLarge : public FaultTest, public ::testing::WithParamInterface<TooLargeCase> {};

// Only the cap plus a little is read; the message names the file and the
// cap, and nothing changes.
TEST_P(PointsFileTooLarge, IsRefusedAfterTheCapAndChangesNothing) {
  const TooLargeCase& c = GetParam();
  const std::string path = c.make(box);
  const State before = Now();
  const auto treeBefore = box.Tree();

  ASSERT_EQ(ErrorOf([&] { Drop(path); }), "<no error>");

  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "The points file \"" + path + "\" is larger than 8388608 bytes and was not loaded.");
  EXPECT_EQ(Diff(before, Now()), "");
  EXPECT_EQ(box.Tree(), treeBefore);
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  ExpectNextCommandRuns();
}

const TooLargeCase kTooLarge[] = {
    {"a points file had no size limit: one byte past 8 MiB was read and loaded",
     [](const Sandbox& b) {
       const std::string path = b.InPath("big.txt");
       WriteBytes(path, "1,2\n" + std::string(kMaxPointsFileBytes - 3, ' '));
       return path;
     }},
    {"a 2 GiB sparse file froze the window for 6.5 s and took 2 GB of memory",
     [](const Sandbox& b) {
       const std::string path = b.InPath("sparse.txt");
       WriteBytes(path, "1,2\n");
       EXPECT_EQ(::truncate(path.c_str(), 2LL << 30), 0);
       return path;
     }},
    {"/proc/self/pagemap (size 0) was read until memory ran out",
     [](const Sandbox&) { return std::string("/proc/self/pagemap"); }},
};

INSTANTIATE_TEST_SUITE_P(Size, PointsFileTooLarge, ::testing::ValuesIn(kTooLarge), RowName());

// ---------------------------------------------------------------- not a file

struct NotAFileCase {
  const char* fault;
  // Makes the thing to drop in the sandbox's in/; returns its path.
  std::function<std::string(const Sandbox&)> make;
  // "" : the "Points file not found." box; kFolder: the box saying it is a
  // folder; else a part of the error text.
  const char* error;
};

constexpr const char* kFolder = "is a folder";

class PointsFileNotAFile : public FaultTest, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(PointsFileNotAFile, EndsCleanlyWithTheWorkspaceKept) {
  const NotAFileCase& c = GetParam();
  const std::string path = c.make(box);
  // A picture on the surface shows whether the surface was reset.
  if (c.error == kFolder) Drop(Input("backdrop.bmp", BmpBytes(20, 10)));
  const State before = Now();

  const std::string error = ErrorOf([&] { Drop(path); });

  if (c.error == kFolder) {
    EXPECT_EQ(error, "<no error>");
    EXPECT_EQ(host.messages, std::vector<std::string>{"\"" + path + "\" is a folder, not a file."});
    EXPECT_EQ(Diff(before, Now()), "") << "a folder changed the window";
  } else if (*c.error == '\0') {
    EXPECT_EQ(error, "<no error>");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Points file not found.");
    // The surface was already resized (it was 500 x 500) and the lists cleared.
    EXPECT_EQ(DiffDrawnAndCommitted(before, Now()), "");
  } else {
    EXPECT_EQ(error.rfind("Cannot open file \"" + path + "\". ", 0), 0u) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(Diff(before, Now()), "");
  }
  ExpectNextCommandRuns();
}

const NotAFileCase kNotAFile[] = {
    {"a folder named dir.txt cut the picture to 500 x 500 and was said to be not found",
     [](const Sandbox& b) {
       ::mkdir(b.InPath("dir.txt").c_str(), 0755);
       return b.InPath("dir.txt");
     },
     kFolder},
    {"a folder with no extension was read as a points file not found",
     [](const Sandbox& b) {
       ::mkdir(b.InPath("strokes").c_str(), 0755);
       return b.InPath("strokes");
     },
     kFolder},
    {"a link to a folder was read as a points file not found",
     [](const Sandbox& b) {
       ::mkdir(b.InPath("real").c_str(), 0755);
       ::symlink(b.InPath("real").c_str(), b.InPath("link.txt").c_str());
       return b.InPath("link.txt");
     },
     kFolder},
    {"a missing file is not found", [](const Sandbox& b) { return b.InPath("gone.txt"); }, ""},
    {"a named pipe with no writer cannot block the load",
     [](const Sandbox& b) {
       ::mkfifo(b.InPath("pipe.txt").c_str(), 0644);
       return b.InPath("pipe.txt");
     },
     "Not a regular file"},
    {"a device that never ends (/dev/zero) is refused",
     [](const Sandbox&) { return std::string("/dev/zero"); }, "Not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(BadPath, PointsFileNotAFile, ::testing::ValuesIn(kNotAFile), RowName());

// Permission bits do not stop root: the load runs as nobody in a child.
TEST_F(FaultTest, UnreadablePointsFileNamesTheFileAndChangesNothing) {
  const std::string path = Input("secret.txt", "1,2\n3,4\n5,6\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  GiveToNobody(box.Exe());
  ChildSetup setup;
  setup.asNobody = true;
  RUN_IN_CHILD(setup, [&] {
    const State before = Now();
    const std::string error = ErrorOf([&] { Drop(path); });
    EXPECT_EQ(error, "Cannot open file \"" + path + "\". Permission denied");
    EXPECT_EQ(Diff(before, Now()), "");
    ExpectNextCommandRuns();
  });
}

// The type of the file was checked after it had been opened: opening a
// named pipe for reading releases a writer that waits for a reader (as
// opening a tty or a tape has effects of its own). Refused unopened, the
// writer stays where it was.
TEST_F(FaultTest, APipeIsRefusedBeforeItIsOpened) {
  const std::string fifo = box.InPath("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  test_support::ChildProcess writer = test_support::FifoWriter(fifo);
  ASSERT_TRUE(writer.Started());
  ::usleep(50'000);
  const State before = Now();
  EXPECT_EQ(ErrorOf([&] { Drop(fifo); }), "Cannot open file \"" + fifo + "\". Not a regular file");
  EXPECT_EQ(Diff(before, Now()), "");
  ::usleep(100'000);
  EXPECT_TRUE(writer.Running()) << "the load opened the pipe and released its writer";
  ExpectNextCommandRuns();
}

}  // namespace
}  // namespace pelorin::faults
