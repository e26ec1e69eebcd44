// The main window end to end: its controls, start-up, every command button,
// the mouse, STOP and Esc, file drops, the spin-box rule and refused input.

#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include "WindowFixture.h"
#include "actions/Commands.h"
#include "actions/FileNames.h"
#include "actions/RunJudge.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/SpinEdit.h"

using namespace pelorin;
using namespace pelorin::testing;

namespace {

// The default ring (seed 2021, 200 points, radius 180, range 45) begins here.
constexpr TPoint kRingFirst{422, 250};

// The order of the casts matters little, because the kinds do not derive from one another, but the
// width of each does: push buttons, check boxes and tool buttons are all QAbstractButton, and a
// wrapping label is still a QLabel. A control of none of these kinds, such as a bare frame, yields
// a null string, which compares equal to the empty caption the table gives it.
QString Text(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
  // A list's lines, whether or not the (possibly hidden) widget holds them yet.
  if (auto* m = qobject_cast<TMemo*>(w)) {
    QStringList lines;
    for (const std::string& s : m->Lines()) lines << QString::fromStdString(s);
    return lines.join('\n');
  }
  return {};
}

// The rows a label paints its text in.
QStringList RowsOf(const QLabel* l) {
  // A TLabel breaks its own text and reports the rows it paints; a plain QLabel counts as a single
  // row, so its whole text must then fit the width.
  if (auto* t = qobject_cast<const TLabel*>(l)) return t->Rows();
  return {l->text()};
}

// Everything wrong with what the window shows: a caption or label text that
// does not fit its control, a control reaching out of the client area, and
// controls that overlap. What a control paints, in window coordinates: a
// check box only its box and caption (the layout table's boxes of
// chkAutoMode and seSafePercent overlap by two empty rows).
QStringList LayoutFaults(TfrmMain* w) {
  // Faults are collected as text instead of asserted here, so one run names several at once and a
  // caller holds the window to the rule by comparing the result with an empty list. It can be
  // called at any time, and the tests call it again after a resize or a long label text.
  QStringList faults;
  const QRect client = w->rect();
  QList<QPair<QWidget*, QRect>> shown;
  // Direct children alone are compared. Their geometry is already in window coordinates, while the
  // inner parts of a composite control, such as the edit inside a spin box, have coordinates of
  // their parent and would always seem to overlap it.
  for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // memoPoints and memoVertices lie on top of imgDraw in the layout and would be reported if
    // they were not skipped. isHidden() asks for the control's own state, so the result does not
    // depend on whether the window itself is on screen.
    if (c->isHidden()) continue;
    const QString name = c->objectName();
    QRect painted = c->geometry();
    if (auto* box = qobject_cast<QCheckBox*>(c)) {
      QStyleOptionButton option;
      // initFrom() copies state, rectangle, font metrics and direction from the widget but knows
      // nothing of a caption, so the text is set by hand before the style is asked for the
      // rectangles.
      option.initFrom(box);
      option.text = box->text();
      const QStyle* style = box->style();
      const QRect room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
      const QRect mark = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
      const QFontMetrics fm = box->fontMetrics();
      // Three ways to lose part of a caption: the text is wider than the room the style leaves,
      // that room runs past the control, or the font is taller than the control. QRect::right() is
      // the last column inside, so in a box 81 wide a right() of 80 still fits and 81 does not.
      if (fm.horizontalAdvance(box->text()) > room.width() || room.right() >= box->width() ||
          fm.height() > box->height()) {
        faults << name + ": caption cut";
      }
      // The text is taken as centred vertically, which leaves out the blank rows above and below
      // it. chkAutoMode covers rows 40 to 56 and seSafePercent starts at row 55; with a font 13
      // high the text starts (17 - 13) / 2 = 2 rows down and covers rows 42 to 54, so the two no
      // longer meet.
      const QRect text(room.left(), (box->height() - fm.height()) / 2,
                       fm.horizontalAdvance(box->text()), fm.height());
      // The style answers in the check box's own coordinates; the shift by its position brings the
      // rectangle into window coordinates like the geometry of the other controls.
      painted = (mark | text).translated(box->pos());
    }
    // A push button's size hint already contains the style's frame and padding around the caption,
    // so a hint wider than the button means that the caption has too little room.
    if (qobject_cast<QPushButton*>(c) && c->sizeHint().width() > c->width()) {
      faults << name + ": caption cut";
    }
    if (auto* l = qobject_cast<QLabel*>(c)) {
      const QFontMetrics fm = l->fontMetrics();
      const QStringList rows = RowsOf(l);
      // Rows must keep the blanks at which they were broken: joined with nothing between them they
      // have to give back the exact text. A wrapping that swallowed the blank at a break would be
      // reported here.
      if (rows.join(QString()) != l->text()) faults << name + ": rows lose text";
      for (QString row : rows) {
        while (row.endsWith(' ')) row.chop(1);
        // Blanks at the end of a row were cut off before measuring, since they paint nothing and
        // may hang over the edge without harm.
        if (fm.horizontalAdvance(row) > l->width()) faults << name + ": row cut: " + row;
      }
      // The first row needs the font's height and each further one a line spacing. With a height
      // of 13 and a spacing of 14, three rows need 13 + 2 * 14 = 41; a label lower than that cuts
      // its last row.
      if (fm.height() + (rows.size() - 1) * fm.lineSpacing() > l->height()) {
        faults << name + ": rows cut below";
      }
    }
    if (!client.contains(painted)) faults << name + ": outside the client area";
    shown << qMakePair(c, painted);
  }
  // Starting j behind i visits each pair once and never compares a control with itself. Rectangles
  // that merely touch do not intersect, so neighbours may stand edge to edge.
  for (int i = 0; i < shown.size(); ++i) {
    for (int j = i + 1; j < shown.size(); ++j) {
      if (shown[i].second.intersects(shown[j].second)) {
        faults << shown[i].first->objectName() + " / " + shown[j].first->objectName() + ": overlap";
      }
    }
  }
  return faults;
}

}  // namespace

// Qt Test finds the private slots through the meta object and runs them in the order declared
// here; a slot ending in _data fills the table for the slot of the same name, which then runs once
// per row. Tests that need the main window build a new one for themselves, so a row does not
// depend on what an earlier one drew, typed or wrote. Helpers from the fixture click, drag, drop
// and read back the surface, while the workspace is looked at directly.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this slot once, before the first test, when QTEST_MAIN has already created the
  // application object. The application-wide set-up is therefore in place before any window is
  // built.
  void initTestCase() { InitApplication(*qApp); }

  void window();
  void controls_data();
  void controls();
  void captionsFitAndNothingOverlaps();
  void labelsShowTheirWholeText_data();
  void labelsShowTheirWholeText();
  void widerFacesAreNarrowedToFit_data();
  void widerFacesAreNarrowedToFit();
  void startupDrawsDefaultRing();
  void seedTextIsWrittenBack_data();
  void seedTextIsWrittenBack();
  void randomizeCheckRegenerates();
  void commandButtons_data();
  void commandButtons();
  void everyCommandOfTheTableHasItsButton();
  void busyCursorWhileCommandRuns();
  void debugLogReachesTheBoxOncePerFrame();
  void pumpsProcessEventsAtMostOnceAMillisecond();
  void logBoxWrapsAndCopiesWholeLines();
  void hiddenListsFillWhenShown();
  void stroke_data();
  void stroke();
  void strokeKeepsMovesOutsideTheArea();
  void releaseWithoutPointsRefusesNextAlgorithm();
  void probe();
  void clearWipesOnlyTheArea();
  void escapeStopsPumpingCommand_data();
  void escapeStopsPumpingCommand();
  void stopWhileIdleChangesNothing();
  void droppedPointsFile();
  void droppedJpegUnderHoldOn_data();
  void droppedJpegUnderHoldOn();
  void spinBoxRule_data();
  void spinBoxRule();
  void spinBoxWrittenValuesClamp();
  void keepsWorkingAfterRefusedPointsFile();
  void keepsWorkingAfterBadPicture();
  void keepsWorkingAfterUnwritableOutput();
  void startsInUnwritableDirectory();
  void closeReleasesWorkspace();
  void closeDuringACommandWaitsForItsEnd();
  void unreachableDisplayIsNamed_data();
  void unreachableDisplayIsNamed();
  void measuresLabelAndOverlay();
  void measuresLabelFollowsTheDataSetName_data();
  void measuresLabelFollowsTheDataSetName();
};

void TestMainWindow::window() {
  auto win = OpenWindow();
  // QVERIFY returns from the test function when it fails, so the dereferences after it are not
  // reached with an empty handle. The other tests open their window the same way.
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  QCOMPARE(w->objectName(), QString("frmMain"));
  QCOMPARE(w->windowTitle(), QString("Pelorin for Tavrosk"));
  QCOMPARE(QGuiApplication::applicationDisplayName(), QString("Pelorin for Tavrosk"));
  QCOMPARE(w->size(), QSize(TfrmMain::kClientWidth, TfrmMain::kClientHeight));
  QVERIFY(w->acceptDrops());
  QCOMPARE(w->font().pointSize(), 8);

  // The debug toggle and the log follow the right edge when the window grows.
  w->resize(w->width() + 100, w->height() + 40);
  // Growing by 100 columns moves the three right-hand buttons by 100, for instance btnDebug from
  // 784 to 884. The log keeps its left edge at 550 and widens from 261 to 361, while the image
  // area stays as it was. The 40 added rows change none of these rectangles.
  QCOMPARE(w->Control<QToolButton>("btnDebug")->geometry(), QRect(884, 165, 23, 22));
  QCOMPARE(w->Control<QToolButton>("btnOverlay")->geometry(), QRect(854, 165, 23, 22));
  QCOMPARE(w->Control<QToolButton>("btnWorkbench")->geometry(), QRect(824, 165, 23, 22));
  QCOMPARE(w->Control<TMemo>("memoDebug")->geometry(), QRect(550, 195, 361, 501));
  QCOMPARE(w->Control<TImageArea>("imgDraw")->geometry(), QRect(35, 195, 500, 500));

  // It cannot be made smaller than the client area the layout table is laid
  // out in, and says so to the window system; shrunk as far as it goes,
  // nothing slides over another.
  const QSize laidOut(TfrmMain::kClientWidth, TfrmMain::kClientHeight);
  // The request is below the minimum in both directions, so the window stops at the laid-out size
  // and the right-hand controls come back to their table positions, btnDebug to column 784.
  w->resize(400, 300);
  QCOMPARE(w->size(), laidOut);
  QCOMPARE(w->minimumSize(), laidOut);
  QCOMPARE(w->windowHandle()->minimumSize(), laidOut);
  QCOMPARE(w->Control<QToolButton>("btnDebug")->geometry(), QRect(784, 165, 23, 22));
  QCOMPARE(LayoutFaults(w), QStringList{});
}

