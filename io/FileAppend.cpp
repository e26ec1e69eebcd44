#include "io/FileAppend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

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

// What the start and the end of the non-empty file open as fd hold.
struct Ends {
  bool readable = false;
  bool startsWithHeader = false;
  char last = '\n';
};

Ends ReadEnds(int fd, off_t size, std::string_view header) {
  Ends ends;
  // The same open file again, for reading: fd is open for writing only.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (reader < 0) return ends;
  std::string start(header.size(), '\0');
  const ssize_t got = ::pread(reader, start.data(), start.size(), 0);
  char last = 0;
  ends.readable = got >= 0 && ::pread(reader, &last, 1, size - 1) == 1;
  ends.startsWithHeader = got == static_cast<ssize_t>(header.size()) && start == header;
  ends.last = last;
  ::close(reader);
  return ends;
}

// The line break that puts data on a line of its own after a file ending
// in last: none after a line break, LF after a lone CR (the rest of a CR
// LF), else the one data's own lines end with.
std::string_view BreakBefore(char last, std::string_view data) {
  if (last == '\n') return {};
  if (last == '\r') return "\n";
  const bool crlf = data.size() >= 2 && data.substr(data.size() - 2) == "\r\n";
  return crlf ? "\r\n" : "\n";
}

// Writes the record (with the header when the file is empty, after a line
// break when the file does not end in one) at the end of the locked file
// fd. On failure a file this call made is removed, another is cut back to
// its size before, and the errno is returned; an interrupt signal does the
// same before the process ends. A file that must start with the header and
// does not is left as it is (*foreign).
int AppendLocked(InterruptCleanup& cleanup, int fd, const std::string& path, bool made,
                 std::string_view data, std::string_view headerIfNew, bool headerMustMatch,
                 bool* foreign) {
  const off_t before = ::lseek(fd, 0, SEEK_END);
  if (before < 0) return errno;
  std::string_view lineBreak;
  if (before > 0) {
    const Ends ends = ReadEnds(fd, before, headerIfNew);
    if (headerMustMatch && !ends.startsWithHeader) {
      *foreign = true;
      return 0;
    }
    if (ends.readable) lineBreak = BreakBefore(ends.last, data);
  }
  if (!made) cleanup.TruncateOnSignal(fd, before);
  int err = WriteAll(fd, before == 0 ? headerIfNew : lineBreak);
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

bool AppendFileContents(const std::string& path, std::string_view data,
                        std::string_view headerIfNew, bool headerMustMatch) {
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
        return true;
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

    bool foreign = false;
    int err = LockForAppend(fd) ? AppendLocked(cleanup, fd, path, made, data, headerIfNew,
                                               headerMustMatch, &foreign)
                                : errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ThrowFileError("write", path, err);
    return !foreign;
  }
  ThrowFileError("create", path, EAGAIN);
}

}  // namespace pelorin
