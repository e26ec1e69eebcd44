// Outputs that cannot be written, and what another program or user can put
// at an output's name. Each fault is real for root too (or runs as nobody in
// a child process). A failure names the file and the system's reason, what
// was drawn and committed before it stays exactly as a working run leaves
// it, nothing is written elsewhere, and once the fault is gone the next
// command works. A link, pipe or device at the name is replaced by the
// output, never written through, and nothing blocks.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "io/ExecutableFolder.h"
#include "io/FileAppend.h"
#include "io/FileReplace.h"
#include "io/RunLog.h"
#include "tests/faults/FaultFixture.h"
#include "tests/support/Csv.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

// What the command leaves when every write works.
State WorkingRun(const std::string& command) {
  return RunAlone([command](Program& program) { program.Run(command); });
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
  const char* fault;
  std::string command;
  // The file the error must name, in the directory the host writes to.
  const char* file;
  const char* verb;                                 // "create" or "write"
  const char* reason;                               // the system's reason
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
    const std::string expectedPath = JoinPath(box.Exe(), c.file);

    const std::string error = ErrorOf([&] { program.Run(c.command); });

    EXPECT_EQ(error,
              std::string("Cannot ") + c.verb + " file \"" + expectedPath + "\". " + c.reason);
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
  RUN_IN_CHILD(c.child(box), [&] { Check(c, working, tree); });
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

// The output folder moved away (while the program runs), and optionally a
// regular file in its place.
void MoveFolderAway(OutputFaults& t, bool fileInItsPlace) {
  ASSERT_EQ(::rename(t.box.Exe().c_str(), (t.box.Exe() + ".moved").c_str()), 0);
  if (fileInItsPlace) WriteBytes(t.box.Exe(), "x");
}

void MoveFolderBack(OutputFaults& t) {
  ::unlink(t.box.Exe().c_str());
  ASSERT_EQ(::rename((t.box.Exe() + ".moved").c_str(), t.box.Exe().c_str()), 0);
}

// An output file only its owner nobody may read, in a folder nobody may
// write: a plain open for writing fails, so the output must fail too.
void ReadOnlyFile(OutputFaults& t, const char* name, const std::string& bytes) {
  const std::string path = t.box.ExePath(name);
  ::unlink(path.c_str());  // an earlier one belongs to the test's own user
  WriteBytes(path, bytes);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  GiveToNobody(path);
}

void ExpectUnchangedAndMakeWritable(OutputFaults& t, const char* name, const std::string& bytes) {
  const std::string path = t.box.ExePath(name);
  EXPECT_TRUE(ReadBytes(path) == bytes) << name << " was changed although it is read-only";
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
}

// An earlier record of runs, nearly as large as a file may grow under the
// limit below: the next row does not fit.
constexpr long long kRunsLimit = 1 << 20;  // above a 500 x 500 snapshot
std::string EarlierRuns() {
  std::string text = RunLogHeader();
  while (text.size() < kRunsLimit - 200) text += "2024-05-01T13:45:07+02:00,DouglasPeucker\r\n";
  return text;
}

const OutputCase kOutputs[] = {
    {"the executable's directory is read-only (as nobody)", "DouglasPeucker", "vertices.txt",
     "create", "Permission denied", AsNobody,
     [](OutputFaults& t) { ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0555), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0755), 0); }},
    {"ResetPoints in a read-only directory (as nobody)", "ResetPoints", "zzzPolyline.bmp", "create",
     "Permission denied", AsNobody,
     [](OutputFaults& t) {
       ::unlink(t.box.ExePath("zzzPolyline.bmp").c_str());
       ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0555), 0);
     },
     [](OutputFaults& t) { ASSERT_EQ(::chmod(t.box.Exe().c_str(), 0755), 0); }},
    {"a directory holds the snapshot's name", "DouglasPeucker", "zzzDP-175.bmp", "create",
     "Is a directory", nullptr,
     [](OutputFaults& t) { ASSERT_EQ(::mkdir(t.box.ExePath("zzzDP-175.bmp").c_str(), 0755), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::rmdir(t.box.ExePath("zzzDP-175.bmp").c_str()), 0); }},
    {"a directory holds the name vertices.txt", "SmartDecimation", "vertices.txt", "create",
     "Is a directory", nullptr,
     [](OutputFaults& t) { ASSERT_EQ(::mkdir(t.box.ExePath("vertices.txt").c_str(), 0755), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::rmdir(t.box.ExePath("vertices.txt").c_str()), 0); }},
    {"the executable's directory moved away and a regular file took its name", "SmoothFIR",
     "vertices.txt", "create", "Not a directory", nullptr,
     [](OutputFaults& t) { MoveFolderAway(t, true); }, MoveFolderBack},
    {"ResetPoints with a regular file at its directory's name", "ResetPoints", "zzzPolyline.bmp",
     "create", "Not a directory", nullptr, [](OutputFaults& t) { MoveFolderAway(t, true); },
     MoveFolderBack},
    {"the executable's directory no longer exists", "DouglasPeucker", "vertices.txt", "create",
     "No such file or directory", nullptr, [](OutputFaults& t) { MoveFolderAway(t, false); },
     MoveFolderBack},
    {"a read-only vertices.txt (as nobody) was replaced silently, its mode reset", "DouglasPeucker",
     "vertices.txt", "create", "Permission denied", AsNobody,
     [](OutputFaults& t) { ReadOnlyFile(t, "vertices.txt", "5, 5\r\n"); },
     [](OutputFaults& t) { ExpectUnchangedAndMakeWritable(t, "vertices.txt", "5, 5\r\n"); }},
    {"a read-only snapshot (as nobody) was replaced silently", "ResetPoints", "zzzPolyline.bmp",
     "create", "Permission denied", AsNobody,
     [](OutputFaults& t) { ReadOnlyFile(t, "zzzPolyline.bmp", "an earlier picture"); },
     [](OutputFaults& t) {
       ExpectUnchangedAndMakeWritable(t, "zzzPolyline.bmp", "an earlier picture");
     }},
    {"a snapshot write past the file-size limit (RLIMIT_FSIZE, holds for root) said \"Cannot "
     "create\"",
     "SmartDecimation", "zzzSD-101.bmp", "write", "File too large", FileSizeLimit, Nothing,
     [](OutputFaults&) { LiftFileSizeLimit(); }},
    {"vertices.txt past a 100-byte file-size limit", "DouglasPeucker", "vertices.txt", "write",
     "File too large",
     [](const Sandbox&) {
       ChildSetup s;
       s.fileSizeLimit = 100;
       return s;
     },
     Nothing, [](OutputFaults&) { LiftFileSizeLimit(); }},
    {"a full small file system (tmpfs) leaves no room for the snapshot: said \"Cannot create\"",
     "DouglasPeucker", "zzzDP-175.bmp", "write", "No space left on device", SmallDisk,
     [](OutputFaults& t) {
       // Room for vertices.txt, not for the snapshot.
       FillUp(t.box.Exe());
       struct stat st {};
       ASSERT_EQ(::stat(t.box.ExePath("filler").c_str(), &st), 0);
       ASSERT_EQ(::truncate(t.box.ExePath("filler").c_str(), st.st_size - 64 * 1024), 0);
     },
     [](OutputFaults& t) { ASSERT_EQ(::unlink(t.box.ExePath("filler").c_str()), 0); }},
    {"a directory holds the name runs.csv", "DouglasPeucker", "runs.csv", "create",
     "Is a directory", nullptr,
     [](OutputFaults& t) { ASSERT_EQ(::mkdir(t.box.ExePath("runs.csv").c_str(), 0755), 0); },
     [](OutputFaults& t) { ASSERT_EQ(::rmdir(t.box.ExePath("runs.csv").c_str()), 0); }},
    {"a read-only runs.csv (as nobody) was replaced by a new record, its rows lost",
     "SmartDecimation", "runs.csv", "create", "Permission denied", AsNobody,
     [](OutputFaults& t) { ReadOnlyFile(t, "runs.csv", RunLogHeader() + "earlier,run\r\n"); },
     [](OutputFaults& t) {
       ExpectUnchangedAndMakeWritable(t, "runs.csv", RunLogHeader() + "earlier,run\r\n");
     }},
    {"a row past the file-size limit left a part of itself at the end of runs.csv",
     "DouglasPeucker", "runs.csv", "write", "File too large",
     [](const Sandbox&) {
       ChildSetup s;
       s.fileSizeLimit = kRunsLimit;
       return s;
     },
     [](OutputFaults& t) { WriteBytes(t.box.ExePath("runs.csv"), EarlierRuns()); },
     [](OutputFaults& t) {
       LiftFileSizeLimit();
       EXPECT_TRUE(ReadBytes(t.box.ExePath("runs.csv")) == EarlierRuns())
           << "the earlier rows were not kept whole";
     }},
    {"SIGXFSZ at the file-size limit killed the program half way through a runs.csv row, and "
     "the next run's row was glued onto the torn one",
     "DouglasPeucker", "runs.csv", "write", "File too large",
     [](const Sandbox&) {
       ChildSetup s;
       s.fileSizeLimit = kRunsLimit;
       s.keepFileSizeSignal = true;
       return s;
     },
     [](OutputFaults& t) { WriteBytes(t.box.ExePath("runs.csv"), EarlierRuns()); },
     [](OutputFaults& t) {
       LiftFileSizeLimit();
       EXPECT_TRUE(ReadBytes(t.box.ExePath("runs.csv")) == EarlierRuns())
           << "the earlier rows were not kept whole";
     }},
    {"SIGXFSZ killed the program writing a snapshot past the file-size limit", "SmartDecimation",
     "zzzSD-101.bmp", "write", "File too large",
     [](const Sandbox& b) {
       ChildSetup s = FileSizeLimit(b);
       s.keepFileSizeSignal = true;
       return s;
     },
     Nothing, [](OutputFaults&) { LiftFileSizeLimit(); }},
    {"a completely full file system refuses vertices.txt", "SmartDecimation", "vertices.txt",
     "write", "No space left on device", SmallDisk,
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

// Every command of the table that writes a snapshot of its own, with a
// directory at the name its rule gives: the error names the snapshot, and
// what was drawn and committed stays.
std::vector<const Command*> SnapshotWriters() {
  std::vector<const Command*> writers;
  for (const Command& c : Commands()) {
    if (c.snapshot.kind != SnapshotRule::Kind::None) writers.push_back(&c);
  }
  return writers;
}

class SnapshotTakenByDirectory : public FaultTest,
                                 public ::testing::WithParamInterface<const Command*> {};

TEST_P(SnapshotTakenByDirectory, TheErrorNamesItNothingLost) {
  const Command& c = *GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  const State working = WorkingRun(std::string(c.name));
  const std::string path =
      JoinPath(box.Exe(), SnapshotName(c.snapshot, c.name, host.seedText, working.nCount));
  ::unlink(path.c_str());  // zzzPolyline.bmp, from the start
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);

  EXPECT_EQ(ErrorOf([&] { program.Run(c); }),
            "Cannot create file \"" + path + "\". Is a directory");
  EXPECT_EQ(DiffDrawnAndCommitted(working, Now()), "") << "the failure lost or changed a result";
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
  EXPECT_TRUE(program.ws().bStop);
  EXPECT_FALSE(program.Busy());

  ASSERT_EQ(::rmdir(path.c_str()), 0);
  ExpectNextCommandRuns();
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, SnapshotTakenByDirectory,
                         ::testing::ValuesIn(SnapshotWriters()),
                         [](const ::testing::TestParamInfo<const Command*>& info) {
                           return std::string(info.param->name);
                         });

