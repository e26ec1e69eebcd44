#pragma once
// Reading a whole input file, with the failures a user's file can bring.

#include <cstddef>
#include <optional>
#include <string>

namespace pelorin {

// The bytes of the file, or nullopt when it holds more than maxBytes; at
// most maxBytes + 1 bytes (rounded up to a whole 4 KiB page) are ever read,
// whatever the file's size says (a file that grows while it is read, a /proc
// file that says 0). Throws
// PlatformError `Cannot open file "<path>". <reason>` for a missing file, a
// directory or anything that is not a regular file, and `Cannot read file
// ...` when reading fails. What is not a regular file is never opened for
// reading: opening a tty or a tape can have effects of its own, a pipe may
// never deliver, a device may never end.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes);

// Up to maxBytes from the start of the regular file at path (a symbolic
// link is not followed); nullopt, without opening anything, when there is
// no regular file at the name, and when it cannot be read. For a look at a
// log's header before appending to it.
std::optional<std::string> ReadFileStart(const std::string& path, size_t maxBytes);

}  // namespace pelorin
