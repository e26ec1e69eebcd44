// The window's everyday conveniences end to end, offscreen: the undo and
// redo keys, Open (Ctrl+O and the InitFromFile menu) and Save as (Ctrl+S)
// through their dialogs, keys during a pump, and the tooltips.

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "WindowFixture.h"
#include "actions/Commands.h"
#include "actions/SaveResult.h"
#include "ui/Keys.h"
#include "ui/Layout.h"
#include "ui/SpinEdit.h"

using namespace pelorin;
using namespace pelorin::testing;

namespace {

// A table's text (UTF-8) as the widgets hold it.
QString Text(std::string_view text) {
  // The length is passed on because a string_view need not end in a NUL.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What the user sees of a result.
struct Seen {
  QImage image;
  QStringList labels;
  QStringList vertices;
  QString pointCount;
  QString seed;
  // Compares every member, so a field added here joins all the before-and-after checks by itself.
  bool operator==(const Seen&) const = default;
};

// Shown() comes first in the braces, which are evaluated left to right, so pending events are
// handled before any text is read.
Seen Look(Window& win) {
  TfrmMain* w = win.w.get();
  Seen s{
      win.Shown(), {}, win.Lines(ListId::Vertices), w->seNumPoints->text(), w->txtRandSeed->text()};
  // The order matters to callers that index the list: labels[1] is lblInfo2.
  for (QLabel* l : {w->lblInfo1, w->lblInfo2, w->lblInfo3, w->lblInfo4, w->lblDataSet})
    s.labels << l->text();
  return s;
}

// What the dialog's own OK button does (QFileDialog's accept is protected).
void Accept(QFileDialog* d) { static_cast<QDialog*>(d)->accept(); }

// For failure messages only: the image, the vertices and the seed are left out, so two unequal
// results can print the same text.
QString Describe(const Seen& s) { return s.labels.join(" | ") + " | count " + s.pointCount; }

// The key goes to the widget with the focus, so an edit box gets it before the window does, as
// with real typing. With no focus anywhere it goes to the window.
void Press(TfrmMain* w, Qt::Key key, Qt::KeyboardModifiers mods) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target != nullptr ? target : w, key, mods);
}

// Answers the next modal file dialog: answer gets it (and accepts or
// rejects it itself). Armed before the action that opens it.
void OnDialog(std::function<void(QFileDialog*)> answer) {
  // The zero-delay timer fires only once an event loop runs, which is the dialog's own while it is
  // open. The answer is captured by value because it runs after OnDialog has returned.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    answer(dialog);
  });
}

QString WritePoints(Window& win, const QString& name, const std::string& text) {
  const QString path = win.Path(name);
  // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end of this
  // statement, so the file is complete when the path is returned.
  std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << text;
  return path;
}

// The points of every path of an SVG.
QList<QList<QPoint>> SvgPaths(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives no paths, which fails a comparison with any expected path.
  if (!f.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&f);
  QList<QList<QPoint>> paths;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QStringLiteral("path"))
      continue;
    QList<QPoint> points;
    for (const QString& step :
         xml.attributes().value("d").toString().split(' ', Qt::SkipEmptyParts)) {
      // The command letter is cut off before the split: "M10,20" becomes "10" and "20", the point
      // (10, 20). A coordinate that is no whole number reads as 0.
      const QStringList xy = step.mid(1).split(',');
      points << QPoint(xy.value(0).toInt(), xy.value(1).toInt());
    }
    paths << points;
  }
  return paths;
}

