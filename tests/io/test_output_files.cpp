// The output files' safety rules: whole-file replacement (vertices.txt and
// the snapshots) and the log append. What is at the name decides what
// happens; the file is never written through a link, a pipe or a device, a
// failure or an interrupt leaves what was there before, and the temporary
// files are short, recognisable and cleaned up.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/FileAppend.h"
#include "io/FileReplace.h"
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
using test_support::GiveToNobody;
using test_support::kNobody;
using test_support::PrintTo;
using test_support::ReadBytes;
using test_support::RowName;
using test_support::TempDir;
using test_support::WriteBytes;

// Uses lstat, so a link is described itself and not its target. A failed call is recorded as a
// test failure and gives a zeroed result.
struct stat LinkStat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A link to a regular file does not count, so a link left at the output name fails the check even
// when reading through it gives the right content.
bool IsRegular(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Stops a call that would block (a pipe opened for writing) instead of
// letting the test hang: the alarm ends the test program.
struct Watchdog {
  // A process has a single alarm timer, so a second Watchdog inside the first would replace its
  // deadline, and its end would cancel both.
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
};

// A file that is not in the folder written to, reached by a link.
struct Outside {
  // A scratch directory of its own, so that what happens to link targets never shows up in the
  // listing of the output folder, and the other way round.
  TempDir dir{"pelorin-outside"};
  std::string Path(const std::string& name) const { return dir.Path(name); }
};

// ---- what is at the name ---------------------------------------------------

struct EntryCase {
  const char* fault;
  // Puts something at `name` (in dir); false when this machine cannot.
  std::function<bool(const std::string& name, const Outside& outside)> make;
  // What must hold of the outside afterwards.
  std::function<void(const Outside& outside)> check;
};

// The listing matters as much as the content: a file created through a dangling link leaves
// notes.txt intact but adds a name. The names are compared in sorted order.
void Untouched(const Outside& o) {
  EXPECT_EQ(ReadBytes(o.Path("notes.txt")), "my notes");
  EXPECT_EQ(DirectoryNames(o.dir.Root()), (std::vector<std::string>{"notes.txt", "sub"}));
}

// Each row runs through both ReplaceFile and AppendFileContents, so an entry must be made from the
// given name alone and its check must hold after either call.
const EntryCase kEntries[] = {
    {"a link to a user's file: the file became the output (and a failed write cut it)",
     [](const std::string& name, const Outside& o) {
       return ::symlink(o.Path("notes.txt").c_str(), name.c_str()) == 0;
     },
     Untouched},
    {"a dangling link: the output was created where it pointed",
     [](const std::string& name, const Outside& o) {
       // SetUp makes no made.txt, so the link dangles; writing through it would create the file
       // and break the listing in Untouched.
       return ::symlink(o.Path("made.txt").c_str(), name.c_str()) == 0;
     },
     Untouched},
    {"a link to a directory: the output went into it or failed as a directory",
     [](const std::string& name, const Outside& o) {
       return ::symlink(o.Path("sub").c_str(), name.c_str()) == 0;
     },
     [](const Outside& o) {
       // Untouched lists the top level only, so sub needs its own look for a file written into it.
       Untouched(o);
       EXPECT_TRUE(DirectoryNames(o.Path("sub")).empty());
     }},
    {"a named pipe: opening it for writing blocked for ever",
     [](const std::string& name, const Outside&) { return ::mkfifo(name.c_str(), 0644) == 0; },
     Untouched},
    {"a link to a named pipe elsewhere: the same block",
     [](const std::string& name, const Outside& o) {
       // The pipe goes into sub, and the link is made only once the pipe exists; otherwise the row
       // would turn into a dangling link.
       return ::mkfifo(o.Path("sub/pipe").c_str(), 0644) == 0 &&
              ::symlink(o.Path("sub/pipe").c_str(), name.c_str()) == 0;
     },
     [](const Outside& o) {
       // The pipe must still be there: replacing the entry may remove the link but not what it
       // points to.
       EXPECT_EQ(DirectoryNames(o.Path("sub")), std::vector<std::string>{"pipe"});
     }},
    {"a device node (a copy of /dev/null): the output vanished into it without an error",
     [](const std::string& name, const Outside&) {
       // Making a device node needs privileges, so for an ordinary user this returns false and the
       // test is skipped. Major 1, minor 3 is the null device on Linux.
       return ::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
     },
     Untouched},
    {"a link to /dev/full: the write failed with the device's error",
     [](const std::string& name, const Outside&) {
       // Every write to /dev/full fails with "No space left on device", so a call that succeeds
       // cannot have written through the link.
       return ::symlink("/dev/full", name.c_str()) == 0;
     },
     Untouched},
    {"a socket",
     [](const std::string& name, const Outside&) {
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       // sun_path is a small fixed array. The comparison uses >= because strcpy also writes the
       // closing NUL, so a name that just fills the array is already too long.
       if (fd < 0 || name.size() >= sizeof addr.sun_path) return false;
       std::strcpy(addr.sun_path, name.c_str());
       // Binding is what creates the entry in the folder, and the entry stays after the descriptor
       // is closed, so the test still finds a socket at the name.
       const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
       ::close(fd);
       return bound;
     },
     Untouched},
};

class EntryAtTheName : public ::testing::TestWithParam<EntryCase> {
 protected:
  // Runs before each test and makes exactly the two names Untouched expects; a further entry here
  // has to be added there too.
  void SetUp() override {
    WriteBytes(outside.Path("notes.txt"), "my notes");
    ASSERT_EQ(::mkdir(outside.Path("sub").c_str(), 0755), 0);
  }
  // Puts the entry at a fresh name; false (and a skip) when it cannot be made.
  bool Make(const std::string& name) { return GetParam().make(name, outside); }

  TempDir dir;
  Outside outside;
};

TEST_P(EntryAtTheName, ReplaceMakesARegularFileAndLeavesTheTargetAlone) {
  const std::string name = dir.Path("zzzPolyline.bmp");
  if (!Make(name)) GTEST_SKIP() << "cannot make this entry here: " << std::strerror(errno);
  {
    // The inner scope ends the alarm right after the call, so slow checks below cannot set it off.
    Watchdog watchdog(10);
    EXPECT_EQ(ErrorOf([&] { ReplaceFile(name, "new content"); }), "<no error>");
  }
  ASSERT_TRUE(IsRegular(name));
  EXPECT_EQ(ReadBytes(name), "new content");
  // The exact listing shows both that the output exists and that no other name, such as a
  // temporary, stayed beside it.
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"zzzPolyline.bmp"})
      << "a temporary was left";
  GetParam().check(outside);
}

