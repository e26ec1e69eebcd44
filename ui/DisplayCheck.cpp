#include "ui/DisplayCheck.h"

#include <cstdlib>
#include <string_view>

#if defined(__unix__) && !defined(__APPLE__)
#include <xcb/xcb.h>
#endif

namespace pelorin {

namespace {

// An unset variable and one set to nothing both come back empty, so the tests below treat them
// alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string DisplayProblem(const char* program) {
#if defined(__unix__) && !defined(__APPLE__)
  const std::string how =
      std::string("Start it from a desktop session, or under a virtual display: xvfb-run ") +
      program;
  const std::string platform = Env("QT_QPA_PLATFORM");
  const std::string display = Env("DISPLAY");
  const bool wayland = !Env("WAYLAND_DISPLAY").empty();
  if (platform.empty()) {
    if (display.empty() && !wayland) {
      return "pelorin: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n" + how;
    }
    // A Wayland session is the toolkit's to open.
    if (wayland) return {};
  } else {
    // "xcb", "xcb:options" or a list "xcb;wayland": the first choice counts.
    const std::string_view first =
        std::string_view(platform).substr(0, platform.find_first_of(":;"));
    if (first != "xcb") return {};
    if (display.empty()) return "pelorin: QT_QPA_PLATFORM asks for X, but DISPLAY is unset. " + how;
  }
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (error == 0) return {};
  const char* reason = error == XCB_CONN_CLOSED_PARSE_ERR        ? "that is no display name"
                       : error == XCB_CONN_CLOSED_INVALID_SCREEN ? "it has no such screen"
                       : error == XCB_CONN_ERROR                 ? "no X server answers there"
                                                 : "the X server refused the connection";
  return "pelorin: cannot open the X display \"" + display + "\" named by DISPLAY (" + reason +
         "). " + how;
#else
  (void)program;
  return {};
#endif
}

}  // namespace pelorin
