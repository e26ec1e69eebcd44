#pragma once
// A check run as an unprivileged user: permission bits stop neither reads nor
// writes for root.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace pelorin::testing_io {

// Runs body as user and group "nobody" (65534) in a child process when the
// tests run as root, and directly otherwise. Returns what body returned, or
// nullopt when the privileges could not be dropped.
inline std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(fds[0]);
    std::string result;
    char status = 0;
    if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
      status = 1;
      result = body();
    }
    if (::write(fds[1], &status, 1) != 1) ::_exit(2);
    size_t off = 0;
    while (off < result.size()) {
      const ssize_t put = ::write(fds[1], result.data() + off, result.size() - off);
      if (put <= 0) ::_exit(2);
      off += static_cast<size_t>(put);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (got.empty() || got[0] != 1) return std::nullopt;
  return got.substr(1);
}

}  // namespace pelorin::testing_io
