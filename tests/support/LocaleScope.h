#pragma once
// Switches the process locale and restores it however the test ends.

#include <clocale>
#include <cstdio>
#include <cstring>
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

// A locale whose decimal separator is a comma, where printf writes 0.5 as
// "0,50": what the program's numbers must not follow.
class DecimalCommaLocale : public LocaleScope {
 public:
  static constexpr const char* kName = "de_DE.UTF-8";
  DecimalCommaLocale() : LocaleScope(kName) {}

  // Whether printf really writes a comma now (so that a test of the decimal
  // point is a real one).
  static bool PrintsAComma() {
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 0.5);
    return std::strcmp(printed, "0,50") == 0;
  }
};

}  // namespace pelorin::test_support
