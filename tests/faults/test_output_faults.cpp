// Outputs that cannot be written. Each fault is real for root too (or runs
// as nobody in a child process): the error names the file and the system's
// reason, what was drawn and committed before the failure stays exactly as a
// working run leaves it, nothing is written elsewhere, and once the fault is
// gone the next command works.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "actions/FileNames.h"
#include "tests/faults/FaultFixture.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

enum class Command { ResetPoints, SmartDecimation, DouglasPeucker, SmoothFIR };

void RunCommand(Program& program, Command command) {
  switch (command) {
    case Command::ResetPoints: program.ResetPoints(); break;
    case Command::SmartDecimation: program.SmartDecimation(); break;
    case Command::DouglasPeucker: program.DouglasPeucker(); break;
    case Command::SmoothFIR: program.SmoothFIR(); break;
  }
}

// What the command leaves when every write works.
State WorkingRun(Command command) {
  return RunAlone([command](Program& program) { RunCommand(program, command); });
}

// Fills the file system holding dir until a write fails.
void FillUp(const std::string& dir) {
  const int fd = ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  std::string one(1, 'f');
  while (::write(fd, one.data(), 1) > 0) {
  }
  ::close(fd);
}

class OutputFaults;

struct OutputCase {
  const char* name;
  const char* fault;
  Command command;
  // The file the error must name, in the directory the host writes to.
  const char* file;
  const char* verb;    // "create" or "write"
  const char* reason;  // the system's reason
  std::function<ChildSetup(const Sandbox&)> child;  // null: no child process
  std::function<void(OutputFaults&)> make;          // brings the fault about (in the child)
  std::function<void(OutputFaults&)> mend;          // takes it away again
};

class OutputFaults : public FaultTest, public ::testing::WithParamInterface<OutputCase> {
 public:
  using FaultTest::box;
  using FaultTest::host;

 protected:
  void Check(const OutputCase& c, const State& working, const std::set<std::string>& tree) {
    host.checks[CheckSetting::AutoMode] = false;
    c.make(*this);
    // What the fault itself made is no stray.
    std::set<std::string> madeTree = tree;
    for (const std::string& p : box.Tree()) madeTree.insert(p);
    const std::string expectedPath = JoinPath(host.exeDir, c.file);

    const std::string error = ErrorOf([&] { RunCommand(program, c.command); });

    EXPECT_EQ(error, std::string("Cannot ") + c.verb + " file \"" + expectedPath + "\". " + c.reason);
    EXPECT_EQ(DiffDrawnAndCommitted(working, Now()), "") << "the failure lost or changed a result";
    // The command ended at the failure as STOP ends it: idle, not busy.
    EXPECT_EQ(host.Cursor(), CursorKind::Default);
    EXPECT_TRUE(program.ws().bStop);
    EXPECT_FALSE(program.Busy()) << "the command guard is still held";
    for (const std::string& p : box.Tree()) {
      if (madeTree.count(p) == 0) {
        EXPECT_EQ(p.rfind("exe/", 0), 0u) << "written outside the executable's directory: " << p;
      }
    }

    c.mend(*this);
    ExpectNextCommandRuns();
  }
};

TEST_P(OutputFaults, ErrorNamesFileAndReasonNothingLost) {
  const OutputCase& c = GetParam();
  // Made here, before any child limits apply.
  const State working = WorkingRun(c.command);
  const auto tree = box.Tree();
  if (!c.child) {
    Check(c, working, tree);
    return;
  }
  FAULTS_RUN_IN_CHILD(c.child(box), [&] { Check(c, working, tree); });
}

ChildSetup AsNobody(const Sandbox& b) {
  GiveToNobody(b.Exe());
  ChildSetup s;
  s.asNobody = true;
  return s;
}

ChildSetup FileSizeLimit(const Sandbox&) {
  ChildSetup s;
  s.fileSizeLimit = 64 * 1024;  // vertices.txt fits; a 500 x 500 snapshot does not
  return s;
}

ChildSetup SmallDisk(const Sandbox& b) {
  ChildSetup s;
  s.tmpfsAt = b.Exe();
  s.tmpfsSize = "1m";
  return s;
}

void Nothing(OutputFaults&) {}

