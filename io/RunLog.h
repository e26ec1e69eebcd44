#pragma once
// The rows of runs.csv, the experiment log: a header and one row per
// algorithm run, RFC 4180 text (fields separated by commas, CR LF after
// every row, a field in double quotes, its quotes doubled, when it holds a
// comma, a quote, CR, LF or leading or trailing blanks). Numbers are written
// with a "." decimal point whatever the process locale. Only the text:
// appending it to the file is the file layer's work.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/CurveMeasures.h"

namespace pelorin {

// A moment in local time and the zone's offset from UTC at that moment.
struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1 .. 12
  int hour = 0, minute = 0, second = 0;
  int utcOffsetSeconds = 0;  // east of UTC positive
};

// The local time of t in the process's time zone (TZ), offset included.
LocalTime LocalTimeOf(std::time_t t);

// ISO 8601 with the offset: "2024-05-01T13:45:07+02:00"; "+00:00" for UTC.
std::string FormatIso8601(const LocalTime& t);

// One field, quoted when it must be.
std::string CsvField(std::string_view text);

// Where the run's first input came from.
struct RunSource {
  enum class Kind { Ring, PointsFile, Stroke };
  Kind kind = Kind::Ring;
  int32_t ringN = 0, ringR = 0, ringRr = 0;  // Ring only
  std::string pointsFile;                    // PointsFile only: the name as loaded
  friend bool operator==(const RunSource&, const RunSource&) = default;
};

// SmartDecimation's repeat settings.
struct DecimationSettings {
  bool autoMode = false;
  bool safeLimit = false;
  int32_t safePercent = 0;
};

struct RunLogRow {
  LocalTime time;
  std::string command;  // "DouglasPeucker", "SmartDecimation", "SmoothFIR", "SmoothFFT"
  // The spin box ("KernelParam", "FilterThresh") a button command read, or the
  // catalogue parameter ("tolerance", "area") a caller gave.
  std::string parameterName;
  // Written as the shortest text that reads back as the same double, a
  // whole value as an integer: 2 is "2", 100000 "100000", 0.1 "0.1".
  double parameterValue = 0;
  std::optional<DecimationSettings> decimation;  // SmartDecimation only; empty fields otherwise
  std::string seedText;                          // as typed, any bytes
  RunSource source;
  int32_t inputCount = 0;
  int32_t outputCount = 0;
  std::optional<double> percent;  // the run's percent figure; an empty field when absent
  RunMeasures measures;
  double algorithmMs = 0;
  double commandMs = 0;
  // The output file (its name in the program's folder) that could not be
  // written after the result became current; empty when every one was.
  std::string failedOutput;
  // The result against the chain's original input (the last ring, load,
  // stroke or ResetPoints): the last columns.
  int32_t originalCount = 0;
  RunMeasures againstOriginal;
};

// The header row, CR LF included.
std::string RunLogHeader();
// The header of an older version's log: its first `columns` names.
std::string RunLogHeader(size_t columns);
// The row, CR LF included; as many fields as the header. The columns are
// listed once, in io/RunLog.cpp (kColumns); a new one goes at the end. Figures that do
// not exist for the run (an undefined distance, an open curve's area, a
// percentage of zero) are empty fields.
std::string FormatRunLogRow(const RunLogRow& row);
// The same with only the first `columns` fields: the width of an older file's
// header, which kept fewer columns.
std::string FormatRunLogRow(const RunLogRow& row, size_t columns);

// The columns a row appended to a file that starts with `fileStart` has: the
// number of the header's columns when that file's first line is a header
// this program wrote (all of them, or the first ones of an older version,
// time to command_ms at least), else all (a new or empty file, which gets
// the header first, or one of other columns).
size_t RunLogColumnsFor(std::string_view fileStart);

}  // namespace pelorin
