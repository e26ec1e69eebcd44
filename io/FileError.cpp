#include "io/FileError.h"

#include <cstring>

#include "core/PlatformError.h"

namespace pelorin {

std::string FileErrorText(const char* verb, const std::string& path, const std::string& reason) {
  return std::string("Cannot ") + verb + " file \"" + path + "\". " + reason;
}

std::string FileErrorText(const char* verb, const std::string& path, int err) {
  return FileErrorText(verb, path, std::string(std::strerror(err)));
}

void ThrowFileError(const char* verb, const std::string& path, int err) {
  throw PlatformError(FileErrorText(verb, path, err));
}

void ThrowFileError(const char* verb, const std::string& path, const std::string& reason) {
  throw PlatformError(FileErrorText(verb, path, reason));
}

}  // namespace pelorin