// One row per control, checked by controls() in the state start-up leaves. The row's name is the
// control's object name and is used to look it up, so it is a key and not a free description.
void TestMainWindow::controls_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("minimum");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("step");
  // Spin boxes: their value; check boxes and toggles: 1 when down.
  QTest::addColumn<int>("initial");

  auto row = [](const char* name, const char* kind, QRect g, const char* caption, int lo = 0,
                int hi = 0, int step = 0, int initial = 0) {
    // The column order here must match the addColumn calls above and the types must match exactly,
    // since Qt Test checks the type of each value streamed into a row. Controls without a range or
    // a state leave the last four at 0.
    QTest::newRow(name) << kind << g << caption << lo << hi << step << initial;
  };
  row("cmdInitFromFile", "QPushButton", {160, 10, 111, 36}, "InitFromFile (P)");
  row("cmdInitRandom", "QPushButton", {160, 55, 111, 36}, "InitRandom");
  row("cmdResetDraw", "QPushButton", {285, 10, 96, 36}, "ResetPoints");
  row("cmdSTOP", "QPushButton", {285, 100, 96, 36}, "STOP");
  row("cmdSmartDecimation", "QPushButton", {395, 10, 126, 36}, "SmartDecimation");
  row("cmdDouglasPeucker", "QPushButton", {395, 55, 126, 36}, "DouglasPeucker");
  row("cmdSmoothFIR", "QPushButton", {705, 10, 106, 36}, "SmoothFIR");
  row("cmdSmoothFFT", "QPushButton", {705, 85, 106, 36}, "SmoothFFT");
  // A spin box, check box or toggle starts as its setting's row says
  // (actions/Settings.h); the values themselves are held to the table's by
  // what the commands do with them and by spinBoxRule below.
  auto spin = [&row](const char* name, QRect g, SpinSetting setting) {
    const SpinBox& box = SpinBoxOf(setting);
    // The caption column of a spin box is its value in decimal, as that is what Text() reads from
    // it. The character pointer belongs to temporaries that live until the end of this call, and
    // row() has copied the text into a QString by then.
    row(name, "pelorin::TSpinEdit", g, qPrintable(QString::number(box.value)), box.min, box.max,
        box.step, box.value);
  };
  auto check = [&row](const char* name, const char* kind, QRect g, const char* caption,
                      CheckSetting setting) {
    // A tick becomes 1 or 0 in the column that holds the value of a spin box, so one integer
    // column serves both kinds; controls() compares it with 1 again.
    row(name, kind, g, caption, 0, 0, 0, CheckBoxOf(setting).checked ? 1 : 0);
  };
  spin("seNumPoints", {90, 20, 57, 22}, SpinSetting::NumPoints);
  row("txtRandSeed", "QLineEdit", {55, 55, 91, 21}, "2021");
  check("chkRandomize", "QCheckBox", {55, 80, 92, 17}, "Randomize", CheckSetting::Randomize);
  spin("seBLRadius", {90, 100, 57, 22}, SpinSetting::BLRadius);
  spin("seRndRange", {90, 125, 57, 22}, SpinSetting::RndRange);
  row("btnDrawMode", "QToolButton", {35, 165, 23, 22}, "+", 0, 0, 0, 0);
  row("btnClear", "QToolButton", {65, 165, 23, 22}, "C");
  row("panelCurColor", "QFrame", {95, 165, 23, 22}, "");
  check("chkHoldOn", "QCheckBox", {285, 70, 81, 17}, "chkHoldOn", CheckSetting::HoldOn);
  spin("seKernelParam", {610, 15, 46, 22}, SpinSetting::KernelParam);
  check("chkAutoMode", "QCheckBox", {535, 40, 101, 17}, "chkAutoMode", CheckSetting::AutoMode);
  check("chkSafeLimit", "QCheckBox", {535, 60, 81, 17}, "chkSafeLimit", CheckSetting::SafeLimit);
  spin("seSafePercent", {620, 55, 46, 22}, SpinSetting::SafePercent);
  spin("seFilterThresh", {740, 55, 71, 22}, SpinSetting::FilterThresh);
  check("chkVertices", "QCheckBox", {535, 85, 106, 17}, "chkVertices", CheckSetting::Vertices);
  check("chkClosedCurve", "QCheckBox", {535, 105, 106, 17}, "chkClosedCurve",
        CheckSetting::ClosedCurve);
  check("chkRndColors", "QCheckBox", {535, 125, 106, 17}, "chkRndColors", CheckSetting::RndColors);
  check("btnDebug", "QToolButton", {784, 165, 23, 22}, "D", CheckSetting::Debug);
  row("btnOverlay", "QToolButton", {754, 165, 23, 22}, "H", 0, 0, 0, 0);
  row("btnWorkbench", "QToolButton", {724, 165, 23, 22}, "W");
  row("imgDraw", "pelorin::TImageArea", {35, 195, 500, 500}, "");
  // Start-up's InitRandom has emptied the log.
  row("memoDebug", "pelorin::TMemo", {550, 195, 261, 501}, "");
  row("memoPoints", "pelorin::TMemo", {105, 200, 206, 486}, "memoPoints");
  row("memoVertices", "pelorin::TMemo", {320, 200, 206, 486}, "memoVertices");
  row("Bevel1", "QFrame", {685, 10, 6, 146}, "");
  // Labels size themselves to their caption: the width column is unused.
  row("Label1", "QLabel", {35, 25, 0, 13}, "numPoints:");
  row("Label7", "QLabel", {20, 60, 0, 13}, "Seed");
  row("Label2", "QLabel", {35, 105, 0, 13}, "BL radius:");
  row("Label5", "QLabel", {35, 130, 0, 13}, "rndRange");
  row("labelCurColor", "QLabel", {125, 175, 0, 13}, "labelCurColor");
  // Info 1 to 3 are replaced by start-up's InitRandom; info 4 keeps its caption.
  row("lblInfo1", "QLabel", {395, 100, 0, 13}, "nPoints: 200");
  row("lblInfo2", "QLabel", {395, 120, 0, 13}, "nCount: 200");
  row("lblInfo3", "QLabel", {395, 140, 0, 13}, "Percent: 0.00");
  row("Label3", "QLabel", {535, 20, 0, 13}, "KernelParam");
  row("Label4", "QLabel", {670, 60, 0, 13}, "%");
  row("Label6", "QLabel", {710, 60, 0, 13}, "Thrs");
  row("lblInfo4", "QLabel", {705, 135, 0, 13}, "lblInfo4");
  row("lblDataSet", "QLabel", {35, 715, 0, 13}, "lblDataSet");
  // Emptied by start-up's ResetPoints; right of lblDataSet.
  row("lblMeasures", "QLabel", {200, 715, 0, 13}, "");
  // Empty until a request is confirmed.
  row("lblStatus", "QLabel", {35, 700, 0, 13}, "");
}

void TestMainWindow::controls() {
  QFETCH(QString, kind);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(int, minimum);
  QFETCH(int, maximum);
  QFETCH(int, step);
  QFETCH(int, initial);
  auto win = OpenWindow();
  QVERIFY(win);
  const QString name = QTest::currentDataTag();
  auto* c = win->w->findChild<QWidget*>(name);
  QVERIFY2(c != nullptr, qPrintable(name));
  // inherits() accepts base classes too, so a row may name QFrame or QLabel for a more special
  // control. Classes of the program carry their namespace, because that is how the meta object
  // spells them. On failure the message is the class actually found.
  QVERIFY2(c->inherits(qPrintable(kind)), c->metaObject()->className());
  QCOMPARE(Text(c), caption);

  // Labels are as large as their text, which depends on the installed font. Their position is
  // fixed, but height and width are held to a lower bound: the table's height and the measured
  // width of the caption.
  if (auto* label = qobject_cast<QLabel*>(c)) {
    QCOMPARE(c->pos(), geometry.topLeft());
    QVERIFY(c->height() >= geometry.height());
    QVERIFY(c->width() >= label->fontMetrics().horizontalAdvance(caption));
  } else {
    QCOMPARE(c->geometry(), geometry);
  }
  if (auto* spin = qobject_cast<TSpinEdit*>(c)) {
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->singleStep(), step);
    QCOMPARE(spin->Read(), initial);
  }
  if (auto* box = qobject_cast<QCheckBox*>(c)) QCOMPARE(box->isChecked(), initial == 1);
  if (auto* tool = qobject_cast<QToolButton*>(c)) {
    // A tool button that takes no focus leaves it where it was when clicked, so an edit box or
    // spin box in use does not see its editing end because of the click.
    QCOMPARE(tool->focusPolicy(), Qt::NoFocus);
    // Clear and the workbench button act once and do not stay down; the others are toggles. A
    // button that is not checkable also reports unchecked, which agrees with the 0 in its row.
    QCOMPARE(tool->isCheckable(), name != "btnClear" && name != "btnWorkbench");
    QCOMPARE(tool->isChecked(), initial == 1);
  }
  if (qobject_cast<QPushButton*>(c)) {
    // Every command button but STOP shows the hand.
    QCOMPARE(c->cursor().shape(), name == "cmdSTOP" ? Qt::ArrowCursor : Qt::PointingHandCursor);
  }
  QCOMPARE(c->isHidden(), name == "memoPoints" || name == "memoVertices");
  if (name == "lblInfo3") QVERIFY(c->font().bold());
  if (name == "memoDebug") {
    QCOMPARE(c->font().pointSize(), 8);
    QVERIFY(c->font().fixedPitch());
    // With the bar always present the width left for text stays the same however many lines the
    // log holds, so rows are not wrapped anew when the first overflow occurs.
    QCOMPARE(qobject_cast<QAbstractScrollArea*>(c)->verticalScrollBarPolicy(),
             Qt::ScrollBarAlwaysOn);
  }
}

void TestMainWindow::captionsFitAndNothingOverlaps() {
  auto win = OpenWindow();
  QVERIFY(win);
  // This looks at the start-up texts. Long label texts, which can push into neighbouring controls,
  // are put through the same check by labelsShowTheirWholeText and
  // measuresLabelFollowsTheDataSetName.
  QCOMPARE(LayoutFaults(win->w.get()), QStringList{});
}

void TestMainWindow::labelsShowTheirWholeText_data() {
  QTest::addColumn<int>("label");
  QTest::addColumn<QPoint>("position");  // as the layout table gives it
  QTest::addColumn<QString>("text");     // empty: what the command below writes
  QTest::addColumn<QString>("fault");
  auto row = [](const char* name, LabelId id, QPoint at, const QString& text, const char* fault) {
    // The enum travels as an int, a type Qt Test can already store in a column, and is cast back
    // in the test. The last column is the message printed if the label leaves the window.
    QTest::newRow(name) << int(id) << at << text << QString(fault);
  };
  const QPoint info4(705, 135), probe(125, 175), dataSet(35, 715);
  row("info 4 after SmoothFFT of 2000 points", LabelId::Info4, info4, QString(),
      "a four-digit average ran past the right edge and was cut");
  row("info 4, four-digit average", LabelId::Info4, info4, "avg: 4695.87; mx: 353.40",
      "the last digits were cut at the window's edge");
  row("info 4, five-digit average", LabelId::Info4, info4, "avg: 14695.87; mx: 35353.40",
      "the maximum was cut off entirely");
  row("probe at negative coordinates", LabelId::CurColor, probe,
      "P[-32768, -32768] = RGB-Gr (255, 255, 255) 255", "the longest probe text");
  row("probe far out on a large picture", LabelId::CurColor, probe,
      "P[39999, 39999] = RGB-Gr (255, 255, 255) 255", "five-digit coordinates");
  // Three directories of 90 letters make 4 + 3 * 91 = 277 characters, and the ending brings the
  // path to 310. It has few places for a natural break, and non-ASCII letters in its last two
  // parts.
  QString path = "/tmp";
  for (int i = 0; i < 3; ++i) path += "/" + QString(90, QChar('a' + i));
  path += "/Zeichnung-äöü-точки/Strich ü.txt";
  row("a long data set name", LabelId::DataSet, dataSet, path,
      "a path longer than the window is wide ran past its right edge");
  row("a data set name without a break", LabelId::DataSet, dataSet, QString(400, QChar('x')),
      "a word too long for a row must still break");
}

