// The workbench window, offscreen: its view transforms against hand-worked
// cases, its opening from the main window, what it shows of the program and
// what its menus do to it.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QChartView>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QToolButton>
#include <QStatusBar>
#include <QFileDialog>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "tests/ui/WindowFixture.h"
#include "actions/Format.h"
#include "actions/KeptJudgement.h"
#include "actions/RunJudge.h"
#include "core/MeasuredRun.h"
#include "ui/SpinEdit.h"
#include "ui/workbench/CurveView.h"
#include "ui/workbench/DistanceRamp.h"
#include "ui/workbench/ParameterScale.h"
#include "ui/workbench/PreviewPanel.h"
#include "ui/workbench/RunsTable.h"
#include "ui/workbench/SweepPanel.h"
#include "ui/workbench/ViewTransform.h"
#include "ui/workbench/Workbench.h"

using namespace pelorin;
using namespace pelorin::testing;
using namespace pelorin::workbench;

// QTest::addColumn and QFETCH move values through QVariant, so ViewTransform has to be a known
// metatype before transforms_data can use it as a column. The macro specialises a Qt template at
// global scope, hence its place outside the namespaces and the fully qualified name.
Q_DECLARE_METATYPE(pelorin::workbench::ViewTransform)

namespace {

// The tolerance is absolute, which suits the offsets and scales of these cases. A NaN on either
// side makes the comparison false, so a transform that divided zero by zero fails the check and
// does not slip through.
bool Near(double a, double b) { return std::abs(a - b) < 1e-9; }

// QString::arg prints a double with six significant digits, so two transforms that differ by a
// little more than Near allows can look the same in a failure message.
QString Show(const ViewTransform& v) {
  return QString("{%1, %2, %3}").arg(v.scale).arg(v.offsetX).arg(v.offsetY);
}

// Opens the workbench through the main window's key.
TfrmWorkbench* OpenBench(TfrmMain* w) {
  // Returns null when the window does not come up, and callers test that with QVERIFY. The check
  // can't be made in here, because QVERIFY leaves with a plain return and this function has to
  // return a pointer.
  QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
  TfrmWorkbench* bench = w->Workbench();
  if (bench == nullptr || !QTest::qWaitForWindowExposed(bench)) return nullptr;
  bench->Sync();
  return bench;
}

// Waits for the preview worker to deliver its last answer.
bool PreviewSettled(TfrmWorkbench* bench) {
  // qWaitFor runs the event loop while it polls, so answers posted from the worker can reach the
  // workbench. The 30 seconds are a ceiling and not a delay; on timeout the result is false and
  // the caller's QVERIFY fails.
  return QTest::qWaitFor([bench] { return !bench->Worker()->Busy(); }, 30000);
}

// The main window's current polyline.
std::vector<TPoint> Current(Window& win) {
  // The first nCount entries of pcur are the polyline, so the range stops there and not at the end
  // of the buffer. The result is a copy, which lets a test hold the state from before a command
  // and compare it afterwards.
  return {win.Ws().pcur.begin(), win.Ws().pcur.begin() + win.Ws().nCount};
}

}  // namespace

// QtTest runs each private slot as a test, except that a slot named after another with _data
// appended fills that test's table, and the test then runs once per row. The window tests each
// open their own main window, so no state passes from one to the next and their order does not
// matter.
class TestWorkbench : public QObject {
  Q_OBJECT

 private slots:
  void transforms_data();
  void transforms();
  void opensFromKeyAndButton();
  void showsLastRun();
  void editMenuUndoesMainWindow();
  void wheelZoomsAtCursorAndDragPans();
  void hausdorffSegmentStandsOutOnItsCurve();
  void keptSceneFollowsPans_data();
  void keptSceneFollowsPans();
  void marksLeftOutWhereTheyWouldMerge();
  void colouringByDistanceOfTheLastRun();
  void colouringFollowsThePreview();
  void parameterScales_data();
  void parameterScales();
  void previewEqualsTheCommand_data();
  void previewEqualsTheCommand();
  void previewTouchesNothing();
  void staleRequestsAreDropped();
  void applyRunsARealValue();
  void runsTableEqualsRunsCsv();
  void runsTableSortsACappedCountAboveTheExact();
  void sweepEqualsSingleRuns();
  void sweepCancelsAndExports();
  void requestsAreConfirmed();
};

void TestWorkbench::transforms_data() {
  // The column names and types have to match the QFETCH lines in transforms, since QtTest looks
  // the values up by name and checks the type at run time.
  QTest::addColumn<QString>("op");
  QTest::addColumn<ViewTransform>("start");
  // ZoomAt: screen x, y, factor. Pan: dx, dy. FitBox: box (left, top,
  // right, bottom), viewport width, height, margin. OneToOne: screen x, y.
  QTest::addColumn<QList<double>>("args");
  QTest::addColumn<ViewTransform>("expected");
  QTest::addColumn<QString>("fault");
  // The values are streamed in the order in which the columns were added; swapping two of them
  // would stop the test at run time, not at compile time. The last string says what a failing row
  // would mean and ends up in the failure message.
  auto row = [](const char* name, const char* op, ViewTransform start, QList<double> args,
                ViewTransform expected, const char* fault) {
    QTest::newRow(name) << op << start << args << expected << fault;
  };
  // Screen is surface times scale plus offset. The surface point under (100, 50) is (100, 50) at
  // scale 1; at scale 2 it would land on (200, 100), so the offset must be (-100, -50) to hold it
  // under the cursor.
  row("zoom in at a point", "zoom", {1, 0, 0}, {100, 50, 2}, {2, -100, -50},
      "zooms about the origin or the centre instead of the cursor");
  // The surface point under the screen's origin is (0 + 100) / 2 = 50 across and (0 + 50) / 2 = 25
  // down. At scale 1 the offset that keeps it there is (-50, -25).
  row("zoom out from a panned view", "zoom", {2, -100, -50}, {0, 0, 0.5}, {1, -50, -25},
      "loses the pan when the scale changes");
  // The scale is already at its limit, so the factor that takes effect is 1 and the offset must
  // stay put. Computing the offset with the requested factor 2 would give 10 - 2 * 10 = -10 on
  // both axes.
  row("zoom beyond the limit", "zoom", {kMaxScale, 0, 0}, {10, 10, 2}, {kMaxScale, 0, 0},
      "scale grows without bound (or the anchor drifts when clamped)");
  // A pan is given in screen pixels and adds straight to the offset: 5 + 3 = 8 and 6 - 4 = 2,
  // whatever the scale.
  row("pan", "pan", {2, 5, 6}, {3, -4}, {2, 8, 2}, "pan scaled by the zoom or the sign inverted");
  // The margin leaves 200 x 100 of the 220 x 120 viewport, and a box of 100 x 50 fits that at
  // scale 2. Centring puts the box's middle (50, 25) on (110, 60), so the offset is 110 - 100 = 10
  // and 60 - 50 = 10.
  row("fit a wide box", "fit", {1, 0, 0}, {0, 0, 100, 50, 220, 120, 10}, {2, 10, 10},
      "margin ignored or the box not centred");
  // With no width, the height alone sets the scale: 200 / 20 = 10. The middle (10, 20) goes to
  // (100, 100), which gives the offsets 100 - 100 = 0 and 100 - 200 = -100.
  row("fit a vertical segment", "fit", {1, 0, 0}, {10, 10, 10, 30, 200, 200, 0}, {10, 0, -100},
      "a zero-width box divides by zero");
  // A right edge left of the left edge, and a bottom above the top, stand for a box with nothing
  // in it. The start transform has to come back unchanged.
  row("fit nothing", "fit", {3, 7, 8}, {0, 0, -1, -1, 200, 200, 0}, {3, 7, 8},
      "an empty box resets or breaks the view");
  // The surface point under (100, 100) is (120 / 4, 140 / 4) = (30, 35). At scale 1 it stays there
  // with the offset (100 - 30, 100 - 35) = (70, 65).
  row("one to one", "1:1", {4, -20, -40}, {100, 100}, {1, 70, 65},
      "1:1 jumps to the origin instead of keeping the point under the centre");
}