TEST_P(EntryAtTheName, AppendReplacesItByANewLogWithItsHeader) {
  const std::string name = dir.Path("experiments.log");
  if (!Make(name)) GTEST_SKIP() << "cannot make this entry here: " << std::strerror(errno);
  {
    Watchdog watchdog(10);
    // The row is passed before the header, but the header comes first in the file. It is expected
    // here because whatever stood at the name is replaced by a new log.
    EXPECT_EQ(ErrorOf([&] { AppendFileContents(name, "row 1\n", "header\n"); }), "<no error>");
  }
  ASSERT_TRUE(IsRegular(name));
  EXPECT_EQ(ReadBytes(name), "header\nrow 1\n");
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"experiments.log"});
  GetParam().check(outside);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EntryAtTheName, ::testing::ValuesIn(kEntries), RowName());

// ---- the earlier file ------------------------------------------------------

TEST(ReplaceFile, KeepsThePermissionBitsAndTheOwnerOfTheEarlierFile) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt");
  WriteBytes(path, "old");
  // Set explicitly, because the mode a file is created with depends on the umask of whoever runs
  // the tests.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Only root may give a file to another user, so the owner is checked in that case alone; the
  // mode is checked for everyone.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  }
  // Under umask 022 a file created with 0666 gets 0644, so finding 0640 afterwards shows that the
  // bits came from the earlier file. The umask belongs to the whole process and is put back for
  // later tests.
  const mode_t umask = ::umask(022);
  ReplaceFile(path, "new");
  ::umask(umask);
  const struct stat st = LinkStat(path);
  // The mask removes the file type and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the mode was reset to what a new file gets";
  if (root) {
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
  }
  EXPECT_EQ(ReadBytes(path), "new");
}

