/*
 * Judges an output path in two looks: lstat sees the name itself, then fstat sees what open really
 * gave, so an entry swapped between the calls is reported as Changed instead of being written.
 */
#include "io/OutputEntry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pelorin {

OutputEntry OpenOutputEntry(const std::string& path, int extraFlags) {
  using Kind = OutputEntry::Kind;
  OutputEntry e;
  if (::lstat(path.c_str(), &e.st) != 0) {
    // e still has its defaults here: Missing, with fd -1.
    if (errno == ENOENT) return e;
    e.kind = Kind::Failed;
    e.error = errno;
    return e;
  }
  if (S_ISDIR(e.st.st_mode)) {
    e.kind = Kind::Failed;
    e.error = EISDIR;
    return e;
  }
  if (!S_ISREG(e.st.st_mode)) {
    e.kind = Kind::Special;
    return e;
  }
  const int fd = ::open(path.c_str(), kOutputOpenFlags | extraFlags);
  if (fd < 0) {
    // ELOOP, ENXIO: the entry became a link or a pipe without a reader.
    if (errno == ELOOP || errno == ENXIO) {
      e.kind = Kind::Changed;
    } else {
      e.kind = Kind::Failed;
      e.error = errno;
    }
    return e;
  }
  // From here st describes the file behind fd, not what lstat saw.
  if (::fstat(fd, &e.st) != 0 || !S_ISREG(e.st.st_mode)) {
    ::close(fd);
    e.kind = Kind::Changed;
    return e;
  }
  e.kind = Kind::Regular;
  e.fd = fd;
  return e;
}

}  // namespace pelorin
