/*
 * Builds and takes apart file names as plain text, without touching the disk or keeping state.
 * SnapshotName chooses the form by the rule's kind, takes the prefix from the rule or else from
 * the command's name, and passes it to the seed or count builder. Only the seed text goes through
 * FileNameSafe, since it may hold a slash while a count can't.
 */
#include "actions/FileNames.h"

#include "actions/Format.h"

namespace pelorin {

namespace {

// POSIX paths, as io/ writes them: '/' is the one separator, and a name may
// hold any byte but it and NUL.
bool IsPathSeparator(char c) { return c == '/'; }

bool IsForbiddenInName(char c) { return c == '/' || c == '\0'; }

}  // namespace

// An empty dir adds no slash, which would otherwise turn a relative name into one at the root.
std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && !IsPathSeparator(path.back())) path += '/';
  path += name;
  return path;
}

// The dot is sought after the last slash only: "a.b/points" gives an empty string, "x/pic.old.jpg"
// gives ".JPG".
std::string UpperExtension(std::string_view path) {
  size_t nameStart = 0;
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) {
      nameStart = i;
      break;
    }
  }
  const std::string_view name = path.substr(nameStart);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return ext;
}

// Different texts can end up alike: "1/2" and "1_2" both give "1_2".
std::string FileNameSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    if (IsForbiddenInName(c)) c = '_';
  }
  return safe;
}

std::string SeedSnapshotName(std::string_view prefix, std::string_view seedText) {
  return std::string(prefix) + FileNameSafe(seedText) + ".bmp";
}

std::string CountSnapshotName(std::string_view prefix, int count) {
  return std::string(prefix) + FormatD(count) + ".bmp";
}

std::string SnapshotPrefixOf(std::string_view commandName) {
  return "zzz" + std::string(commandName) + "-";
}

std::string SnapshotName(const SnapshotRule& rule, std::string_view commandName,
                         std::string_view seedText, int count) {
  auto prefix = [&] {
    return rule.text.empty() ? SnapshotPrefixOf(commandName) : std::string(rule.text);
  };
  switch (rule.kind) {
    case SnapshotRule::Kind::None:
      return {};
    case SnapshotRule::Kind::Fixed:
      return std::string(rule.text);
    case SnapshotRule::Kind::SeedText:
      return SeedSnapshotName(prefix(), seedText);
    case SnapshotRule::Kind::Count:
      return CountSnapshotName(prefix(), count);
  }
  return {};
}

// Numbers up to 1, zero and negatives included, mean the plain name; 2 gives runs-2.csv.
std::string RunLogName(int n) {
  if (n <= 1) return std::string(kRunsFile);
  return "runs-" + std::to_string(n) + ".csv";
}

}  // namespace pelorin