// The name gets a new file; another name of the earlier file keeps the
// earlier content (replacing by rename breaks hard links, as it must to
// keep the earlier file whole until the new one is complete).
TEST(ReplaceFile, AnotherHardLinkKeepsTheEarlierContent) {
  TempDir dir;
  const std::string path = dir.Path("vertices.txt"), other = dir.Path("kept.txt");
  WriteBytes(path, "old");
  // Both names now lead to the same inode, so writing in place would change the content seen
  // through either.
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  ReplaceFile(path, "new");
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ReadBytes(other), "old");
}

// Permission bits do not stop root, so the writes below run as nobody (in a
// child): this is a file only readable by its owner, nobody when the tests
// run as root, in a folder out/ anyone may write. Returns its path.
std::string ReadOnlyFileInOpenFolder(const TempDir& dir, const std::string& name,
                                     const std::string& content) {
  const std::string folder = dir.Path("out");
  EXPECT_EQ(::mkdir(folder.c_str(), 0777), 0);
  // The umask cuts the mode given to mkdir, and chmod is not subject to it.
  EXPECT_EQ(::chmod(folder.c_str(), 0777), 0);
  const std::string path = folder + "/" + name;
  // The content is written before the mode becomes 0444, since an ordinary user could not open the
  // file for writing afterwards.
  WriteBytes(path, content);
  EXPECT_EQ(::chmod(path.c_str(), 0444), 0);
  GiveToNobody(path);
  return path;
}

// Renaming over a file needs write permission on the folder, not on the file, and this folder is
// open to all. The refusal therefore has to come from a check of the file itself, and it must come
// with the same words a plain open would give.
TEST(ReplaceFile, AFileTheProcessMayNotWriteStaysAndGivesThePlainOpensError) {
  TempDir dir;
  const std::string path = ReadOnlyFileInOpenFolder(dir, "vertices.txt", "5, 5\r\n");
  const std::string folder = dir.Path("out");
  ChildSetup setup;
  setup.asNobody = true;
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { ReplaceFile(path, "1, 2\r\n"); }),
              "Cannot create file \"" + path + "\". Permission denied")
        << "the read-only file was replaced silently";
  });
  EXPECT_EQ(ReadBytes(path), "5, 5\r\n");
  EXPECT_EQ(DirectoryNames(folder), std::vector<std::string>{"vertices.txt"});
}

// ---- names -------------------------------------------------------------

struct LengthCase {
  const char* fault;
  size_t length;      // of the file name
  const char* error;  // "" : written
};

const LengthCase kLengths[] = {
    {"a 247-byte name failed with \"File name too long\" (the temporary's name was longer)", 247,
     ""},
    {"a 255-byte name, the longest legal one, failed the same way", 255, ""},
    {"a 256-byte name is too long for the file system itself", 256, "File name too long"},
};

class NameLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(NameLength, TheTemporaryNeverMakesALegalNameFail) {
  const LengthCase& c = GetParam();
  TempDir dir;
  // The fixed parts take 17 bytes, 13 before the filler and 4 after it, so the 247-byte row gets
  // 230 filler letters. A length below 17 would wrap around, as size_t is unsigned.
  const std::string name = "zzzSmoothFIR-" + std::string(c.length - 17, 's') + ".bmp";
  ASSERT_EQ(name.size(), c.length);
  const std::string path = dir.Path(name);
  const std::string error = ErrorOf([&] { ReplaceFile(path, "picture"); });
  if (*c.error == '\0') {
    EXPECT_EQ(error, "<no error>");
    EXPECT_EQ(ReadBytes(path), "picture");
    EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{name});
  } else {
    EXPECT_EQ(error, "Cannot create file \"" + path + "\". " + c.error);
    // A refused name must leave the folder empty, with no temporary from the attempt.
    EXPECT_TRUE(DirectoryNames(dir.Root()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Names, NameLength, ::testing::ValuesIn(kLengths), RowName());

struct TemporaryNameCase {
  const char* fault;
  const char* name;
  bool temporary;
  long pid;
};

// A recognised name has ten digits of process id and four of serial number, both padded with
// zeros. That makes it 28 bytes whatever the output is called, which is why a 255-byte output name
// still leaves room for its temporary.
const TemporaryNameCase kTemporaryNames[] = {
    {"a temporary of process 4321", ".pelorin-0000004321-0007.tmp", true, 4321},
    {"the largest process id", ".pelorin-2147483647-9999.tmp", true, 2147483647},
    {"process id 0 (kill(0) would mean the whole group)", ".pelorin-0000000000-0001.tmp", false, 0},
    {"one digit short", ".pelorin-000004321-0007.tmp", false, 0},
    {"a letter among the digits", ".pelorin-00000x4321-0007.tmp", false, 0},
    {"another suffix", ".pelorin-0000004321-0007.bmp", false, 0},
    {"a user's file", "notes.tmp", false, 0},
    {"the earlier naming (.~<name>.<pid>.<n>) is not this naming", ".~vertices.txt.4321.1", false,
     0},
};

class TemporaryName : public ::testing::TestWithParam<TemporaryNameCase> {};

TEST_P(TemporaryName, IsRecognisedByItsFixedPattern) {
  const TemporaryNameCase& c = GetParam();
  long pid = 0;
  EXPECT_EQ(IsTemporaryName(c.name, &pid), c.temporary);
  // The id is compared only for recognised names; for the others the table's 0 is just a filler.
  if (c.temporary) {
    EXPECT_EQ(pid, c.pid);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, TemporaryName, ::testing::ValuesIn(kTemporaryNames), RowName());

// ---- interrupted and killed writers -----------------------------------------

std::string TemporaryIn(const std::string& dir) {
  // With the error code, a folder that cannot be opened gives an empty range, and so an empty
  // path, instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (IsTemporaryName(name)) return e.path().string();
  }
  return {};
}

// The -1 for a missing file is below every size the callers compare with, so "not there yet" reads
// as "nothing written yet".
off_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A large write, interrupted while the temporary grows: the process still
// ends by the signal, and neither a temporary nor a changed file is left.
class InterruptedReplace : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedReplace, RemovesTheTemporaryAndEndsAsTheSignalWould) {
  const int sig = GetParam();
  TempDir dir;
  const std::string path = dir.Path("zzzPolyline.bmp");
  WriteBytes(path, "earlier");
  // 256 MiB, to make the write last long enough for a signal to arrive in the middle of it.
  const std::string big(256u << 20, 'b');
  bool hit = false;
  // Whether the signal arrives during the write is a race, so up to five attempts are made, and
  // the first real hit is the one judged.
  for (int attempt = 0; attempt < 5 && !hit; ++attempt) {
    const test_support::Interrupted r =
        test_support::InterruptWhileWriting([&] { ReplaceFile(path, big); },
                                            [&] {
                                              // True once a temporary exists and holds some bytes.
                                              // An empty one would show only that the file was
                                              // created, not that its content was being written.
                                              const std::string temp = TemporaryIn(dir.Root());
                                              return !temp.empty() && SizeOf(temp) > 0;
                                            },
                                            sig);
    if (!r.duringWrite) {
      WriteBytes(path, "earlier");  // the write won the race; try again
      continue;
    }
    hit = true;
    // Ending by the signal, and not by an ordinary exit, is what lets a parent such as a shell see
    // that the program was interrupted.
    EXPECT_TRUE(r.killedBySignal && r.signal == sig) << "the process did not end by the signal";
    EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"zzzPolyline.bmp"})
        << "the interrupted write left its temporary file";
    EXPECT_EQ(ReadBytes(path), "earlier");
  }
  EXPECT_TRUE(hit) << "no attempt was interrupted during its write";
}

TEST_P(InterruptedReplace, AnInterruptedAppendCutsTheLogBack) {
  const int sig = GetParam();
  TempDir dir;
  const std::string path = dir.Path("experiments.log");
  const std::string big(256u << 20, 'r');
  bool hit = false;
  for (int attempt = 0; attempt < 5 && !hit; ++attempt) {
    // Written anew for each attempt, because an append that finished before the signal has made
    // the log 256 MiB longer.
    WriteBytes(path, "header\nrow 1\n");
    // The log starts with 13 bytes, 7 of header and 6 of row. The append works in the log itself,
    // so a size above 13 means that part of the new record is already there.
    const test_support::Interrupted r = test_support::InterruptWhileWriting(
        [&] { AppendFileContents(path, big, "header\n"); }, [&] { return SizeOf(path) > 13; }, sig);
    if (!r.duringWrite) continue;
    hit = true;
    EXPECT_TRUE(r.killedBySignal && r.signal == sig);
    EXPECT_EQ(SizeOf(path), 13) << "the interrupted append left part of its record";
  }
  EXPECT_TRUE(hit) << "no attempt was interrupted during its write";
}

