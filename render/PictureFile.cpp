/*
 * Wraps ReadWholeFile with the shared size cap, turning its empty result into an error that names
 * the picture kind.
 */
#include "render/PictureFile.h"

#include <optional>

#include "core/PlatformError.h"
#include "io/FileRead.h"

namespace pelorin {

std::string ReadPictureFile(const std::string& path, const char* kind) {
  std::optional<std::string> bytes = ReadWholeFile(path, static_cast<size_t>(kMaxImageFileBytes));
  if (!bytes) {
    throw PlatformError(std::string(kind) + " file too large (limit " +
                        std::to_string(kMaxImageFileBytes) + " bytes)");
  }
  // Without the move, returning *bytes would copy the string, up to 256 MiB.
  return std::move(*bytes);
}

}  // namespace pelorin