// A failed snapshot must not cost the earlier file of that name: the
// previous picture stays whole, as vertices.txt does.
TEST_F(FaultTest, FailedSnapshotKeepsTheEarlierFile) {
  host.checks[CheckSetting::AutoMode] = false;
  ASSERT_EQ(ErrorOf([&] { program.Run("SmartDecimation"); }), "<no error>");
  const std::string path = box.ExePath("zzzSD-101.bmp");
  const std::string earlier = ReadBytes(path);
  ASSERT_GT(earlier.size(), 64u * 1024);
  ASSERT_EQ(ErrorOf([&] { program.Run("ResetPoints"); }), "<no error>");
  ChildSetup setup;
  setup.fileSizeLimit = 64 * 1024;
  RUN_IN_CHILD(setup, [&] {
    host.checks[CheckSetting::Vertices] = false;  // another picture under the same name
    EXPECT_NE(ErrorOf([&] { program.Run("SmartDecimation"); }), "<no error>");
    const std::string now = ReadBytes(path);
    EXPECT_TRUE(now == earlier) << "the failed write cut the earlier snapshot from "
                                << earlier.size() << " to " << now.size() << " bytes";
  });
}

// ---------------------------------------------------------------- names

// A user's file outside the folder, for links to point at.
constexpr const char* kNotes = "my notes, not a picture";

