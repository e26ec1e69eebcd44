/*
 * Formats sweep steps as text, either a CSV table or a self-contained SVG plot; both are returned
 * as strings and no file is touched. The two take their figures from MeasureFieldsOf, the table by
 * listing its fields and the plot by looking two of them up by name. The plot collects its points
 * first, because the axis ranges have to be known before a coordinate can be computed.
 */
#include "cli/SweepOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "core/MeasureFields.h"

namespace pelorin {
namespace {

// to_chars without a format gives the shortest text that reads back as the same double, 0.1 as
// "0.1"; 64 characters are ample for that.
std::string Shortest(double v) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

// Two decimals, for the plot's labels.
std::string Fixed2(double v) {
  // Fixed notation writes out every digit: the largest double has 309 before the point, so with a
  // sign, the point and two decimals it needs 313 characters.
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  return std::string(text, r.ptr);
}

// Gives nullopt both for an unknown name and for a field without a value, so callers cannot tell
// the two apart.
std::optional<double> FieldNamed(const RunMeasures& m, std::string_view name) {
  for (const MeasureField& f : MeasureFieldsOf(m))
    if (f.name == name) return f.value;
  return std::nullopt;
}

// Works character by character, so the "&" of an inserted entity is not escaped again: "a<b & c"
// becomes "a&lt;b &amp; c".
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string SweepCsv(std::span<const SweepStep> steps) {
  std::string csv = "parameter,kept";
  // Default measures serve only to obtain the names. The columns line up as long as
  // MeasureFieldsOf lists the same fields in the same order for any measures.
  for (const MeasureField& f : MeasureFieldsOf(RunMeasures{})) {
    csv += ',';
    csv += f.name;
  }
  csv += "\r\n";
  for (const SweepStep& step : steps) {
    csv += Shortest(step.parameter) + ',' + std::to_string(step.kept);
    for (const MeasureField& f : MeasureFieldsOf(step.measures)) {
      csv += ',';
      if (f.atLeast) csv += "\u2265";  // as runs.csv writes a capped count
      // The comma is already written, so a missing value leaves an empty field and the later
      // columns stay in place.
      if (f.value) csv += Shortest(*f.value);
    }
    csv += "\r\n";
  }
  return csv;
}

std::string SweepPlotSvg(std::span<const SweepStep> steps, const std::string& title, int width,
                         int height) {
  struct Series {
    const char* field;
    const char* label;
    const char* colour;
    std::vector<std::pair<double, double>> points;  // (kept, value)
  };
  // The field names must match those of MeasureFieldsOf; a name that is not found leaves its
  // series without points.
  Series series[] = {{"hausdorff", "Hausdorff (px)", "#c0392b", {}},
                     {"deviation_rms", "RMS deviation (px)", "#2471a3", {}}};
  double keptMin = 0, keptMax = 1, valueMax = 0;
  bool any = false;
  for (Series& s : series) {
    for (const SweepStep& step : steps) {
      const std::optional<double> v = FieldNamed(step.measures, s.field);
      if (!v || !std::isfinite(*v)) continue;
      s.points.emplace_back(step.kept, *v);
      // any is shared by both series, so they get common axes; the first accepted point replaces
      // the initial 0 and 1 instead of being merged with them.
      keptMin = any ? std::min(keptMin, double(step.kept)) : step.kept;
      keptMax = any ? std::max(keptMax, double(step.kept)) : step.kept;
      valueMax = std::max(valueMax, *v);
      any = true;
    }
    // Orders by kept count, then value, so the line runs from left to right whatever order the
    // steps came in.
    std::sort(s.points.begin(), s.points.end());
  }
  // With one distinct count, say 50, the range becomes 50 .. 51, which keeps X from dividing by
  // zero; the next line does the same for Y when the values are all 0.
  if (keptMax <= keptMin) keptMax = keptMin + 1;
  if (valueMax <= 0) valueMax = 1;

  const double left = 70, right = width - 20.0, top = 40, bottom = height - 50.0;
  // At the default width the axis runs from 70 to 700, so with counts 10 .. 110 a count of 60
  // lands at 385.
  auto X = [&](double kept) {
    return left + (kept - keptMin) / (keptMax - keptMin) * (right - left);
  };
  // SVG's y grows downwards, so values are subtracted from the bottom: at height 480, half of
  // valueMax lands at 430 - 195 = 235.
  auto Y = [&](double v) { return bottom - v / valueMax * (bottom - top); };

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + Shortest(left) + "\" y=\"22\" font-size=\"14\">" + Escaped(title) +
         "</text>\n";
  svg += "<path d=\"M" + Shortest(left) + " " + Shortest(top) + " V" + Shortest(bottom) + " H" +
         Shortest(right) + "\" fill=\"none\" stroke=\"black\"/>\n";
  // The axes' ranges at their ends.
  svg += "<text x=\"" + Shortest(left) + "\" y=\"" + Shortest(bottom + 18) +
         "\" text-anchor=\"middle\">" + Shortest(keptMin) + "</text>\n";
  svg += "<text x=\"" + Shortest(right) + "\" y=\"" + Shortest(bottom + 18) +
         "\" text-anchor=\"end\">" + Shortest(keptMax) + "</text>\n";
  svg += "<text x=\"" + Shortest((left + right) / 2) + "\" y=\"" + Shortest(bottom + 38) +
         "\" text-anchor=\"middle\">kept points</text>\n";
  svg += "<text x=\"" + Shortest(left - 6) + "\" y=\"" + Shortest(bottom) +
         "\" text-anchor=\"end\">0</text>\n";
  svg += "<text x=\"" + Shortest(left - 6) + "\" y=\"" + Shortest(top + 4) +
         "\" text-anchor=\"end\">" + Fixed2(valueMax) + "</text>\n";
  svg += "<text x=\"16\" y=\"" + Shortest((top + bottom) / 2) + "\" transform=\"rotate(-90 16 " +
         Shortest((top + bottom) / 2) + ")\" text-anchor=\"middle\">px</text>\n";
  double legendY = top + 6;
  for (const Series& s : series) {
    // A series without points draws no line, since an empty path has no "M" to start from, but it
    // keeps its legend entry below.
    if (!s.points.empty()) {
      std::string d;
      for (const auto& [kept, v] : s.points)
        d += (d.empty() ? "M" : " L") + Fixed2(X(kept)) + " " + Fixed2(Y(v));
      svg += "<path class=\"" + std::string(s.field) + "\" d=\"" + d +
             "\" fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"1.5\"/>\n";
      for (const auto& [kept, v] : s.points)
        svg += "<circle cx=\"" + Fixed2(X(kept)) + "\" cy=\"" + Fixed2(Y(v)) +
               "\" r=\"2\" fill=\"" + s.colour + "\"/>\n";
    }
    svg += "<text x=\"" + Shortest(right - 150) + "\" y=\"" + Shortest(legendY) + "\" fill=\"" +
           s.colour + "\">" + s.label + "</text>\n";
    legendY += 16;
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace pelorin