QList<QPoint> ResultPoints(Window& win) {
  QList<QPoint> points;
  // Only the first nCount entries of pcur are taken as the result.
  for (int i = 0; i < win.Ws().nCount; ++i)
    points << QPoint(win.Ws().pcur[i].x, win.Ws().pcur[i].y);
  return points;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data adds rows. Every test opens its own window on a fresh temporary directory, so files and
// undo levels do not pass from one to the next.
class TestEveryday : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test, on the application object that QTEST_MAIN has made.
  void initTestCase() { InitApplication(*qApp); }

  void undoAndRedoKeys_data();
  void undoAndRedoKeys();
  void undoOfADroppedFile();
  void undoKeyInAnEditBoxUndoesTheTyping_data();
  void undoKeyInAnEditBoxUndoesTheTyping();
  void undoOfAStrokePutsDrawModeUp();
  void keysDuringAPumpAreIgnored();
  void openKeyLoadsTheChosenFile();
  void openMenu_data();
  void openMenu();
  void openKeepsTheBytesOfAName();
  void saveKey_data();
  void saveKey();
  void saveCancelledWritesNothing();
  void saveOverAFileAsksFirst();
  void saveErrorIsShownInTheErrorBox();
  void tooltips();
};

void TestEveryday::undoAndRedoKeys_data() {
  QTest::addColumn<int>("redoKey");
  QTest::addColumn<int>("redoMods");
  QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
  QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
}