void ExpectInputsUntouched(const Sandbox& b) {
  EXPECT_EQ(Sandbox::Entries(b.InPath("")), std::set<std::string>{"notes.txt"})
      << "something was made outside";
  EXPECT_TRUE(ReadBytes(b.InPath("notes.txt")) == kNotes) << "the link's target was written";
}

// The outputs' hidden temporaries (.pelorin-<pid>-<n>.tmp) are all gone.
void ExpectNoTemporaryLeft(const Sandbox& b) {
  for (const std::string& name : Sandbox::Entries(b.Exe())) {
    EXPECT_EQ(name.rfind(".pelorin-", 0), std::string::npos) << "a temporary was left: " << name;
  }
}

struct NameCase {
  const char* fault;
  std::string command;
  const char* file;  // the output name the entry takes
  // Puts the entry at the name; false when this machine cannot make it.
  std::function<bool(const Sandbox&, const std::string& path)> make;
};

class OutputNames : public FaultTest, public ::testing::WithParamInterface<NameCase> {};

// The command ends without an error, the name now holds a regular file with
// the output, and what the entry led to is untouched. A child process with a
// time limit runs it, so that a command that blocks fails the test.
TEST_P(OutputNames, AreReplacedNeverWrittenThroughNorBlocking) {
  const NameCase& c = GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  WriteBytes(box.InPath("notes.txt"), kNotes);
  const std::string path = box.ExePath(c.file);
  ::unlink(path.c_str());
  if (!c.make(box, path)) GTEST_SKIP() << "cannot make this entry here: " << std::strerror(errno);
  const State working = WorkingRun(c.command);
  ChildSetup setup;
  setup.timeoutSeconds = 20;
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { program.Run(c.command); }), "<no error>");
    EXPECT_EQ(DiffDrawnAndCommitted(working, Now()), "");
    ASSERT_TRUE(IsRegularFile(path)) << c.file << " is still no regular file";
    if (std::string(c.file) == "vertices.txt") {
      std::string lines;
      for (const std::string& l : host.Lines(ListId::Vertices)) lines += l + "\r\n";
      EXPECT_TRUE(ReadBytes(path) == lines);
    } else {
      EXPECT_EQ(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32),
                program.surface().Image());
    }
    ExpectInputsUntouched(box);
    ExpectNoTemporaryLeft(box);
  });
}

bool LinkTo(const std::string& target, const std::string& path) {
  return ::symlink(target.c_str(), path.c_str()) == 0;
}
bool Device(const std::string& path, unsigned major, unsigned minor) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

