#pragma once
// Replacing a file's whole content so that a failed write never destroys the
// earlier file nor leaves a cut one behind.

#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

struct ReplaceFailure {
  enum class Stage { Create, Write };
  Stage stage;  // Create: the file could not be made or put in place; Write: its data failed
  int error;    // the system's errno
};

// Writes data to a temporary file beside path and renames it over path. A
// directory at path fails with EISDIR. When writeThroughSpecial is set, an
// existing path that is not a regular file (a link, a device) is opened and
// written directly instead, so that its own failure comes back.
std::optional<ReplaceFailure> ReplaceFileContents(const std::string& path, std::string_view data,
                                                  bool writeThroughSpecial);

}  // namespace pelorin
