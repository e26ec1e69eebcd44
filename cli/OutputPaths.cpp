/*
 * Derives the result paths from the input stems and the two output options, and refuses clashes
 * before a path is handed back.
 */
#include "cli/OutputPaths.h"

#include <filesystem>
#include <set>

#include "cli/Options.h"

namespace pelorin {

std::vector<std::string> OutputPaths(const std::vector<std::string>& stems,
                                     const std::vector<std::string>& inputFiles,
                                     const std::string& out, const std::string& outDir) {
  namespace fs = std::filesystem;
  if (out.empty() && outDir.empty()) {
    if (stems.size() > 1) throw UsageError("several inputs need --out or --out-dir");
    // One empty string per stem, so the result still matches the stems by index.
    return std::vector<std::string>(stems.size());
  }
  if (!out.empty() && outDir.empty() && stems.size() == 1) return {out};
  const fs::path outPath(out);
  const fs::path dir = !outDir.empty()             ? fs::path(outDir)
                       : outPath.has_parent_path() ? outPath.parent_path()
                                                   : fs::path(".");
  const std::string ext = out.empty() ? ".txt" : outPath.extension().string();
  const std::string suffix = out.empty() ? "" : "-" + outPath.stem().string();
  std::vector<std::string> paths;
  std::set<fs::path> seen;
  for (const std::string& stem : stems) {
    const fs::path path = dir / (stem + suffix + ext);
    // Normalised so that spellings such as "./a.txt" and "a.txt" compare equal. Two stems "a" with
    // --out r.svg both give "./a-r.svg", and the second insert fails.
    if (!seen.insert(path.lexically_normal()).second)
      throw UsageError("two inputs would both write " + path.string() +
                       " (give inputs of different names)");
    std::error_code ec;
    for (const std::string& input : inputFiles) {
      // Compares the files themselves, so a link or another spelling of an input is caught. With
      // ec, a path that does not exist yet gives false instead of an exception.
      if (fs::equivalent(path, input, ec))
        throw UsageError("the result " + path.string() + " would replace the input " + input);
    }
    paths.push_back(path.string());
  }
  return paths;
}

}  // namespace pelorin
