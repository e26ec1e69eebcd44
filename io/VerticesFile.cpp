#include "io/VerticesFile.h"

#include <cstring>
#include <optional>

#include "core/PlatformError.h"
#include "io/FileReplace.h"

namespace pelorin {

namespace {

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void ThrowCreate(const std::string& path, int err) {
  throw PlatformError("Cannot create file \"" + path + "\". " + Reason(err));
}

[[noreturn]] void ThrowWrite(const std::string& path, int err) {
  throw PlatformError("Cannot write file \"" + path + "\". " + Reason(err));
}

}  // namespace

std::string FormatVertex(const TPoint& p) {
  // std::to_string of an integer ignores the locale, as "%d" must.
  return std::to_string(p.x) + ", " + std::to_string(p.y);
}

void WriteVertices(const std::string& path, const std::vector<std::string>& lines) {
  std::string data;
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  data.reserve(size);
  for (const std::string& line : lines) {
    data += line;
    data += "\r\n";
  }
  const std::optional<ReplaceFailure> failure = ReplaceFileContents(path, data, false);
  if (!failure) return;
  if (failure->stage == ReplaceFailure::Stage::Write) ThrowWrite(path, failure->error);
  ThrowCreate(path, failure->error);
}

}  // namespace pelorin
