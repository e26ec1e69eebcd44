#pragma once
// Switches the process locale and restores it however the test ends.

#include <clocale>
#include <string>

namespace pelorin::test_support {

class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

  // Whether the locale is installed and now in force.
  bool Active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

}  // namespace pelorin::test_support
