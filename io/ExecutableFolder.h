#pragma once
// The folder of the running executable, where the program writes its outputs
// and looks for points.txt. Found once at start-up.

#include <string>

namespace pelorin {

// The output folder: its path as the bytes the file system uses, or, when it
// could not be found, why not.
struct OutputFolder {
  // A folder that was found (the path may end in "/" or not).
  // Implicit, so that a path can stand where a folder is asked for.
  OutputFolder(std::string folderPath) : path(std::move(folderPath)), found(true) {}
  static OutputFolder Missing(std::string why) {
    OutputFolder f{std::string()};
    f.found = false;
    f.reason = std::move(why);
    return f;
  }

  std::string path;
  bool found = false;
  std::string reason;  // when not found: the system's reason
};

// The folder of the file that procExe links to (on Linux the running
// executable's real path, /proc/self/exe), with its bytes unchanged and a
// final "/". Missing, with the system's reason, when the link cannot be read.
OutputFolder ExecutableFolder(const char* procExe = "/proc/self/exe");

}  // namespace pelorin