// Builds three states (ring, decimated, simplified), walks back through both undo levels and
// forward again, and compares all the user sees at each stop.
void TestEveryday::undoAndRedoKeys() {
  QFETCH(int, redoKey);
  QFETCH(int, redoMods);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const Seen ring = Look(*win);
  Click(w->CommandButton("SmartDecimation"));
  const Seen decimated = Look(*win);
  Click(w->CommandButton("DouglasPeucker"));
  const Seen simplified = Look(*win);
  // If both commands left the same view, the checks below could pass with an undo that did
  // nothing.
  QVERIFY(!(decimated == simplified));

  Press(w, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY2(Look(*win) == decimated, qPrintable(Describe(Look(*win))));
  Press(w, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY2(Look(*win) == ring, qPrintable(Describe(Look(*win))));
  Press(w, Qt::Key(redoKey), Qt::KeyboardModifiers(redoMods));
  QVERIFY2(Look(*win) == decimated, qPrintable(Describe(Look(*win))));
  Press(w, Qt::Key(redoKey), Qt::KeyboardModifiers(redoMods));
  QVERIFY2(Look(*win) == simplified, qPrintable(Describe(Look(*win))));
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
}

void TestEveryday::undoOfADroppedFile() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const Seen ring = Look(*win);
  // Drop only tells whether the drag was accepted; that the file was loaded shows in the point
  // count, three lines giving 3.
  QVERIFY(Drop(w, {WritePoints(*win, "three.txt", "10,10\n200,40\n90,300\n")}));
  QCOMPARE(w->seNumPoints->value(), 3);
  Press(w, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY2(Look(*win) == ring, qPrintable(Describe(Look(*win))));
  QCOMPARE(w->seNumPoints->value(), 200);
  // The file name goes back too: InitFromFile reloads the default file.
  QCOMPARE(QString::fromStdString(win->Ws().dataFileName), QString());
}

void TestEveryday::undoKeyInAnEditBoxUndoesTheTyping_data() {
  // The typed column is the whole text expected after a 7 is added at the end: a seed box holding
  // "2021" must then read "20217".
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("typed");
  QTest::newRow("the seed box") << "txtRandSeed"
                                << "20217";
  QTest::newRow("a spin box") << "seKernelParam"
                              << "27";
}

void TestEveryday::undoKeyInAnEditBoxUndoesTheTyping() {
  QFETCH(QString, box);
  QFETCH(QString, typed);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // Gives the history one level, so that a Ctrl+Z reaching the window instead of the box would
  // have something to undo.
  Click(w->CommandButton("DouglasPeucker"));
  const Seen simplified = Look(*win);
  QWidget* edit = w->findChild<QWidget*>(box);
  QVERIFY(edit != nullptr);
  // Line edits and spin boxes share no base class with a text(), so the box is asked by its real
  // type.
  auto text = [edit] {
    if (auto* l = qobject_cast<QLineEdit*>(edit)) return l->text();
    return qobject_cast<QAbstractSpinBox*>(edit)->text();
  };
  const QString before = text();
  w->activateWindow();
  edit->setFocus();
  // Focus arrives through events, so it is waited for; Press sends its key to whatever has the
  // focus.
  QTRY_COMPARE(QApplication::focusWidget(), edit);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "7");
  QCOMPARE(text(), typed);
  Press(w, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(text(), before);
  QCOMPARE(w->lblInfo2->text(), simplified.labels[1]);
  QVERIFY(SameImage(win->Shown(), simplified.image));
  // Still one level: the undo took back the typing and not the DouglasPeucker step.
  QCOMPARE(w->program().history().UndoLevels(), 1);
  // Ctrl+S is no typing key: the box leaves it to the window.
  bool asked = false;
  // Notes that a file was asked for and hands back an empty choice.
  w->SetFileChooser([&asked](QFileDialog&) {
    asked = true;
    return TfrmMain::FileChoice{};
  });
  Press(w, Qt::Key_S, Qt::ControlModifier);
  QVERIFY(asked);
}

void TestEveryday::undoOfAStrokePutsDrawModeUp() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const Seen ring = Look(*win);
  Click(w->btnDrawMode);
  // Six moves with the left button held, from (100, 150) to (200, 175). No release is sent, so the
  // stroke is still open when the undo key comes.
  for (int i = 0; i < 6; ++i) Move(w, QPoint(100 + 20 * i, 150 + 5 * i), Qt::LeftButton);
  // Undone halfway through the stroke: the ring is back, the toggle up, and
  // further moves draw nothing.
  Press(w, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(!w->btnDrawMode->isChecked());
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  QVERIFY2(Look(*win) == ring, qPrintable(Describe(Look(*win))));
  // The button still counts as held here, as for a user who has not let go yet.
  Move(w, QPoint(300, 300), Qt::LeftButton);
  QVERIFY(SameImage(win->Shown(), ring.image));
  QCOMPARE(win->Ws().nCount, 200);
}

// Sends every key but Stop from inside a running command, then checks that no dialog was asked for
// and that the history holds just the two commands.
void TestEveryday::keysDuringAPumpAreIgnored() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // Leaves a level to undo, so an undo key that got through during the pump would show in the
  // counts below.
  Click(w->CommandButton("DouglasPeucker"));
  int dialogs = 0;
  w->SetFileChooser([&dialogs](QFileDialog&) {
    ++dialogs;
    return TfrmMain::FileChoice{};
  });
  bool sent = false;
  w->SetPumpHook([&] {
    if (sent) return;
    // Set before the first key goes out, so a hook call made while the keys are being sent returns
    // at once.
    sent = true;
    for (const Key& k : Keys()) {
      // Stop is left out because the command has to reach its end for the level count to hold.
      if (k.action == KeyAction::Stop) continue;
      // A key sequence can hold several combinations; the first one is pressed.
      const QKeyCombination c = QKeySequence(Text(k.sequence))[0];
      QTest::keyClick(w, c.key(), c.keyboardModifiers());
    }
  });
  Click(w->CommandButton("SmartDecimation"));
  // The hook holds references to this function's locals, so it is taken off as soon as the command
  // is done.
  w->SetPumpHook(nullptr);
  QVERIFY(sent);
  QCOMPARE(dialogs, 0);
  // SmartDecimation ran to its end as one level on top of DouglasPeucker's.
  QCOMPARE(w->program().history().UndoLevels(), 2);
  // A redo level here would mean that an undo key had taken effect.
  QCOMPARE(w->program().history().RedoLevels(), 0);
}

void TestEveryday::openKeyLoadsTheChosenFile() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const QString file = WritePoints(*win, "four.txt", "10,10\n300,20\n300,300\n20,310\n");
  OnDialog([file](QFileDialog* d) {
    QCOMPARE(d->nameFilters(),
             QStringList(
                 {"Points files (*.txt)", "Pictures (*.jpg *.jpe *.jpeg *.bmp)", "All files (*)"}));
    QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
    d->selectFile(file);
    Accept(d);
  });
  // Returns only after the dialog has closed, so the checks below see the loaded file.
  Press(w, Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(win->Ws().nCount, 4);
  QCOMPARE(w->seNumPoints->value(), 4);
  QCOMPARE(QString::fromStdString(win->Ws().dataFileName), file);
  QCOMPARE(w->lblDataSet->text(), file);
  // (300, 20) is the file's second point: the new points were drawn as well as loaded.
  QCOMPARE(win->Pixel(300, 20), std::optional<TColor>(clGreen));
}

void TestEveryday::openMenu_data() {
  QTest::addColumn<bool>("accept");
  QTest::newRow("a picture chosen") << true;
  QTest::newRow("cancelled") << false;
}

void TestEveryday::openMenu() {
  QFETCH(bool, accept);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->CommandButton("DouglasPeucker"));
  const Seen before = Look(*win);
  const QString picture = win->Path("pic.bmp");
  QVERIFY(SavePicture(picture.toStdString(), FlatImage(300, 200, PackRGB(0, 128, 128)), "BMP"));
  QString menuText;
  // Two timers, one inside the other: the first fires while the menu is open, the second while the
  // dialog is. Arming OnDialog before the menu opened would let it fire too early, with no dialog
  // to find.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QVERIFY(!menu->actions().isEmpty());
    menuText = menu->actions().front()->text();
    OnDialog([accept, picture](QFileDialog* d) {
      if (!accept) {
        d->reject();
        return;
      }
      d->selectFile(picture);
      Accept(d);
    });
    // Return triggers the highlighted entry, so the first one is highlighted before the key is
    // sent.
    menu->setActiveAction(menu->actions().front());
    QTest::keyClick(menu, Qt::Key_Return);
  });
  const QPoint at(10, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->cmdInitFromFile->mapToGlobal(at));
  // Menu and dialog both run inside this call, so menuText is filled in when it returns.
  QCoreApplication::sendEvent(w->cmdInitFromFile, &event);
  QCOMPARE(menuText, QString::fromUtf8("Open points file or picture\u2026"));
  if (accept) {
    // The surface takes on the picture's size, and (150, 100) is the middle of its single colour.
    QCOMPARE(win->Surface().Image().size(), QSize(300, 200));
    QCOMPARE(win->Pixel(150, 100), std::optional<TColor>(PackRGB(0, 128, 128)));
  } else {
    // A cancelled dialog changes nothing the user sees, and the one undo level is still
    // DouglasPeucker's.
    QVERIFY2(Look(*win) == before, qPrintable(Describe(Look(*win))));
    QCOMPARE(w->program().history().UndoLevels(), 1);
  }
}

