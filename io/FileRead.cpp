#include "io/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "io/FileError.h"

namespace pelorin {

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the regular file that a path-only descriptor refers to, for reading.
// Through /proc the very same file is opened, whatever the name means by
// now; without /proc the name is opened again and must still be that file.
int ReopenForReading(int pathFd, const std::string& path, const struct stat& st) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", pathFd);
  int fd = ::open(proc, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fd;
  struct stat now {};
  if (::fstat(fd, &now) != 0 || !SameFile(now, st)) {
    ::close(fd);
    errno = ENOENT;  // the name no longer leads to the file that was looked at
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes) {
  // A path-only descriptor opens nothing: the type is known before any
  // device or pipe could be opened.
  const int pathFd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathFd < 0) ThrowFileError("open", path, errno);
  const FdCloser pathCloser{pathFd};
  struct stat st {};
  if (::fstat(pathFd, &st) != 0) ThrowFileError("open", path, errno);
  if (S_ISDIR(st.st_mode)) ThrowFileError("open", path, EISDIR);
  if (!S_ISREG(st.st_mode)) ThrowFileError("open", path, "Not a regular file");

  const int fd = ReopenForReading(pathFd, path, st);
  if (fd < 0) ThrowFileError("open", path, errno);
  const FdCloser closer{fd};

  // Read straight into the buffer the caller keeps: room for the size the
  // file says plus one byte, grown only for a file that turns out longer.
  // Reads stop one byte past maxBytes, rounded up to a whole page: some
  // /proc files answer only reads of whole records.
  constexpr size_t kPage = 4096;
  const size_t limit = maxBytes >= std::numeric_limits<size_t>::max() - kPage
                           ? std::numeric_limits<size_t>::max()
                           : (maxBytes + 1 + kPage - 1) / kPage * kPage;
  const size_t said = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  std::string bytes;
  bytes.resize(std::min(limit, std::max<size_t>(said + 1, kPage)));
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got >= limit) break;
      bytes.resize(std::min(limit, std::max(got * 2, got + 16 * kPage)));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("read", path, errno);
    }
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> ReadFileStart(const std::string& path, size_t maxBytes) {
  const int pathFd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (pathFd < 0) return std::nullopt;
  const FdCloser pathCloser{pathFd};
  struct stat st {};
  if (::fstat(pathFd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = ReopenForReading(pathFd, path, st);
  if (fd < 0) return std::nullopt;
  const FdCloser closer{fd};
  std::string bytes(maxBytes, '\0');
  size_t got = 0;
  while (got < maxBytes) {
    const ssize_t n = ::read(fd, bytes.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace pelorin
