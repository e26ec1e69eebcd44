#pragma once
// The points-file text rule: trimming, line splitting and the item of one line.
// The load command drives these line by line so it can log and poll between lines.

#include <cstddef>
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

// The same lines one at a time, without holding them all (a text of a few
// MB can hold millions of empty lines).
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line into *line; false after the last one.
  bool Next(std::string_view* line);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The number of lines SplitLines gives.
size_t CountLines(std::string_view text);

// The two number texts of a line with a delimiter, as ParseLine reads them
// (x before the first delimiter of the first kind present, of ",", ";", " ";
// y the at most 128 characters after it); nullopt for a line that trims to
// empty or holds no delimiter.
struct PointFields {
  std::string_view x;
  std::string_view y;
};
std::optional<PointFields> PointFieldsOf(std::string_view line);

// The item a line gives: nullopt for a line that trims to empty (skipped),
// the separator for a line with no delimiter, else the parsed point (a
// number the integer syntax refuses reads as 0).
std::optional<TPoint> ParseLine(std::string_view line);

// The number of items a (trimmed) text holds, without storing any, so a load
// can refuse a text that exceeds the workspace before anything changes.
int CountItems(std::string_view text);

// The most bytes a points file may hold: the capacity of 32768 items at the
// longest text that still means something (11 characters of x, the
// delimiter, the 128 characters y is read from, CR LF: 4.6 MB), with room
// to spare.
inline constexpr size_t kMaxPointsFileBytes = 8u * 1024 * 1024;

// Reads a whole file as bytes; nullopt when it holds more than maxBytes
// (reading stops just past maxBytes, as ReadWholeFile does). Throws PlatformError ("Cannot open
// file
// ...") with the path and the system's reason, also for a directory or
// anything else that is not a regular file (a pipe or a device could block or
// never end); a failing read gives "Cannot read file ...".
std::optional<std::string> ReadTextFile(const std::string& path,
                                        size_t maxBytes = kMaxPointsFileBytes);

}  // namespace pelorin
