// Measures the window's start-up and each command at 32768 points through the
// real window (its pumps and repaints included) and prints medians with
// their range. A measuring tool, not a test: run it by hand, offscreen or on
// a display.
//
//   ui_speed             start-up (in fresh processes) and every command
//   ui_speed --commands  every command only
//   ui_speed --runs N    N runs of each command (default 9; 3 of one that takes over 0.5 s)
//   ui_speed --only TEXT the commands whose name contains TEXT
//   ui_speed --startup   one start in this process; prints its milliseconds

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "actions/Commands.h"
#include "ui/ImageArea.h"
#include "ui/SpinEdit.h"
#include "ui/uMain.h"

using namespace pelorin;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One start: application, window, the first ring, shown and exposed.
int StartOnce(int argc, char** argv, QElapsedTimer& sinceMain) {
  QApplication app(argc, argv);
  InitApplication(app);
  QTemporaryDir dir;
  const double appMs = sinceMain.nsecsElapsed() / 1e6;
  TfrmMain w(dir.path());
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return 1;
  std::printf("%.3f %.3f\n", sinceMain.nsecsElapsed() / 1e6, appMs);
  std::fflush(stdout);
  return 0;
}

void MeasureStartup(const char* self) {
  std::vector<double> spawned, inProcess, app;
  for (int i = 0; i < 15; ++i) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(self, {"--startup"});
    if (!p.waitForReadyRead(10000)) {
      std::fprintf(stderr, "start-up run failed: %s\n", p.readAllStandardError().constData());
      return;
    }
    const double toShown = t.nsecsElapsed() / 1e6;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    p.waitForFinished();
    spawned.push_back(toShown);
    inProcess.push_back(parts.value(0).toDouble());
    app.push_back(parts.value(1).toDouble());
  }
  std::printf("start-up, median of 15 fresh processes (ms):\n");
  std::printf("  process start to window exposed   %8.1f\n", Median(spawned));
  std::printf("  main() to window exposed          %8.1f\n", Median(inProcess));
  std::printf("    of which QApplication           %8.1f\n", Median(app));
}

struct Case {
  std::string name;
  std::function<void(TfrmMain&)> prepare;           // untimed
  std::function<void(TfrmMain&)> run;               // timed, then pending events are processed
  std::function<void(TfrmMain&)> finish = nullptr;  // untimed, after the runs
};

void SetDebug(TfrmMain& f, bool down) {
  if (f.btnDebug->isChecked() != down) f.btnDebug->click();
}

void MeasureCommands(const QString& dir, int runs, const std::string& only) {
  TfrmMain w(dir);
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) std::fprintf(stderr, "window not exposed\n");
  QTest::qWait(50);
  w.seNumPoints->setValue(kCapacity);
  auto ring = [](TfrmMain& f) { f.CommandButton("InitRandom")->click(); };

  // A points file of 32768 items for InitFromFile.
  {
    QFile f(dir + "/points.txt");
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < kCapacity; ++i) {
      f.write(QByteArray::number(20 + (i * 7) % 460) + ", " + QByteArray::number(20 + i % 460) +
              "\r\n");
    }
  }

  auto load = [](TfrmMain& f) { f.CommandButton("InitFromFile")->click(); };
  // Every command of the table with the default settings (an algorithm on
  // a fresh ring each time), then the settings that change a command's cost
  // most, and the other controls.
  std::vector<Case> cases;
  for (const Command& command : Commands()) {
    if (!command.HasButton()) continue;  // the window has no way to run it
    const bool onRing = command.algorithm || command.name == "ResetPoints";
    cases.push_back({std::string(command.name),
                     onRing ? std::function<void(TfrmMain&)>(ring) : nullptr,
                     [&command](TfrmMain& f) { f.CommandButton(command.name)->click(); }});
  }
  // The log of a load with the debug toggle down holds a line per item, and
  // the ResetPoints that ends it another one per item.
  const std::string kLoad = "InitFromFile";
  const std::string kLoadDebug = "InitFromFile, debug down";
  const std::vector<Case> more = {
      {kLoadDebug, [](TfrmMain& f) { SetDebug(f, true); }, load,
       [](TfrmMain& f) { SetDebug(f, false); }},
      {"SmartDecimation, AutoMode off (one run)",
       [ring](TfrmMain& f) {
         ring(f);
         if (f.chkAutoMode->isChecked()) f.chkAutoMode->click();
       },
       [](TfrmMain& f) { f.CommandButton("SmartDecimation")->click(); },
       [](TfrmMain& f) {
         if (!f.chkAutoMode->isChecked()) f.chkAutoMode->click();
       }},
      {"Clear", ring, [](TfrmMain& f) { f.btnClear->click(); }},
      {"probe (one mouse move)", nullptr,
       [](TfrmMain& f) {
         // Through the window's input queue, as a real move arrives.
         static int step = 0;
         const QPoint at = f.imgDraw->mapTo(&f, QPoint(200 + (++step % 50), 250));
         QTest::mouseMove(f.windowHandle(), at);
       }},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  std::printf("commands at %d points, through the window (ms, median):\n", kCapacity);
  std::vector<std::pair<std::string, double>> medians;
  for (const Case& c : cases) {
    if (c.name.find(only) == std::string::npos) continue;
    std::vector<double> times;
    int reps = runs;
    for (int r = 0; r < reps; ++r) {
      if (c.prepare) c.prepare(w);
      QCoreApplication::processEvents();
      QElapsedTimer t;
      t.start();
      c.run(w);
      QCoreApplication::processEvents();
      times.push_back(t.nsecsElapsed() / 1e6);
      // A run of more than half a second (SmoothFFT at this size) is
      // measured three times at most.
      if (r == 0 && times[0] > 500) reps = std::min(reps, 3);
    }
    const int nCount = w.program().ws().nCount;
    if (c.finish) c.finish(w);
    medians.emplace_back(c.name, Median(times));
    std::printf("  %-40s %8.1f   (%d runs, min %.1f, max %.1f; nCount after %d)\n", c.name.c_str(),
                Median(times), reps, *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), nCount);
    std::fflush(stdout);
  }
  auto median = [&](const std::string& name) {
    for (const auto& [n, m] : medians) {
      if (n == name) return m;
    }
    return 0.0;
  };
  if (median(kLoadDebug) == 0 || median(kLoad) == 0) return;
  const double ratio = median(kLoadDebug) / median(kLoad);
  std::printf("load with debug down / debug up: %.2fx (target: within 2x) %s\n", ratio,
              ratio <= 2.0 ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  if (argc > 1 && std::strcmp(argv[1], "--startup") == 0) return StartOnce(argc, argv, sinceMain);
  bool startup = true;
  int runs = 9;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--commands") == 0) {
      startup = false;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--commands] [--runs N] [--only TEXT] | --startup\n",
                   argv[0]);
      return 2;
    }
  }
  if (startup) {
    QCoreApplication probe(argc, argv);
    MeasureStartup(argv[0]);
  }
  QApplication app(argc, argv);
  InitApplication(app);
  QTemporaryDir dir;
  MeasureCommands(dir.path(), runs, only);
  return 0;
}