void TestMainWindow::labelsShowTheirWholeText() {
  QFETCH(int, label);
  QFETCH(QPoint, position);
  QFETCH(QString, text);
  QFETCH(QString, fault);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const auto id = static_cast<LabelId>(label);
  // The rows use three label ids, so the last branch stands for DataSet. A row for another label
  // needs its own branch here, or the wrong control would be measured.
  QLabel* l = id == LabelId::Info4      ? w->Control<QLabel>("lblInfo4")
              : id == LabelId::CurColor ? w->Control<QLabel>("labelCurColor")
                                        : w->Control<QLabel>("lblDataSet");
  if (text.isEmpty()) {
    // The count must be set before InitRandom, which makes the ring from it; SmoothFFT then writes
    // info 4 from that ring. The pattern below insists on four digits before the point, because
    // with a shorter average this row would no longer exercise the long text it is named for.
    w->Control<TSpinEdit>("seNumPoints")->setValue(2000);
    Click(w->CommandButton("InitRandom"));
    Click(w->CommandButton("SmoothFFT"));
    QVERIFY2(
        QRegularExpression("^avg: \\d{4}\\.\\d\\d; mx: \\d+\\.\\d\\d$").match(l->text()).hasMatch(),
        qPrintable(l->text()));
  } else {
    w->SetLabel(id, text.toStdString());
    QCOMPARE(l->text(), text);
  }
  // Posted events, such as those for layout and painting, are handled first, so that the geometry
  // read below is the settled one.
  QApplication::processEvents();
  QCOMPARE(l->pos(), position);
  QVERIFY2(w->rect().contains(l->geometry()), qPrintable(fault));
  QCOMPARE(LayoutFaults(w), QStringList{});
  // Short again: one row at the same place.
  w->SetLabel(id, "x");
  QCOMPARE(RowsOf(l), QStringList{"x"});
  QCOMPARE(l->pos(), position);
}

void TestMainWindow::widerFacesAreNarrowedToFit_data() {
  QTest::addColumn<QString>("family");
  QTest::newRow("the condensed fallback fits as it is") << "DejaVu Sans Condensed";
  QTest::newRow("a wide face on a bare desktop is narrowed") << "DejaVu Sans";
  QTest::newRow("a face with tall line spacing") << "Nimbus Sans";
}

void TestMainWindow::widerFacesAreNarrowedToFit() {
  QFETCH(QString, family);
  // Qt silently replaces a family that is not installed by another one. The bounds below hold for
  // whichever face is found, so the test does not depend on the fonts of the machine, though the
  // row names then describe it less well.
  QFont font(family);
  font.setPointSize(8);
  const QFont fitted = FitCaptionsToRectangles(font);
  QCOMPARE(fitted.pointSize(), 8);
  const QFontMetrics metrics(fitted);
  // The limits come from the layout table: chkSafeLimit is 81 wide and 17 of that is not for text,
  // which leaves 64; Label1 starts at 35 and its spin box at 90, which leaves 55; Label3 starts at
  // 535 with its spin box at 610, which leaves 75.
  QVERIFY(metrics.horizontalAdvance("chkSafeLimit") <= 81 - 17);
  QVERIFY(metrics.horizontalAdvance("numPoints:") <= 90 - 35);
  QVERIFY(metrics.horizontalAdvance("KernelParam") <= 610 - 535);
  // Not narrowed further than needed.
  if (QFontMetrics(font).horizontalAdvance("chkSafeLimit") <= 64 &&
      QFontMetrics(font).horizontalAdvance("numPoints:") <= 55) {
    // The stretch is compared with that of the font passed in and not with 100, since a QFont
    // whose stretch was never set need not report 100.
    QCOMPARE(fitted.stretch(), font.stretch());
  } else {
    // A stretch is a percentage of the normal width, so a narrowed face must keep at least four
    // fifths of it and stay readable.
    QVERIFY(fitted.stretch() >= 80);
  }
}

void TestMainWindow::startupDrawsDefaultRing() {
  auto win = OpenWindow();
  QVERIFY(win);
  QCOMPARE(win->Ws().nCount, 200);
  QCOMPARE(win->Ws().pinn[0], kRingFirst);
  // Green ring, closed, and shown by the image area as drawn on the surface.
  QCOMPARE(win->Pixel(kRingFirst), std::optional<TColor>(clGreen));
  QVERIFY(win->Count(clGreen) > 1000);
  QImage shown = win->Shown();
  // The image area shows the upper left 500 by 500 pixels of the surface, so that part is cut out
  // of the surface before the two are compared.
  QCOMPARE(shown.size(), QSize(500, 500));
  QVERIFY(SameImage(shown, win->Surface().Image().copy(0, 0, 500, 500)));
  // The snapshot beside the "executable" is that drawing.
  QImage snapshot(win->Path("zzzPolyline.bmp"));
  // An image that cannot be read is null. Testing that first tells a missing or broken file apart
  // from one with wrong pixels.
  QVERIFY(!snapshot.isNull());
  QVERIFY(SameImage(snapshot, win->Surface().Image()));

  // A second start draws the same ring and overwrites the snapshot.
  const QImage first = win->Surface().Image().copy();
  QFile::remove(win->Path("zzzPolyline.bmp"));
  // The snapshot was removed beforehand, so the file compared below can only come from this second
  // start. The window is never shown; building it is enough to draw the ring and write the file.
  TfrmMain again(win->dir.path());
  QVERIFY(SameImage(again.program().surface().Image(), first));
  QVERIFY(SameImage(QImage(win->Path("zzzPolyline.bmp")), first));
}

void TestMainWindow::seedTextIsWrittenBack_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  // True where the seed ends up as 2021, the one start-up used, so the redrawn ring must equal the
  // first; false demands a different picture, which shows that the typed seed really reached the
  // generator.
  QTest::addColumn<bool>("defaultRing");
  QTest::newRow("word falls back to 2021") << "abc"
                                           << "2021" << true;
  QTest::newRow("blanks around are trimmed") << " 77 "
                                             << "77" << false;
  // A leading dollar sign marks hexadecimal: $10 is 1 * 16 + 0 = 16. The box gets the number that
  // was used, not the text that was typed.
  QTest::newRow("hex seed shown in decimal") << "$10"
                                             << "16" << false;
}

void TestMainWindow::seedTextIsWrittenBack() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(bool, defaultRing);
  auto win = OpenWindow();
  QVERIFY(win);
  // A copy of the pixels is needed, as the surface is drawn over by the click that follows.
  const QImage start = win->Surface().Image().copy();
  win->w->Control<QLineEdit>("txtRandSeed")->setText(typed);
  Click(win->w->CommandButton("InitRandom"));
  QCOMPARE(win->w->Control<QLineEdit>("txtRandSeed")->text(), shown);
  QCOMPARE(SameImage(win->Surface().Image(), start), defaultRing);
  QCOMPARE(win->w->Control<QLabel>("lblInfo1")->text(), QString("nPoints: 200"));
}

void TestMainWindow::randomizeCheckRegenerates() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const QImage start = win->Surface().Image().copy();
  Click(w->Control<QCheckBox>("chkRandomize"));
  QVERIFY(w->Control<QCheckBox>("chkRandomize")->isChecked());
  bool ok = false;
  // Parsing into 64 bits lets the next check see a value outside the 32-bit range as such; a
  // 32-bit parse would merely fail.
  const qint64 seed = w->Control<QLineEdit>("txtRandSeed")->text().toLongLong(&ok);
  QVERIFY(ok);
  QVERIFY(seed >= -2147483648LL && seed <= 2147483647LL);
  QVERIFY(seed != 2021);
  QVERIFY(!SameImage(win->Surface().Image(), start));
  const QImage randomized = win->Surface().Image().copy();
  // The time stamp is taken after the randomized drawing has been saved, and serves below to show
  // that unchecking writes no file.
  const QDateTime written = QFileInfo(win->Path("zzzPolyline.bmp")).lastModified();

  // Unchecking does nothing at all.
  const QString seedText = w->Control<QLineEdit>("txtRandSeed")->text();
  // The pause puts some distance between the first write and a possible second one, so that a
  // rewritten snapshot would carry a visibly later time.
  QTest::qWait(20);
  Click(w->Control<QCheckBox>("chkRandomize"));
  QVERIFY(!w->Control<QCheckBox>("chkRandomize")->isChecked());
  QCOMPARE(w->Control<QLineEdit>("txtRandSeed")->text(), seedText);
  QVERIFY(SameImage(win->Surface().Image(), randomized));
  QCOMPARE(QFileInfo(win->Path("zzzPolyline.bmp")).lastModified(), written);

  // InitRandom then uses the seed shown in the box: the same ring again.
  Click(w->CommandButton("DouglasPeucker"));
  // DouglasPeucker has just drawn over the ring, so an equal picture afterwards means that
  // InitRandom really drew it again and did not simply leave the old one standing.
  Click(w->CommandButton("InitRandom"));
  QCOMPARE(w->Control<QLineEdit>("txtRandSeed")->text(), seedText);
  QVERIFY(SameImage(win->Surface().Image(), randomized));
}

void TestMainWindow::commandButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<QString>("info1");
  QTest::addColumn<QString>("info2");
  QTest::addColumn<QString>("info3");
  // -1 also means that the file must be absent. -2 marks DouglasPeucker, whose number of vertices
  // is not fixed in the table but taken from the workspace after the run.
  QTest::addColumn<int>("vertices");  // lines of vertices.txt, -1: not written
  QTest::addColumn<uint>("colour");   // drawn in this colour

  // The passes go from 200 points to 101, 50 and 27, each leaving a snapshot named by its count.
  // Info 1 shows the input of the last pass, 50, while the percentage refers to the start: (200 -
  // 27) / 200 = 86.50 %.
  QTest::newRow("SmartDecimation chains to 27 points")
      << "cmdSmartDecimation" << QStringList{"zzzSD-101.bmp", "zzzSD-50.bmp", "zzzSD-27.bmp"}
      << "nPoints: 50"
      << "nCount: 27"
      << "Percent: 86.50" << 27 << uint(clRed);
  // Info 2 is left empty here because its text depends on the count found by the run; the test
  // builds the expected text itself. The percentage stays at 0.00 although points are dropped.
  QTest::newRow("DouglasPeucker keeps a subset")
      << "cmdDouglasPeucker" << QStringList{} << "nPoints: 200"
      << ""
      << "Percent: 0.00" << -2 << uint(clPurple);
  QTest::newRow("SmoothFIR names its snapshot by the seed")
      << "cmdSmoothFIR" << QStringList{"zzzSmoothFIR-2021.bmp"} << "nPoints: 200"
      << "nCount: 200"
      << "Percent: 0.00" << 200 << uint(clBlue);
  QTest::newRow("SmoothFFT names its snapshot by the seed")
      << "cmdSmoothFFT" << QStringList{"zzzSmoothFFT-2021.bmp"} << "nPoints: 200"
      << "nCount: 200"
      << "Percent: 0.00" << 200 << uint(clBlue);
  QTest::newRow("ResetPoints redraws the ring")
      << "cmdResetDraw" << QStringList{"zzzPolyline.bmp"} << "nPoints: 200"
      << "nCount: 200"
      << "Percent: 0.00" << -1 << uint(clGreen);
  QTest::newRow("InitFromFile loads the default points.txt")
      << "cmdInitFromFile" << QStringList{"zzzPolyline.bmp"} << "nPoints: 40"
      << "nCount: 40"
      << "Percent: 0.00" << -1 << uint(clGreen);
}

