// Screenshots of the real window for looking at its layout: after start-up,
// after a SmartDecimation chain with Hold-on, over a loaded picture with the
// probe, with a tooltip shown, and the measures label with the overlay after
// a DouglasPeucker run (KernelParam 8, so that its distances show). A tool
// run by hand on a display, e.g.
//   xvfb-run -s "-screen 0 1024x900x24" ui_shots OUTDIR
// It writes OUTDIR/<n>-<state>.png from the screen, -window.png the window's
// part of the screen (popups over it included) and -widget.png from the
// window's own rendering. The README's pictures: docs/window.png is
// 4-tooltip-window.png, docs/workbench.png 6-workbench-widget.png,
// docs/workbench-colour.png 8-workbench-colour-widget.png.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <cstdio>

#include "actions/RunJudge.h"
#include "ui/ImageArea.h"
#include "ui/SpinEdit.h"
#include "ui/uMain.h"
#include "ui/workbench/Workbench.h"

using namespace pelorin;

namespace {

void Shot(QWidget& w, const QString& out, const QString& name) {
  QTest::qWait(300);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap screenShot = screen->grabWindow(0);
  screenShot.save(QDir(out).filePath(name + ".png"));
  screenShot.copy(w.frameGeometry()).save(QDir(out).filePath(name + "-window.png"));
  w.grab().save(QDir(out).filePath(name + "-widget.png"));
  std::printf("%s: screen %dx%d, window at %d,%d size %dx%d (frame %dx%d)\n", qPrintable(name),
              screenShot.width(), screenShot.height(), w.x(), w.y(), w.width(), w.height(),
              w.frameGeometry().width(), w.frameGeometry().height());
}

// A photo-like picture: gradients and a few shapes.
QString WriteJpeg(const QString& path) {
  QImage image(620, 460, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, 460);
  sky.setColorAt(0, QColor(120, 170, 230));
  sky.setColorAt(1, QColor(240, 210, 150));
  p.fillRect(image.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 120, 60));
  p.drawEllipse(QPointF(150, 420), 260, 120);
  p.setBrush(QColor(250, 240, 120));
  p.drawEllipse(QPointF(430, 110), 55, 55);
  p.end();
  image.save(path, "JPEG", 90);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitApplication(app);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(out);
  QTemporaryDir dir;
  QFile::copy(QStringLiteral(PELORIN_SOURCE_DIR "/data/points.txt"), dir.filePath("points.txt"));

  TfrmMain w(dir.path());
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return 1;
  Shot(w, out, "1-startup");

