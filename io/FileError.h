#pragma once
// The text of a file failure as the error box shows it:
// `Cannot <verb> file "<path>". <reason>`.

#include <string>

namespace pelorin {

// reason: the system's text for errno err.
std::string FileErrorText(const char* verb, const std::string& path, int err);
std::string FileErrorText(const char* verb, const std::string& path, const std::string& reason);

// Throws PlatformError with that text.
[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, int err);
[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, const std::string& reason);

}  // namespace pelorin