void TestMainWindow::commandButtons() {
  QFETCH(QString, button);
  QFETCH(QStringList, files);
  QFETCH(QString, info1);
  QFETCH(QString, info2);
  QFETCH(QString, info3);
  QFETCH(int, vertices);
  QFETCH(uint, colour);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // Start-up has already written this snapshot. Without removing it, the rows that expect it would
  // pass even if the button wrote nothing.
  QFile::remove(win->Path("zzzPolyline.bmp"));
  Click(w->findChild<QPushButton*>(button));

  for (const QString& f : files) QVERIFY2(QFile::exists(win->Path(f)), qPrintable(f));
  QCOMPARE(w->Control<QLabel>("lblInfo1")->text(), info1);
  QCOMPARE(w->Control<QLabel>("lblInfo3")->text(), info3);
  QVERIFY(win->Count(colour) > 0);
  // A finished command leaves the window idle in three respects: its own cursor state is back to
  // default, no override cursor remains on the application, and bStop is set. bStop true is the
  // resting state, not a sign that someone pressed STOP.
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  QVERIFY(win->Ws().bStop);

  const int n = win->Ws().nCount;
  // For the sentinel -2 the expected number is replaced by the count of this run, after its bounds
  // have been checked, so the comparison of the vertex file below serves this row as well. The
  // log's last index is 199 for 200 points.
  if (vertices == -2) {
    // DouglasPeucker: the count it reports names the snapshot and the file.
    QCOMPARE(win->Lines(ListId::Debug).value(0), QString("ndxFirst: 0; ndxLast: 199"));
    QVERIFY(n > 2 && n < 200);
    QCOMPARE(w->Control<QLabel>("lblInfo2")->text(), QString("nCount: %1").arg(n));
    QVERIFY(QFile::exists(win->Path(QString("zzzDP-%1.bmp").arg(n))));
    vertices = n;
  } else {
    QCOMPARE(w->Control<QLabel>("lblInfo2")->text(), info2);
  }
  // The same result is compared in three places: the lines of the file, the lines of the list, and
  // the first point in pcur. value(0) gives an empty string if the list is empty, where an index
  // would stop the program.
  if (vertices >= 0) {
    const QStringList lines = win->FileLines("vertices.txt");
    QCOMPARE(lines.size(), vertices);
    QCOMPARE(win->Lines(ListId::Vertices), lines);
    QCOMPARE(lines.value(0), QString("%1, %2").arg(win->Ws().pcur[0].x).arg(win->Ws().pcur[0].y));
  } else {
    QVERIFY(!QFile::exists(win->Path("vertices.txt")));
  }
  if (button == "cmdSmoothFFT") QVERIFY(w->Control<QLabel>("lblInfo4")->text().startsWith("avg: "));
  if (button == "cmdInitFromFile") {
    // Loading writes the number of points back into the spin box, which until then showed the
    // count of the start-up ring.
    QCOMPARE(w->Control<TSpinEdit>("seNumPoints")->Read(), 40);
    QCOMPARE(win->Lines(ListId::Points).size(), 40);
    // The label shows the name the load started from: empty on the first load.
    QCOMPARE(w->Control<QLabel>("lblDataSet")->text(), QString());
  }
  // What the image area shows is what was drawn.
  QVERIFY(SameImage(win->Shown(), win->Surface().Image().copy(0, 0, 500, 500)));
}

// The buttons come from the command table: each at its row's rectangle with
// its caption, and a click runs that command (what its row says it writes
// is written).
void TestMainWindow::everyCommandOfTheTableHasItsButton() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  auto text = [](std::string_view v) {
    // A string_view need not end in a zero character, so its length is passed along with the
    // pointer.
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
  };
  // The commands run one after another in the same window, so each works on whatever its
  // predecessor left behind. That is why the checks ask whether something was written and do not
  // compare exact counts.
  for (const Command& c : Commands()) {
    if (!c.HasButton()) continue;
    const QString name = text(c.name);
    QPushButton* b = w->CommandButton(c.name);
    QVERIFY2(b != nullptr, qPrintable(name));
    QCOMPARE(b->objectName(), text(c.button));
    QCOMPARE(b->geometry(), QRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height));
    QCOMPARE(b->text(), text(c.caption));
    // Before the click, traces of earlier commands are wiped: a marker goes into each label the
    // row claims to show, output files are deleted and bStop is cleared. What is found afterwards
    // was therefore brought about by this click.
    for (LabelId id : c.shows) w->SetLabel(id, "untouched");
    for (const QString& f : QDir(win->dir.path()).entryList({"zzz*.bmp", "vertices.txt"}))
      QFile::remove(win->Path(f));
    win->Ws().bStop = false;

    Click(b);
    QVERIFY2(win->Ws().bStop, qPrintable(name + " did not end idle"));
    // Labels are fetched from the map with at(), which throws for an id that is not listed. A
    // command that shows a further label needs an entry here too.
    const std::map<LabelId, QLabel*> labels = {
        {LabelId::Info1, w->Control<QLabel>("lblInfo1")},
        {LabelId::Info2, w->Control<QLabel>("lblInfo2")},
        {LabelId::Info3, w->Control<QLabel>("lblInfo3")},
        {LabelId::Info4, w->Control<QLabel>("lblInfo4")},
        {LabelId::DataSet, w->Control<QLabel>("lblDataSet")},
        {LabelId::CurColor, w->Control<QLabel>("labelCurColor")},
        {LabelId::Measures, w->Control<QLabel>("lblMeasures")}};
    for (LabelId id : c.shows)
      QVERIFY2(labels.at(id)->text() != "untouched", qPrintable(name + " left a label it shows"));
    // The equality works in both directions: an algorithm must write the file, and any other
    // command must not.
    QCOMPARE(QFile::exists(win->Path("vertices.txt")), c.algorithm);
    if (c.snapshot.kind != SnapshotRule::Kind::None) {
      // The expected name is made after the click, since it may contain the seed text or the point
      // count, and both have to be those the command ended with.
      const std::string file = SnapshotName(c.snapshot, c.name, w->SeedText(), win->Ws().nCount);
      QVERIFY2(QFile::exists(win->Path(QString::fromStdString(file))), file.c_str());
    }
  }
  // The buttons the window knows by name are those of their commands.
  const std::pair<QPushButton*, const char*> named[] = {
      {w->Control<QPushButton>("cmdInitFromFile"), "InitFromFile"},
      {w->Control<QPushButton>("cmdInitRandom"), "InitRandom"},
      {w->Control<QPushButton>("cmdResetDraw"), "ResetPoints"},
      {w->Control<QPushButton>("cmdSTOP"), "STOP"},
      {w->Control<QPushButton>("cmdSmartDecimation"), "SmartDecimation"},
      {w->Control<QPushButton>("cmdDouglasPeucker"), "DouglasPeucker"},
      {w->Control<QPushButton>("cmdSmoothFIR"), "SmoothFIR"},
      {w->Control<QPushButton>("cmdSmoothFFT"), "SmoothFFT"},
  };
  for (const auto& [member, command] : named) {
    QVERIFY2(member != nullptr && member == w->CommandButton(command), command);
  }
}

void TestMainWindow::busyCursorWhileCommandRuns() {
  auto win = OpenWindow();
  QVERIFY(win);
  QList<int> shapes;
  // The hook runs inside the command, where a failing QCOMPARE would leave just the lambda and let
  // the test go on. So it records the shapes, with -1 for no override cursor, and they are judged
  // after the click. The check that the list is not empty keeps the loop from passing without
  // having seen a pump.
  win->w->SetPumpHook([&] {
    const QCursor* c = QGuiApplication::overrideCursor();
    shapes << (c ? c->shape() : -1);
  });
  Click(win->w->CommandButton("ResetPoints"));
  QVERIFY(!shapes.isEmpty());
  for (int s : shapes) QCOMPARE(s, int(Qt::WaitCursor));
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestMainWindow::debugLogReachesTheBoxOncePerFrame() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->Control<QToolButton>("btnDebug"));
  QVERIFY(w->Control<QToolButton>("btnDebug")->isChecked());
  w->Control<TSpinEdit>("seNumPoints")->setValue(32768);
  // Every pump that lets events in takes a millisecond and more, so the
  // drawing spans many frames.
  w->SetPumpHook([] { QThread::usleep(1200); });
  QElapsedTimer clock;
  QList<qint64> at;      // when the box was brought up to date
  QList<QString> shown;  // and what it showed then
  // The lambda runs directly when the signal is emitted, so the recorded text is what the box held
  // at that moment. It refers to local variables, which is why the connection is cut and the hook
  // taken away as soon as the command is over.
  const auto connection =
      connect(w->Control<TMemo>("memoDebug"), &TMemo::LinesShown, [&](qsizetype) {
        at << clock.nsecsElapsed();
        shown << w->Control<TMemo>("memoDebug")->ShownText();
      });
  clock.start();
  Click(w->CommandButton("ResetPoints"));
  disconnect(connection);
  w->SetPumpHook(nullptr);

  const QStringList lines = win->Lines(ListId::Debug);
  QCOMPARE(lines.size(), 32768);
  QCOMPARE(lines.first(),
           QString("points[0]: %1, %2").arg(win->Ws().pinn[0].x).arg(win->Ws().pinn[0].y));
  const QString all = lines.join('\n');
  // At the end every line is shown, in order.
  QCOMPARE(w->Control<TMemo>("memoDebug")->ShownText(), all);
  // While the command ran the box showed a growing head of the log, and was
  // brought up to date at most once a frame (25 ms); the last update is the
  // one at the end.
  QVERIFY2(at.size() >= 3, qPrintable(QString::number(at.size())));
  // Each recorded text must be a head of the log, must end at a line's end and must be longer than
  // the one before. With the log "a" and "bc" on two lines, "a" passes because a line break
  // follows it, while a text ending in "b" fails because "c" follows. The size test comes first,
  // so the full text is never indexed past its end.
  for (int i = 0; i < shown.size(); ++i) {
    QVERIFY(all.startsWith(shown[i]));
    QVERIFY(shown[i].size() == all.size() || all[shown[i].size()] == '\n');
    if (i > 0) QVERIFY(shown[i].size() > shown[i - 1].size());
  }
  // The last update is left out of the interval check, since the end of the command brings the box
  // up to date without waiting for the frame. The clock counts nanoseconds: 25'000'000 is 25 ms.
  for (int i = 1; i + 1 < at.size(); ++i) {
    QVERIFY2(at[i] - at[i - 1] >= 25'000'000,
             qPrintable(QString("update %1 after %2 ns").arg(i).arg(at[i] - at[i - 1])));
  }
}

void TestMainWindow::pumpsProcessEventsAtMostOnceAMillisecond() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  w->Control<TSpinEdit>("seNumPoints")->setValue(32768);
  // Every pumping point is passed (one per 100 drawn items); events are let
  // in at most once a millisecond, the other pumps only read the clock.
  int pumps = w->PumpCount();
  // Both counters have been running since the window was built, so each measurement takes the
  // values before the click and compares differences.
  int events = w->EventPumpCount();
  QElapsedTimer clock;
  clock.start();
  Click(w->CommandButton("ResetPoints"));
  const qint64 ms = clock.elapsed();
  // One pump belongs to each hundred items begun: 32768 / 100 is 327.68, which makes 328 pumps.
  QCOMPARE(w->PumpCount() - pumps, 328);
  QVERIFY(w->EventPumpCount() - events >= 1);
  // A run of 5 ms may let events in 6 times: once at the start and once for each millisecond
  // passed. The bound follows the measured time, so a slow machine does not break it.
  QVERIFY2(w->EventPumpCount() - events <= ms + 1,
           qPrintable(QString("%1 in %2 ms").arg(w->EventPumpCount() - events).arg(ms)));

  // A pump made a millisecond or more after events were last let in lets
  // them in: that bounds how long STOP and Esc wait.
  w->SetPumpHook([] { QThread::usleep(1000); });
  pumps = w->PumpCount();
  events = w->EventPumpCount();
  Click(w->CommandButton("ResetPoints"));
  w->SetPumpHook(nullptr);
  QCOMPARE(w->PumpCount() - pumps, 328);
  // With a hook that sleeps for a millisecond, the next pump always comes late enough, so the
  // number of event pumps equals the number of pumps.
  QCOMPARE(w->EventPumpCount() - events, 328);
}

