#pragma once
// The points-file text rule: trimming, line splitting and the item of one line.
// The load command drives these line by line so it can log and poll between lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Point.h"

namespace pelorin {

// Removes characters with codes up to and including 32 from both ends
// (bytes above 127 are kept).
std::string_view TrimText(std::string_view text);

// Splits at CR LF, LF or CR. No empty last line after a final line break;
// an empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// The item a line gives: nullopt for a line that trims to empty (skipped),
// the separator for a line with no delimiter, else the parsed point.
std::optional<TPoint> ParseLine(std::string_view line);

// The number of items a (trimmed) text holds, without storing any, so a load
// can refuse a text that exceeds the workspace before anything changes.
int CountItems(std::string_view text);

// Reads a whole file as bytes; throws PlatformError ("Cannot open file ...")
// with the path and the system's reason, also for a directory or anything
// else that is not a regular file (a pipe or a device could block or never
// end); a failing read gives "Cannot read file ...".
std::string ReadTextFile(const std::string& path);

}  // namespace pelorin
