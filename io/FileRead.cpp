#include "io/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/PlatformError.h"

namespace pelorin {

namespace {

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void ThrowOpen(const std::string& path, const std::string& reason) {
  throw PlatformError("Cannot open file \"" + path + "\". " + reason);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes) {
  // Non-blocking open so that a FIFO cannot stall the window; the flag has no
  // effect on regular files.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowOpen(path, Reason(errno));

  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowOpen(path, Reason(errno));
  if (S_ISDIR(st.st_mode)) ThrowOpen(path, Reason(EISDIR));
  // Devices and pipes may never end (/dev/zero) or never deliver.
  if (!S_ISREG(st.st_mode)) ThrowOpen(path, "Not a regular file");
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) return std::nullopt;
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw PlatformError("Cannot read file \"" + path + "\". " + Reason(errno));
    }
    bytes.append(buffer, static_cast<size_t>(got));
    if (bytes.size() > maxBytes) return std::nullopt;  // grew while being read
  }
  return bytes;
}

}  // namespace pelorin
