#pragma once
// The text of a file failure as the error box shows it:
// `Cannot <verb> file "<path>". <reason>`.

#include <string>

namespace pelorin {

// Throws PlatformError with that text; reason: the system's text for errno
// err, or the text given.
[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, int err);
[[noreturn]] void ThrowFileError(const char* verb, const std::string& path,
                                 const std::string& reason);

}  // namespace pelorin