// Names the instances after their signals, so a failure report shows which one was sent.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedReplace, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// Builds names in the pattern IsTemporaryName accepts: process 4321 with serial 7 gives
// .pelorin-0000004321-0007.tmp.
std::string TemporaryOf(pid_t pid, int serial) {
  char name[64];
  std::snprintf(name, sizeof name, ".pelorin-%010d-%04d.tmp", static_cast<int>(pid), serial);
  return name;
}

// Sets files that must go beside files that must stay. A name in the right pattern is not enough
// for removal: a running process with that id, a lock held on the file, or an entry that is not a
// regular file each keep it.
TEST(StaleTemporaries, OnlyThoseOfEndedWritersAreRemoved) {
  TempDir dir;
  const pid_t gone = test_support::EndedProcessId();
  // A live writer: a child that holds its temporary locked until it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The name carries the id of an ended process, so the lock is the only sign that the file is in
  // use.
  const std::string lockedByLiveWriter = TemporaryOf(gone, 2);
  // Made before the child starts, because the child opens it without O_CREAT.
  WriteBytes(dir.Path(lockedByLiveWriter), "another instance, its id not visible here");
  test_support::ChildProcess live([&] {
    const int fd = ::open(dir.Path(lockedByLiveWriter).c_str(), O_RDONLY);
    ::flock(fd, LOCK_EX);
    // The byte is sent only after the lock is taken, and the parent waits for it, so the cleanup
    // below cannot run before the file is locked.
    if (::write(ready[1], "l", 1) != 1) ::_exit(1);
    ::pause();
  });
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  // The second name carries this process's own id, yet nothing here holds the file locked, so it
  // counts as left over too.
  const std::vector<std::string> stale = {TemporaryOf(gone, 1), TemporaryOf(::getpid(), 3)};
  // The first is kept for its running process alone, as nobody locks it. ".pelorin-12-1.tmp" lacks
  // the fixed digit widths and so is not recognised.
  const std::vector<std::string> kept = {TemporaryOf(live.Pid(), 1), lockedByLiveWriter,
                                         ".pelorin-12-1.tmp", "notes.tmp", "zzzPolyline.bmp"};
  for (const std::string& name : stale) WriteBytes(dir.Path(name), "left by a killed write");
  for (const std::string& name : kept) {
    if (name != lockedByLiveWriter) WriteBytes(dir.Path(name), "kept");
  }
  // Name and id both fit a leftover; only the kind of entry differs. The link has to be judged
  // itself, not by the regular file it points to.
  const std::string linkName = TemporaryOf(gone, 4);
  ASSERT_EQ(::symlink(dir.Path("notes.tmp").c_str(), dir.Path(linkName).c_str()), 0);

  EXPECT_EQ(RemoveStaleTemporaries(dir.Root()), 2);

  std::vector<std::string> expected = kept;
  expected.push_back(linkName);  // not a regular file: not one of ours
  // The listing is compared element by element, so the expected names need the same sorted order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(DirectoryNames(dir.Root()), expected);
  for (const int fd : ready) ::close(fd);
}

// ---- the log append ----------------------------------------------------------

TEST(AppendFileContents, TheHeaderStartsANewOrEmptyFileOnly) {
  TempDir dir;
  const std::string path = dir.Path("experiments.log");
  AppendFileContents(path, "row 1\n", "header\n");
  AppendFileContents(path, "row 2\n", "header\n");
  EXPECT_EQ(ReadBytes(path), "header\nrow 1\nrow 2\n");
  // Cuts the log to zero bytes but keeps the file: emptiness, not absence, has to bring the header
  // back.
  WriteBytes(path, "");
  AppendFileContents(path, "row 3\n", "header\n");
  EXPECT_EQ(ReadBytes(path), "header\nrow 3\n");
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"experiments.log"});
}

