/*
 * Turns one run's figures into a CSV line and the matching header. Both walk kColumns, a table
 * that pairs each name with a function making the field's text, so names and fields stay in step.
 * Small helpers decide when a figure is left empty, and CsvField quotes the finished text. To
 * extend an existing log, pass its start to RunLogColumnsFor and give the count it returns to
 * FormatRunLogRow, so that the row is as wide as the header.
 */
#include "io/RunLog.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace pelorin {

// struct tm counts years from 1900 and months from 0, hence the two corrections: May 2024 arrives
// as 124 and 4. tm_gmtoff already includes daylight saving time for that moment.
LocalTime LocalTimeOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.utcOffsetSeconds = static_cast<int>(tm.tm_gmtoff);
  return out;
}

namespace {

// The sign is written before the padding and does not count towards width: -5 at width 2 gives
// "-05". A number longer than width is kept whole.
void AppendDigits(std::string& s, long long v, int width) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v < 0 ? -v : v);
  if (v < 0) s += '-';
  for (int n = static_cast<int>(r.ptr - buffer); n < width; ++n) s += '0';
  s.append(buffer, r.ptr);
}

std::string Integer(long long v) {
  std::string s;
  AppendDigits(s, v, 1);
  return s;
}

// Fixed notation with a "." point; an empty field for what is not a number.
std::string Fixed(double v, int decimals) {
  if (!std::isfinite(v)) return {};
  // Room for the largest double, 309 digits before the point, plus the sign, the point and the few
  // decimals asked for here.
  char buffer[400];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return {};
  return std::string(buffer, r.ptr);
}