void TestWorkbench::transforms() {
  QFETCH(QString, op);
  QFETCH(ViewTransform, start);
  QFETCH(QList<double>, args);
  QFETCH(ViewTransform, expected);
  QFETCH(QString, fault);
  // An op that matches none of the names below leaves this at its default, so a mistyped op in the
  // table shows up as a wrong result unless the expected value happens to be that default.
  ViewTransform got;
  if (op == "zoom") got = ZoomAt(start, {args[0], args[1]}, args[2]);
  if (op == "pan") got = Pan(start, args[0], args[1]);
  if (op == "fit")
    got = FitBox(start, {args[0], args[1], args[2], args[3]}, args[4], args[5], args[6]);
  if (op == "1:1") got = OneToOne(start, {args[0], args[1]});
  QVERIFY2(Near(got.scale, expected.scale) && Near(got.offsetX, expected.offsetX) &&
               Near(got.offsetY, expected.offsetY),
           qPrintable(Show(got) + " expected " + Show(expected) + ": " + fault));
  // The mapping and its inverse agree.
  const ViewPoint s = got.ToScreen({12.5, -3});
  // For the first row the point (12.5, -3) goes to (-75, -56) on the screen, and (-75 + 100) / 2 =
  // 12.5 leads back. The negative coordinate makes sure the mapping holds outside the surface too.
  const ViewPoint back = got.ToSurface(s);
  QVERIFY(Near(back.x, 12.5) && Near(back.y, -3));
}

void TestWorkbench::opensFromKeyAndButton() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // The workbench is made on demand: before the first key press there is none to return.
  QCOMPARE(w->Workbench(), nullptr);
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench != nullptr);
  QVERIFY(bench->windowTitle().endsWith("Workbench"));
  QVERIFY(bench->isWindow());
  QVERIFY(bench->isVisible());
  // The menus the window promises.
  QStringList menus;
  for (QAction* a : bench->menuBar()->actions()) menus << a->text();
  QCOMPARE(menus, QStringList({"File", "Edit", "View", "Help"}));
  // Closed, the button brings the same window back.
  bench->close();
  QVERIFY(!bench->isVisible());
  // Closing has to hide the window and not delete it. The pointer taken before the close is
  // compared and used again here, so a window that deleted itself on closing would leave it
  // dangling.
  Click(w->Control<QToolButton>("btnWorkbench"));
  QCOMPARE(w->Workbench(), bench);
  QVERIFY(bench->isVisible());
  // A second Ctrl+E makes no second window.
  QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
  QCOMPARE(w->Workbench(), bench);
}

void TestWorkbench::showsLastRun() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  // The preview adds a curve of its own to the view. It is switched off before the curves are
  // counted, so that the counts below reflect the program's state alone.
  bench->Preview()->previewBox->setChecked(false);
  // The ring alone: the current polyline.
  QCOMPARE(bench->View()->Curves().size(), size_t(1));
  QCOMPARE(bench->View()->Curves()[0].curve.vertices.size(), size_t(200));
  QVERIFY(!bench->View()->Hausdorff());
  // The box must be set before the click, because the command takes its tolerance from it. With 6
  // some of the 200 ring vertices are dropped, which the check on nCount confirms; a run that kept
  // them all would prove little.
  w->Control<TSpinEdit>("seKernelParam")->setValue(6);
  Click(w->Control<QPushButton>("cmdDouglasPeucker"));
  bench->Sync();
  const auto& curves = bench->View()->Curves();
  QCOMPARE(curves.size(), size_t(2));
  QCOMPARE(curves[0].curve.vertices.size(), size_t(200));
  QCOMPARE(static_cast<int>(curves[1].curve.vertices.size()), win->Ws().nCount);
  QVERIFY(win->Ws().nCount < 200);
  // Max() is the larger of the two directed distances, and the view has to draw that one.
  // Comparing from.x and to.y takes one coordinate of either end, so a segment with its ends
  // swapped would normally be noticed.
  const DirectedDistance& d = w->program().judge().Last()->measures.hausdorff.Max();
  QVERIFY(bench->View()->Hausdorff());
  QCOMPARE(bench->View()->Hausdorff()->from.x, d.from.x);
  QCOMPARE(bench->View()->Hausdorff()->to.y, d.to.y);
  // A second run: its measures against the ring are shown too.
  Click(w->Control<QPushButton>("cmdSmoothFIR"));
  bench->Sync();
  // The first run's input was the ring itself. The second run starts from the first one's result,
  // so its input and the original are now different polylines and the measures against the
  // original say something new.
  const RunJudgement* last = w->program().judge().Last();
  QVERIFY(last->againstOriginal);
  QVERIFY(bench->LastRunLabel()->text().contains(
      "Against the original (200 points):\n" +
      QString::fromStdString(MeasuresText(*last->againstOriginal))));
  // The backdrop is the surface at its own size.
  QCOMPARE(w->program().surface().Image().size(), QSize(500, 500));
}

void TestWorkbench::editMenuUndoesMainWindow() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  bench->Preview()->previewBox->setChecked(false);
  // The undo and redo below are triggered in the workbench but must act on the main window's
  // history. The count after this command is kept to compare with the redo, and it has to be below
  // 200 or the undo would show no change.
  Click(w->Control<QPushButton>("cmdSmartDecimation"));
  const int after = win->Ws().nCount;
  QVERIFY(after < 200);
  bench->Action(WorkbenchAction::Undo)->trigger();
  QCOMPARE(win->Ws().nCount, 200);
  // No Sync is called between the trigger and this check, so the action itself has to leave the
  // view up to date.
  QCOMPARE(bench->View()->Curves().size(), size_t(1));
  bench->Action(WorkbenchAction::Redo)->trigger();
  QCOMPARE(win->Ws().nCount, after);
  QCOMPARE(bench->View()->Curves().size(), size_t(2));
}

void TestWorkbench::wheelZoomsAtCursorAndDragPans() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmWorkbench* bench = OpenBench(win->w.get());
  QVERIFY(bench);
  CurveView* view = bench->View();
  const ViewTransform before = view->Transform();
  const QPointF at(120, 90);
  // Taken before the wheel turns: the surface point beneath the cursor at the old transform. After
  // the zoom the same point must map back to the cursor's position, which is what zooming at the
  // cursor means.
  const ViewPoint under = before.ToSurface({at.x(), at.y()});
  // Two notches: twice the square root of 2.
  QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent handles the event before it returns, so the transform can be read on the next line.
  // The angle delta of 240 is two notches of 120, and two factors of the square root of 2 make the
  // 2 checked below.
  QCoreApplication::sendEvent(view, &wheel);
  const ViewTransform zoomed = view->Transform();
  QVERIFY(Near(zoomed.scale, before.scale * 2));
  const ViewPoint still = zoomed.ToScreen(under);
  QVERIFY(Near(still.x, at.x()) && Near(still.y, at.y()));
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  // A move event carries no button of its own but lists those held down. It is built by hand so
  // that the left button is in that list, which is how a widget tells a drag from plain movement.
  QMouseEvent move(QEvent::MouseMove, QPointF(80, 40), view->mapToGlobal(QPointF(80, 40)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(80, 40));
  // The drag goes from (50, 50) to (80, 40), so the offset changes by 30 and -10. The comparison
  // is with the transform after the zoom: at scale 2 or any other, a drag moves the picture as far
  // as the cursor went.
  QVERIFY(Near(view->Transform().offsetX, zoomed.offsetX + 30));
  QVERIFY(Near(view->Transform().offsetY, zoomed.offsetY - 10));
  QCOMPARE(view->Transform().scale, zoomed.scale);
  // The keys: 1:1, then fit brings every vertex on the screen.
  bench->Action(WorkbenchAction::OneToOne)->trigger();
  QCOMPARE(view->Transform().scale, 1.0);
  bench->Action(WorkbenchAction::Fit)->trigger();
  // The transform only scales and shifts, so if the top left and bottom right corners of the box
  // are on the screen, all the vertices inside the box are too.
  const ViewBox box = view->CurvesBox();
  const ViewPoint tl = view->Transform().ToScreen({box.left, box.top});
  const ViewPoint br = view->Transform().ToScreen({box.right, box.bottom});
  QVERIFY(tl.x >= 0 && tl.y >= 0 && br.x <= view->width() && br.y <= view->height());
}