void TestEveryday::openKeepsTheBytesOfAName() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // A Latin-1 name, which a native dialog hands over percent-encoded.
  const std::string dir = QFile::encodeName(win->dir.path()).toStdString();
  // The byte E9 followed by a dot is not valid UTF-8, so the name survives only if its bytes are
  // never decoded and encoded again on the way.
  const std::string bytes = dir + "/caf\xe9.txt";
  std::ofstream(bytes, std::ios::binary) << "10,10\n200,10\n200,200\n10,200\n30,30\n";
  // The slashes are kept and the odd byte becomes %E9, so the URL ends in /caf%E9.txt.
  const QUrl url =
      QUrl::fromEncoded("file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/"));
  w->SetFileChooser([url](QFileDialog&) { return TfrmMain::FileChoice{url, QString()}; });
  Press(w, Qt::Key_O, Qt::ControlModifier);
  // Both values are copied before the file is removed, and checked only afterwards: a failed
  // QCOMPARE leaves the function at once and would skip the removal.
  const std::string loaded = win->Ws().dataFileName;
  const int count = win->Ws().nCount;
  // The directory cannot remove a name it cannot spell.
  std::filesystem::remove(bytes);
  QCOMPARE(loaded, bytes);
  QCOMPARE(count, 5);
}

void TestEveryday::saveKey_data() {
  // The type picked in the dialog, the name typed, and the file that must appear. In the last row
  // the two disagree: Vertices is picked but "shot.png" is typed, and the name wins.
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::newRow("vertices text, the extension added") << int(ResultFormat::Vertices) << "mine"
                                                      << "mine.txt";
  QTest::newRow("CSV, the extension added") << int(ResultFormat::Csv) << "mine"
                                            << "mine.csv";
  QTest::newRow("SVG, the extension added") << int(ResultFormat::Svg) << "mine"
                                            << "mine.svg";
  QTest::newRow("PNG, the extension added") << int(ResultFormat::Png) << "mine"
                                            << "mine.png";
  QTest::newRow("an extension typed decides") << int(ResultFormat::Vertices) << "shot.png"
                                              << "shot.png";
}