// A whole value as an integer ("100000", not "1e+05"), any other as the
// shortest text that reads back as v; an empty field for what is not a number.
std::string Shortest(double v) {
  if (!std::isfinite(v)) return {};
  // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing. It also turns -0.0
  // into "0". From 1e15 on, whole values take the shortest form below, such as "1e+15".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return Integer(static_cast<long long>(v));
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string Fixed(const std::optional<double>& v, int decimals) {
  return v ? Fixed(*v, decimals) : std::string();
}

std::string Flag(bool b) { return b ? "1" : "0"; }

const char* SourceName(RunSource::Kind k) {
  switch (k) {
    case RunSource::Kind::Ring:
      return "ring";
    case RunSource::Kind::PointsFile:
      return "file";
    case RunSource::Kind::Stroke:
      return "stroke";
  }
  return "";
}

// Distances are certified to 0.01 px; four decimals keep what is known.
constexpr int kDistanceDecimals = 4;
constexpr int kPercentDecimals = 4;
constexpr int kMsDecimals = 3;

// Used for the coordinates of the distance's end points too: without a defined distance they mean
// nothing, and a bare 0 in the log would look like a result.
std::string Distance(const RunLogRow& r, double v) {
  return r.measures.hausdorff.defined ? Fixed(v, kDistanceDecimals) : std::string();
}

std::string Deviation(const RunLogRow& r, double v) {
  return r.measures.deviation.count > 0 ? Fixed(v, kDistanceDecimals) : std::string();
}

std::string OriginalDistance(const RunLogRow& r, double v) {
  return r.againstOriginal.hausdorff.defined ? Fixed(v, kDistanceDecimals) : std::string();
}

std::string Area(const RunLogRow& r, double v) {
  return r.measures.areaDefined ? Fixed(v, 1) : std::string();
}

struct Column {
  const char* name;
  std::string (*field)(const RunLogRow&);
};

// The columns in order; the header and every row come from this one list.
const Column kColumns[] = {
    {"time", [](const RunLogRow& r) { return FormatIso8601(r.time); }},
    {"command", [](const RunLogRow& r) { return r.command; }},
    {"parameter", [](const RunLogRow& r) { return r.parameterName; }},
    {"value", [](const RunLogRow& r) { return Shortest(r.parameterValue); }},
    {"auto_mode",
     [](const RunLogRow& r) {
       return r.decimation ? Flag(r.decimation->autoMode) : std::string();
     }},
    {"safe_limit",
     [](const RunLogRow& r) {
       return r.decimation ? Flag(r.decimation->safeLimit) : std::string();
     }},
    {"safe_percent",
     [](const RunLogRow& r) {
       return r.decimation ? Integer(r.decimation->safePercent) : std::string();
     }},
    {"seed", [](const RunLogRow& r) { return r.seedText; }},
    {"source", [](const RunLogRow& r) { return std::string(SourceName(r.source.kind)); }},
    {"ring_n",
     [](const RunLogRow& r) {
       // Without the test, a run from a file or a stroke would log the default 0 as if it were a
       // ring setting.
       return r.source.kind == RunSource::Kind::Ring ? Integer(r.source.ringN) : std::string();
     }},
    {"ring_r",
     [](const RunLogRow& r) {
       return r.source.kind == RunSource::Kind::Ring ? Integer(r.source.ringR) : std::string();
     }},
    {"ring_rr",
     [](const RunLogRow& r) {
       return r.source.kind == RunSource::Kind::Ring ? Integer(r.source.ringRr) : std::string();
     }},
    {"points_file",
     [](const RunLogRow& r) {
       return r.source.kind == RunSource::Kind::PointsFile ? r.source.pointsFile : std::string();
     }},
    {"input_count", [](const RunLogRow& r) { return Integer(r.inputCount); }},
    {"output_count", [](const RunLogRow& r) { return Integer(r.outputCount); }},
    {"percent", [](const RunLogRow& r) { return Fixed(r.percent, kPercentDecimals); }},
    {"hausdorff", [](const RunLogRow& r) { return Distance(r, r.measures.hausdorff.Max().value); }},
    {"hausdorff_input_to_result",
     [](const RunLogRow& r) { return Distance(r, r.measures.hausdorff.inputToResult.value); }},
    {"hausdorff_result_to_input",
     [](const RunLogRow& r) { return Distance(r, r.measures.hausdorff.resultToInput.value); }},
    {"hausdorff_upper",
     [](const RunLogRow& r) {
       // The bound that holds for both directions is the larger of the two: upper values 1.25 and
       // 1.5 give "1.5000".
       return Distance(r, std::max(r.measures.hausdorff.inputToResult.upper,
                                   r.measures.hausdorff.resultToInput.upper));
     }},
    {"hausdorff_from_x",
     [](const RunLogRow& r) { return Distance(r, r.measures.hausdorff.Max().from.x); }},
    {"hausdorff_from_y",
     [](const RunLogRow& r) { return Distance(r, r.measures.hausdorff.Max().from.y); }},
    {"hausdorff_to_x",
     [](const RunLogRow& r) { return Distance(r, r.measures.hausdorff.Max().to.x); }},
    {"hausdorff_to_y",
     [](const RunLogRow& r) { return Distance(r, r.measures.hausdorff.Max().to.y); }},
    {"deviation_max", [](const RunLogRow& r) { return Deviation(r, r.measures.deviation.max); }},
    {"deviation_mean", [](const RunLogRow& r) { return Deviation(r, r.measures.deviation.mean); }},
    {"deviation_rms", [](const RunLogRow& r) { return Deviation(r, r.measures.deviation.rms); }},
    {"input_length",
     [](const RunLogRow& r) { return Fixed(r.measures.inputLength, kDistanceDecimals); }},
    {"result_length",
     [](const RunLogRow& r) { return Fixed(r.measures.resultLength, kDistanceDecimals); }},
    {"length_change_percent",
     [](const RunLogRow& r) { return Fixed(r.measures.lengthChangePercent, kPercentDecimals); }},
    {"input_area", [](const RunLogRow& r) { return Area(r, r.measures.inputArea); }},
    {"result_area", [](const RunLogRow& r) { return Area(r, r.measures.resultArea); }},
    {"area_change_percent",
     [](const RunLogRow& r) { return Fixed(r.measures.areaChangePercent, kPercentDecimals); }},
    {"crossings",
     [](const RunLogRow& r) {
       const SelfCrossings& c = r.measures.resultCrossings;
       // A capped count is a lower bound, so it gets a greater-or-equal sign in front: 500 becomes
       // "≥500". A reader of the log must expect text here as well as plain numbers.
       return c.capped ? "\u2265" + Integer(c.crossings) : Integer(c.crossings);
     }},
    {"touchings",
     [](const RunLogRow& r) {
       const SelfCrossings& c = r.measures.resultCrossings;
       // Once the crossings hit the cap there is no full count of touchings, so the field stays
       // empty.
       return c.capped ? std::string() : Integer(c.touchings);
     }},
    {"algorithm_ms", [](const RunLogRow& r) { return Fixed(r.algorithmMs, kMsDecimals); }},
    {"command_ms", [](const RunLogRow& r) { return Fixed(r.commandMs, kMsDecimals); }},
    {"failed_output", [](const RunLogRow& r) { return r.failedOutput; }},
    // Against the chain's original input.
    {"original_count", [](const RunLogRow& r) { return Integer(r.originalCount); }},
    {"original_hausdorff",
     [](const RunLogRow& r) {
       return OriginalDistance(r, r.againstOriginal.hausdorff.Max().value);
     }},
    {"original_hausdorff_upper",
     [](const RunLogRow& r) {
       return OriginalDistance(r, std::max(r.againstOriginal.hausdorff.inputToResult.upper,
                                           r.againstOriginal.hausdorff.resultToInput.upper));
     }},
    {"original_deviation_mean",
     [](const RunLogRow& r) {
       return r.againstOriginal.deviation.count > 0
                  ? Fixed(r.againstOriginal.deviation.mean, kDistanceDecimals)
                  : std::string();
     }},
    {"original_deviation_rms",
     [](const RunLogRow& r) {
       return r.againstOriginal.deviation.count > 0
                  ? Fixed(r.againstOriginal.deviation.rms, kDistanceDecimals)
                  : std::string();
     }},
    {"original_length_change_percent",
     [](const RunLogRow& r) {
       return Fixed(r.againstOriginal.lengthChangePercent, kPercentDecimals);
     }},
    {"original_area_change_percent",
     [](const RunLogRow& r) {
       return Fixed(r.againstOriginal.areaChangePercent, kPercentDecimals);
     }},
};

}  // namespace