// The opposite of ReplaceFile, where another hard link keeps the old content: here the row must
// show up under the second name, which proves that the same inode was written.
TEST(AppendFileContents, AppendsInPlaceSoHardLinksAndTheModeStay) {
  TempDir dir;
  const std::string path = dir.Path("experiments.log"), other = dir.Path("link.log");
  WriteBytes(path, "header\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  AppendFileContents(path, "row\n", "header\n");
  EXPECT_EQ(ReadBytes(other), "header\nrow\n");
  EXPECT_EQ(LinkStat(path).st_mode & 07777, 0600u);
}

// A file size limit makes the write stop part-way, as a full disk would,
// and holds for root as well; it is set in a child process.
struct FailedAppendCase {
  const char* fault;
  const char* before;  // nullptr: no file
  long long limit;     // RLIMIT_FSIZE
};

// With a limit of 100 bytes, the 13 bytes already in the log leave room for 87 of the new record;
// a new log has room for its 7-byte header and 93 more. Both rows thus fail after some bytes could
// be written, not before the first.
const FailedAppendCase kFailedAppends[] = {
    {"a failed append left part of its record in the log", "header\nrow 1\n", 100},
    {"a failed first record left a new log with a part of it", nullptr, 100},
};

class FailedAppend : public ::testing::TestWithParam<FailedAppendCase> {};

TEST_P(FailedAppend, LosesNothingAndLeavesNothing) {
  const FailedAppendCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("experiments.log");
  if (c.before != nullptr) WriteBytes(path, c.before);
  ChildSetup setup;
  setup.fileSizeLimit = c.limit;
  RUN_IN_CHILD(setup, [&] {
    // "File too large" is the text for EFBIG. A write past the limit also raises SIGXFSZ, which
    // ends a process by default, so the error can be seen only where that signal is ignored,
    // blocked or handled.
    EXPECT_EQ(ErrorOf([&] { AppendFileContents(path, std::string(1000, 'r'), "header\n"); }),
              "Cannot write file \"" + path + "\". File too large");
  });
  if (c.before != nullptr) {
    EXPECT_EQ(ReadBytes(path), c.before);
  } else {
    // Without an earlier log, the failure must remove the file as well, or the next append would
    // find a partial log.
    EXPECT_TRUE(DirectoryNames(dir.Root()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, FailedAppend, ::testing::ValuesIn(kFailedAppends), RowName());

TEST(AppendFileContents, FailuresNameTheFileAndTheReason) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.Path("folder.log").c_str(), 0755), 0);
  WriteBytes(dir.Path("plain"), "x");
  struct Row {
    std::string path;
    const char* error;
  };
  // The three rows fail at different places: the name itself is a folder, its parent is missing,
  // and its parent is a regular file. The % stands for the path, which is known only at run time.
  const Row rows[] = {
      {dir.Path("folder.log"), "Cannot create file \"%\". Is a directory"},
      {dir.Path("gone/x.log"), "Cannot create file \"%\". No such file or directory"},
      {dir.Path("plain/x.log"), "Cannot create file \"%\". Not a directory"}};
  for (const Row& r : rows) {
    std::string expected = r.error;
    // Only the first % is replaced, and the search is done before the path goes in, so a % within
    // the path does no harm.
    expected.replace(expected.find('%'), 1, r.path);
    EXPECT_EQ(ErrorOf([&] { AppendFileContents(r.path, "row\n", "header\n"); }), expected);
  }
}

// The folder is open to all, so the log could be replaced by a new file; the append must report
// the refusal and not take that way round it.
TEST(AppendFileContents, AFileTheProcessMayNotWriteStays) {
  TempDir dir;
  const std::string path = ReadOnlyFileInOpenFolder(dir, "experiments.log", "header\n");
  ChildSetup setup;
  setup.asNobody = true;
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { AppendFileContents(path, "row\n", "header\n"); }),
              "Cannot create file \"" + path + "\". Permission denied");
  });
  EXPECT_EQ(ReadBytes(path), "header\n");
}

}  // namespace
}  // namespace pelorin