void TestMainWindow::logBoxWrapsAndCopiesWholeLines() {
  auto win = OpenWindow();
  QVERIFY(win);
  TMemo* m = win->w->Control<TMemo>("memoDebug");
  m->Clear();
  // The lines cover the separate cases of wrapping: a short one, one with blanks to break at, a
  // word wider than the box, an empty line, a tab, and non-ASCII text whose bytes outnumber its
  // letters.
  const std::vector<std::string> lines = {
      "points[0]: 422, 250",
      "xout[1]: 90.0333 + 0.0000 (90.0333, 0.0000) and a few more words to wrap",
      std::string(200, 'x'),
      "",
      "tab\there",
      "Zeichnung-äöü-точки/Strich ü.txt Zeichnung-äöü-точки/Strich ü.txt",
  };
  m->Append(lines);
  // Append() alone need not reach the widget yet; Flush() brings the shown lines up to date, so
  // that the counts below can be relied upon.
  m->Flush();
  QCOMPARE(m->ShownLineCount(), lines.size());
  QVERIFY(m->RowCount() > static_cast<int>(lines.size()));
  const QFontMetrics fm(m->font());
  const int room = m->viewport()->width() - 8;
  for (size_t i = 0; i < lines.size(); ++i) {
    const QString line = QString::fromStdString(lines[i]);
    // The index is that of a line as appended, not of a painted row; one line may have several
    // rows, so there are more rows than lines here.
    const QStringList rows = m->Rows(i);
    // Nothing is lost, every row fits the box, and a row ends at a blank
    // when the next word would have fitted on it.
    QCOMPARE(rows.join(QString()), line);
    for (int r = 0; r < rows.size(); ++r) {
      // A tab is measured as one blank, and blanks at the end are ignored, since they may stand
      // beyond the edge without losing visible text.
      QString row = rows[r];
      row.replace('\t', ' ');
      while (row.endsWith(' ')) row.chop(1);
      QVERIFY2(fm.horizontalAdvance(row) <= room, qPrintable(rows[r]));
      // The last row of a line ends where the line ends, and a line without a blank has to break
      // inside a word, so both are exempt.
      if (r + 1 < rows.size() && line.contains(' ')) {
        QVERIFY2(rows[r].endsWith(' '), qPrintable(rows[r]));
      }
    }
  }
  QVERIFY(m->Rows(2).size() > 1);

  // Dragged over from the top to below the last line, everything is selected;
  // Ctrl+C copies it.
  const QPoint below(50, m->viewport()->height() - 2);
  QTest::mousePress(m->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  // The move is built by hand so that it carries the held button: button is none, because a move
  // changes no button, while buttons has the left one, which is how Qt describes a drag.
  QMouseEvent drag(QEvent::MouseMove, QPointF(below), QPointF(m->viewport()->mapToGlobal(below)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m->viewport(), &drag);
  QTest::mouseRelease(m->viewport(), Qt::LeftButton, Qt::NoModifier, below);
  QStringList expected;
  for (const std::string& s : lines) expected << QString::fromStdString(s);
  QCOMPARE(m->SelectedText(), expected.join('\n'));
  // The clipboard may still hold text from elsewhere. Emptied first, it can only match if Ctrl+C
  // filled it. The copy has the lines as appended, without breaks where rows were wrapped.
  QApplication::clipboard()->clear();
  QTest::keyClick(m, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), expected.join('\n'));

  // A reader at the end keeps seeing the newest lines; one who scrolled up
  // stays where they are.
  for (int i = 0; i < 1000; ++i) m->Append("line " + std::to_string(i));
  m->Flush();
  QScrollBar* bar = m->verticalScrollBar();
  // The log must be longer than the box, otherwise top and end would be the same bar value and the
  // next check would say nothing.
  QVERIFY(bar->maximum() > 0);
  QCOMPARE(bar->value(), bar->maximum());
  bar->setValue(10);
  for (int i = 0; i < 10; ++i) m->Append("more");
  m->Flush();
  QCOMPARE(bar->value(), 10);
  QCOMPARE(m->ShownLineCount(), lines.size() + 1010);
}

// The two hidden lists take their lines at once, but the widgets hold them only from the moment
// they are shown. InitFromFile fills the points and DouglasPeucker the vertices, so both have
// something to catch up on.
void TestMainWindow::hiddenListsFillWhenShown() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->CommandButton("InitFromFile"));
  Click(w->CommandButton("DouglasPeucker"));
  const QStringList points = win->Lines(ListId::Points);
  const QStringList vertices = win->Lines(ListId::Vertices);
  QCOMPARE(points.size(), 40);
  QCOMPARE(vertices.size(), win->Ws().nCount);
  w->Control<TMemo>("memoPoints")->show();
  w->Control<TMemo>("memoVertices")->show();
  QCOMPARE(w->Control<TMemo>("memoPoints")->ShownText(), points.join('\n'));
  QCOMPARE(w->Control<TMemo>("memoVertices")->ShownText(), vertices.join('\n'));
  // Once shown, later lines reach the widget as they are written.
  Click(w->CommandButton("DouglasPeucker"));
  QCOMPARE(w->Control<TMemo>("memoVertices")->ShownText(), win->Lines(ListId::Vertices).join('\n'));
}

void TestMainWindow::stroke_data() {
  QTest::addColumn<int>("buttons");
  // Button and modifier sets are stored as plain integers and turned back into Qt flags in the
  // test, which allows a combination such as left and right in one column.
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("records");
  QTest::newRow("left button alone records") << int(Qt::LeftButton) << int(Qt::NoModifier) << true;
  QTest::newRow("shift held records nothing")
      << int(Qt::LeftButton) << int(Qt::ShiftModifier) << false;
  QTest::newRow("ctrl held records nothing")
      << int(Qt::LeftButton) << int(Qt::ControlModifier) << false;
  QTest::newRow("alt held records nothing") << int(Qt::LeftButton) << int(Qt::AltModifier) << false;
  QTest::newRow("a second button records nothing")
      << int(Qt::LeftButton | Qt::RightButton) << int(Qt::NoModifier) << false;
  QTest::newRow("right button records nothing")
      << int(Qt::RightButton) << int(Qt::NoModifier) << false;
  QTest::newRow("no button records nothing") << int(Qt::NoButton) << int(Qt::NoModifier) << false;
}

void TestMainWindow::stroke() {
  QFETCH(int, buttons);
  QFETCH(int, modifiers);
  QFETCH(bool, records);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // Hold-on keeps the ring, so a stroke is the only fuchsia.
  Click(w->Control<QToolButton>("btnDrawMode"));
  QVERIFY(w->Control<QToolButton>("btnDrawMode")->isChecked());
  QCOMPARE(w->CurrentCursor(), CursorKind::Cross);
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QCOMPARE(win->Ws().nCount, 0);

  // Fifty moves go to x = 100 + 5 * i and y = 120 + i % 7, so neighbouring points differ and a
  // wrong index shows up. The buttons and modifiers of the row are held during all of them.
  for (int i = 0; i < 50; ++i) {
    Move(w, QPoint(100 + 5 * i, 120 + (i % 7)), Qt::MouseButtons(buttons),
         Qt::KeyboardModifiers(modifiers));
  }
  QCOMPARE(win->Count(clFuchsia) > 0, records);
  QCOMPARE(win->Ws().nCount, records ? 50 : 0);
  Release(w, QPoint(345, 126), Qt::LeftButton);

  QVERIFY(!w->Control<QToolButton>("btnDrawMode")->isChecked());
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  // The release takes one off the count: 50 recorded points become 49, and 0 becomes -1. The spin
  // box cannot show -1 and goes to its minimum 3, so box and workspace differ after a stroke
  // without points.
  QCOMPARE(win->Ws().nCount, records ? 49 : -1);
  QCOMPARE(w->Control<TSpinEdit>("seNumPoints")->Read(), records ? 49 : 3);
  if (records) {
    QCOMPARE(win->Ws().pinn[0], (TPoint{100, 120}));
    // Index 48 is the last point that counts: x = 100 + 240 = 340 and, as 48 % 7 is 6, y = 126.
    // The stroke is found both in pinn and in pcur, so an algorithm can start from it at once.
    QCOMPARE(win->Ws().pcur[48], (TPoint{100 + 5 * 48, 120 + 48 % 7}));
    // The next algorithm works on the stroke.
    Click(w->CommandButton("SmoothFIR"));
    QCOMPARE(w->Control<QLabel>("lblInfo2")->text(), QString("nCount: 49"));
  }
}

void TestMainWindow::strokeKeepsMovesOutsideTheArea() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->Control<QToolButton>("btnDrawMode"));
  // Real routing through the window: the press grabs the mouse for the image area.
  QWindow* window = w->windowHandle();
  // Converts from the area's coordinates to the window's. The area starts at (35, 195), so its
  // point (470, 470) is (505, 665) in the window; the workspace must report the area's coordinates
  // again.
  auto at = [w](int x, int y) { return w->Control<TImageArea>("imgDraw")->mapTo(w, QPoint(x, y)); };
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(470, 470));
  QTest::mouseMove(window, at(480, 480));
  QTest::mouseMove(window, at(520, 510));
  QTest::mouseMove(window, at(700, 650));
  QTest::mouseMove(window, at(560, 520));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(560, 520));
  // The press itself records nothing, so the first point is the first move. Points past 499 are
  // kept with their true coordinates and are not pulled back to the edge.
  QCOMPARE(win->Ws().pinn[0], (TPoint{480, 480}));
  QCOMPARE(win->Ws().pinn[1], (TPoint{520, 510}));
  QCOMPARE(win->Ws().pinn[2], (TPoint{700, 650}));
  QCOMPARE(win->Ws().pinn[3], (TPoint{560, 520}));
  QVERIFY(!w->Control<QToolButton>("btnDrawMode")->isChecked());
  // Four moves less the one dropped at the release. The fourth point is still in the array, as
  // read above, but lies beyond the count.
  QCOMPARE(win->Ws().nCount, 3);
}

void TestMainWindow::releaseWithoutPointsRefusesNextAlgorithm() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->Control<QToolButton>("btnDrawMode"));
  Release(w, QPoint(10, 10), Qt::LeftButton);
  QCOMPARE(win->Ws().nCount, -1);
  QCOMPARE(w->Control<TSpinEdit>("seNumPoints")->Read(), 3);
  // The answerer has to exist before the click that raises a message box, because a modal box
  // would otherwise wait for a user. It collects the texts of the boxes, so an unchanged size
  // later means that no further box came up.
  BoxAnswerer answer;
  Click(w->CommandButton("DouglasPeucker"));
  // The algorithm goes by the workspace's count of -1 and not by the 3 in the spin box, so it
  // refuses to run.
  QCOMPARE(answer.texts, QStringList{"nPoints must be minimum 3."});
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  // The window goes on: a new ring and a working algorithm.
  Click(w->CommandButton("InitRandom"));
  Click(w->CommandButton("DouglasPeucker"));
  QCOMPARE(answer.texts.size(), 1);
  QVERIFY(win->Count(clPurple) > 0);
}