std::string FormatIso8601(const LocalTime& t) {
  std::string s;
  AppendDigits(s, t.year, 4);
  s += '-';
  AppendDigits(s, t.month, 2);
  s += '-';
  AppendDigits(s, t.day, 2);
  s += 'T';
  AppendDigits(s, t.hour, 2);
  s += ':';
  AppendDigits(s, t.minute, 2);
  s += ':';
  AppendDigits(s, t.second, 2);
  const int off = t.utcOffsetSeconds;
  // The sign comes from the whole offset and the digits from its absolute value. -12600 gives
  // "-03:30", and -1800 gives "-00:30", where the hours alone could not carry the sign.
  s += off < 0 ? '-' : '+';
  const int a = std::abs(off);
  AppendDigits(s, a / 3600, 2);
  s += ':';
  // The remainder drops the hours already written: 20700 s is 345 min, which leaves 45. Left-over
  // seconds of an offset are not written.
  AppendDigits(s, a / 60 % 60, 2);
  return s;
}

// The first pass decides on quoting, the second doubles the inner quotes: a"b becomes "a""b".
// Blanks count at the ends only, so a b stays bare, as does an empty text.
std::string CsvField(std::string_view text) {
  bool quote = !text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                 text.back() == ' ' || text.back() == '\t');
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
  }
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string RunLogHeader() { return RunLogHeader(std::size(kColumns)); }

std::string RunLogHeader(size_t columns) {
  std::string s;
  for (size_t i = 0; i < columns && i < std::size(kColumns); ++i) {
    // An empty s can stand for the first column because no name is empty. FormatRunLogRow tests
    // the index instead, since a field may be empty and its comma would then be lost.
    if (!s.empty()) s += ',';
    s += CsvField(kColumns[i].name);
  }
  s += "\r\n";
  return s;
}

std::string FormatRunLogRow(const RunLogRow& row) {
  return FormatRunLogRow(row, std::size(kColumns));
}

std::string FormatRunLogRow(const RunLogRow& row, size_t columns) {
  std::string s;
  const size_t n = std::min(columns, std::size(kColumns));
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) s += ',';
    s += CsvField(kColumns[i].field(row));
  }
  s += "\r\n";
  return s;
}

// The columns of the first runs.csv, time to command_ms: every older file
// has these at least.
constexpr size_t kFirstVersionColumns = 37;

// Builds the header one name at a time and compares after each, so a prefix of kColumns from 37
// names up is recognised. This works only while columns are added at the end: renaming, removing
// or reordering one would make the headers of existing logs unknown, and rows of full width would
// then be added under them.
size_t RunLogColumnsFor(std::string_view fileStart) {
  const size_t end = fileStart.find("\r\n");
  // fileStart has to reach past the first CR LF. A header cut short before it, or one ending in LF
  // alone, counts as unknown and yields all columns.
  if (fileStart.empty() || end == std::string_view::npos) return std::size(kColumns);
  const std::string_view first = fileStart.substr(0, end);
  // The names are plain words: a header of this program has no quotes.
  std::string names;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    if (i > 0) names += ',';
    names += kColumns[i].name;
    // A first line of just "time,command" matches at i = 1 but is too short to be accepted; the
    // loop then runs on and the full count is returned.
    if (names == first && i + 1 >= kFirstVersionColumns) return i + 1;
  }
  return std::size(kColumns);
}

}  // namespace pelorin
