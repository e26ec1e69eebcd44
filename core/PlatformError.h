#pragma once
// A failure raised by the platform (a file, an image): it ends the running
// command and its text is what the window's error box shows.

#include <stdexcept>
#include <string>

namespace pelorin {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pelorin
