#pragma once
// What stands at an output's name, seen the one safe way (the output writers
// of io/): the entry itself, never what a link points to, and a regular file
// opened for writing only, without following a link or blocking.

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace pelorin {

// How an output's entry is opened: for writing only, without following a
// link, blocking on a pipe or taking a terminal.
inline constexpr int kOutputOpenFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

struct OutputEntry {
  enum class Kind {
    Missing,  // nothing at the name
    Regular,  // a regular file the process may write: fd is open, st its status
    Special,  // a link, pipe, device or socket: to be replaced, never opened
    Changed,  // regular when looked at, a link or something else when opened
    Failed,   // error: the system's reason (EISDIR for a directory)
  };
  Kind kind = Kind::Missing;
  int fd = -1;
  int error = 0;
  struct stat st {};
};

// Looks at path; a regular file is opened kOutputOpenFlags | extraFlags,
// which changes nothing in it. A refused open (EACCES, EROFS, ETXTBSY, ...)
// is Failed with what a plain open for writing would answer. The caller
// closes fd.
OutputEntry OpenOutputEntry(const std::string& path, int extraFlags);

}  // namespace pelorin
