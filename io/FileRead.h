#pragma once
// Reading a whole input file, with the failures a user's file can bring.

#include <cstddef>
#include <optional>
#include <string>

namespace pelorin {

// The bytes of the file, or nullopt when it holds more than maxBytes. Throws
// PlatformError `Cannot open file "<path>". <reason>` for a missing file, a
// directory or anything that is not a regular file (a pipe or device could
// block or never end), and `Cannot read file ...` when reading fails.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes);

}  // namespace pelorin
