#include "io/PointsText.h"

#include <limits>

#include "io/FileRead.h"
#include "io/IntegerSyntax.h"

namespace pelorin {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Calls f(line) for every line of text, breaking at CR LF, LF or CR. A final
// break does not open an empty last line.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  const size_t n = text.size();
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    f(text.substr(start, i - start));
    if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) f(text.substr(start));
}

}  // namespace

std::string_view TrimText(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::optional<TPoint> ParseLine(std::string_view line) {
  const std::string_view s = TrimText(line);
  if (s.empty()) return std::nullopt;

  // Delimiters are not mixed: the first kind present wins, at its first place.
  size_t p = s.find(',');
  if (p == std::string_view::npos) p = s.find(';');
  if (p == std::string_view::npos) p = s.find(' ');
  if (p == std::string_view::npos) return kSeparator;

  TPoint item;
  item.x = ParseInt(s.substr(0, p), 0);
  item.y = ParseInt(s.substr(p + 1, 128), 0);
  return item;
}

int CountItems(std::string_view text) {
  int count = 0;
  ForEachLine(TrimText(text), [&](std::string_view line) {
    if (!TrimText(line).empty()) ++count;
  });
  return count;
}

std::string ReadTextFile(const std::string& path) {
  return *ReadWholeFile(path, std::numeric_limits<size_t>::max());
}

}  // namespace pelorin