const NameCase kNames[] = {
    {"a named pipe at the snapshot name blocked the command for ever (opened for writing)",
     "DouglasPeucker", "zzzDP-175.bmp",
     [](const Sandbox&, const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
    {"a named pipe at vertices.txt (must not block either)", "DouglasPeucker", "vertices.txt",
     [](const Sandbox&, const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
    {"a tty device node at the snapshot name was opened for writing: the picture went to a "
     "terminal, "
     "or the command failed",
     "ResetPoints", "zzzPolyline.bmp",
     [](const Sandbox&, const std::string& p) { return Device(p, 5, 0); }},
    {"a device node (like /dev/null) at the snapshot name swallowed the picture silently",
     "SmartDecimation", "zzzSD-101.bmp",
     [](const Sandbox&, const std::string& p) { return Device(p, 1, 3); }},
    {"a link at the snapshot name made the program overwrite the link's target (a user's notes)",
     "ResetPoints", "zzzPolyline.bmp",
     [](const Sandbox& b, const std::string& p) { return LinkTo(b.InPath("notes.txt"), p); }},
    {"a link at vertices.txt (treated as the snapshot is)", "DouglasPeucker", "vertices.txt",
     [](const Sandbox& b, const std::string& p) { return LinkTo(b.InPath("notes.txt"), p); }},
    {"a link to /dev/full at the snapshot name made the command fail", "DouglasPeucker",
     "zzzDP-175.bmp", [](const Sandbox&, const std::string& p) { return LinkTo("/dev/full", p); }},
    {"a dangling link at the snapshot name made a file where it pointed, outside", "DouglasPeucker",
     "zzzDP-175.bmp",
     [](const Sandbox& b, const std::string& p) { return LinkTo(b.InPath("made.bmp"), p); }},
    {"a link to a folder at the snapshot name failed with \"Is a directory\"", "DouglasPeucker",
     "zzzDP-175.bmp",
     [](const Sandbox& b, const std::string& p) { return LinkTo(b.InPath(""), p); }},
};

INSTANTIATE_TEST_SUITE_P(TakenBy, OutputNames, ::testing::ValuesIn(kNames), RowName());

// A named pipe at the start-up snapshot's name kept the window from ever
// appearing: the first ring is drawn and saved before it is shown.
TEST_F(FaultTest, FifoAtTheStartUpSnapshotNameDoesNotBlockTheStart) {
  const std::string path = box.ExePath("zzzPolyline.bmp");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  ChildSetup setup;
  setup.timeoutSeconds = 20;
  RUN_IN_CHILD(setup, [&] {
    pelorin::testing::TestHost other;
    Program fresh(other, box.Exe());
    EXPECT_EQ(ErrorOf([&] { fresh.Start(); }), "<no error>");
    EXPECT_EQ(fresh.ws().nCount, 200);
    EXPECT_TRUE(IsRegularFile(path));
    EXPECT_TRUE(other.messages.empty());
  });
}

// The replaced files keep what their owner chose: mode and owner.
TEST_F(FaultTest, ReplacedOutputsKeepTheirModeAndOwner) {
  host.checks[CheckSetting::AutoMode] = false;
  const std::string vertices = box.ExePath("vertices.txt"), snapshot = box.ExePath("zzzDP-175.bmp");
  WriteBytes(vertices, "1, 1\r\n");
  WriteBytes(snapshot, "earlier");
  ASSERT_EQ(::chmod(vertices.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(snapshot.c_str(), 0640), 0);
  GiveToNobody(vertices);
  GiveToNobody(snapshot);
  const mode_t umask = ::umask(022);
  const std::string error = ErrorOf([&] { program.Run("DouglasPeucker"); });
  ::umask(umask);
  ASSERT_EQ(error, "<no error>");
  for (const auto& [path, mode] : {std::pair{vertices, 0600u}, std::pair{snapshot, 0640u}}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << path << ": the mode was reset to a new file's";
    if (::geteuid() == 0) {
      EXPECT_EQ(st.st_uid, kNobody) << path << ": the owner changed";
    }
  }
  EXPECT_GT(ReadBytes(snapshot).size(), 1000u);
}

// ---------------------------------------------------------------- long names

struct LongNameCase {
  const char* fault;
  size_t seedLength;   // the snapshot name is 17 bytes longer
  const char* reason;  // "" : written
};

class LongSnapshotNames : public FaultTest, public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(LongSnapshotNames, AnyLegalNameIsWritten) {
  const LongNameCase& c = GetParam();
  host.seedText = std::string(c.seedLength, 's');
  const std::string name = "zzzSmoothFIR-" + host.seedText + ".bmp";
  const std::string error = ErrorOf([&] { program.Run("SmoothFIR"); });
  if (*c.reason == '\0') {
    EXPECT_EQ(error, "<no error>");
    EXPECT_TRUE(IsRegularFile(box.ExePath(name)));
  } else {
    EXPECT_EQ(error, "Cannot create file \"" + box.ExePath(name) + "\". " + c.reason);
  }
  ExpectNoTemporaryLeft(box);
}

const LongNameCase kLongNames[] = {
    {"a seed text of 230 characters (a 247-byte name) failed with \"File name too long\"", 230, ""},
    {"the longest legal name, 255 bytes, failed the same way", 238, ""},
    {"one byte more is too long for the file system itself", 239, "File name too long"},
};

INSTANTIATE_TEST_SUITE_P(Seed, LongSnapshotNames, ::testing::ValuesIn(kLongNames), RowName());

// ---------------------------------------------------------------- temporaries

std::string TemporaryOf(long pid, int serial) {
  char name[64];
  std::snprintf(name, sizeof name, ".pelorin-%010ld-%04d.tmp", pid, serial);
  return name;
}

// Killed writes left hidden temporary files for ever (40 MB after 8 kills
// during a large snapshot): start-up removes those of writers that no longer
// run, and never a live instance's.
TEST_F(FaultTest, StartUpRemovesTheTemporariesOfEndedWriters) {
  const pid_t gone = test_support::EndedProcessId();
  test_support::ChildProcess live([] { ::pause(); });  // another instance, busy writing
  ASSERT_TRUE(live.Started());
  const std::string stale = TemporaryOf(gone, 1), busy = TemporaryOf(live.Pid(), 1);
  WriteBytes(box.ExePath(stale), std::string(1 << 20, 's'));
  WriteBytes(box.ExePath(busy), "being written");

  pelorin::testing::TestHost other;
  Program fresh(other, box.Exe());
  EXPECT_EQ(ErrorOf([&] { fresh.Start(); }), "<no error>");
  const std::set<std::string> entries = Sandbox::Entries(box.Exe());
  EXPECT_EQ(entries.count(stale), 0u) << "the temporary of an ended writer was left";
  EXPECT_EQ(entries.count(busy), 1u) << "a live instance's temporary was removed";
}

// SIGTERM during a large snapshot (a 4000 x 3000 backdrop, 36 MB) ends the
// program as before, but removes its temporary first; the earlier snapshot
// stays.
TEST_F(FaultTest, TerminatedDuringASnapshotLeavesNoTemporary) {
  ASSERT_EQ(ErrorOf([&] { Drop(Input("big.bmp", BmpBytes(4000, 3000))); }), "<no error>");
  host.checks[CheckSetting::HoldOn] = true;  // ResetPoints keeps the big surface
  const std::string earlier = ReadBytes(box.ExePath("zzzPolyline.bmp"));
  bool hit = false;
  for (int attempt = 0; attempt < 5 && !hit; ++attempt) {
    const test_support::Interrupted r = test_support::InterruptWhileWriting(
        [&] { program.Run("ResetPoints"); },
        [&] {
          for (const std::string& name : Sandbox::Entries(box.Exe())) {
            struct stat st {};
            if (name.rfind(".pelorin-", 0) == 0 && ::stat(box.ExePath(name).c_str(), &st) == 0 &&
                st.st_size > 0) {
              return true;
            }
          }
          return false;
        },
        SIGTERM);
    if (!r.duringWrite) continue;
    hit = true;
    EXPECT_TRUE(r.killedBySignal && r.signal == SIGTERM) << "the program did not end by the signal";
    EXPECT_EQ(Sandbox::Entries(box.Exe()), std::set<std::string>{"zzzPolyline.bmp"})
        << "the killed snapshot left its temporary";
    EXPECT_TRUE(ReadBytes(box.ExePath("zzzPolyline.bmp")) == earlier);
  }
  EXPECT_TRUE(hit) << "no attempt was interrupted during its write";
}

// A signal that ends the program during a write, sent by a closed terminal
// (SIGHUP) or a user (SIGQUIT), left a torn runs.csv row or a temporary
// beside the file being written, also in a user's folder where start-up
// never looks. Each undoes the write before the program ends by it.
enum class Writer { Snapshot, SaveAsInUserFolder, LogAppend };
struct SignalCase {
  const char* fault;
  int signal;
  Writer writer;
};

class SignalDuringWrite : public FaultTest, public ::testing::WithParamInterface<SignalCase> {};

// Whether dir holds a temporary that has begun to grow.
bool GrowingTemporary(const std::string& dir) {
  for (const std::string& name : Sandbox::Entries(dir)) {
    struct stat st {};
    if (name.rfind(".pelorin-", 0) == 0 && ::stat((dir + "/" + name).c_str(), &st) == 0 &&
        st.st_size > 0) {
      return true;
    }
  }
  return false;
}

off_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST_P(SignalDuringWrite, UndoesTheWriteThenEndsByTheSignal) {
  const SignalCase& c = GetParam();
  // Large enough that the signal lands while the bytes go out.
  const std::string big(96 << 20, 'b');
  const std::string logPath = box.ExePath("runs.csv");
  const std::string earlierLog = "header\r\nrow 1\r\n";
  const std::string savePath = box.InPath("result.png");
  std::string watched;  // the folder whose temporary is watched, or the log
  std::function<void()> write;
  switch (c.writer) {
    case Writer::Snapshot:
      ASSERT_EQ(ErrorOf([&] { Drop(Input("big.bmp", BmpBytes(4000, 3000))); }), "<no error>");
      host.checks[CheckSetting::HoldOn] = true;  // ResetPoints keeps the big surface
      watched = box.Exe();
      write = [&] { program.Run("ResetPoints"); };
      break;
    case Writer::SaveAsInUserFolder:
      watched = box.InPath("");
      write = [&] { ReplaceFile(savePath, big); };
      break;
    case Writer::LogAppend:
      WriteBytes(logPath, earlierLog);
      watched = logPath;
      write = [&] { AppendFileContents(logPath, big, "header\r\n"); };
      break;
  }
  const auto before = box.Tree();
  const std::string earlierSnapshot = ReadBytes(box.ExePath("zzzPolyline.bmp"));
  const auto writing = [&] {
    return c.writer == Writer::LogAppend ? SizeOf(watched) > static_cast<off_t>(earlierLog.size())
                                         : GrowingTemporary(watched);
  };
  bool hit = false;
  for (int attempt = 0; attempt < 5 && !hit; ++attempt) {
    const test_support::Interrupted r = test_support::InterruptWhileWriting(
        [&] {
          const rlimit noCore{0, 0};  // SIGQUIT would dump one
          ::setrlimit(RLIMIT_CORE, &noCore);
          write();
        },
        writing, c.signal);
    if (!r.duringWrite) continue;
    hit = true;
    EXPECT_TRUE(r.killedBySignal && r.signal == c.signal)
        << "the program did not end by the signal (" << r.signal << ")";
    EXPECT_EQ(box.Tree(), before) << "the interrupted write left a file behind";
    EXPECT_TRUE(ReadBytes(box.ExePath("zzzPolyline.bmp")) == earlierSnapshot);
    if (c.writer == Writer::LogAppend) {
      EXPECT_TRUE(ReadBytes(logPath) == earlierLog) << "a torn row stayed at the end of the log";
    }
  }
  EXPECT_TRUE(hit) << "no attempt was interrupted during its write";
}

const SignalCase kSignalCases[] = {
    {"SIGHUP during a snapshot left its temporary beside the program", SIGHUP, Writer::Snapshot},
    {"SIGQUIT during a snapshot left its temporary beside the program", SIGQUIT, Writer::Snapshot},
    {"SIGHUP during Save as left its temporary in the user's folder for good", SIGHUP,
     Writer::SaveAsInUserFolder},
    {"SIGQUIT during Save as left its temporary in the user's folder for good", SIGQUIT,
     Writer::SaveAsInUserFolder},
    {"SIGHUP during an append tore the last row of runs.csv", SIGHUP, Writer::LogAppend},
    {"SIGQUIT during an append tore the last row of runs.csv", SIGQUIT, Writer::LogAppend},
};

INSTANTIATE_TEST_SUITE_P(HangUpAndQuit, SignalDuringWrite, ::testing::ValuesIn(kSignalCases),
                         RowName());

// Save as past the file-size limit killed the program (SIGXFSZ) and left a
// temporary as large as the limit in the user's folder: the write fails, its
// temporary goes, and the error names the file and the reason.
TEST_F(FaultTest, SaveAsPastTheFileSizeLimitFailsAndLeavesNoTemporary) {
  const std::string path = box.InPath("result.png");
  const auto before = box.Tree();
  ChildSetup setup;
  setup.fileSizeLimit = 1000;  // the ring's picture is larger
  setup.keepFileSizeSignal = true;
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { program.SaveResult(path, ResultFormat::Png); }),
              "Cannot write file \"" + path + "\". File too large");
    EXPECT_EQ(box.Tree(), before) << "the failed Save as left a file in the user's folder";
  });
}

// ---------------------------------------------------------------- the log

// The experiment log beside the executable (appended to, never replaced
// while it is a regular file) under the same attacks as the outputs. A
// record larger than a page, so that a full disk cannot take it.
const std::string kRecord = std::string(10000, 'r') + "\n";
struct LogCase {
  const char* fault;
  std::function<ChildSetup(const Sandbox&)> child;
  // Prepares the folder (in the child); returns what the log must hold afterwards.
  std::function<std::string(const Sandbox&)> make;
  const char* error;  // "" : the append works; else the error with % for the path
};

class LogAppend : public FaultTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LogAppend, LosesNothingFollowsNoLinkAndNeverBlocks) {
  const LogCase& c = GetParam();
  WriteBytes(box.InPath("notes.txt"), kNotes);
  const std::string path = box.ExePath("experiments.log");
  ChildSetup setup = c.child ? c.child(box) : ChildSetup{};
  setup.timeoutSeconds = 20;
  RUN_IN_CHILD(setup, [&] {
    const std::string expected = c.make(box);
    const std::string error = ErrorOf([&] { AppendFileContents(path, kRecord, "header\n"); });
    std::string want = c.error;
    if (!want.empty()) want.replace(want.find('%'), 1, path);
    EXPECT_EQ(error, want.empty() ? "<no error>" : want);
    ASSERT_TRUE(IsRegularFile(path));
    EXPECT_TRUE(ReadBytes(path) == expected)
        << "the log holds " << ReadBytes(path).size() << " bytes";
    ExpectInputsUntouched(box);
  });
}