void TestWorkbench::hausdorffSegmentStandsOutOnItsCurve() {
  // A segment lying on a red curve, as SmartDecimation draws: the core and
  // the halo both differ from red, so the segment shows.
  CurveView view;
  // The view stands alone here, without a main window, so its curves, transform and segment are
  // set by hand and nothing else can repaint them between the shots.
  view.resize(300, 300);
  DrawnCurve line = BuildDrawnCurve(std::vector<TPoint>{{10, 50}, {200, 50}, {200, 60}},
                                    DrawRule{.honourSeparators = true});
  view.SetCurves({{line, QColor(255, 0, 0), "result", false}});
  // At scale 1 with no offset, surface and screen coordinates coincide. The pixels read below can
  // be taken straight from the curve's numbers: (100, 50) is the middle of the segment and (100,
  // 53) lies three pixels beside it, in the halo.
  view.SetTransform({1, 0, 0});
  view.SetHausdorff(ViewSegment{{50, 50}, {150, 50}});
  QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor core = shot.pixelColor(100, 50);
  const QColor halo = shot.pixelColor(100, 53);
  QVERIFY2(core.red() > 200 && core.green() > 200, qPrintable(core.name()));
  QVERIFY2(halo.red() < 60 && halo.green() < 60 && halo.blue() < 60, qPrintable(halo.name()));
  view.SetShowsHausdorff(false);
  shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The same pixel is plain red once the segment is hidden, which proves that the curve did run
  // beneath the bright core measured above.
  QCOMPARE(shot.pixelColor(100, 50), QColor(255, 0, 0));
  // The legend's box holds the segment's name, however short the curves'
  // names: right of the short name's row, the box shows, not the view.
  view.SetShowsBackdrop(false);
  view.SetShowsHausdorff(true);
  view.SetCurves({{line, QColor(255, 0, 0), "a", false}});
  shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Derived from the width of the longer name: the sample lies two pixels inside the place where
  // that text would end. With the curve now called "a", a box sized by the curves' names alone
  // would stop well short of it.
  const int right = 34 + view.fontMetrics().horizontalAdvance("Hausdorff segment");
  const QColor box = shot.pixelColor(right - 2, 10);
  QVERIFY2(box.red() > 200 && box.green() > 200 && box.blue() > 200, qPrintable(box.name()));
}