void TestMainWindow::probe() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // Over the ring, no button held.
  Hover(w, QPoint(kRingFirst.x, kRingFirst.y));
  QCOMPARE(w->Control<QLabel>("labelCurColor")->text(),
           QString("P[422, 250] = RGB-Gr (0, 128, 0) 75"));
  QCOMPARE(w->Control<QFrame>("panelCurColor")->palette().color(QPalette::Window),
           QColor(0, 128, 0));
  QVERIFY(w->Control<QLabel>("labelCurColor")->width() >=
          w->Control<QLabel>("labelCurColor")
              ->fontMetrics()
              .horizontalAdvance(w->Control<QLabel>("labelCurColor")->text()));
  Hover(w, QPoint(250, 250));
  QCOMPARE(w->Control<QLabel>("labelCurColor")->text(),
           QString("P[250, 250] = RGB-Gr (255, 255, 255) 255"));

  // Over a loaded picture: its colour and gray value.
  const QString bmp = win->Path("olive.bmp");
  // BMP stores the colours without loss, so the probe can be compared with exact values.
  QVERIFY(SavePicture(bmp.toStdString(), FlatImage(300, 200, PackRGB(10, 200, 30)), "BMP"));
  QVERIFY(Drop(w, {bmp}));
  QCOMPARE(win->Surface().Width(), 300);
  Hover(w, QPoint(120, 80));
  // The last number is the gray value. With the usual weights 0.299, 0.587 and 0.114 the colour
  // gives 2.99 + 117.4 + 3.42 = 123.81, shown as 124; the ring's green gives 0.587 * 128 = 75.1,
  // shown as 75.
  QCOMPARE(w->Control<QLabel>("labelCurColor")->text(),
           QString("P[120, 80] = RGB-Gr (10, 200, 30) 124"));
  QCOMPARE(w->Control<QFrame>("panelCurColor")->palette().color(QPalette::Window),
           QColor(10, 200, 30));
  // Off the picture the image area shows the face colour and the probe is silent.
  QCOMPARE(win->Shown().pixelColor(400, 300), w->palette().color(QPalette::Window));
  Hover(w, QPoint(400, 300));
  QCOMPARE(w->Control<QLabel>("labelCurColor")->text(),
           QString("P[120, 80] = RGB-Gr (10, 200, 30) 124"));
}

void TestMainWindow::clearWipesOnlyTheArea() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->CommandButton("DouglasPeucker"));
  QVERIFY(!win->Lines(ListId::Debug).isEmpty());
  const QString big = win->Path("big.bmp");
  // The picture is larger than the image area, 700 by 600 against 500 by 500, so pixels exist on
  // the surface which the area does not show. Clear must leave them as they are: column 500 and
  // row 599 are tested for that.
  QVERIFY(SavePicture(big.toStdString(), FlatImage(700, 600, PackRGB(200, 20, 40)), "BMP"));
  QVERIFY(Drop(w, {big}));
  const int nCount = win->Ws().nCount;
  const TPoint first = win->Ws().pcur[0];
  Click(w->Control<QToolButton>("btnClear"));
  QCOMPARE(win->Pixel(0, 0), std::optional<TColor>(clWhite));
  QCOMPARE(win->Pixel(499, 499), std::optional<TColor>(clWhite));
  QCOMPARE(win->Pixel(500, 100), std::optional<TColor>(PackRGB(200, 20, 40)));
  QCOMPARE(win->Pixel(100, 599), std::optional<TColor>(PackRGB(200, 20, 40)));
  // The picture has no white of its own, so exactly 250000 white pixels mean that the whole area
  // was wiped and nothing beyond it.
  QCOMPARE(win->Count(clWhite), 500 * 500);
  QVERIFY(win->Lines(ListId::Debug).isEmpty());
  QCOMPARE(w->Control<TMemo>("memoDebug")->ShownText(), QString());
  // Clear removes the drawing and the log, but the points stay in the workspace for the next
  // command.
  QCOMPARE(win->Ws().nCount, nCount);
  QCOMPARE(win->Ws().pcur[0], first);
  const QImage shown = win->Shown();
  QCOMPARE(shown.pixelColor(10, 10), QColor(Qt::white));
  QCOMPARE(shown.pixelColor(499, 250), QColor(Qt::white));
}

void TestMainWindow::escapeStopsPumpingCommand_data() {
  QTest::addColumn<bool>("escape");
  QTest::newRow("Esc pressed during the drawing stops it") << true;
  QTest::newRow("without Esc the ring is drawn to the end") << false;
}

void TestMainWindow::escapeStopsPumpingCommand() {
  QFETCH(bool, escape);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  w->Control<TSpinEdit>("seNumPoints")->setValue(32768);
  const int pumpsBefore = w->PumpCount();
  const int eventsBefore = w->EventPumpCount();
  // The key waits in the queue until the command's first pump that lets
  // events in, and goes to an edit box: the window sees it before the control.
  if (escape)
    QTimer::singleShot(
        0, w, [w] { QTest::keyClick(w->Control<QLineEdit>("txtRandSeed"), Qt::Key_Escape); });
  Click(w->CommandButton("InitRandom"));
  const int pumps = w->PumpCount() - pumpsBefore;
  const int events = w->EventPumpCount() - eventsBefore;
  QVERIFY(win->Ws().bStop);
  // The far side of the ring, drawn only if the loop ran to its end.
  const TPoint far = win->Ws().pinn[16384];
  if (escape) {
    // The key should take effect with the first pump that lets events in, and one more is
    // tolerated. A full ring needs 328 pumps, so fewer show that the loop ended early. The point
    // checked below is at index 16384, half way through 32768; it is known although the drawing
    // never got there, because the points are computed before they are drawn.
    QVERIFY2(events <= 2, qPrintable(QString::number(events)));
    QVERIFY2(pumps < 328, qPrintable(QString::number(pumps)));
    QCOMPARE(win->Pixel(far), std::optional<TColor>(clWhite));
    // The unchanged seed shows that the edit box kept its text although the key was sent to it.
    QCOMPARE(w->Control<QLineEdit>("txtRandSeed")->text(), QString("2021"));
  } else {
    QVERIFY(pumps > 300);
    QCOMPARE(win->Pixel(far), std::optional<TColor>(clGreen));
  }
}

void TestMainWindow::stopWhileIdleChangesNothing() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->CommandButton("DouglasPeucker"));
  const QImage shown = win->Shown();
  QStringList labels;
  // findChildren gives the same order both times as long as no child is added or removed, so the
  // two lists can be compared entry by entry.
  for (QLabel* l : w->findChildren<QLabel*>()) labels << l->text();
  const QStringList log = win->Lines(ListId::Debug);
  const QDateTime written = QFileInfo(win->Path("vertices.txt")).lastModified();
  Click(w->Control<QPushButton>("cmdSTOP"));
  QTest::keyClick(w, Qt::Key_Escape);
  QVERIFY(SameImage(win->Shown(), shown));
  QStringList after;
  for (QLabel* l : w->findChildren<QLabel*>()) after << l->text();
  QCOMPARE(after, labels);
  QCOMPARE(win->Lines(ListId::Debug), log);
  QCOMPARE(QFileInfo(win->Path("vertices.txt")).lastModified(), written);
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
}

void TestMainWindow::droppedPointsFile() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // A long path (past 255 characters) with non-ASCII names.
  QString dir = win->dir.path();
  // Each directory name stays short enough for the file system while the whole path grows long.
  // The UTF-8 size is checked below because the non-ASCII letters take more than one byte each.
  for (int i = 0; i < 3; ++i) dir += "/" + QString(90, QChar('a' + i));
  dir += "/Zeichnung-äöü-точки";
  QVERIFY(QDir().mkpath(dir));
  const QString path = dir + "/Strich ü.txt";
  QVERIFY(path.toUtf8().size() > 300);
  {
    // The file object lives in a block of its own, so its buffer is written out and the file
    // closed before the drop reads it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Six lines become six entries: the word is not skipped but stored as a separator at index 3,
    // which ends one piece of the curve and starts the next. The lines end in CR and LF.
    f.write("10,10\r\n490,10\r\n490,490\r\nbreak\r\n10,490\r\n250,250\r\n");
  }
  const QString other = win->Path("ignored.bmp");
  QVERIFY(SavePicture(other.toStdString(), FlatImage(50, 50, PackRGB(255, 0, 0)), "BMP"));
  // Dropped over an edit box, which would otherwise take the text.
  QVERIFY(Drop(w, {path, other}, w->Control<QLineEdit>("txtRandSeed")));
  QCOMPARE(w->Control<QLineEdit>("txtRandSeed")->text(), QString("2021"));
  QCOMPARE(w->Control<QLabel>("lblDataSet")->text(), path);
  QCOMPARE(win->Ws().nCount, 6);
  QCOMPARE(w->Control<TSpinEdit>("seNumPoints")->Read(), 6);
  QCOMPARE(win->Lines(ListId::Points).size(), 6);
  QCOMPARE(win->Ws().pcur[3], kSeparator);
  // The first file of the drop decides. Had the picture been taken, the surface would be 50 wide
  // and not 500.
  QCOMPARE(win->Surface().Width(), 500);
  // This pixel lies on the straight piece from (10, 10) to (490, 10), between two points of the
  // file, so it shows that the segment was drawn.
  QCOMPARE(win->Pixel(250, 10), std::optional<TColor>(clGreen));
  QVERIFY(QFile::exists(win->Path("zzzPolyline.bmp")));
  // The button loads the dropped file again.
  QFile::remove(path);
  BoxAnswerer answer;
  // The dropped file is gone by now, so the message shows that the button went for its path and
  // did not return to the default points.txt.
  Click(w->CommandButton("InitFromFile"));
  QCOMPARE(answer.texts, QStringList{"Points file not found."});
}

void TestMainWindow::droppedJpegUnderHoldOn_data() {
  QTest::addColumn<bool>("holdOn");
  QTest::newRow("Hold-on keeps the picture under the drawing") << true;
  QTest::newRow("without Hold-on the next command paints over it") << false;
}

void TestMainWindow::droppedJpegUnderHoldOn() {
  QFETCH(bool, holdOn);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const QString jpg = win->Path("backdrop.jpeg");
  QVERIFY(SavePicture(jpg.toStdString(), FlatImage(640, 480, PackRGB(40, 90, 200)), "JPEG"));
  const int nCount = win->Ws().nCount;
  QVERIFY(Drop(w, {jpg}));
  QCOMPARE(win->Surface().Width(), 640);
  QCOMPARE(win->Surface().Height(), 480);
  QCOMPARE(win->Ws().nCount, nCount);
  // JPEG does not keep colours exactly, so each channel may be off by 4. A position outside the
  // surface gives an empty optional and counts as not near.
  auto near = [](std::optional<TColor> c, int r, int g, int b) {
    return c && std::abs(RedOf(*c) - r) <= 4 && std::abs(GreenOf(*c) - g) <= 4 &&
           std::abs(BlueOf(*c) - b) <= 4;
  };
  QVERIFY(near(win->Pixel(5, 5), 40, 90, 200));
  QVERIFY(near(std::optional<TColor>(FromQRgb(win->Shown().pixel(5, 5))), 40, 90, 200));

  // Hold-on is set after the drop and before the command, as it is the command's own wiping of the
  // surface that it prevents.
  if (holdOn) Click(w->Control<QCheckBox>("chkHoldOn"));
  Click(w->CommandButton("DouglasPeucker"));
  QVERIFY(win->Count(clPurple) > 0);
  if (holdOn) {
    QVERIFY(near(win->Pixel(5, 5), 40, 90, 200));
    QVERIFY(near(std::optional<TColor>(FromQRgb(win->Shown().pixel(5, 5))), 40, 90, 200));
  } else {
    QCOMPARE(win->Pixel(5, 5), std::optional<TColor>(clWhite));
  }
}

