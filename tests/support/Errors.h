#pragma once
// The text of the PlatformError (or std::invalid_argument) a call raises, or
// "<no error>" when it raises none.

#include <functional>
#include <stdexcept>
#include <string>

#include "core/PlatformError.h"

namespace pelorin::test_support {

inline std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const PlatformError& e) {
    return e.what();
  }
  return "<no error>";
}

inline std::string InvalidArgumentOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace pelorin::test_support
