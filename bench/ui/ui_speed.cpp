// Measures the window's start-up and each command at 32768 points through the
// real window (its pumps and repaints included) and prints medians. A
// measuring tool, not a test: run it by hand, offscreen or on a display.
//
//   ui_speed            start-up (in fresh processes) and every command
//   ui_speed --startup  one start in this process; prints its milliseconds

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
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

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
  const char* name;
  int reps;
  std::function<void(TfrmMain&)> prepare;  // untimed
  std::function<void(TfrmMain&)> run;      // timed, then pending events are processed
};

void MeasureCommands(const QString& dir) {
  TfrmMain w(dir);
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) std::fprintf(stderr, "window not exposed\n");
  QTest::qWait(50);
  w.seNumPoints->setValue(kCapacity);
  auto ring = [](TfrmMain& f) { f.cmdInitRandom->click(); };

  // A points file of 32768 items for InitFromFile.
  {
    QFile f(dir + "/points.txt");
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < kCapacity; ++i) {
      f.write(QByteArray::number(20 + (i * 7) % 460) + ", " + QByteArray::number(20 + i % 460) +
              "\r\n");
    }
  }

  const std::vector<Case> cases = {
      {"InitRandom", 9, nullptr, ring},
      {"ResetPoints", 9, ring, [](TfrmMain& f) { f.cmdResetDraw->click(); }},
      {"InitFromFile (32768-line file)", 9, nullptr,
       [](TfrmMain& f) { f.cmdInitFromFile->click(); }},
      {"SmartDecimation (AutoMode chain)", 9, ring,
       [](TfrmMain& f) { f.cmdSmartDecimation->click(); }},
      {"SmartDecimation (one run)", 9,
       [ring](TfrmMain& f) {
         ring(f);
         if (f.chkAutoMode->isChecked()) f.chkAutoMode->click();
       },
       [](TfrmMain& f) { f.cmdSmartDecimation->click(); }},
      {"DouglasPeucker", 9,
       [ring](TfrmMain& f) {
         if (!f.chkAutoMode->isChecked()) f.chkAutoMode->click();
         ring(f);
       },
       [](TfrmMain& f) { f.cmdDouglasPeucker->click(); }},
      {"SmoothFIR", 9, ring, [](TfrmMain& f) { f.cmdSmoothFIR->click(); }},
      {"SmoothFFT", 3, ring, [](TfrmMain& f) { f.cmdSmoothFFT->click(); }},
      {"STOP", 9, nullptr, [](TfrmMain& f) { f.cmdSTOP->click(); }},
      {"Clear", 9, ring, [](TfrmMain& f) { f.btnClear->click(); }},
      {"probe (one mouse move)", 9, nullptr,
       [](TfrmMain& f) {
         static int step = 0;
         QTest::mouseMove(f.imgDraw, QPoint(200 + (++step % 50), 250));
       }},
  };
  std::printf("commands at %d points, through the window (ms, median):\n", kCapacity);
  for (const Case& c : cases) {
    std::vector<double> times;
    for (int r = 0; r < c.reps; ++r) {
      if (c.prepare) c.prepare(w);
      QCoreApplication::processEvents();
      QElapsedTimer t;
      t.start();
      c.run(w);
      QCoreApplication::processEvents();
      times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("  %-34s %8.1f   (%d runs, min %.1f, max %.1f; nCount after %d)\n", c.name,
                Median(times), c.reps, *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), w.program().ws().nCount);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  if (argc > 1 && std::strcmp(argv[1], "--startup") == 0) return StartOnce(argc, argv, sinceMain);
  {
    QCoreApplication probe(argc, argv);
    MeasureStartup(argv[0]);
  }
  QApplication app(argc, argv);
  InitApplication(app);
  QTemporaryDir dir;
  MeasureCommands(dir.path());
  return 0;
}