void TestMainWindow::spinBoxRule_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("whileFocused");
  QTest::addColumn<int>("afterLeaving");
  QTest::addColumn<QString>("textAfter");
  QTest::addColumn<int>("stepped");  // after one step up: BL radius steps by 10, the others by 1
  QTest::newRow("past the maximum is read as typed, then clamped")
      << "seNumPoints"
      << "99999" << 99999 << 32768 << "32768" << 32768;
  QTest::newRow("below the minimum is read as typed, then clamped") << "seNumPoints"
                                                                    << "1" << 1 << 3 << "3" << 4;
  QTest::newRow("a word reads as the minimum") << "seNumPoints"
                                               << "abc" << 3 << 3 << "3" << 4;
  // Unlike the seed box, which trims the blanks around a number, a spin box takes such text as no
  // integer and reads its minimum, here 30.
  QTest::newRow("a trailing blank is no integer") << "seBLRadius"
                                                  << "77 " << 30 << 30 << "30" << 40;
  // $64 is 6 * 16 + 4 = 100. It is already read as 100 while the box still shows the typed text;
  // leaving the box rewrites it in decimal, and one step of 10 leads to 110.
  QTest::newRow("hex is an integer") << "seBLRadius"
                                     << "$64" << 100 << 100 << "100" << 110;
  QTest::newRow("negative below a zero minimum") << "seRndRange"
                                                 << "-5" << -5 << 0 << "0" << 1;
  QTest::newRow("in range stays as typed") << "seKernelParam"
                                           << "17" << 17 << 17 << "17" << 18;
}

void TestMainWindow::spinBoxRule() {
  QFETCH(QString, box);
  QFETCH(QString, typed);
  QFETCH(int, whileFocused);
  QFETCH(int, afterLeaving);
  QFETCH(QString, textAfter);
  QFETCH(int, stepped);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  w->activateWindow();
  // Keyboard focus is given only within an active window. Without waiting for that, the box might
  // never have the focus and would never lose it either.
  QVERIFY(QTest::qWaitForWindowActive(w));
  auto* spin = w->findChild<TSpinEdit*>(box);
  QVERIFY(spin);
  spin->setFocus();
  QVERIFY(spin->hasFocus());
  spin->selectAll();
  QTest::keyClick(spin, Qt::Key_Delete);
  // The text is typed key by key, so the box must accept the unfinished and invalid states in
  // between. The comparison after it makes sure that nothing was refused or corrected while
  // typing.
  QTest::keyClicks(spin, typed);
  QCOMPARE(spin->text(), typed);
  QCOMPARE(spin->Read(), whileFocused);
  // Losing the focus is what triggers the clamping. Until then Read() gives the typed number even
  // if it is out of range, so a command started from the keyboard would see 99999.
  w->Control<QLineEdit>("txtRandSeed")->setFocus();
  QVERIFY(!spin->hasFocus());
  QCOMPARE(spin->Read(), afterLeaving);
  QCOMPARE(spin->text(), textAfter);
  // Stepping from there stays inside the range.
  spin->stepUp();
  QCOMPARE(spin->Read(), stepped);
}

void TestMainWindow::spinBoxWrittenValuesClamp() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // Values written by the program are clamped at once, without waiting for a change of focus: 2
  // and -1 become 3, and 40000 becomes 32768.
  w->SetPointCount(2);
  QCOMPARE(w->Control<TSpinEdit>("seNumPoints")->Read(), 3);
  w->SetPointCount(40000);
  QCOMPARE(w->Control<TSpinEdit>("seNumPoints")->Read(), 32768);
  w->SetPointCount(-1);
  QCOMPARE(w->Control<TSpinEdit>("seNumPoints")->text(), QString("3"));
}

void TestMainWindow::keepsWorkingAfterRefusedPointsFile() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const QString path = win->Path("too-many.txt");
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file has 40000 points against the 32768 the count box allows. The coordinates stay
    // small, x up to 499 and y up to 399, so the number of points is the only thing unusual about
    // it.
    for (int i = 0; i < 40000; ++i) f.write(QString("%1,%2\n").arg(i % 500).arg(i / 100).toUtf8());
  }
  const QImage before = win->Surface().Image().copy();
  const TPoint first = win->Ws().pcur[0];
  BoxAnswerer answer;
  QVERIFY(Drop(w, {path}));
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(win->Ws().nCount, 200);
  QCOMPARE(win->Ws().pcur[0], first);
  QVERIFY(SameImage(win->Surface().Image(), before));
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  Click(w->CommandButton("SmartDecimation"));
  // 27 is also the result for an untouched start-up ring, so the refused file left no trace in the
  // points.
  QCOMPARE(w->Control<QLabel>("lblInfo2")->text(), QString("nCount: 27"));
  QCOMPARE(answer.texts.size(), 1);
}

void TestMainWindow::keepsWorkingAfterBadPicture() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const QString path = win->Path("noise.jpg");
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("this is no picture at all, just some bytes"));
  }
  const QImage before = win->Surface().Image().copy();
  BoxAnswerer answer;
  // The drop is accepted even though the load fails: the decision to take it falls before the
  // contents are read.
  QVERIFY(Drop(w, {path}));
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(answer.icons.value(0), QMessageBox::Critical);
  QVERIFY2(answer.texts.value(0).contains("JPEG error #"), qPrintable(answer.texts.value(0)));
  QVERIFY(SameImage(win->Surface().Image(), before));
  Click(w->CommandButton("DouglasPeucker"));
  QVERIFY(win->Count(clPurple) > 0);
  QCOMPARE(answer.texts.size(), 1);
}

void TestMainWindow::keepsWorkingAfterUnwritableOutput() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // A directory where the snapshot goes fails for every user, root included.
  QFile::remove(win->Path("zzzPolyline.bmp"));
  QVERIFY(QDir(win->dir.path()).mkdir("zzzPolyline.bmp"));
  BoxAnswerer answer;
  Click(w->CommandButton("ResetPoints"));
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(answer.icons.value(0), QMessageBox::Critical);
  QVERIFY2(answer.texts.value(0).contains("zzzPolyline.bmp"), qPrintable(answer.texts.value(0)));
  // What was drawn stays; the command ended at the failure as STOP ends it,
  // so the window does not go on saying busy after the box.
  QVERIFY(win->Count(clGreen) > 1000);
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  QVERIFY(win->Ws().bStop);
  // This command writes under another name, which the directory does not block, so it has to
  // succeed without a second box.
  Click(w->CommandButton("DouglasPeucker"));
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  QVERIFY(QFile::exists(win->Path(QString("zzzDP-%1.bmp").arg(win->Ws().nCount))));
  QCOMPARE(answer.texts.size(), 1);

  // Root may write whatever the permission bits say, so this part would not fail for it and is
  // left out.
  if (geteuid() != 0) {
    // A read-only directory, where permissions are enforced.
    QFile::setPermissions(win->dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    Click(w->CommandButton("SmoothFIR"));
    // The permissions are restored before the next check, since a failing check returns at once
    // and would leave behind a directory that cannot be emptied.
    QFile::setPermissions(win->dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // SmoothFIR writes both a snapshot and a vertex file, yet one box appears: the command ends at
    // its first failure and does not try the rest.
    QCOMPARE(answer.texts.size(), 2);
    Click(w->CommandButton("SmoothFIR"));
    QVERIFY(QFile::exists(win->Path("zzzSmoothFIR-2021.bmp")));
  }
}

void TestMainWindow::startsInUnwritableDirectory() {
  // Below a regular file no one can create anything, root included.
  QTemporaryDir tmp;
  QFile blocker(QDir(tmp.path()).filePath("blocker"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString out = QDir(tmp.path()).filePath("blocker/out");
  BoxAnswerer answer;
  // The window is built directly, because the directory is the point of this test. The answerer
  // has to come first, as the box already appears inside the constructor.
  TfrmMain w(out);
  // The first snapshot fails at start-up; the ring is drawn all the same.
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(answer.icons.value(0), QMessageBox::Critical);
  QVERIFY2(answer.texts.value(0).contains("zzzPolyline.bmp"), qPrintable(answer.texts.value(0)));
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.program().ws().nCount, 200);
  QCOMPARE(w.program().surface().Pixel(kRingFirst.x, kRingFirst.y), std::optional<TColor>(clGreen));
  // An algorithm draws and commits before its outputs fail; the result stays.
  Click(w.CommandButton("DouglasPeucker"));
  QCOMPARE(answer.texts.size(), 2);
  const int kept = w.program().ws().nCount;
  QVERIFY(kept > 2 && kept < 200);
  QCOMPARE(w.Control<QLabel>("lblInfo2")->text(), QString("nCount: %1").arg(kept));
  Click(w.CommandButton("SmoothFIR"));
  QCOMPARE(answer.texts.size(), 3);
  // Smoothing moves the points but keeps their number, so the label still shows the count left by
  // DouglasPeucker.
  QCOMPARE(w.Control<QLabel>("lblInfo2")->text(), QString("nCount: %1").arg(kept));
  Hover(&w, QPoint(kRingFirst.x, kRingFirst.y));
  QVERIFY(w.Control<QLabel>("labelCurColor")->text().startsWith("P[422, 250] = "));
}

void TestMainWindow::closeReleasesWorkspace() {
  auto win = OpenWindow();
  QVERIFY(win);
  QCOMPARE(win->Ws().pinn.size(), size_t(kCapacity));
  // close() hides the window but does not delete it here, so the workspace can still be asked for
  // its size afterwards.
  QVERIFY(win->w->close());
  QCOMPARE(win->Ws().pinn.size(), size_t(0));
}

// A close during a pump stops the command and waits for it: the workspace
// stays until the command has ended, then it is released and the window
// closes.
void TestMainWindow::closeDuringACommandWaitsForItsEnd() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  w->Control<TSpinEdit>("seNumPoints")->setValue(kCapacity);
  bool asked = false, refused = false;
  size_t heldDuring = 0;
  w->SetPumpHook([&] {
    // The hook runs at many pumps, and the close must be requested once. Setting the flag before
    // close() also covers a pump that might run inside it.
    if (asked) return;
    asked = true;
    // close() returns false when the window refuses the event. The drawing loop is still on the
    // stack at this point and goes on reading the points, so releasing them now would pull the
    // data from under it.
    refused = !w->close();
    heldDuring = win->Ws().pinn.size();
  });
  Click(w->CommandButton("ResetPoints"));
  QVERIFY(asked);
  QVERIFY(refused);
  QCOMPARE(heldDuring, size_t(kCapacity));
  // The refused close was not forgotten: once the command has ended, the window closes without
  // being asked again, and the arrays are empty.
  QVERIFY(!w->isVisible());
  QCOMPARE(win->Ws().pinn.size(), size_t(0));
  QVERIFY(!w->program().Busy());
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
}

void TestMainWindow::unreachableDisplayIsNamed_data() {
  QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM; empty: unset
  QTest::addColumn<QString>("display");   // empty: a display no server holds
  QTest::addColumn<QString>("fault");
  QTest::newRow("the default platform, no server on the display")
      << ""
      << ""
      << "Qt aborted with its plugin message (exit 134)";
  QTest::newRow("xcb named, no server on the display") << "xcb"
                                                       << ""
                                                       << "the same abort";
  QTest::newRow("a display name that is none") << ""
                                               << "nonsense"
                                               << "the same abort";
}

void TestMainWindow::unreachableDisplayIsNamed() {
  QFETCH(QString, platform);
  QFETCH(QString, display);
  QFETCH(QString, fault);
  if (display.isEmpty()) {
    // A running X server holds a socket and a lock file with its number in /tmp. The search goes
    // up from 90 until neither exists, which gives a display that no local server answers.
    int n = 90;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) ||
           QFile::exists(QString("/tmp/.X%1-lock").arg(n))) {
      ++n;
    }
    display = QString(":%1").arg(n);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The test itself may run with a platform or a Wayland session set. These variables would let
  // the program start another way, so they are removed and the display alone decides.
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.remove("XDG_SESSION_TYPE");
  if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
  env.insert("DISPLAY", display);
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(PELORIN_EXE), {});
  QVERIFY(program.waitForStarted());
  if (!program.waitForFinished(30000)) {
    // The process must be ended and waited for before the QProcess object goes out of scope, as it
    // must not be destroyed with its program still running.
    program.kill();
    program.waitForFinished();
    QFAIL("the program did not end");
  }
  const QString err = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
  // An abort ends the program by a signal, which Qt reports as a crash exit; a shell would show it
  // as 128 + 6 = 134. A normal exit with a code other than 0 means that the program noticed the
  // missing display by itself.
  QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(fault + ": " + err));
  QVERIFY2(program.exitCode() != 0, qPrintable(err));
  // One line that names the display and says how to get one.
  QVERIFY2(!err.contains('\n'), qPrintable(err));
  QVERIFY2(err.contains("\"" + display + "\""), qPrintable(err));
  QVERIFY2(err.contains("xvfb-run"), qPrintable(err));
}