const OutputCase kOutputs[] = {
    {"ReadOnlyExecutableDirectory", "the executable's directory is read-only (as nobody)",
     Command::DouglasPeucker, "vertices.txt", "create", "Permission denied", AsNobody,
     [](OutputFaults& t) { ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0555), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0755), 0); }},
    {"ReadOnlyDirectorySnapshotOnly", "ResetPoints in a read-only directory (as nobody)",
     Command::ResetPoints, "zzzPolyline.bmp", "create", "Permission denied", AsNobody,
     [](OutputFaults& t) {
       ::unlink(t.box.ExePath("zzzPolyline.bmp").c_str());
       ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0555), 0);
     },
     [](OutputFaults& t) { ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0755), 0); }},
    {"SnapshotNameIsDirectory", "a directory holds the snapshot's name", Command::DouglasPeucker,
     "zzzDP-175.bmp", "create", "Is a directory", nullptr,
     [](OutputFaults& t) { ASSERT_EQ(::mkdir(t.box.ExePath("zzzDP-175.bmp").c_str(), 0755), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::rmdir(t.box.ExePath("zzzDP-175.bmp").c_str()), 0); }},
    {"VerticesNameIsDirectory", "a directory holds the name vertices.txt", Command::SmartDecimation,
     "vertices.txt", "create", "Is a directory", nullptr,
     [](OutputFaults& t) { ASSERT_EQ(::mkdir(t.box.ExePath("vertices.txt").c_str(), 0755), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::rmdir(t.box.ExePath("vertices.txt").c_str()), 0); }},
    {"DirectoryBelowRegularFile", "the executable's directory is a path below a regular file",
     Command::SmoothFIR, "vertices.txt", "create", "Not a directory", nullptr,
     [](OutputFaults& t) {
       WriteBytes(t.box.Root() + "/plain", "x");
       t.host.exeDir = t.box.Root() + "/plain/exe";
     },
     [](OutputFaults& t) { t.host.exeDir = t.box.Exe(); }},
    {"SnapshotBelowRegularFile", "ResetPoints with its directory below a regular file", Command::ResetPoints,
     "zzzPolyline.bmp", "create", "Not a directory", nullptr,
     [](OutputFaults& t) {
       WriteBytes(t.box.Root() + "/plain", "x");
       t.host.exeDir = t.box.Root() + "/plain/exe";
     },
     [](OutputFaults& t) { t.host.exeDir = t.box.Exe(); }},
    {"ExecutableDirectoryGone", "the executable's directory no longer exists", Command::DouglasPeucker,
     "vertices.txt", "create", "No such file or directory", nullptr,
     [](OutputFaults& t) { t.host.exeDir = t.box.Root() + "/gone"; },
     [](OutputFaults& t) { t.host.exeDir = t.box.Exe(); }},
    {"SnapshotOnFullDevice", "the snapshot's name leads to a full device (/dev/full)", Command::DouglasPeucker,
     "zzzDP-175.bmp", "create", "No space left on device", nullptr,
     [](OutputFaults& t) { ASSERT_EQ(::symlink("/dev/full", t.box.ExePath("zzzDP-175.bmp").c_str()), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::unlink(t.box.ExePath("zzzDP-175.bmp").c_str()), 0); }},
    {"SnapshotPastFileSizeLimit", "a write past the file-size limit fails (RLIMIT_FSIZE, holds for root)",
     Command::SmartDecimation, "zzzSD-101.bmp", "create", "File too large", FileSizeLimit, Nothing,
     [](OutputFaults&) { LiftFileSizeLimit(); }},
    {"VerticesPastFileSizeLimit", "vertices.txt past a 100-byte file-size limit", Command::DouglasPeucker,
     "vertices.txt", "write", "File too large",
     [](const Sandbox&) {
       ChildSetup s;
       s.fileSizeLimit = 100;
       return s;
     },
     Nothing,
     [](OutputFaults&) { LiftFileSizeLimit(); }},
    {"SnapshotOnFullDisk", "a full small file system (tmpfs) leaves no room for the snapshot",
     Command::DouglasPeucker, "zzzDP-175.bmp", "create", "No space left on device", SmallDisk,
     [](OutputFaults& t) {
       // Room for vertices.txt, not for the snapshot.
       FillUp(t.box.Exe());
       struct stat st {};
       ASSERT_EQ(::stat(t.box.ExePath("filler").c_str(), &st), 0);
       ASSERT_EQ(::truncate(t.box.ExePath("filler").c_str(), st.st_size - 64 * 1024), 0);
     },
     [](OutputFaults& t) { ASSERT_EQ(::unlink(t.box.ExePath("filler").c_str()), 0); }},
    {"VerticesOnFullDisk", "a completely full file system refuses vertices.txt", Command::SmartDecimation,
     "vertices.txt", "write", "No space left on device", SmallDisk,
     [](OutputFaults& t) {
       WriteBytes(t.box.ExePath("vertices.txt"), "1, 2\r\n");
       FillUp(t.box.Exe());
     },
     [](OutputFaults& t) {
       // The earlier file was kept whole, not cut by the failed write.
       EXPECT_TRUE(ReadBytes(t.box.ExePath("vertices.txt")) == "1, 2\r\n");
       ASSERT_EQ(::unlink(t.box.ExePath("filler").c_str()), 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Unwritable, OutputFaults, ::testing::ValuesIn(kOutputs), RowName());

// A failed snapshot must not cost the earlier file of that name: the
// previous picture stays whole, as vertices.txt does.
TEST_F(FaultTest, FailedSnapshotKeepsTheEarlierFile) {
  host.checks[CheckSetting::AutoMode] = false;
  ASSERT_EQ(ErrorOf([&] { program.SmartDecimation(); }), "<no error>");
  const std::string path = box.ExePath("zzzSD-101.bmp");
  const std::string earlier = ReadBytes(path);
  ASSERT_GT(earlier.size(), 64u * 1024);
  ASSERT_EQ(ErrorOf([&] { program.ResetPoints(); }), "<no error>");
  ChildSetup setup;
  setup.fileSizeLimit = 64 * 1024;
  FAULTS_RUN_IN_CHILD(setup, [&] {
    host.checks[CheckSetting::Vertices] = false;  // another picture under the same name
    EXPECT_NE(ErrorOf([&] { program.SmartDecimation(); }), "<no error>");
    const std::string now = ReadBytes(path);
    EXPECT_TRUE(now == earlier) << "the failed write cut the earlier snapshot from " << earlier.size()
                                << " to " << now.size() << " bytes";
  });
}

}  // namespace
}  // namespace pelorin::faults