const LogCase kLogs[] = {
    {"a link at the log's name would have the records appended to the user's file", nullptr,
     [](const Sandbox& b) {
       EXPECT_EQ(::symlink(b.InPath("notes.txt").c_str(), b.ExePath("experiments.log").c_str()), 0);
       return "header\n" + kRecord;
     },
     ""},
    {"a named pipe at the log's name would block the append", nullptr,
     [](const Sandbox& b) {
       EXPECT_EQ(::mkfifo(b.ExePath("experiments.log").c_str(), 0644), 0);
       return "header\n" + kRecord;
     },
     ""},
    {"a log whose last record lacks its line break got the next record glued onto it", nullptr,
     [](const Sandbox& b) {
       WriteBytes(b.ExePath("experiments.log"), "header\nrow 1");
       return "header\nrow 1\n" + kRecord;
     },
     ""},
    {"a full disk cut a record in half", SmallDisk,
     [](const Sandbox& b) {
       WriteBytes(b.ExePath("experiments.log"), "header\nrow 1\n");
       FillUp(b.Exe());
       return std::string("header\nrow 1\n");
     },
     "Cannot write file \"%\". No space left on device"},
    {"a log the process may not write must stay as it is", AsNobody,
     [](const Sandbox& b) {
       const std::string path = b.ExePath("experiments.log");
       WriteBytes(path, "header\nrow 1\n");
       EXPECT_EQ(::chmod(path.c_str(), 0444), 0);
       return std::string("header\nrow 1\n");
     },
     "Cannot create file \"%\". Permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Attacks, LogAppend, ::testing::ValuesIn(kLogs), RowName());

// runs.csv as another program, an editor or a torn write left it. Rows go
// only under this program's own header, each on a line of its own; a file
// that starts otherwise is left as it is, and the rows go to the first
// stand-in beside it that is missing or this program's, said once.
struct RunLogCase {
  const char* fault;
  // What stands in the folder before the runs: name and bytes.
  std::vector<std::pair<std::string, std::string>> earlier;
  const char* takes;   // the file that gets the rows
  size_t earlierRows;  // the rows it held before, below its header
  size_t messages;     // boxes over the two runs
};

class RunLogFiles : public FaultTest, public ::testing::WithParamInterface<RunLogCase> {};

std::string HeaderWithoutLastColumn() {
  std::string h = RunLogHeader();
  return h.substr(0, h.rfind(',')) + "\r\n";
}

// A row of this program, with its line break cut off.
std::string TornRow() {
  const std::string row = FormatRunLogRow(RunLogRow{});
  return row.substr(0, row.size() - 2);
}

TEST_P(RunLogFiles, RowsGoUnderThisProgramsHeaderOnLinesOfTheirOwn) {
  const RunLogCase& c = GetParam();
  for (const auto& [name, bytes] : c.earlier) WriteBytes(box.ExePath(name), bytes);
  host.checks[CheckSetting::AutoMode] = false;
  const size_t messagesBefore = host.messages.size();
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(ErrorOf([&] { program.Run("DouglasPeucker"); }), "<no error>");
  }
  EXPECT_EQ(host.messages.size() - messagesBefore, c.messages);
  if (c.messages > 0) {
    EXPECT_EQ(host.messages.back(), "\"" + box.ExePath("runs.csv") +
                                        "\" does not start with this program's header, so no row "
                                        "is written into it. Runs are logged in \"" +
                                        box.ExePath(c.takes) + "\" instead.");
  }
  // Every other file stays exactly as it was.
  for (const auto& [name, bytes] : c.earlier) {
    if (name != c.takes) {
      EXPECT_TRUE(ReadBytes(box.ExePath(name)) == bytes) << name << " changed";
    }
  }
  std::string before;
  for (const auto& [name, bytes] : c.earlier) {
    if (name == c.takes) before = bytes;
  }
  const std::string after = ReadBytes(box.ExePath(c.takes));
  ASSERT_EQ(after.compare(0, before.size(), before), 0) << "the earlier content was changed";
  const auto records = test_support::ParseCsv(after);
  ASSERT_TRUE(records.has_value()) << c.takes << " is no RFC 4180 file";
  // The header the file had (an older version's has fewer columns), else this version's.
  const std::string firstLine = before.substr(0, before.find("\r\n") + 2);
  const auto header = test_support::ParseCsv(before.empty() ? RunLogHeader() : firstLine)->at(0);
  ASSERT_EQ(records->size(), 1 + c.earlierRows + 2) << "a row was glued onto another or lost";
  EXPECT_EQ(records->at(0), header);
  for (const auto& record : *records) EXPECT_EQ(record.size(), header.size());
}

const RunLogCase kRunLogs[] = {
    {"a runs.csv with another program's header (name,score) got 37-field rows under it",
     {{"runs.csv", "name,score\r\nalice,3\r\n"}},
     "runs-2.csv",
     0,
     1},
    {"a runs.csv of an older version (one column fewer) got rows longer than its header, or "
     "was left for a stand-in",
     {{"runs.csv", HeaderWithoutLastColumn()}},
     "runs.csv",
     0,
     0},
    {"a runs.csv whose last row has no line break got the next row glued onto it",
     {{"runs.csv", RunLogHeader() + TornRow()}},
     "runs.csv",
     1,
     0},
    {"a runs.csv cut between CR and LF got the next row glued on after a lone CR",
     {{"runs.csv", RunLogHeader() + TornRow() + "\r"}},
     "runs.csv",
     1,
     0},
    {"a stand-in that is itself another program's file was written into",
     {{"runs.csv", "name,score\r\n"}, {"runs-2.csv", "x,y\r\n1,2\r\n"}},
     "runs-3.csv",
     0,
     1},
    {"an earlier stand-in of this program is used again, not a new one",
     {{"runs.csv", "name,score\r\n"}, {"runs-2.csv", RunLogHeader()}},
     "runs-2.csv",
     0,
     1},
    {"an empty runs.csv is this program's new log, not another program's file",
     {{"runs.csv", ""}},
     "runs.csv",
     0,
     0},
};

INSTANTIATE_TEST_SUITE_P(Found, RunLogFiles, ::testing::ValuesIn(kRunLogs), RowName());

// An output that fails after the result became current: the run is current
// (vertices list, labels, pcur) and is logged in runs.csv, the failed file
// named in failed_output; the next run that writes everything names none.
struct FailedOutputCase {
  const char* fault;
  std::string command;
  std::function<std::string(FaultTest&, pelorin::testing::TestHost&)> make;  // returns the name
  const char* reason;
};

class FailedOutputLogged : public FaultTest,
                           public ::testing::WithParamInterface<FailedOutputCase> {
 public:
  using FaultTest::box;
};

TEST_P(FailedOutputLogged, TheRunIsLoggedNamingTheFile) {
  const FailedOutputCase& c = GetParam();
  host.checks[CheckSetting::AutoMode] = false;
  const std::string name = c.make(*this, host);
  const std::string error = ErrorOf([&] { program.Run(c.command); });
  EXPECT_EQ(error, "Cannot create file \"" + box.ExePath(name) + "\". " + c.reason);
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: " + std::to_string(program.ws().nCount))
      << "the result did not become current";
  const std::string path = box.ExePath("runs.csv");
  auto records = test_support::ParseCsv(ReadBytes(path));
  ASSERT_TRUE(records.has_value()) << "runs.csv is no RFC 4180 file";
  auto rows = test_support::CsvRows(*records);
  ASSERT_EQ(rows.size(), 1u) << "the committed run has no row";
  EXPECT_EQ(rows[0]["command"], c.command);
  EXPECT_EQ(rows[0]["output_count"], std::to_string(program.ws().nCount));
  EXPECT_TRUE(rows[0]["failed_output"] == name) << "failed_output: " << rows[0]["failed_output"];
  EXPECT_FALSE(rows[0]["parameter"].empty()) << "the row of the failed run lost its parameter";

  host.seedText = "2021";
  ::rmdir(box.ExePath(name).c_str());
  EXPECT_EQ(ErrorOf([&] { program.Run(c.command); }), "<no error>");
  records = test_support::ParseCsv(ReadBytes(path));
  ASSERT_TRUE(records.has_value());
  rows = test_support::CsvRows(*records);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["failed_output"], "") << "a run that wrote everything names a failure";
}

