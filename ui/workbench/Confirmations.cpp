/*
 * Builds short status texts from counts and names; only the load text does real work, reading the
 * file and classing its lines with the points parser, so its counts describe the file as it is at
 * that moment.
 */
#include "ui/workbench/Confirmations.h"

#include <exception>

#include "io/PointsText.h"

namespace pelorin::workbench {

namespace {

std::string NameOf(const std::string& path) {
  // Without a slash the whole path is the name; "a/b.txt" gives "b.txt".
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string LoadConfirmationOf(const std::string& name, const std::string& text) {
  int lines = 0, points = 0, separators = 0;
  for (std::string_view line : SplitLines(text)) {
    const std::optional<TPoint> item = ParseLine(line);
    if (!item) continue;  // blank
    ++lines;
    if (*item == kSeparator)
      ++separators;
    else
      ++points;
  }
  // Separators count in the total too: one point and two separators give "1 of 3 lines read as
  // points (2 stroke separators)".
  std::string s = name + ": " + std::to_string(points) + " of " + Plural(lines, "line", "lines") +
                  " read as points";
  if (separators > 0) s += " (" + Plural(separators, "stroke separator", "stroke separators") + ")";
  return s;
}

std::string LoadConfirmation(const std::string& path) {
  try {
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text) return {};
    return LoadConfirmationOf(NameOf(path), *text);
  } catch (const std::exception&) {
    // A throw while reading or parsing ends in the same empty text as an unreadable file.
    return {};
  }
}

std::string SaveConfirmation(const std::string& path, int points) {
  return "Saved " + Plural(points, "point", "points") + " to " + path;
}

// With false and 1: "Undone; 1 step left to undo".
std::string UndoConfirmation(bool forward, int left) {
  return std::string(forward ? "Redone" : "Undone") + "; " + Plural(left, "step", "steps") +
         " left to " + (forward ? "redo" : "undo");
}

std::string StopConfirmation() { return "Stopped"; }

}  // namespace pelorin::workbench