namespace {

// A zigzag of lines in three colours, a lone point and a backdrop picture
// with a pattern, so that a shifted or stale scene shows in the pixels.
void SetPatternScene(CurveView& view) {
  // Neighbouring pixels differ by design. One step across changes green by 5 or, where x % 11
  // wraps, by 50; one step down changes red by 3, or by 47 on its wrap. A picture moved by a
  // single pixel therefore can't compare equal.
  QImage picture(120, 90, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(200 + (x * 7 + y * 3) % 50, 255 - (x % 11) * 5, 180));
  view.SetBackdrop(picture);
  const DrawRule open{.honourSeparators = true};
  std::vector<TPoint> zigzag;
  // The points run from x = 0 to 110 in steps of 10, with y at 5 for even k and 80 for odd k, so
  // the lines are steep and cross most of the picture's height.
  for (int k = 0; k < 12; ++k) zigzag.push_back({10 * k, k % 2 ? 80 : 5});
  // The separator splits the second curve into a line and the lone point (60, 60). That curve also
  // has marks and a closing target, so the scene covers marks and closing as well as open lines.
  view.SetCurves(
      {{BuildDrawnCurve(zigzag, open), QColor(150, 150, 150), "zigzag", false},
       {BuildDrawnCurve(std::vector<TPoint>{{0, 40}, {119, 45}, {kSeparator}, {60, 60}},
                        DrawRule{.honourSeparators = true, .closed = true, .closeTarget = {0, 40}}),
        QColor(0, 90, 255), "line", true}});
  view.SetHausdorff(ViewSegment{{20, 20}, {90, 70}});
}

// Bringing the shots to one format makes QImage's == a comparison of pixels. grab paints the
// widget, so a scene that is out of date gets drawn during this call and counts in SceneDrawings.
QImage Shot(CurveView& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

void TestWorkbench::keptSceneFollowsPans_data() {
  QTest::addColumn<double>("dx");
  QTest::addColumn<double>("dy");
  QTest::addColumn<double>("zoom");
  QTest::addColumn<bool>("drawnAgain");
  QTest::addColumn<QString>("fault");
  // drawnAgain states whether the move must cost a new scene. Both directions matter: an extra
  // drawing makes panning slow, and a missing one shows a wrong picture.
  auto row = [](const char* name, double dx, double dy, double zoom, bool again,
                const char* fault) { QTest::newRow(name) << dx << dy << zoom << again << fault; };
  row("a drag by whole pixels", 13, -7, 1, false,
      "the kept scene shown at the old place, or shifted the wrong way");
  // This row and the next pin the margin from both sides: a pan of 160 pixels is still served from
  // the kept scene, and one pixel more is not. A change to the margin in the view has to change
  // both rows.
  row("to the margin's edge", -160, 160, 1, false, "the margin's last pixels left unshown");
  row("past the margin", 161, 0, 1, true, "the view's edge left without a scene");
  // The kept scene is a raster picture and can be shifted by whole pixels without loss. A
  // fractional pan puts the lines on different pixels, so it needs a new drawing.
  row("by half a pixel", 0.5, 0, 1, true, "a fractional pan shown a pixel off");
  row("a zoom", 0, 0, 1.1, true, "a scene of the old scale shown after a zoom");
}

void TestWorkbench::keptSceneFollowsPans() {
  QFETCH(double, dx);
  QFETCH(double, dy);
  QFETCH(double, zoom);
  QFETCH(bool, drawnAgain);
  QFETCH(QString, fault);
  // At a scale and offset where every screen position is exact in binary,
  // so a view drawn afresh at the new transform must match pixel for pixel.
  const ViewTransform start{2.5, 30.25, 20.5};
  // (200, 150) is the centre of the 400 x 300 view. With zoom 1 the transform is the pan alone;
  // the first row gives {2.5, 43.25, 13.5} from {2.5, 30.25, 20.5}.
  const ViewTransform moved = ZoomAt(Pan(start, dx, dy), {200, 150}, zoom);
  CurveView kept;
  kept.resize(400, 300);
  SetPatternScene(kept);
  kept.SetTransform(start);
  Shot(kept);
  // Read after the first shot, as that shot has to draw a scene in any case. What counts is the
  // difference that the move makes.
  const int drawn = kept.SceneDrawings();
  kept.SetTransform(moved);
  const QImage got = Shot(kept);
  // The counter and the picture are checked separately. The counter alone would accept a kept
  // scene shown in the wrong place, and the picture alone would accept a scene that is drawn anew
  // on every pan.
  QVERIFY2(kept.SceneDrawings() == drawn + (drawnAgain ? 1 : 0), qPrintable(fault));
  CurveView fresh;
  fresh.resize(400, 300);
  SetPatternScene(fresh);
  fresh.SetTransform(moved);
  QVERIFY2(got == Shot(fresh), qPrintable(fault));
  // Nothing changed: a repaint draws no scene.
  kept.repaint();
  Shot(kept);
  QCOMPARE(kept.SceneDrawings(), drawn + (drawnAgain ? 1 : 0));
}

void TestWorkbench::marksLeftOutWhereTheyWouldMerge() {
  // Vertices 2 px apart: marked at scale 4 (8 px apart on the screen), left
  // out at scale 1, where the 3 x 3 marks would run into one band. The
  // lone point is marked at any scale.
  std::vector<TPoint> dense;
  // The line covers x = 10 to 88 at y = 30. The lone point added after the separator sits two
  // pixels below vertex 20, which is at x = 10 + 2 * 20 = 50.
  for (int k = 0; k < 40; ++k) dense.push_back({10 + 2 * k, 30});
  dense.push_back(kSeparator);
  dense.push_back({50, 32});
  CurveView view;
  view.resize(400, 200);
  view.SetShowsBackdrop(false);
  view.SetCurves({{BuildDrawnCurve(dense, DrawRule{.honourSeparators = true}), QColor(255, 0, 0),
                   "dense", true}});
  const QColor red(255, 0, 0);
  for (const auto& [scale, marked] : {std::pair{4.0, true}, std::pair{1.0, false}}) {
    // Clear of the legend in the top-left corner.
    view.SetTransform({scale, 60, 40});
    QCOMPARE(view.MarksShownFor(0), marked);
    const QImage shot = Shot(view);
    // One pixel above vertex 10's pixel: a mark's top edge, or nothing.
    const ViewPoint v = view.Transform().ToScreen({30.5, 30.5});
    const QPoint at(static_cast<int>(std::floor(v.x)), static_cast<int>(std::floor(v.y)));
    // The vertex's own pixel is red at both scales because the line passes through it. It is the
    // pixel above that tells a mark from a bare line.
    QCOMPARE(shot.pixelColor(at), red);
    QCOMPARE(shot.pixelColor(at + QPoint(0, -1)) == red, marked);
    // One pixel right and down of the centre is the corner of a 3 x 3 mark. At scale 1 it is (111,
    // 73), three rows below the line at 70, so the red there can't come from the line.
    const ViewPoint lone = view.Transform().ToScreen({50.5, 32.5});
    QCOMPARE(shot.pixelColor(QPoint(static_cast<int>(std::floor(lone.x)) + 1,
                                    static_cast<int>(std::floor(lone.y)) + 1)),
             red);
  }
  view.SetMarksVertices(false);
  view.SetTransform({4, 60, 40});
  // Scale 4 showed marks in the loop above, so here the switch alone is what turns them off.
  QVERIFY(!view.MarksShownFor(0));
}

namespace {

// Whether a pixel within one of p (the raster rounds a line's pixels from
// its ends) has that colour.
bool ColourNear(const QImage& shot, QPointF p, const QColor& colour) {
  // The match is exact, with no allowance for blending: a pixel that is a mixture of the line's
  // colour and the background does not count.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (shot.pixelColor(static_cast<int>(std::floor(p.x())) + dx,
                          static_cast<int>(std::floor(p.y())) + dy) == colour)
        return true;
  return false;
}

// The view centred on vertex v of the curve at scale 16, and the screen
// point 12 px from it along its segment to the vertex `other`.
QPointF AlongFrom(CurveView* view, TPoint v, TPoint other) {
  // Changes the view's transform, so the shot has to be taken after this call. For a 400 x 300
  // view and v = (10, 20) the offset is 200 - 168 = 32 and 150 - 328 = -178, which puts the centre
  // of v's pixel on (200, 150).
  const double w = view->width() / 2.0, h = view->height() / 2.0;
  view->SetTransform({16, w - (v.x + 0.5) * 16, h - (v.y + 0.5) * 16});
  // Neighbouring vertices at least one pixel apart are 16 screen pixels or more apart, so a step
  // of 12 stays on the segment. v and other must differ, since a length of zero would be divided
  // by.
  const double dx = other.x - v.x, dy = other.y - v.y, length = std::hypot(dx, dy);
  return {w + 12 * dx / length, h + 12 * dy / length};
}

}  // namespace

void TestWorkbench::colouringByDistanceOfTheLastRun() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  bench->Preview()->previewBox->setChecked(false);
  bench->Action(WorkbenchAction::Hausdorff)->trigger();  // nothing drawn over the input
  w->Control<TSpinEdit>("seKernelParam")->setValue(2);
  Click(w->Control<QPushButton>("cmdDouglasPeucker"));
  bench->Sync();
  CurveView* view = bench->View();
  QVERIFY(view->Colouring() == nullptr);
  QVERIFY(view->ColourLegendText().isEmpty());
  QAction* toggle = bench->Action(WorkbenchAction::Distances);
  QVERIFY(!toggle->isChecked());
  QCOMPARE(toggle->shortcut(), QKeySequence("D"));
  QVERIFY(KeysHelp().contains("\nD\tColour the input by its distance to the result\n"));
  toggle->trigger();
  // The colouring may arrive after the toggle has returned, so the test waits for it and does not
  // expect it at once.
  QVERIFY(QTest::qWaitFor([&] { return view->Colouring() != nullptr; }, 30000));
  const RunJudgement* last = w->program().judge().Last();
  const DistanceColouring& c = *view->Colouring();
  QCOMPARE(c.curve, size_t(0));
  // One distance per input vertex, compared exactly with a fresh computation on the judged run's
  // own curves. Indices into the input's vertices can therefore be used on the distances as well,
  // as the searches below do.
  QVERIFY(c.distances == VertexDistancesTo(last->input, last->result));
  // The scale's maximum is the figure the label shows, at any zoom or pan.
  const double hausdorff = last->measures.hausdorff.inputToResult.value;
  // Label and legend must round the same number in the same way, so the text is made once with two
  // decimals and looked for in both.
  const QString figure = QString::fromStdString(FormatFixed(hausdorff, 2));
  QVERIFY2(bench->LastRunLabel()->text().contains("(" + figure + " / "),
           qPrintable(bench->LastRunLabel()->text()));
  const QString legend = view->ColourLegendText();
  QVERIFY2(legend.contains("0 to " + figure + " px"), qPrintable(legend));
  for (const ViewTransform& t :
       {ViewTransform{1, 0, 0}, ViewTransform{7.5, -900, -1200}, ViewTransform{0.25, 40, 10}}) {
    view->SetTransform(t);
    view->grab();
    QCOMPARE(view->Colouring()->maximum, hausdorff);
    QCOMPARE(view->ColourLegendText(), legend);
  }
  // The farthest input vertex, and a vertex on the result whose next input
  // segment leaves the result farthest.
  const DrawnCurve& input = last->input;
  size_t far = 0;
  for (size_t k = 0; k < input.vertices.size(); ++k)
    if (c.distances[k] > c.distances[far]) far = k;
  QVERIFY(c.distances[far] > 1);
  const CurveSegment* leaving = nullptr;
  for (const CurveSegment& s : input.segments) {
    // A segment with a negative vb has no second vertex to look up, and skipping it keeps the
    // index below in range. A distance of exactly 0 can be asked for because the run keeps some of
    // the input's vertices unchanged.
    if (s.vb < 0 || c.distances[s.va] != 0) continue;
    if (leaving == nullptr || c.distances[s.vb] > c.distances[leaving->vb]) leaving = &s;
  }
  QVERIFY(leaving != nullptr && c.distances[leaving->vb] > 1);
  const CurveSegment* fromFar = nullptr;
  for (const CurveSegment& s : input.segments)
    if (s.va == static_cast<int32_t>(far)) fromFar = &s;
  QVERIFY(fromFar != nullptr);
  // Both colours are worked out before the loop: c refers to the view's own colouring, which is
  // gone once the toggle switches it off. The check that they differ keeps the pixel tests below
  // from passing on one shared colour.
  const QColor warm = RampColour(c.distances[far] / hausdorff), cool = RampColour(0);
  QVERIFY(warm != cool);
  const QColor gray(150, 150, 150);
  // The same two places are looked at with the colouring on and then off. The ramp's colour must
  // be there in the first pass and give way to the input's plain gray in the second, which rules
  // out a match by chance.
  for (const bool on : {true, false}) {
    if (!on) toggle->trigger();
    QCOMPARE(view->Colouring() != nullptr, on);
    // AlongFrom moves the view, so the picture has to be taken anew for each of the two places.
    const QPointF nearFar = AlongFrom(view, fromFar->a, fromFar->b);
    QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(ColourNear(shot, nearFar, warm), on);
    QCOMPARE(ColourNear(shot, nearFar, gray), !on);
    const QPointF nearKept = AlongFrom(view, leaving->a, leaving->b);
    shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(ColourNear(shot, nearKept, cool), on);
    QCOMPARE(ColourNear(shot, nearKept, gray), !on);
    QCOMPARE(view->ColourLegendText().isEmpty(), !on);
  }
  // The legend's ramp in the bottom-left corner, only while colouring.
  toggle->trigger();
  QVERIFY(view->Colouring() != nullptr);
  const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  bool warmEnd = false, coolEnd = false;
  for (int y = shot.height() - 80; y < shot.height(); ++y)
    for (int x = 0; x < 260; ++x) {
      warmEnd = warmEnd || shot.pixelColor(x, y) == RampColour(1);
      coolEnd = coolEnd || shot.pixelColor(x, y) == RampColour(0);
    }
  QVERIFY(warmEnd && coolEnd);
}

