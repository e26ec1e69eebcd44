/*
 * Builds the error text in one overload, which the errno overload calls.
 */
#include "io/FileError.h"

#include <cstring>

#include "core/PlatformError.h"

namespace pelorin {

void ThrowFileError(const char* verb, const std::string& path, const std::string& reason) {
  throw PlatformError(std::string("Cannot ") + verb + " file \"" + path + "\". " + reason);
}

void ThrowFileError(const char* verb, const std::string& path, int err) {
  // Copied at once, because a later strerror call may overwrite its buffer.
  ThrowFileError(verb, path, std::string(std::strerror(err)));
}

}  // namespace pelorin
