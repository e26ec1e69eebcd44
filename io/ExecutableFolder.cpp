#include "io/ExecutableFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelorin {

OutputFolder ExecutableFolder(const char* procExe) {
  // The link's length is not known beforehand (paths may exceed PATH_MAX):
  // grow the buffer until the whole target fits.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(procExe, target.data(), target.size());
    if (n < 0) return OutputFolder::Missing(std::strerror(errno));
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      break;
    }
    if (target.size() > (1u << 20)) return OutputFolder::Missing(std::strerror(ENAMETOOLONG));
    target.resize(target.size() * 2);
  }
  // The file name goes (an executable replaced while it runs reads
  // "<name> (deleted)"); the folder stays as it is.
  const size_t slash = target.rfind('/');
  if (target.empty() || target[0] != '/' || slash == std::string::npos) {
    return OutputFolder::Missing("the executable's path \"" + target + "\" names no folder");
  }
  return OutputFolder(target.substr(0, slash + 1));
}

}  // namespace pelorin