void TestWorkbench::colouringFollowsThePreview() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmWorkbench* bench = OpenBench(win->w.get());
  QVERIFY(bench);
  // Switched on before an algorithm is chosen, so the colouring has to follow the preview's
  // answers from here on without another toggle.
  bench->Action(WorkbenchAction::Distances)->trigger();
  bench->Preview()->Choose("DouglasPeucker");
  bench->Preview()->SetParameter(4);
  QVERIFY(PreviewSettled(bench));
  QVERIFY(QTest::qWaitFor([&] { return bench->View()->Colouring() != nullptr; }, 30000));
  const PreviewAnswer& shown = *bench->ShownPreview();
  QCOMPARE(shown.request.parameter, 4.0);
  const Algorithm& a = *shown.request.algorithm;
  // Input and output are each built with the draw rule of the previewed algorithm. The rule
  // decides how the points are joined, so distances measured under another rule would belong to a
  // different curve from the one on show.
  const DrawnCurve in =
      BuildDrawnCurve(shown.request.items, DrawRuleFor(a, shown.request.items, true));
  const DrawnCurve out = BuildDrawnCurve(shown.run.result, DrawRuleFor(a, shown.run.result, true));
  const DistanceColouring& c = *bench->View()->Colouring();
  QVERIFY(c.distances == VertexDistancesTo(in, out));
  QCOMPARE(c.maximum, shown.run.measures.hausdorff.inputToResult.value);
  const double before = c.maximum;  // c goes with the next colouring
  // A new value colours by its own result.
  bench->Preview()->SetParameter(8);
  QVERIFY(PreviewSettled(bench));
  // A worker that is no longer busy has delivered the preview, but the colouring for it can still
  // be on its way. The condition therefore waits until the maximum agrees with the new run's
  // figure, with the parameter 8 confirming that the new preview is the one shown.
  QVERIFY(QTest::qWaitFor(
      [&] {
        return bench->View()->Colouring() != nullptr &&
               bench->View()->Colouring()->maximum ==
                   bench->ShownPreview()->run.measures.hausdorff.inputToResult.value &&
               bench->ShownPreview()->request.parameter == 8;
      },
      30000));
  QVERIFY(bench->View()->Colouring()->maximum > before);
}

void TestWorkbench::parameterScales_data() {
  QTest::addColumn<QString>("algorithm");
  QTest::addColumn<int>("position");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("fault");
  auto row = [](const char* name, const char* algorithm, int position, double value,
                const char* fault) {
    QTest::newRow(name) << algorithm << position << value << fault;
  };
  // The tolerance runs from 0.05 to 128, a ratio of 2560, in equal ratios over 1000 steps:
  // position p stands for 0.05 * 2560^(p / 1000). A range starting at 0 would have no such ratio.
  row("DP left end", "DouglasPeucker", 0, 0.05,
      "tolerance cannot go below 2 px or 0 breaks the log");
  row("DP right end", "DouglasPeucker", 1000, 128, "range end not reached");
  // sqrt(0.05 * 128) = 2.5298, shown with two decimals.
  row("DP middle", "DouglasPeucker", 500, 2.53, "linear instead of equal ratios");
  // The range starts at 2 and has one position per whole value, so position 3 is 2 + 3 = 5.
  row("decimation one step a value", "SmartDecimation", 3, 5,
      "whole parameter spread over 1000 steps");
  // The same rule at the far end: 126 + 2 = 128, the largest window.
  row("FIR right end", "SmoothFIR", 126, 128, "window range cut short");
  // sqrt(1 * 10^7) = 3162.28, whole in the box.
  row("spectral middle", "SmoothFFT", 500, 3162, "threshold log scale from 0");
}

void TestWorkbench::parameterScales() {
  QFETCH(QString, algorithm);
  QFETCH(int, position);
  QFETCH(double, value);
  QFETCH(QString, fault);
  const ParameterScale s = ScaleFor(*FindAlgorithm(algorithm.toStdString()));
  QVERIFY2(Near(ValueAt(s, position), value),
           qPrintable(QString::number(ValueAt(s, position)) + ": " + fault));
  // And back: the value's position shows that value again.
  QVERIFY2(Near(ValueAt(s, PositionOf(s, value)), value), qPrintable(fault));
}

void TestWorkbench::previewEqualsTheCommand_data() {
  QTest::addColumn<QString>("algorithm");
  QTest::addColumn<int>("parameter");
  QTest::addColumn<QString>("fault");
  auto row = [](const char* algorithm, int parameter, const char* fault) {
    // Algorithm and parameter together name the row, so a failure can be run again on its own from
    // the command line.
    QTest::newRow(qPrintable(QString("%1 %2").arg(algorithm).arg(parameter)))
        << algorithm << parameter << fault;
  };
  row("SmartDecimation", 2, "the preview decimates differently from the command");
  row("SmartDecimation", 7, "a factor the box takes is not the one previewed");
  row("DouglasPeucker", 2, "the smallest box tolerance differs");
  row("DouglasPeucker", 6, "the preview keeps other vertices than the command");
  row("DouglasPeucker", 40, "a large tolerance differs");
  row("SmoothFIR", 2, "the preview's window differs");
  row("SmoothFIR", 16, "a longer window differs");
  row("SmoothFIR", 128, "the window capped differently");
  row("SmoothFFT", 10, "the fast transform keeps other coefficients");
  row("SmoothFFT", 200, "the default threshold differs through the fast transform");
  row("SmoothFFT", 3000, "a strong threshold differs through the fast transform");
}

