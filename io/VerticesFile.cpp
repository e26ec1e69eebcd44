#include "io/VerticesFile.h"

#include "io/FileReplace.h"

namespace pelorin {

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
  ReplaceFile(path, data);
}

}  // namespace pelorin
