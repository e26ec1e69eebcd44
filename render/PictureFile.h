#pragma once
// A picture file's whole content read into memory, under one size limit for
// every picture format.

#include <string>

namespace pelorin {

// Largest picture file read into memory.
inline constexpr long long kMaxImageFileBytes = 256LL * 1024 * 1024;

// The whole content of a picture file, read as ReadWholeFile reads it
// (io/FileRead.h: the same open and read failures) into the one buffer the
// decoder then uses. A file of more than kMaxImageFileBytes throws
// PlatformError "<kind> file too large (limit 268435456 bytes)".
std::string ReadPictureFile(const std::string& path, const char* kind);

}  // namespace pelorin