void TestWorkbench::previewEqualsTheCommand() {
  QFETCH(QString, algorithm);
  QFETCH(int, parameter);
  QFETCH(QString, fault);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // One run, as the preview makes.
  w->Control<QCheckBox>("chkAutoMode")->setChecked(false);
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  PreviewPanel* panel = bench->Preview();
  QVERIFY(panel->Choose(algorithm.toStdString()));
  // The parameters of the table are whole numbers that the main window's boxes can hold. Setting
  // the value asks for a new preview, which is why the wait follows.
  panel->valueBox->setValue(parameter);
  QVERIFY(PreviewSettled(bench));
  QVERIFY(bench->ShownPreview());
  const PreviewAnswer& shown = *bench->ShownPreview();
  QCOMPARE(shown.request.parameter, double(parameter));
  // The preview must have started from the points the command is about to work on; otherwise equal
  // results would mean nothing.
  QCOMPARE(shown.request.items, Current(*win));
  QVERIFY2(shown.error.empty(), shown.error.c_str());
  // Result and measures are copied before Apply is clicked. shown refers to the workbench's
  // current answer, which may be replaced once the polyline changes.
  const std::vector<TPoint> preview = shown.run.result;
  const RunMeasures measures = shown.run.measures;
  QVERIFY(panel->applyButton->isEnabled());
  Click(panel->applyButton);
  // Apply also writes the value into the main window's box. SmoothFFT reads a threshold and the
  // others a kernel parameter, so the box to look at depends on the algorithm.
  QCOMPARE(
      w->ReadSpin(algorithm == "SmoothFFT" ? SpinSetting::FilterThresh : SpinSetting::KernelParam),
      parameter);
  // The points are compared for exact equality, as both paths have to do the same arithmetic;
  // close would not be enough for a preview that promises the command's result.
  QVERIFY2(Current(*win) == preview, qPrintable(fault));
  // And the measures the main window shows are the preview's.
  QCOMPARE(w->program().judge().Last()->measures.hausdorff.Max().value,
           measures.hausdorff.Max().value);
  QCOMPARE(w->program().judge().Last()->measures.deviation.rms, measures.deviation.rms);
}

void TestWorkbench::previewTouchesNothing() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  // Files, points, undo levels and label texts are recorded before the first preview and compared
  // after the last one. These are the places where a real command leaves its traces.
  const QStringList files = QDir(win->dir.path()).entryList(QDir::Files);
  const QString vertices = w->ListLines(ListId::Vertices).empty() ? QString() : "x";
  const std::vector<TPoint> before = Current(*win);
  const int levels = w->program().history().UndoLevels();
  const QString info2 = w->Control<QLabel>("lblInfo2")->text();
  const QString measures = w->Control<QLabel>("lblMeasures")->text();
  PreviewPanel* panel = bench->Preview();
  // SmartDecimation first: its largest factors leave too few points to show.
  for (const char* name : {"SmartDecimation", "SmoothFFT", "SmoothFIR", "DouglasPeucker"}) {
    QVERIFY(panel->Choose(name));
    // The slider moved over its range, as a drag would.
    for (int p = 0; p <= panel->slider->maximum(); p += std::max(1, panel->slider->maximum() / 7))
      panel->slider->setValue(p);
    QVERIFY(PreviewSettled(bench));
    // Of all the values passed on the way, the one that the panel ends on must be the one shown.
    QCOMPARE(bench->ShownPreview()->request.parameter, panel->Parameter());
  }
  QVERIFY(!panel->measuresLabel->text().isEmpty());
  QCOMPARE(QDir(win->dir.path()).entryList(QDir::Files), files);
  QCOMPARE(Current(*win), before);
  QCOMPARE(w->program().history().UndoLevels(), levels);
  QCOMPARE(w->Control<QLabel>("lblInfo2")->text(), info2);
  QCOMPARE(w->Control<QLabel>("lblMeasures")->text(), measures);
  // The view shows the preview over the current polyline.
  QCOMPARE(bench->View()->Curves().size(), size_t(2));
  // DouglasPeucker is the last name in the list, so the result measured here is its own.
  QCOMPARE(bench->View()->Curves()[1].curve.vertices.size(),
           bench->ShownPreview()->run.result.size());
  // Switched off, the view shows the program's state again.
  panel->previewBox->setChecked(false);
  QCOMPARE(bench->View()->Curves().size(), size_t(1));
}

void TestWorkbench::staleRequestsAreDropped() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // The size makes a single preview slow enough for the fifty steps below to overtake it.
  w->Control<TSpinEdit>("seNumPoints")->setValue(32768);
  Click(w->Control<QPushButton>("cmdInitRandom"));
  QCOMPARE(win->Ws().nCount, 32768);
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  PreviewPanel* panel = bench->Preview();
  QVERIFY(panel->Choose("DouglasPeucker"));
  QVERIFY(PreviewSettled(bench));
  int answers = 0;
  // Connected after the first preview has settled, so that answer is not counted and the number
  // reflects the slider steps alone.
  connect(bench->Worker(), &PreviewWorker::Answered, [&answers] { ++answers; });
  // Fifty slider steps faster than any preview at 32 768 points.
  for (int p = 100; p < 150; ++p) panel->slider->setValue(p);
  QVERIFY(PreviewSettled(bench));
  QVERIFY2(answers <= 5,
           qPrintable(QString("%1 answers: stale requests were queued").arg(answers)));
  // The last step of the loop is position 149. Dropping requests is right for those in between,
  // but the final one must be answered.
  QCOMPARE(bench->ShownPreview()->request.parameter, ValueAt(ScaleFor(panel->Chosen()), 149));
}

void TestWorkbench::applyRunsARealValue() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  PreviewPanel* panel = bench->Preview();
  QVERIFY(panel->Choose("DouglasPeucker"));
  // Below the box's 2 px and not whole: no box takes it.
  panel->valueBox->setValue(0.37);
  QVERIFY(PreviewSettled(bench));
  const std::vector<TPoint> preview = bench->ShownPreview()->run.result;
  // Undo levels and the box's value are read just before Apply: the first has to grow by exactly
  // one, the second has to stay as it is because the box holds whole numbers.
  const int levels = w->program().history().UndoLevels();
  const int box = w->ReadSpin(SpinSetting::KernelParam);
  Click(panel->applyButton);
  QCOMPARE(Current(*win), preview);
  QCOMPARE(w->program().history().UndoLevels(), levels + 1);
  QCOMPARE(w->ReadSpin(SpinSetting::KernelParam), box);
  const QStringList rows = win->FileLines("runs.csv");
  // The value must be written as 0.37 and not rounded to what a box could hold. The commas on both
  // sides keep the search from matching part of a longer number or name.
  QVERIFY2(rows.size() >= 2 && rows.back().contains(",DouglasPeucker,") &&
               rows.back().contains(",0.37,"),
           qPrintable(rows.join("\n")));
  QCOMPARE(win->FileLines("vertices.txt").size(), qsizetype(preview.size()));
}

