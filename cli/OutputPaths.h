#pragma once
// Where each input's result goes.

#include <string>
#include <vector>

namespace pelorin {

// One output path per input stem, or empty ones for standard output:
// - no --out and no --out-dir: one input writes to standard output (the
//   vertices text); several inputs are a usage error;
// - --out FILE alone with one input: FILE;
// - otherwise each input gets DIR/<stem>.<ext> (DIR: --out-dir, else the
//   directory of --out, else "."; ext: that of --out, else .txt), or
//   DIR/<stem>-<out's stem>.<ext> when --out is given as well.
// Throws UsageError when two inputs would share a path or a path is one of
// the input files.
std::vector<std::string> OutputPaths(const std::vector<std::string>& stems,
                                     const std::vector<std::string>& inputFiles,
                                     const std::string& out, const std::string& outDir);

}  // namespace pelorin
