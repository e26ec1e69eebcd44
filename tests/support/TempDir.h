#pragma once
// A fresh directory under the system's temporary one, traversable by every
// user, and removed with everything in it (read-only parts included).

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pelorin::test_support {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "pelorin-test") {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // Traversable by the unprivileged users some tests switch to.
    ::chmod(root_.c_str(), 0755);
  }
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Read-only levels must become writable again before anything is removed.
    ::chmod(root_.c_str(), 0755);
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    fs::remove_all(root_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Root() const { return root_; }
  // The name below the directory.
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

 private:
  std::string root_;
};

}  // namespace pelorin::test_support
