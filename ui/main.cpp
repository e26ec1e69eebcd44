// The program: one window, started with the first ring already drawn.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "io/ExecutableFolder.h"
#include "ui/uMain.h"

namespace {

// Qt aborts when it cannot reach a display; say so plainly instead.
bool DisplayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "pelorin: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                 "Start it from a desktop session, or under a virtual display: xvfb-run %s\n",
                 argc > 0 ? argv[0] : "pelorin");
    return 2;
  }
  QApplication app(argc, argv);
  pelorin::InitApplication(app);
  // Found from the executable's real path, as bytes: a folder name that is
  // not valid UTF-8 must not turn into an empty or another folder.
  pelorin::TfrmMain window(pelorin::ExecutableFolder());
  window.show();
  return app.exec();
}