// After a run the label shows its measures and, with the toggle down, the
// image area paints the run's input in light gray and the realising segment
// in red over the surface; the snapshot and the probe see the surface alone.
void TestMainWindow::measuresLabelAndOverlay() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  QCOMPARE(w->Control<QLabel>("lblMeasures")->text(), QString());
  QVERIFY(w->Control<QLabel>("lblMeasures")->toolTip().contains("crossings"));
  QVERIFY(w->Control<QToolButton>("btnOverlay")->toolTip().contains("light gray"));
  QVERIFY(!w->Control<QToolButton>("btnOverlay")->isChecked());
  w->Control<TSpinEdit>("seKernelParam")->setValue(8);  // distances of several pixels
  Click(w->CommandButton("DouglasPeucker"));
  // The pointer and what is taken from it below are valid as long as this run is the last one
  // judged. ResetPoints further down clears that, so neither may be used after it.
  const RunJudgement* judged = w->program().judge().Last();
  QVERIFY(judged != nullptr);
  QCOMPARE(w->Control<QLabel>("lblMeasures")->text(),
           QString::fromStdString(MeasuresText(judged->measures)));
  QVERIFY(w->Control<QLabel>("lblMeasures")->text().startsWith("Hausdorff "));
  QCOMPARE(w->Control<QLabel>("lblMeasures")->font(), w->font());
  const QString snapshot = QString::fromStdString(CountSnapshotName("zzzDP-", win->Ws().nCount));
  // The bytes are kept from a run made with the overlay off, for comparison with a later run. A
  // file that cannot be opened gives an empty array, which the next check reports.
  const QByteArray snapshotOff = [&] {
    QFile f(win->Path(snapshot));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  QVERIFY(!snapshotOff.isEmpty());
  // Converted to a format without transparency, so that equal colours also have equal pixel values
  // in the loop below.
  const QImage surface =
      win->Surface().Image().copy(0, 0, 500, 500).convertToFormat(QImage::Format_RGB32);
  QVERIFY(SameImage(win->Shown(), surface));

  // The key clicks the toggle wherever the focus is, and types nothing.
  w->Control<QLineEdit>("txtRandSeed")->setFocus();
  QTest::keyClick(w->Control<QLineEdit>("txtRandSeed"), Qt::Key_H, Qt::ControlModifier);
  QVERIFY(w->Control<QToolButton>("btnOverlay")->isChecked());
  QCOMPARE(w->Control<QLineEdit>("txtRandSeed")->text(), QString("2021"));
  const QImage on = win->Shown();
  const QColor gray(192, 192, 192), red(255, 0, 0);
  // Only the overlay's two colours change, and both appear.
  int grays = 0, reds = 0;
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 500; ++x) {
      // Pixels that equal the surface are passed over; what remains must be one of the two overlay
      // colours, so any other change fails with its position.
      if (on.pixel(x, y) == surface.pixel(x, y)) continue;
      const QColor c = on.pixelColor(x, y);
      QVERIFY2(c == gray || c == red, qPrintable(QString("(%1, %2)").arg(x).arg(y)));
      (c == gray ? grays : reds)++;
    }
  }
  QVERIFY2(grays > 500, qPrintable(QString::number(grays)));
  // The surface has no such gray of its own, so the gray counted above comes from the overlay.
  QCOMPARE(test_support::CountColour(surface, 0xC0C0C0), 0);
  QVERIFY(reds > 0);
  // Red at both ends of the realising segment: a point of the input and its
  // nearest point on the result.
  const DirectedDistance& d = judged->measures.hausdorff.Max();
  // A distance of a pixel or less would put both ends on nearly the same spot, and the check of
  // the two ends would be worth little.
  QVERIFY(d.value > 1);
  for (const PointF& p : {d.from, d.to}) {
    bool near = false;
    // A square of 9 by 9 pixels around each end allows for rounding of the fractional coordinates
    // to pixels.
    for (int y = int(p.y) - 4; y <= int(p.y) + 4; ++y) {
      for (int x = int(p.x) - 4; x <= int(p.x) + 4; ++x) near = near || on.pixelColor(x, y) == red;
    }
    QVERIFY2(near, qPrintable(QString("no red near (%1, %2)").arg(p.x).arg(p.y)));
  }
  // The probe over the red reports the surface.
  const QPoint end(int(d.from.x), int(d.from.y));
  Hover(w, end);
  const TColor under = *win->Pixel(end.x(), end.y());
  QCOMPARE(w->Control<QFrame>("panelCurColor")->palette().color(QPalette::Window),
           QColor(RedOf(under), GreenOf(under), BlueOf(under)));

  // The same run with the overlay down writes the same snapshot, byte for byte.
  QFile::remove(win->Path(snapshot));
  // ResetPoints brings back the original input, so the second DouglasPeucker run is the same as
  // the first. It also drops the judgement, and with it the label and the overlay, although the
  // toggle stays down.
  Click(w->CommandButton("ResetPoints"));
  QCOMPARE(w->Control<QLabel>("lblMeasures")->text(), QString());
  QVERIFY(w->program().judge().Last() == nullptr);
  // A cleared overlay paints nothing.
  QVERIFY(SameImage(win->Shown(), win->Surface().Image().copy(0, 0, 500, 500)));
  Click(w->CommandButton("DouglasPeucker"));
  QFile f(win->Path(snapshot));
  QVERIFY(f.open(QIODevice::ReadOnly));
  // The toggle was up for the first run and is down for this one. Equal bytes show that the
  // overlay is painted by the image area alone and does not reach the snapshot.
  QVERIFY(f.readAll() == snapshotOff);
  QVERIFY(!SameImage(win->Shown(), win->Surface().Image().copy(0, 0, 500, 500)));

  // Off again: the surface alone.
  QTest::keyClick(w, Qt::Key_H, Qt::ControlModifier);
  QVERIFY(!w->Control<QToolButton>("btnOverlay")->isChecked());
  QVERIFY(SameImage(win->Shown(), win->Surface().Image().copy(0, 0, 500, 500)));
}

void TestMainWindow::measuresLabelFollowsTheDataSetName_data() {
  QTest::addColumn<QString>("dataSet");
  QTest::addColumn<QString>("measures");
  QTest::addColumn<QString>("place");  // "its row", "beside" or "below"
  QTest::addColumn<QString>("fault");
  // The escapes for the middle dot become UTF-8 bytes in the literal, so the text is decoded as
  // UTF-8.
  const QString usual = QString::fromUtf8(
      "Hausdorff 4.12 px (4.12 / 2.30) \u00b7 mean 1.03 \u00b7 rms 1.40 \u00b7 length -3.2 % "
      "\u00b7 "
      "area -0.8 % \u00b7 0 crossings");
  const QString wide = QString::fromUtf8(
      "Hausdorff 14.12 px (14.12 / 12.30) \u00b7 mean 11.03 \u00b7 rms 11.40 \u00b7 length -13.2 % "
      "\u00b7 "
      "area -10.8 % \u00b7 12 crossings \u00b7 3 touchings");
  QTest::newRow("the caption at start-up") << "lblDataSet" << usual << "its row"
                                           << "the measures moved although the name left room";
  QTest::newRow("two-digit figures and touchings") << "lblDataSet" << wide << "its row"
                                                   << "the widest usual text did not fit the row";
  QTest::newRow("a path of 40 characters")
      << "/home/someone/curves/measured/points.txt" << usual << "beside"
      << "the measures covered the end of the name";
  // Three parts of 60 letters make 4 + 3 * 61 = 187 characters, which need more than one row.
  QString path = "/tmp";
  for (int i = 0; i < 3; ++i) path += "/" + QString(60, QChar('a' + i));
  QTest::newRow("a path that wraps") << path << usual << "below"
                                     << "the measures were put into the rows of a wrapped name";
  QTest::newRow("measures longer than a row")
      << "lblDataSet" << usual + " " + usual + " " + usual << "below"
      << "a text too long for the rest of the row was cut";
}

void TestMainWindow::measuresLabelFollowsTheDataSetName() {
  QFETCH(QString, dataSet);
  QFETCH(QString, measures);
  QFETCH(QString, place);
  QFETCH(QString, fault);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // The name is set first and the measures after it, since the place of the measures depends on
  // how much of the row the name has used.
  w->SetLabel(LabelId::DataSet, dataSet.toStdString());
  w->SetLabel(LabelId::Measures, measures.toStdString());
  QApplication::processEvents();
  const QRect name = w->Control<QLabel>("lblDataSet")->geometry(),
              shown = w->Control<QLabel>("lblMeasures")->geometry();
  // Whatever the place, the rows of the label together must give the full text.
  QCOMPARE(RowsOf(w->Control<QLabel>("lblMeasures")).join(QString()), measures);
  if (place == "its row") QCOMPARE(shown.topLeft(), QPoint(200, 715));
  if (place == "beside") {
    QVERIFY2(shown.left() > name.right() && shown.top() == 715, qPrintable(fault));
  }
  // bottom() is the name's last row, so this alone would allow one shared row; the overlap check
  // after it rules that out.
  if (place == "below") QVERIFY2(shown.top() >= name.bottom(), qPrintable(fault));
  QCOMPARE(LayoutFaults(w), QStringList{});
  // The data set name wraps as it does without the measures.
  w->SetLabel(LabelId::Measures, "");
  // Emptying the measures must leave the name's rectangle unchanged, so the name never gives up
  // room to the text beside it.
  QCOMPARE(w->Control<QLabel>("lblDataSet")->geometry(), name);
}

// Supplies main() with the application object and the run of the slots. As the class is defined in
// a source file, the meta object code generated for it has to be included at the end, after the
// class is known.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