void TestWorkbench::runsTableEqualsRunsCsv() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // With the automatic mode off, a click is one run, which the count of four rows for four
  // commands depends on.
  w->Control<QCheckBox>("chkAutoMode")->setChecked(false);
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  bench->Preview()->previewBox->setChecked(false);
  w->Control<TSpinEdit>("seKernelParam")->setValue(6);
  Click(w->Control<QPushButton>("cmdDouglasPeucker"));
  Click(w->Control<QPushButton>("cmdSmoothFIR"));
  // A value that is not whole, given directly, so that the value column is tested with a fraction
  // as well.
  w->RunAlgorithm("DouglasPeucker", 0.75);
  Click(w->Control<QPushButton>("cmdSmartDecimation"));
  bench->Sync();
  RunsTable* table = bench->Runs();
  QCOMPARE(table->rowCount(), 4);
  // The export is runs.csv itself: the same header, the same rows.
  const QString exported = win->Path("table.csv");
  QVERIFY(bench->ExportRunsTable(QFile::encodeName(exported).toStdString()));
  QCOMPARE(win->FileLines("table.csv"), win->FileLines("runs.csv"));
  // The cells say what the file says.
  const QStringList rows = win->FileLines("runs.csv");
  const QStringList header = rows[0].split(',');
  // rows[0] is the header, so table row r belongs to rows[r + 1]. The file's fields are found by
  // their name, while the table's columns are fixed numbers that have to change with the table's
  // layout.
  for (int r = 0; r < 4; ++r) {
    const QStringList fields = rows[r + 1].split(',');
    QCOMPARE(table->item(r, 2)->text(), fields[header.indexOf("command")]);
    QCOMPARE(table->item(r, 4)->data(Qt::DisplayRole).toDouble(),
             fields[header.indexOf("value")].toDouble());
    QCOMPARE(table->item(r, 6)->data(Qt::DisplayRole).toInt(),
             fields[header.indexOf("output_count")].toInt());
    QCOMPARE(table->item(r, 7)->data(Qt::DisplayRole).toDouble(),
             fields[header.indexOf("hausdorff")].toDouble());
    QCOMPARE(table->item(r, 8)->data(Qt::DisplayRole).toDouble(),
             fields[header.indexOf("original_hausdorff")].toDouble());
  }
  // Sorted by the kept points, the rows follow them.
  table->sortItems(6, Qt::AscendingOrder);
  for (int r = 1; r < 4; ++r)
    QVERIFY(table->item(r - 1, 6)->data(Qt::DisplayRole).toInt() <=
            table->item(r, 6)->data(Qt::DisplayRole).toInt());
  // Two rows selected: both results overlaid in their colours.
  table->clearSelection();
  table->selectRow(0);
  // Changed after the first selection: selectRow in this mode adds to what is selected, where a
  // single or extended selection would drop row 0 in favour of row 2.
  table->setSelectionMode(QAbstractItemView::MultiSelection);
  table->selectRow(2);
  // After the sort, row numbers no longer follow the order of the runs. SelectedRuns returns
  // indices into the session, which is why they serve for the colour, the session lookup and the
  // name, where index 0 reads as #1.
  const std::vector<size_t> chosen = table->SelectedRuns();
  QCOMPARE(chosen.size(), size_t(2));
  const auto& curves = bench->View()->Curves();
  QVERIFY(curves.size() >= 2);
  // The overlays are the last curves in the list. With two chosen, the one before the last belongs
  // to chosen[0].
  const ViewCurve& overlay = curves[curves.size() - 2];
  QCOMPARE(overlay.colour, RunColour(chosen[0]));
  QCOMPARE(overlay.curve.vertices.size(), w->program().judge().session[chosen[0]].result->count);
  QVERIFY(overlay.name.startsWith(QString("#%1 ").arg(chosen[0] + 1)));
}

// A capped crossing count reads "≥10000" and sorts above every exact count
// (which lies below the cap), not as text.
void TestWorkbench::runsTableSortsACappedCountAboveTheExact() {
  // The largest exact count, the cap itself and a small count, deliberately out of order, so that
  // both sorts have to move rows.
  const SelfCrossings counts[] = {
      {9999, 1, false}, {kMeasuredCrossingCap, 0, true}, {20, 0, false}};
  std::vector<SessionRun> session;
  for (const SelfCrossings& c : counts) {
    SessionRun run;
    run.row.measures.resultCrossings = c;
    session.push_back(run);
  }
  RunsTable table;
  table.Refresh(session);
  // Found by its title, so the test does not depend on where the column stands.
  const int column = static_cast<int>(RunsTable::Titles().indexOf("Crossings"));
  QCOMPARE(table.item(1, column)->text(), QString("\u226510000"));
  QCOMPARE(table.item(0, column)->text(), QString("9999"));
  table.sortItems(column, Qt::AscendingOrder);
  QCOMPARE(table.item(0, column)->text(), QString("20"));
  QCOMPARE(table.item(1, column)->text(), QString("9999"));
  QCOMPARE(table.item(2, column)->text(), QString("\u226510000"));
  table.sortItems(column, Qt::DescendingOrder);
  QCOMPARE(table.item(0, column)->text(), QString("\u226510000"));
}

void TestWorkbench::sweepEqualsSingleRuns() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  SweepPanel* sweep = bench->SweepPlot();
  // The sweep takes the list as a set of ticks, not as an order: DouglasPeucker comes first here,
  // yet its series is the second one further down.
  sweep->CheckAlgorithms({"DouglasPeucker", "SmoothFIR", "SmartDecimation"});
  sweep->stepsBox->setValue(12);
  Click(sweep->runButton);
  QVERIFY(QTest::qWaitFor([sweep] { return !sweep->Running(); }, 60000));
  QCoreApplication::processEvents();
  const std::vector<TPoint> items = Current(*win);
  QCOMPARE(sweep->Series().size(), size_t(3));
  for (const SweepSeries& s : sweep->Series()) {
    const std::vector<double> values = SweepValuesFor(*s.algorithm, 12);
    // SmartDecimation's largest factors leave too few points: the series
    // stops there, with the steps before kept.
    if (s.algorithm->name == "SmartDecimation") {
      // An error and finished steps can stand side by side in a series. The error tells why it
      // stopped, and at least 4 but fewer than 12 steps remain.
      QVERIFY(!s.error.empty());
      QVERIFY(s.steps.size() >= 4 && s.steps.size() < values.size());
    } else {
      QVERIFY2(s.steps.size() == values.size(), s.error.c_str());
    }
    for (size_t i = 0; i < s.steps.size(); ++i) {
      QCOMPARE(s.steps[i].parameter, values[i]);
      // The step is computed again as a run of its own on the same points. A sweep that carried
      // anything over from one step to the next would differ from this.
      const MeasuredRun single = RunAndMeasure(*s.algorithm, items, values[i], true);
      QCOMPARE(s.steps[i].kept, static_cast<int32_t>(single.result.size()));
      QCOMPARE(s.steps[i].measures.hausdorff.Max().value, single.measures.hausdorff.Max().value);
      QCOMPARE(s.steps[i].measures.deviation.rms, single.measures.deviation.rms);
    }
  }
  // The DP range runs 0.05 to 128 px in equal ratios.
  const std::vector<double> dp = SweepValuesFor(*FindAlgorithm("DouglasPeucker"), 12);
  QCOMPARE(dp.front(), 0.05);
  QCOMPARE(dp.back(), 128.0);
  // Twelve values span eleven intervals, so each is about 2560^(1 / 11) = 2.04 times the one
  // before. The first and the last interval are compared.
  QVERIFY(Near(dp[1] / dp[0], dp[11] / dp[10]));
  // Clicking a point previews its choice.
  const SweepSeries& first = sweep->Series()[1];
  QCOMPARE(first.algorithm, FindAlgorithm("DouglasPeucker"));
  // Emitted directly in place of a mouse click on the chart. The fourth step is 0.05 * 2560^(3 /
  // 11), about 0.425, and it has to reach the preview without being rounded to two decimals.
  emit sweep->PointChosen(&first, first.steps[3].parameter);
  // data() carries no length, so the text is cut to the 14 letters of the expected name before
  // comparing.
  QCOMPARE(QString::fromUtf8(bench->Preview()->Chosen().name.data()).left(14),
           QString("DouglasPeucker"));
  QCOMPARE(bench->Preview()->Parameter(), first.steps[3].parameter);
}

