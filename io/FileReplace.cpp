#include "io/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pelorin {

namespace {

using Stage = ReplaceFailure::Stage;

// Writes all of data or returns the errno of the failure. A write that makes
// no progress counts as a full disk.
int WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t put = ::write(fd, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    p += put;
    left -= static_cast<size_t>(put);
  }
  return 0;
}

// Writes data and closes fd; returns the first errno of the two, or 0.
int WriteAndClose(int fd, std::string_view data) {
  int err = WriteAll(fd, data);
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// A fresh file beside path, created with the usual mode so that the renamed
// result has the permissions a direct create would have given.
int CreateTemporary(const std::string& path, std::string& tempPath) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = dir + ".~" + name + "." + std::to_string(::getpid()) + "." + std::to_string(++serial);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::optional<ReplaceFailure> ReplaceFileContents(const std::string& path, std::string_view data,
                                                  bool writeThroughSpecial) {
  struct stat st {};
  // A directory of that name would otherwise only be noticed after the write.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ReplaceFailure{Stage::Create, EISDIR};
  if (writeThroughSpecial && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return ReplaceFailure{Stage::Create, errno};
    if (const int err = WriteAndClose(fd, data)) return ReplaceFailure{Stage::Write, err};
    return std::nullopt;
  }

  std::string tempPath;
  const int fd = CreateTemporary(path, tempPath);
  if (fd < 0) return ReplaceFailure{Stage::Create, errno};
  if (const int err = WriteAndClose(fd, data)) {
    ::unlink(tempPath.c_str());
    return ReplaceFailure{Stage::Write, err};
  }
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tempPath.c_str());
    return ReplaceFailure{Stage::Create, err};
  }
  return std::nullopt;
}

}  // namespace pelorin
