/*
 * Cuts the text of a points file into lines and turns each line into a point, a separator or
 * nothing. LineReader does the cutting for SplitLines, CountLines and CountItems, and ParseLine
 * rests on PointFieldsOf for the two number texts. The views returned point into the caller's
 * text, which must outlive them.
 */
#include "io/PointsText.h"

#include <limits>

#include "io/FileRead.h"
#include "io/IntegerSyntax.h"

namespace pelorin {

namespace {

// The cast matters where char is signed: byte 200 would read as -56 there and be trimmed as a
// blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string_view TrimText(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool LineReader::Next(std::string_view* line) {
  const size_t n = text_.size();
  if (pos_ >= n) return false;
  const size_t start = pos_;
  size_t i = start;
  while (i < n && text_[i] != '\r' && text_[i] != '\n') ++i;
  *line = text_.substr(start, i - start);
  // A final break does not open an empty last line.
  if (i < n)
    pos_ = (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n') ? i + 2 : i + 1;
  else
    pos_ = n;
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  LineReader reader(text);
  std::string_view line;
  while (reader.Next(&line)) lines.push_back(line);
  return lines;
}

size_t CountLines(std::string_view text) {
  size_t count = 0;
  LineReader reader(text);
  std::string_view line;
  while (reader.Next(&line)) ++count;
  return count;
}

std::optional<PointFields> PointFieldsOf(std::string_view line) {
  const std::string_view s = TrimText(line);
  if (s.empty()) return std::nullopt;

  // Delimiters are not mixed: the first kind present wins, at its first place.
  size_t p = s.find(',');
  if (p == std::string_view::npos) p = s.find(';');
  // So "3 4;5" splits at the semicolon into "3 4" and "5", though the space comes first.
  if (p == std::string_view::npos) p = s.find(' ');
  if (p == std::string_view::npos) return std::nullopt;
  return PointFields{s.substr(0, p), s.substr(p + 1, 128)};
}

std::optional<TPoint> ParseLine(std::string_view line) {
  // PointFieldsOf gives nullopt for a blank line and for one without a delimiter alike; this test
  // tells the two apart, so that "abc" becomes a separator and a blank line is skipped.
  if (TrimText(line).empty()) return std::nullopt;
  const std::optional<PointFields> fields = PointFieldsOf(line);
  if (!fields) return kSeparator;
  return TPoint{ParseInt(fields->x, 0), ParseInt(fields->y, 0)};
}

int CountItems(std::string_view text) {
  int count = 0;
  LineReader reader(TrimText(text));
  std::string_view line;
  while (reader.Next(&line)) {
    if (!TrimText(line).empty() && count < std::numeric_limits<int>::max()) ++count;
  }
  return count;
}

std::optional<std::string> ReadTextFile(const std::string& path, size_t maxBytes) {
  return ReadWholeFile(path, maxBytes);
}

}  // namespace pelorin
