#include "io/VerticesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <cstring>

#include "core/PlatformError.h"

namespace pelorin {

namespace {

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void ThrowCreate(const std::string& path, int err) {
  throw PlatformError("Cannot create file \"" + path + "\". " + Reason(err));
}

[[noreturn]] void ThrowWrite(const std::string& path, int err) {
  throw PlatformError("Cannot write file \"" + path + "\". " + Reason(err));
}

// Writes all of data or returns the errno of the failure. A write that makes
// no progress counts as a full disk.
int WriteAll(int fd, const std::string& data) {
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

// A fresh file beside path, created with the usual mode so that the renamed
// result has the permissions a direct create would have given.
int CreateTemporary(const std::string& path, std::string& tempPath) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = dir + ".~vertices." + std::to_string(::getpid()) + "." + std::to_string(++serial);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::string FormatVertex(const TPoint& p) {
  // std::to_string of an integer ignores the locale, as "%d" must.
  return std::to_string(p.x) + ", " + std::to_string(p.y);
}

void WriteVertices(const std::string& path, const std::vector<std::string>& lines) {
  // A directory of that name would otherwise only be noticed after the write.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ThrowCreate(path, EISDIR);

  std::string data;
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  data.reserve(size);
  for (const std::string& line : lines) {
    data += line;
    data += "\r\n";
  }

  // Written beside the target and renamed over it: a failed write leaves the
  // previous file as it was and no truncated file behind.
  std::string tempPath;
  const int fd = CreateTemporary(path, tempPath);
  if (fd < 0) ThrowCreate(path, errno);

  int err = WriteAll(fd, data);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(tempPath.c_str());
    ThrowWrite(path, err);
  }
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tempPath.c_str());
    ThrowCreate(path, err);
  }
}

}  // namespace pelorin