void TestEveryday::saveKey() {
  QFETCH(int, format);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->CommandButton("DouglasPeucker"));
  // An empty folder of its own, so that the count of one file below proves that nothing else was
  // written beside the result.
  const QString folder = win->Path("saved");
  QVERIFY(QDir().mkpath(folder));
  const ResultFormatRow& row = ResultFormatOf(ResultFormat(format));
  // Must match the dialog's list entry letter for letter, because findText looks for the exact
  // text.
  const QString filter = Text(row.name) + " (*" + Text(row.extension) + ")";
  OnDialog([&](QFileDialog* d) {
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(d->nameFilters().size(), int(std::size(kResultFormats)));
    // As a user picks it: in the dialog's type list.
    auto* types = d->findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types != nullptr);
    const int index = types->findText(filter);
    QVERIFY(index >= 0);
    types->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which a user's pick does, so it is
    // emitted by hand for the dialog to take up the filter.
    emit types->activated(index);
    d->setDirectory(folder);
    d->selectFile(typed);
    Accept(d);
  });
  Press(w, Qt::Key_S, Qt::ControlModifier);
  const QString path = QDir(folder).filePath(written);
  QVERIFY2(QFile::exists(path), qPrintable(QDir(folder).entryList().join(", ")));
  QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
  // Taken from the written name and not from the row's format: for "shot.png" the PNG branch below
  // is the one to check.
  const ResultFormat saved = ResultFormatOfName(written.toStdString()).value();
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The vertices.txt in the window's output directory is the reference: a text save must equal it
  // byte for byte.
  QFile vertices(win->Path("vertices.txt"));
  QVERIFY(vertices.open(QIODevice::ReadOnly));
  switch (saved) {
    case ResultFormat::Vertices:
      QCOMPARE(bytes, vertices.readAll());
      break;
    case ResultFormat::Csv: {
      // A header line, then one line per point, all ending in CR LF: the point (10, 20) gives
      // "10,20\r\n".
      QByteArray expected = "x,y\r\n";
      for (const QPoint& p : ResultPoints(*win))
        expected += QByteArray::number(p.x()) + "," + QByteArray::number(p.y()) + "\r\n";
      QCOMPARE(bytes, expected);
      break;
    }
    case ResultFormat::Svg:
      // Exactly one path, passing the result's points in order.
      QCOMPARE(SvgPaths(path), QList<QList<QPoint>>{ResultPoints(*win)});
      break;
    case ResultFormat::Png:
      // The decoded pixels are compared, not the file's bytes, since the image formats may differ.
      QVERIFY(SameImage(QImage::fromData(bytes, "PNG"), win->Surface().Image()));
      break;
  }
}

void TestEveryday::saveCancelledWritesNothing() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  Click(w->CommandButton("SmoothFIR"));
  const Seen before = Look(*win);
  // Listed after the command, so the files SmoothFIR itself writes are already in it and only the
  // save could add one.
  const QStringList files = QDir(win->dir.path()).entryList(QDir::Files);
  OnDialog([](QFileDialog* d) { d->reject(); });
  Press(w, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(QDir(win->dir.path()).entryList(QDir::Files), files);
  QVERIFY(Look(*win) == before);
  QCOMPARE(w->program().history().UndoLevels(), 1);
}