void TestWorkbench::sweepCancelsAndExports() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  w->Control<TSpinEdit>("seNumPoints")->setValue(32768);
  Click(w->Control<QPushButton>("cmdInitRandom"));
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  SweepPanel* sweep = bench->SweepPlot();
  sweep->CheckAlgorithms({"DouglasPeucker"});
  // A thousand steps over 32768 points take long enough that the sweep is still under way when the
  // cancel comes.
  sweep->stepsBox->setValue(1000);
  bench->StartSweep();
  QVERIFY(sweep->Running());
  QVERIFY(sweep->cancelButton->isEnabled());
  Click(sweep->cancelButton);
  // Checked straight after the click with no wait between: the cancel must have taken effect by
  // the time the click returns.
  QVERIFY(!sweep->Running());
  QCOMPARE(sweep->Series().size(), size_t(1));
  const std::vector<SweepStep>& steps = sweep->Series()[0].steps;
  QVERIFY2(steps.size() < 1000, "the cancel did not stop the sweep");
  const std::vector<double> values = SweepValuesFor(*FindAlgorithm("DouglasPeucker"), 1000);
  // The steps done before the cancel are kept, and they are an unbroken run from the start of the
  // range. steps refers to the panel's own series and is not used again once the next sweep
  // starts.
  for (size_t i = 0; i < steps.size(); ++i) QCOMPARE(steps[i].parameter, values[i]);
  QVERIFY(sweep->runButton->isEnabled());

  // A short sweep, then the three exports.
  sweep->stepsBox->setValue(5);
  bench->StartSweep();
  QVERIFY(QTest::qWaitFor([sweep] { return !sweep->Running(); }, 60000));
  QCOMPARE(sweep->Series()[0].steps.size(), size_t(5));
  // One call serves all three formats, and the file name's ending is the only thing that differs
  // between them.
  QVERIFY(bench->ExportPlot(win->Path("plot.png")));
  QVERIFY(bench->ExportPlot(win->Path("plot.svg")));
  QVERIFY(bench->ExportPlot(win->Path("plot.csv")));
  QImage png(win->Path("plot.png"));
  // The picture has the chart's size in device pixels, so on a screen with a ratio of 2 it is
  // twice as wide and high as the widget.
  QCOMPARE(png.size(), sweep->chartView->size() * sweep->chartView->devicePixelRatio());
  QFile svg(win->Path("plot.svg"));
  QVERIFY(svg.open(QIODevice::ReadOnly));
  QVERIFY(svg.readAll().contains("<svg"));
  const QStringList csv = win->FileLines("plot.csv");
  // A header and five steps make six lines, and the first step is the lower end of the range,
  // 0.05.
  QCOMPARE(csv.size(), 6);
  QVERIFY(csv[0].startsWith("algorithm,parameter,kept,hausdorff"));
  QVERIFY(csv[1].startsWith("DouglasPeucker,0.05,"));
}

void TestWorkbench::requestsAreConfirmed() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  TfrmWorkbench* bench = OpenBench(w);
  QVERIFY(bench);
  // A message counts as shown when the main window's label and the workbench's status bar both
  // carry it and the label is wide enough for the whole text.
  auto shown = [&](const QString& text) {
    return w->Control<QLabel>("lblStatus")->text() == text &&
           bench->statusBar()->currentMessage() == text &&
           w->Control<QLabel>("lblStatus")->width() >=
               w->Control<QLabel>("lblStatus")->fontMetrics().horizontalAdvance(text);
  };
  // A file of 12 lines, 3 of them points.
  QFile f(win->Path("part.txt"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  // Thirteen lines are written with the eight from the loop, but the empty one is not counted.
  // That leaves three points and nine others, "stroke" and the eight without a delimiter, and each
  // of the nine becomes a stroke separator.
  f.write("10, 10\r\n20, 30\r\nstroke\r\n\r\n40, 15\r\n");
  for (int i = 0; i < 8; ++i) f.write("nodelimiter\r\n");
  f.close();
  QVERIFY(Drop(w, {win->Path("part.txt")}));
  QVERIFY2(shown("part.txt: 3 of 12 lines read as points (9 stroke separators)"),
           qPrintable(w->Control<QLabel>("lblStatus")->text()));
  Click(w->Control<QPushButton>("cmdResetDraw"));
  Click(w->Control<QPushButton>("cmdSmoothFIR"));
  // The number of levels is read and not assumed, since it depends on how many of the steps above
  // can be undone. With levels at 2 one step remains, and the message must then say "step" without
  // the s.
  const int levels = w->program().history().UndoLevels();
  w->FormUndo();
  QCOMPARE(w->program().history().UndoLevels(), levels - 1);
  QVERIFY2(
      shown(QString("Undone; %1 step%2 left to undo").arg(levels - 1).arg(levels == 2 ? "" : "s")),
      qPrintable(w->Control<QLabel>("lblStatus")->text()));
  bench->Action(WorkbenchAction::Redo)->trigger();
  QVERIFY2(shown("Redone; 0 steps left to redo"),
           qPrintable(w->Control<QLabel>("lblStatus")->text()));
  // STOP while a command draws (a click during its pump).
  w->Control<TSpinEdit>("seNumPoints")->setValue(5000);
  bool clicked = false;
  // The hook is called while the command is drawing. The flag is set before the click, so a hook
  // call that arrives during the click returns at once and STOP is pressed a single time.
  w->SetPumpHook([&] {
    if (clicked) return;
    clicked = true;
    Click(w->Control<QPushButton>("cmdSTOP"));
  });
  Click(w->Control<QPushButton>("cmdInitRandom"));
  // The hook refers to a local variable, so it is taken out before the test goes on to other
  // commands. The check that follows makes sure that the click really happened during the drawing.
  w->SetPumpHook({});
  QVERIFY(clicked);
  QVERIFY2(shown("Stopped"), qPrintable(w->Control<QLabel>("lblStatus")->text()));
  const QString saved = win->Path("saved.csv");
  // The chooser takes the place of the file dialog, which would otherwise wait for a user. Its
  // answer is the path to save to, with an empty second field.
  w->SetFileChooser([&](QFileDialog&) {
    return TfrmMain::FileChoice{QUrl::fromLocalFile(saved), QString()};
  });
  bench->Action(WorkbenchAction::SaveResult)->trigger();
  QVERIFY(QFile::exists(saved));
  QVERIFY2(shown(QString("Saved %1 points to %2").arg(win->Ws().nCount).arg(saved)),
           qPrintable(w->Control<QLabel>("lblStatus")->text()));
  // A save the program cannot make is not confirmed.
  w->SetFileChooser([&](QFileDialog&) {
    return TfrmMain::FileChoice{QUrl::fromLocalFile(win->Path("no/such/dir/x.csv")), QString()};
  });
  BoxAnswerer box;
  w->FormSaveResult();
  // The status line may keep an older message, but it must not name the path that could not be
  // written.
  QVERIFY(!w->Control<QLabel>("lblStatus")->text().contains("no/such"));
}

// Supplies main with an application object and runs the slots. The moc include that follows is
// needed because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestWorkbench)
#include "test_workbench.moc"