  w.Control<QCheckBox>("chkHoldOn")->click();
  w.CommandButton("SmartDecimation")->click();
  Shot(w, out, "2-smartdecimation-holdon");

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(WriteJpeg(dir.filePath("picture.jpg")))});
  QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &enter);
  QCoreApplication::sendEvent(&w, &drop);
  w.CommandButton("DouglasPeucker")->click();
  QTest::mouseMove(w.windowHandle(), w.Control<TImageArea>("imgDraw")->mapTo(&w, QPoint(430, 110)));
  Shot(w, out, "3-picture-probe");

  // What KernelParam means to each command, as its tooltip says.
  const QPoint over = w.Control<TSpinEdit>("seKernelParam")->mapToGlobal(QPoint(10, 10));
  QTest::mouseMove(w.windowHandle(),
                   w.Control<TSpinEdit>("seKernelParam")->mapTo(&w, QPoint(10, 10)));
  QToolTip::showText(over, w.Control<TSpinEdit>("seKernelParam")->toolTip(),
                     w.Control<TSpinEdit>("seKernelParam"));
  Shot(w, out, "4-tooltip");
  w.Control<QCheckBox>("chkHoldOn")->click();
  w.CommandButton("InitRandom")->click();
  w.Control<TSpinEdit>("seKernelParam")->setValue(8);
  w.CommandButton("DouglasPeucker")->click();
  w.Control<QToolButton>("btnOverlay")->click();
  Shot(w, out, "5-measures-overlay");
  std::printf("measures: %s\n", qPrintable(w.Control<QLabel>("lblMeasures")->text()));
  // The realising segment enlarged: 80 x 80 pixels of the image area around it.
  if (const RunJudgement* j = w.program().judge().Last()) {
    const PointF from = j->measures.hausdorff.Max().from, to = j->measures.hausdorff.Max().to;
    const QPoint centre(static_cast<int>((from.x + to.x) / 2),
                        static_cast<int>((from.y + to.y) / 2));
    w.Control<TImageArea>("imgDraw")
        ->grab(QRect(centre - QPoint(40, 40), QSize(80, 80)))
        .scaled(480, 480, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QDir(out).filePath("5-measures-overlay-zoom.png"));
    std::printf("realising segment: (%.3f, %.3f) to (%.3f, %.3f)\n", from.x, from.y, to.x, to.y);
  }
  w.Control<QToolButton>("btnOverlay")->click();

  // The workbench after a short chain: a live Douglas-Peucker preview at a
  // fractional tolerance, two runs of the table overlaid, a sweep plotted.
  w.Control<TSpinEdit>("seKernelParam")->setValue(4);
  w.CommandButton("SmoothFIR")->click();
  w.FormOpenWorkbench();
  workbench::TfrmWorkbench* bench = w.Workbench();
  bench->setGeometry(8, 8, 1000, 860);
  if (!QTest::qWaitForWindowExposed(bench)) return 1;
  bench->Preview()->Choose("DouglasPeucker");
  bench->Preview()->SetParameter(3.7);
  if (!QTest::qWaitFor([bench] { return !bench->Worker()->Busy(); }, 10000)) return 1;
  bench->Runs()->setSelectionMode(QAbstractItemView::MultiSelection);
  // The chain on the ring: DouglasPeucker 8, then SmoothFIR 4.
  const int rows = bench->Runs()->rowCount();
  bench->Runs()->selectRow(rows - 2);
  bench->Runs()->selectRow(rows - 1);
  bench->SweepPlot()->CheckAlgorithms({"DouglasPeucker", "SmoothFIR"});
  bench->SweepPlot()->stepsBox->setValue(40);
  bench->StartSweep();
  if (!QTest::qWaitFor([bench] { return !bench->SweepPlot()->Running(); }, 60000)) return 1;
  bench->View()->FitCurves();
  Shot(*bench, out, "6-workbench");
  if (auto* sweepDock = bench->findChild<QDockWidget*>("dockSweep")) sweepDock->raise();
  Shot(*bench, out, "7-workbench-sweep");
  // The input coloured by its distance to the preview at 3.7 px, the runs
  // table's overlays cleared.
  if (auto* runsDock = bench->findChild<QDockWidget*>("dockRuns")) runsDock->raise();
  bench->Runs()->clearSelection();
  bench->Action(workbench::WorkbenchAction::Distances)->trigger();
  if (!QTest::qWaitFor([bench] { return bench->View()->Colouring() != nullptr; }, 10000)) return 1;
  // Without the backdrop, whose pixels are the same polyline as drawn by
  // the command; centred at 5 times on the input vertex farthest from the
  // result.
  bench->Action(workbench::WorkbenchAction::Backdrop)->trigger();
  workbench::CurveView* view = bench->View();
  const std::vector<double>& far = view->Colouring()->distances;
  const std::vector<TPoint>& input = view->Curves()[0].curve.vertices;
  size_t at = 0;
  for (size_t k = 0; k < input.size(); ++k)
    if (far[k] > far[at]) at = k;
  view->SetTransform({5, view->width() / 2.0 - (input[at].x + 0.5) * 5,
                      view->height() / 2.0 - (input[at].y + 0.5) * 5});
  Shot(*bench, out, "8-workbench-colour");
  return 0;
}
