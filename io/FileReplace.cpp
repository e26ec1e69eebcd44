#include "io/FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "io/FileError.h"
#include "io/InterruptCleanup.h"
#include "io/OutputEntry.h"
#include "io/WriteAll.h"

namespace pelorin {

namespace {

constexpr std::string_view kTempPrefix = ".pelorin-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kPidDigits = 10;
constexpr size_t kSerialDigits = 4;
static_assert(kTempPrefix.size() + kPidDigits + 1 + kSerialDigits + kTempSuffix.size() ==
              kTemporaryNameLength);

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Zero-padded decimal of a given width (pid_t has at most 10 digits).
std::string Padded(unsigned long value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string TemporaryName(pid_t pid, unsigned serial) {
  return std::string(kTempPrefix) + Padded(static_cast<unsigned long>(pid), kPidDigits) + "-" +
         Padded(serial % 10000, kSerialDigits) + std::string(kTempSuffix);
}

// A fresh temporary in folder, locked while this process writes it (the
// lock tells the start-up clean-up that its writer still runs). Made while
// the interrupt signals are held back, so that its removal is armed before
// any of them can arrive.
int CreateTemporary(const std::string& folder, InterruptCleanup& cleanup, std::string& tempPath) {
  static std::atomic<unsigned> serial{0};
  InterruptCleanup::Hold hold;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + TemporaryName(::getpid(), ++serial);
    const int fd =
        ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      cleanup.RemoveOnSignal(tempPath.c_str());
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view data) {
  // A file the process may not write stays as it is, with the answer a
  // plain open would give; one it may write hands on its attributes.
  const OutputEntry earlier = OpenOutputEntry(path, 0);
  if (earlier.kind == OutputEntry::Kind::Failed) ThrowFileError("create", path, earlier.error);
  const bool keepAttributes = earlier.kind == OutputEntry::Kind::Regular;
  if (keepAttributes) ::close(earlier.fd);

  InterruptCleanup cleanup;
  std::string tempPath;
  const int fd = CreateTemporary(FolderOf(path), cleanup, tempPath);
  if (fd < 0) ThrowFileError("create", path, errno);
  if (keepAttributes) {
    // The owner first: a change of owner may clear mode bits.
    if (::fchown(fd, earlier.st.st_uid, earlier.st.st_gid) != 0) {
      // Only root or the owner may do this; the mode still carries over.
    }
    ::fchmod(fd, earlier.st.st_mode & 0777);
  }
  int err = WriteAll(fd, data);
  if (::close(fd) != 0 && err == 0) err = errno;
  InterruptCleanup::Hold hold;
  if (err != 0) {
    ::unlink(tempPath.c_str());
    cleanup.Disarm();
    ThrowFileError("write", path, err);
  }
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tempPath.c_str());
    cleanup.Disarm();
    ThrowFileError("create", path, err);
  }
  cleanup.Disarm();
}

bool IsTemporaryName(std::string_view name, long* pid) {
  if (name.size() != kTemporaryNameLength) return false;
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return false;
  if (name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) return false;
  const std::string_view digits = name.substr(kTempPrefix.size(), kPidDigits + 1 + kSerialDigits);
  long value = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const char c = digits[i];
    if (i == kPidDigits) {
      if (c != '-') return false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (i < kPidDigits) value = value * 10 + (c - '0');
  }
  if (value <= 0) return false;
  if (pid != nullptr) *pid = value;
  return true;
}

int RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return 0;
  const int dfd = ::dirfd(d);
  int removed = 0;
  while (const dirent* entry = ::readdir(d)) {
    long pid = 0;
    if (!IsTemporaryName(entry->d_name, &pid)) continue;
    // A temporary of this process can only be left from an earlier process
    // with the same id: nothing is written while the folder is cleaned.
    if (pid != static_cast<long>(::getpid()) &&
        (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) {
      continue;  // its writer may still run
    }
    const int fd =
        ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    const bool stale =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && ::unlinkat(dfd, entry->d_name, 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

}  // namespace pelorin
