#pragma once
// Writing a whole buffer to a file descriptor (the output writers of io/).

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace pelorin {

// Writes all of data; returns 0 or the errno of the failure. A write that
// makes no progress counts as a full disk.
inline int WriteAll(int fd, std::string_view data) {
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

}  // namespace pelorin
