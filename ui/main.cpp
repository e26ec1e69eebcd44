// The program: one window, started with the first ring already drawn.

#include <QApplication>
#include <cstdio>
#include <string>

#include "io/ExecutableFolder.h"
#include "io/InterruptCleanup.h"
#include "ui/DisplayCheck.h"
#include "ui/uMain.h"

int main(int argc, char** argv) {
  // Before any thread starts: a signal that ends the program must wait for
  // a write in progress to be undone, whichever thread the kernel picks.
  pelorin::RouteInterruptsToOneThread();
  // Qt aborts when it cannot reach a display; say so plainly instead.
  if (const std::string problem = pelorin::DisplayProblem(argc > 0 ? argv[0] : "pelorin");
      !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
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