void TestEveryday::saveOverAFileAsksFirst() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  const QString path = win->Path("kept.svg");
  // The short text marks the file: it must still be there after the refusal.
  WritePoints(*win, "kept.svg", "mine");
  // The path is handed back without the dialog being accepted, so the question below comes from
  // the window and not from the dialog.
  w->SetFileChooser([path](QFileDialog&) {
    return TfrmMain::FileChoice{QUrl::fromLocalFile(path), QString()};
  });
  BoxAnswerer boxes;  // the default answer: No
  Press(w, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(boxes.texts, QStringList{"\"" + path + "\" already exists. Replace it?"});
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("mine"));
}

void TestEveryday::saveErrorIsShownInTheErrorBox() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // The folder is never made, so the file cannot be created.
  const QString path = win->Path("no-such-folder/r.csv");
  w->SetFileChooser([path](QFileDialog&) {
    return TfrmMain::FileChoice{QUrl::fromLocalFile(path), QString()};
  });
  // Has to live before the key is pressed, because the box blocks Press until it is answered.
  BoxAnswerer boxes;
  Press(w, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(boxes.texts.size(), 1);
  // Only the start is compared; the reason after the path is left open and is printed on failure.
  QVERIFY2(boxes.texts[0].startsWith("Cannot create file \"" + path + "\". "),
           qPrintable(boxes.texts[0]));
  QCOMPARE(boxes.icons[0], QMessageBox::Critical);
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  // And the window goes on.
  Click(w->CommandButton("DouglasPeucker"));
  // DouglasPeucker leaves 175 of the starting ring's 200 points, so the failed save has not
  // disturbed the data.
  QCOMPARE(win->Ws().nCount, 175);
}

void TestEveryday::tooltips() {
  auto win = OpenWindow();
  QVERIFY(win);
  TfrmMain* w = win->w.get();
  // Looks among the window's direct children only. A control that is not there gives "<missing>",
  // which fails the startsWith and contains checks and shows up in their messages.
  auto tip = [w](std::string_view name) {
    QWidget* c = w->findChild<QWidget*>(Text(name), Qt::FindDirectChildrenOnly);
    return c == nullptr ? QString("<missing>") : c->toolTip();
  };
  // Every control has one; each button's caption is its command row's.
  for (const Command& c : Commands()) {
    // Commands without a button have no control to carry a tooltip or caption.
    if (!c.HasButton()) continue;
    QVERIFY2(!tip(c.button).isEmpty(), c.button.data());
    QVERIFY(tip(c.button).startsWith(Text(c.summary)));
    QCOMPARE(w->CommandButton(c.name)->text(), Text(c.caption));
  }
  for (const layout::Control& c : layout::Controls())
    QVERIFY2(!tip(c.name).isEmpty(), c.name.data());
  // KernelParam: what it means to every command that reads it, on the box
  // and on its caption.
  int readers = 0;
  for (const Command& c : Commands()) {
    for (const SettingRead& r : c.reads) {
      // Other kinds of setting, and other spin boxes, are passed over.
      if (r.kind != SettingRead::Kind::Spin || r.spin != SpinSetting::KernelParam) continue;
      ++readers;
      const QString line = Text(c.name) + ": " + Text(r.meaning);
      QVERIFY2(tip("seKernelParam").contains(line), qPrintable(tip("seKernelParam")));
      QVERIFY2(tip("Label3").contains(line), qPrintable(tip("Label3")));
    }
  }
  // Without a single reader the loop above would check nothing and still pass.
  QVERIFY(readers > 0);
  // The keys: all on the image area, each also on its control.
  for (const Key& k : Keys()) {
    const QString seq = Text(k.sequence);
    QVERIFY2(tip(kKeyListControl).contains(seq), qPrintable(seq));
    // Not every key has a control of its own; those without one appear only in the full list.
    if (!k.control.empty()) QVERIFY2(tip(k.control).contains(seq), qPrintable(seq));
  }
}

// Makes main() with a QApplication and runs the slots. The moc output is included below because
// the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestEveryday)
#include "test_everyday.moc"