const FailedOutputCase kFailedOutputs[] = {
    {"a catalogue command without a button whose snapshot fails: its row was appended before "
     "the parameter was noted, with the parameter empty",
     "SmoothGaussian",
     [](FaultTest&, pelorin::testing::TestHost& h) {
       h.seedText = std::string(32767, 'G');
       return "zzzSmoothGaussian-" + h.seedText + ".bmp";
     },
     "File name too long"},
    {"a seed text of 32767 characters: the snapshot's name is too long, and the committed run "
     "had no row",
     "SmoothFIR",
     [](FaultTest&, pelorin::testing::TestHost& h) {
       h.seedText = std::string(32767, 'L');
       return "zzzSmoothFIR-" + h.seedText + ".bmp";
     },
     "File name too long"},
    {"a directory at the snapshot's name: the committed run had no row", "DouglasPeucker",
     [](FaultTest& t, pelorin::testing::TestHost&) {
       EXPECT_EQ(
           ::mkdir(static_cast<FailedOutputLogged&>(t).box.ExePath("zzzDP-175.bmp").c_str(), 0755),
           0);
       return std::string("zzzDP-175.bmp");
     },
     "Is a directory"},
    {"a directory at vertices.txt: the committed run had no row", "SmoothFFT",
     [](FaultTest& t, pelorin::testing::TestHost&) {
       EXPECT_EQ(
           ::mkdir(static_cast<FailedOutputLogged&>(t).box.ExePath("vertices.txt").c_str(), 0755),
           0);
       return std::string("vertices.txt");
     },
     "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(AfterTheCommit, FailedOutputLogged, ::testing::ValuesIn(kFailedOutputs),
                         RowName());

// ---------------------------------------------------------------- no folder

// When the executable's folder cannot be found, the start says so once and
// nothing is written anywhere: not beside the working directory, not in /.
TEST(OutputFolderMissing, OneMessageAndNoFileWritten) {
  const std::string cwd = std::filesystem::current_path().string();
  const auto rootBefore = Sandbox::Entries("/");
  const auto cwdBefore = Sandbox::Entries(cwd);
  pelorin::testing::TestHost host;
  host.checks[CheckSetting::AutoMode] = false;
  Program program(host, OutputFolder::Missing("No such file or directory"));
  EXPECT_EQ(ErrorOf([&] { program.Start(); }), "<no error>");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "The program's folder cannot be found (No such file or directory). No output files "
            "will be written.");
  for (const auto& run : std::vector<std::function<void()>>{
           [&] { program.Run("DouglasPeucker"); }, [&] { program.Run("SmoothFIR"); },
           [&] { program.Run("SmartDecimation"); }, [&] { program.Run("ResetPoints"); }}) {
    EXPECT_EQ(ErrorOf(run), "<no error>");
  }
  EXPECT_EQ(host.messages.size(), 1u) << host.messages.back();
  EXPECT_EQ(program.ws().nCount, 200) << "the commands ran";
  EXPECT_EQ(Sandbox::Entries("/"), rootBefore);
  EXPECT_EQ(Sandbox::Entries(cwd), cwdBefore);
  EXPECT_TRUE(Sandbox::Entries(host.TempDir()).empty());
  // The default points file has no folder either.
  program.Run("InitFromFile");
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1], "Points file not found.");
}

}  // namespace
}  // namespace pelorin::faults
