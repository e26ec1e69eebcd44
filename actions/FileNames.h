#pragma once
// The file names commands build: output paths beside the executable, the
// snapshot names and the extension that picks how a file is loaded.

#include <string>
#include <string_view>

namespace pelorin {

// dir and name joined with one "/" (dir may already end in one; an empty
// dir gives the name).
std::string JoinPath(std::string_view dir, std::string_view name);

// The extension of the file-name part of path, from its last dot (the dot
// included), upper-cased (ASCII); empty when the name has no dot.
std::string UpperExtension(std::string_view path);

// text with every character that cannot stand in a file name replaced by
// "_": the path separator "/" and NUL, and on Windows also \ : * ? " < > |.
// Typed text can thus never steer a snapshot out of its directory.
std::string FileNameSafe(std::string_view text);

// The snapshots: ResetPoints writes kPolylineSnapshot; each algorithm names
// its own after the seed text or the point count, with a prefix: "zzz", the
// command's name and "-" ("zzzSmoothFIR-", "zzzSmoothFFT-"), except where
// the name is shortened below. So a new command's snapshot is named without
// an entry here.
inline constexpr std::string_view kPolylineSnapshot = "zzzPolyline.bmp";
inline constexpr std::string_view kSmartDecimationSnapshotPrefix = "zzzSD-";
inline constexpr std::string_view kDouglasPeuckerSnapshotPrefix = "zzzDP-";
// "zzz" + commandName + "-".
std::string SnapshotPrefixOf(std::string_view commandName);

// prefix + the seed text as typed (made safe) + ".bmp".
std::string SeedSnapshotName(std::string_view prefix, std::string_view seedText);
// prefix + decimal count + ".bmp".
std::string CountSnapshotName(std::string_view prefix, int count);

// How a command names its snapshot (its row in actions/Commands.cpp).
struct SnapshotRule {
  enum class Kind {
    None,      // writes none of its own
    Fixed,     // text is the whole name
    SeedText,  // text is the prefix of SeedSnapshotName
    Count,     // text is the prefix of CountSnapshotName, with nCount
  };
  Kind kind = Kind::None;
  // Empty for SeedText and Count: the command's own prefix, SnapshotPrefixOf.
  std::string_view text;
};
// The snapshot name `rule` gives the command of that name for this seed text
// and count; empty for Kind::None.
std::string SnapshotName(const SnapshotRule& rule, std::string_view commandName,
                         std::string_view seedText, int count);

inline constexpr std::string_view kVerticesFile = "vertices.txt";
inline constexpr std::string_view kDefaultPointsFile = "points.txt";
// The record of the algorithm runs: a row appended per run, never rewritten.
inline constexpr std::string_view kRunsFile = "runs.csv";
// When runs.csv is another program's file (its first line is not this
// program's header), runs are logged in the first of runs-2.csv,
// runs-3.csv, ... that is missing or this program's: n = 1 is runs.csv.
inline constexpr int kRunLogChoices = 99;
std::string RunLogName(int n);

}  // namespace pelorin
