#include "io/FileAppend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "io/FileError.h"
#include "io/FileReplace.h"
#include "io/InterruptCleanup.h"
#include "io/OutputEntry.h"
#include "io/WriteAll.h"

namespace pelorin {

namespace {

// The advisory lock that orders appenders, waited for at most about a second.
bool LockForAppend(int fd) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  errno = EWOULDBLOCK;
  return false;
}

// Writes the record (with the header when the file is empty) at the end of
// the locked file fd. On failure a file this call made is removed, another
// is cut back to its size before, and the errno is returned; an interrupt
// signal does the same before the process ends.
int AppendLocked(InterruptCleanup& cleanup, int fd, const std::string& path, bool made,
                 std::string_view data, std::string_view headerIfNew) {
  const off_t before = ::lseek(fd, 0, SEEK_END);
  if (before < 0) return errno;
  if (!made) cleanup.TruncateOnSignal(fd, before);
  int err = before == 0 ? WriteAll(fd, headerIfNew) : 0;
  if (err == 0) err = WriteAll(fd, data);
  InterruptCleanup::Hold hold;
  if (err != 0) {
    if (made) {
      ::unlink(path.c_str());
    } else if (::ftruncate(fd, before) != 0) {
      // The error of the write is the one to report.
    }
  }
  cleanup.Disarm();
  return err;
}

}  // namespace

void AppendFileContents(const std::string& path, std::string_view data,
                        std::string_view headerIfNew) {
  // A few rounds, in case the entry changes between the look and the open.
  for (int round = 0; round < 3; ++round) {
    InterruptCleanup cleanup;
    const OutputEntry entry = OpenOutputEntry(path, O_APPEND);
    int fd = entry.fd;
    bool made = false;
    switch (entry.kind) {
      case OutputEntry::Kind::Failed:
        ThrowFileError("create", path, entry.error);
      case OutputEntry::Kind::Changed:
        continue;  // became a link or a pipe: looked at again
      case OutputEntry::Kind::Special: {
        std::string whole(headerIfNew);
        whole += data;
        ReplaceFile(path, whole);
        return;
      }
      case OutputEntry::Kind::Missing: {
        // Made exclusively: a file another writer makes meanwhile is
        // appended to in the next round, not replaced.
        InterruptCleanup::Hold hold;
        fd = ::open(path.c_str(), kOutputOpenFlags | O_APPEND | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
          if (errno == EEXIST) continue;
          ThrowFileError("create", path, errno);
        }
        cleanup.RemoveOnSignal(path.c_str());
        made = true;
        break;
      }
      case OutputEntry::Kind::Regular:
        break;
    }

    int err = LockForAppend(fd) ? AppendLocked(cleanup, fd, path, made, data, headerIfNew) : errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ThrowFileError("write", path, err);
    return;
  }
  ThrowFileError("create", path, EAGAIN);
}

}  // namespace pelorin
