// The points-file text rule (io/PointsText.h) over a whole text: trimming, splitting, the item
// of every line and the item count, with the invariants that tie them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "io/IntegerSyntax.h"
#include "io/PointsText.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// trimmed must be the middle of text, with only blanks cut on either side.
void CheckTrim(std::string_view text, std::string_view trimmed) {
  Check(
      trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size(),
      "the trimmed text lies inside the text");
  const size_t front = static_cast<size_t>(trimmed.data() - text.data());
  const size_t back = text.size() - front - trimmed.size();
  for (size_t i = 0; i < front; ++i) Check(IsBlank(text[i]), "only blanks cut at the front");
  for (size_t i = 0; i < back; ++i)
    Check(IsBlank(text[text.size() - 1 - i]), "only blanks cut at the end");
  if (!trimmed.empty()) {
    Check(!IsBlank(trimmed.front()) && !IsBlank(trimmed.back()), "no blank left at either end");
  } else {
    for (char c : text) Check(IsBlank(c), "an empty trim means an all-blank text");
  }
}

// The lines must cover text exactly, in order, with one break between two
// lines and at most one break after the last.
void CheckSplit(std::string_view text, const std::vector<std::string_view>& lines) {
  if (text.empty()) {
    Check(lines.empty(), "an empty text has no lines");
    return;
  }
  Check(!lines.empty(), "a non-empty text has a line");
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (size_t k = 0; k < lines.size(); ++k) {
    Check(lines[k].data() == at, "lines follow each other");
    for (char c : lines[k]) Check(!IsBreak(c), "no break inside a line");
    at += lines[k].size();
    const bool last = k + 1 == lines.size();
    if (at == end) {
      Check(last, "the text ends after the last line");
      break;
    }
    if (at + 1 < end && at[0] == '\r' && at[1] == '\n') {
      at += 2;
    } else {
      Check(IsBreak(*at), "a break ends a line");
      at += 1;
    }
    if (last) Check(at == end, "at most one break after the last line");
  }
  Check(at == end, "the lines cover the whole text");
}

void CheckLine(std::string_view line, const std::optional<pelorin::TPoint>& item) {
  const std::string_view s = pelorin::TrimText(line);
  Check(item.has_value() == !s.empty(), "exactly the blank lines are skipped");
  if (!item) return;
  size_t p = s.find(',');
  if (p == std::string_view::npos) p = s.find(';');
  if (p == std::string_view::npos) p = s.find(' ');
  if (p == std::string_view::npos) {
    Check(*item == pelorin::kSeparator, "a line without delimiter is a separator");
    return;
  }
  Check(item->x == pelorin::TryParseInt(s.substr(0, p)).value_or(0),
        "x is the text before the delimiter");
  Check(item->y == pelorin::TryParseInt(s.substr(p + 1, 128)).value_or(0),
        "y is the cut text after it");
  if (s.size() - p - 1 > 128 && !IsBlank(s[p + 128])) {
    // Whatever lies beyond the cut cannot change y.
    const std::string_view shorter = s.substr(0, p + 1 + 128);
    const auto again = pelorin::ParseLine(shorter);
    Check(again && again->y == item->y, "characters past the cut are ignored");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string_view trimmed = pelorin::TrimText(text);
  CheckTrim(text, trimmed);
  Check(pelorin::TrimText(trimmed) == trimmed, "trimming is idempotent");

  CheckSplit(text, pelorin::SplitLines(text));
  const std::vector<std::string_view> lines = pelorin::SplitLines(trimmed);
  CheckSplit(trimmed, lines);

  int items = 0;
  for (std::string_view line : lines) {
    const std::optional<pelorin::TPoint> item = pelorin::ParseLine(line);
    CheckLine(line, item);
    if (item) ++items;
  }
  Check(pelorin::CountItems(text) == items, "CountItems counts the items the lines give");
  Check(pelorin::CountItems(trimmed) == items, "CountItems of the trimmed text is the same");

  // The whole input as one line must be handled too (a file without breaks).
  CheckLine(text, pelorin::ParseLine(text));
  return 0;
}
