// The real window after refused input: a refused points file, a bad picture
// and an unwritable output directory each end in a box that the test
// answers, leave the window's labels, lists and surface as they were, and
// the next click works. Spin-box texts TryParseInt (io/IntegerSyntax.h)
// refuses act as the box's minimum. A pipe at the first snapshot's name does
// not keep the window from appearing, running out of memory gets a sentence,
// the program writes into its own folder whatever its name's bytes, its file
// dialogs start where they can list, and a long save shows its progress.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <climits>
#include <memory>
#include <new>
#include <string>

#include "actions/FileNames.h"
#include "tests/faults/FaultFiles.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/TempDir.h"
#include "tests/ui/WindowFixture.h"
#include "ui/SpinEdit.h"
#include "ui/uMain.h"
#include "ui/workbench/CurveView.h"
#include "ui/workbench/DistanceRamp.h"

using namespace pelorin;

namespace {

using test_support::BoxAnswerer;
using testing::Click;
using testing::Drop;
using testing::OpenWindow;
using testing::Window;

// Everything of the window that a refused input must leave alone.
struct Shown {
  QStringList labels;
  std::vector<std::string> points, vertices;
  QImage surface;
  int nCount = 0;
  std::vector<TPoint> pcur;

  static Shown Of(TfrmMain* w) {
    Shown s;
    for (QLabel* l : {w->Control<QLabel>("lblInfo1"), w->Control<QLabel>("lblInfo2"),
                      w->Control<QLabel>("lblInfo3"), w->Control<QLabel>("lblInfo4"),
                      w->Control<QLabel>("lblDataSet")})
      s.labels << l->text();
    s.points = w->ListLines(ListId::Points);
    s.vertices = w->ListLines(ListId::Vertices);
    s.surface = w->program().surface().Image().copy();
    s.nCount = w->program().ws().nCount;
    s.pcur.assign(w->program().ws().pcur.begin(), w->program().ws().pcur.begin() + s.nCount);
    return s;
  }
  bool operator==(const Shown& o) const {
    return labels == o.labels && points == o.points && vertices == o.vertices &&
           surface == o.surface && nCount == o.nCount && pcur == o.pcur;
  }
};

void Write(const QString& path, const std::string& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// DouglasPeucker, clicked, runs and writes its snapshot without a box.
void ExpectNextClickWorks(Window& o, BoxAnswerer& answer) {
  const auto boxes = answer.texts.size();
  Click(o.w->CommandButton("DouglasPeucker"));
  QCOMPARE(answer.texts.size(), boxes);
  const int n = o.w->program().ws().nCount;
  QCOMPARE(o.w->Control<QLabel>("lblInfo2")->text(), QString("nCount: %1").arg(n));
  QVERIFY(QFile::exists(o.Path(QString::fromStdString(CountSnapshotName("zzzDP-", n)))));
  QCOMPARE(o.w->CurrentCursor(), CursorKind::Default);
}

}  // namespace

class TestWindowFaults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitApplication(*qApp); }
  void refusedPointsFile_data();
  void refusedPointsFile();
  void badPicture();
  void unwritableOutputDirectory();
  void runsRecordTakenByADirectory();
  void badSpinTexts_data();
  void badSpinTexts();
  void namedPipeAtTheStartUpSnapshot();
  void outOfMemoryInACommand();
  void programInAFolderNamedInLatin1();
  void droppedFileNamedInAnyBytes_data();
  void droppedFileNamedInAnyBytes();
  void dialogsOfAProgramInAnyFolder_data();
  void dialogsOfAProgramInAnyFolder();
  void longSaveShowsProgressWithCancel();
  void longPathInAnErrorBoxFitsTheScreen();
  void workbenchViewAtExtremes();
};

void TestWindowFaults::refusedPointsFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("boxText");
  QTest::addColumn<bool>("error");
  QTest::newRow("one item past the capacity") << "over"
                                              << "32769" << false;
  QTest::newRow("a named pipe with no writer") << "fifo"
                                               << "Not a regular file" << true;
}

void TestWindowFaults::refusedPointsFile() {
  QFETCH(QString, kind);
  QFETCH(QString, boxText);
  QFETCH(bool, error);
  auto o = OpenWindow();
  QVERIFY(o);
  TfrmMain* w = o->w.get();
  // A first load, so that the lists and the data set label hold something to lose.
  const QString first = o->Input("first.txt");
  Write(first, "10,10\n400,30\n250,450\n");
  BoxAnswerer answer;
  QVERIFY(Drop(w, {first}));
  QCOMPARE(w->program().ws().nCount, 3);
  Click(w->CommandButton("SmoothFIR"));
  QCOMPARE(answer.texts.size(), 0);

  const QString path = o->Input("refused.txt");
  if (kind == "over") {
    std::string text;
    for (int i = 0; i < 32769; ++i)
      text += std::to_string(i % 500) + "," + std::to_string(i / 100) + "\n";
    Write(path, text);
  } else {
    QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);
  }
  const Shown before = Shown::Of(w);
  QVERIFY(Drop(w, {path}));

  QCOMPARE(answer.texts.size(), 1);
  QVERIFY2(answer.texts[0].contains(boxText), qPrintable(answer.texts[0]));
  QCOMPARE(answer.icons[0], error ? QMessageBox::Critical : QMessageBox::NoIcon);
  QVERIFY(Shown::Of(w) == before);
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  ExpectNextClickWorks(*o, answer);
}

void TestWindowFaults::badPicture() {
  auto o = OpenWindow();
  QVERIFY(o);
  TfrmMain* w = o->w.get();
  const QString path = o->Input("huge.jpg");
  Write(path, faults::JpegDeclaring(faults::JpegBytes(64, 48), 65000, 65000));
  const Shown before = Shown::Of(w);
  BoxAnswerer answer;
  QVERIFY(Drop(w, {path}));
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(answer.icons[0], QMessageBox::Critical);
  QCOMPARE(answer.texts[0], QString("JPEG image too large: 65000 x 65000 pixels (limit 40000000)"));
  QVERIFY(Shown::Of(w) == before);
  ExpectNextClickWorks(*o, answer);
}

void TestWindowFaults::unwritableOutputDirectory() {
  // The output directory is a path below a regular file: every write fails,
  // for root too, from the first snapshot at start-up on.
  QTemporaryDir base;
  const QString plain = QDir(base.path()).filePath("plain");
  Write(plain, "x");
  const QString out = plain + "/out";
  BoxAnswerer answer;
  auto o = OpenWindow(out);
  QVERIFY(o != nullptr);
  TfrmMain* w = o->w.get();
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(answer.texts[0],
           QString("Cannot create file \"%1/zzzPolyline.bmp\". Not a directory").arg(out));
  // The ring was drawn and made current before the save failed.
  QCOMPARE(w->program().ws().nCount, 200);
  QVERIFY(faults::CountColour(w->program().surface().Image(), 0x008000) > 1000);

  Click(w->CommandButton("SmartDecimation"));
  QCOMPARE(answer.texts.size(), 2);
  QCOMPARE(answer.texts[1],
           QString("Cannot create file \"%1/vertices.txt\". Not a directory").arg(out));
  QCOMPARE(w->program().ws().nCount, 101);
  QCOMPARE(w->Control<QLabel>("lblInfo2")->text(), QString("nCount: 101"));
  // Ended by its error box as by STOP: the window is idle and says so.
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  QVERIFY(w->program().ws().bStop);

  // The way cleared, the next click writes where it should.
  QVERIFY(QFile::remove(plain));
  QVERIFY(QDir().mkpath(out));
  const auto boxes = answer.texts.size();
  Click(w->CommandButton("DouglasPeucker"));
  QCOMPARE(answer.texts.size(), boxes);
  const int n = w->program().ws().nCount;
  QVERIFY(QFile::exists(
      QString("%1/%2").arg(out, QString::fromStdString(CountSnapshotName("zzzDP-", n)))));
  QVERIFY(QFile::exists(out + "/vertices.txt"));
}

// A directory at runs.csv: the first run of a SmartDecimation chain shows
// the box and ends the chain there, as a failed vertices.txt would; its
// result, vertices.txt, snapshot and measures stay.
void TestWindowFaults::runsRecordTakenByADirectory() {
  auto o = OpenWindow();
  QVERIFY(o);
  TfrmMain* w = o->w.get();
  QVERIFY(QDir().mkpath(o->Path("runs.csv")));
  BoxAnswerer answer;
  Click(w->CommandButton("SmartDecimation"));
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(answer.icons[0], QMessageBox::Critical);
  QCOMPARE(answer.texts[0],
           QString("Cannot create file \"%1\". Is a directory").arg(o->Path("runs.csv")));
  QCOMPARE(w->program().ws().nCount, 101);
  QVERIFY(QFile::exists(o->Path("zzzSD-101.bmp")));
  QVERIFY(!QFile::exists(o->Path("zzzSD-50.bmp")));
  QVERIFY(QFileInfo(o->Path("vertices.txt")).size() > 0);
  QVERIFY(w->Control<QLabel>("lblMeasures")->text().startsWith("Hausdorff "));
  QCOMPARE(w->CurrentCursor(), CursorKind::Default);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);

  QVERIFY(QDir().rmdir(o->Path("runs.csv")));
  ExpectNextClickWorks(*o, answer);
  QFile runs(o->Path("runs.csv"));
  QVERIFY(runs.open(QIODevice::ReadOnly));
  QCOMPARE(runs.readAll().count("\r\n"), 2);  // the header and the DouglasPeucker run
}

void TestWindowFaults::badSpinTexts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("window");
  QTest::newRow("empty") << "" << 2;
  QTest::newRow("lone minus") << "-" << 2;
  QTest::newRow("lone dollar") << "$" << 2;
  QTest::newRow("0x") << "0x" << 2;
  QTest::newRow("nine hex digits") << "$123456789" << 2;
  QTest::newRow("2147483648") << "2147483648" << 2;
  QTest::newRow("trailing space") << "5 " << 2;
  QTest::newRow("2147483647 is bounded") << "2147483647" << 128;
  QTest::newRow("hex 7 is an integer") << "$7" << 7;
}

void TestWindowFaults::badSpinTexts() {
  QFETCH(QString, text);
  QFETCH(int, window);
  auto o = OpenWindow();
  QVERIFY(o);
  TfrmMain* w = o->w.get();
  w->Control<TSpinEdit>("seKernelParam")->setFocus();
  QTest::keyClick(w->Control<TSpinEdit>("seKernelParam"), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w->Control<TSpinEdit>("seKernelParam"), Qt::Key_Delete);
  QTest::keyClicks(w->Control<TSpinEdit>("seKernelParam"), text);
  QCOMPARE(w->Control<TSpinEdit>("seKernelParam")->text(), text);
  BoxAnswerer answer;
  Click(w->CommandButton("SmoothFIR"));
  QCOMPARE(answer.texts.size(), 0);
  QCOMPARE(static_cast<int>(w->program().ws().kernel.size()), window);
  QVERIFY(QFile::exists(o->Path("zzzSmoothFIR-2021.bmp")));
}

// A named pipe at "zzzPolyline.bmp" beside the program kept the window from
// ever appearing (the start blocked opening it for writing). An alarm ends
// this test program should the start block.
void TestWindowFaults::namedPipeAtTheStartUpSnapshot() {
  QTemporaryDir dir;
  const QString snapshot = QDir(dir.path()).filePath("zzzPolyline.bmp");
  QCOMPARE(::mkfifo(QFile::encodeName(snapshot).constData(), 0644), 0);
  BoxAnswerer answer;
  ::alarm(30);
  TfrmMain w(dir.path());
  w.show();
  const bool exposed = QTest::qWaitForWindowExposed(&w);
  ::alarm(0);
  QVERIFY(exposed);
  QCOMPARE(answer.texts.size(), 0);
  QCOMPARE(w.program().ws().nCount, 200);
  const QFileInfo info(snapshot);
  QVERIFY(info.isFile() && !info.isSymLink());
  QVERIFY(QImage(snapshot).size() == QSize(500, 500));
}

// Out of memory in a command showed the box "std::bad_alloc"; it says what
// happened instead, and the next click works.
void TestWindowFaults::outOfMemoryInACommand() {
  auto o = OpenWindow();
  QVERIFY(o);
  TfrmMain* w = o->w.get();
  bool thrown = false;
  w->SetPumpHook([&thrown] {
    if (thrown) return;
    thrown = true;
    throw std::bad_alloc();
  });
  BoxAnswerer answer;
  Click(w->CommandButton("ResetPoints"));
  QVERIFY(thrown);
  QCOMPARE(answer.texts.size(), 1);
  QCOMPARE(answer.texts[0], QString("There is not enough memory to finish this command."));
  QCOMPARE(answer.icons[0], QMessageBox::Critical);
  w->SetPumpHook({});
  ExpectNextClickWorks(*o, answer);
}

// The program copied into a folder whose name is not valid UTF-8 ("caf\xe9",
// Latin-1) wrote its first snapshot to "/" (the folder came from a lossy
// conversion and was empty). It must write it into that folder.
void TestWindowFaults::programInAFolderNamedInLatin1() {
  test_support::TempDir base;  // removes by bytes, which QTemporaryDir cannot here
  const QByteArray folder = QByteArray::fromStdString(base.Root()) + "/caf\xe9";
  QCOMPARE(::mkdir(folder.constData(), 0755), 0);
  const QByteArray program = folder + "/pelorin";
  {
    QFile from(QStringLiteral(PELORIN_PROGRAM));
    QVERIFY(from.open(QIODevice::ReadOnly));
    const QByteArray bytes = from.readAll();
    const int fd = ::open(program.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())),
             static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  struct stat rootBefore {};
  const bool rootHadOne = ::stat("/zzzPolyline.bmp", &rootBefore) == 0;

  const pid_t child = ::fork();
  QVERIFY(child >= 0);
  if (child == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (::chdir(base.Root().c_str()) != 0) ::_exit(126);
    ::execl(program.constData(), program.constData(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const QByteArray snapshot = folder + "/zzzPolyline.bmp";
  bool written = false;
  for (int i = 0; i < 600 && !written; ++i) {
    struct stat st {};
    written = ::stat(snapshot.constData(), &st) == 0 && st.st_size > 0;
    if (!written) QTest::qWait(50);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);

  struct stat rootAfter {};
  const bool rootHasOne = ::stat("/zzzPolyline.bmp", &rootAfter) == 0;
  const bool rootChanged =
      rootHasOne && (!rootHadOne || rootAfter.st_mtim.tv_sec != rootBefore.st_mtim.tv_sec ||
                     rootAfter.st_mtim.tv_nsec != rootBefore.st_mtim.tv_nsec ||
                     rootAfter.st_ino != rootBefore.st_ino);
  QVERIFY2(!rootChanged, "the program wrote its snapshot to /");
  QVERIFY2(written, "no snapshot in the program's folder");
}

// A dropped file in a folder, or with a name, that is not valid UTF-8 was
// looked for under another name (its path went through a lossy text
// conversion: "caf\xe9" became "caf\xef\xbf\xbd") and was "not found". A
// shell sends the path's bytes percent-encoded; they must reach the file
// system as they are.
void TestWindowFaults::droppedFileNamedInAnyBytes_data() {
  QTest::addColumn<QByteArray>("folder");
  QTest::addColumn<QByteArray>("file");
  QTest::newRow("a folder and a file named in UTF-8")
      << QByteArray("Zeichnung-\xc3\xa4\xc3\xb6\xc3\xbc") << QByteArray("Strich \xc3\xbc %25.txt");
  QTest::newRow("a folder named in Latin-1 (byte 0xE9)")
      << QByteArray("caf\xe9") << QByteArray("points.txt");
  QTest::newRow("a file named in Latin-1 (byte 0xE9)")
      << QByteArray("plain") << QByteArray("r\xe9sum\xe9.txt");
}

void TestWindowFaults::droppedFileNamedInAnyBytes() {
  QFETCH(QByteArray, folder);
  QFETCH(QByteArray, file);
  test_support::TempDir base;  // removes by bytes, which QTemporaryDir cannot here
  const QByteArray dir = QByteArray::fromStdString(base.Root()) + "/" + folder;
  QCOMPARE(::mkdir(dir.constData(), 0755), 0);
  const QByteArray path = dir + "/" + file;
  {
    const std::string text = "10,10\r\n490,10\r\n490,490\r\nbreak\r\n10,490\r\n";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  auto o = OpenWindow();
  QVERIFY(o);
  TfrmMain* w = o->w.get();
  // As a shell sends it: the path's bytes, percent-encoded, in a file URL.
  QMimeData mime;
  mime.setUrls({QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode)});
  const QPoint at(w->width() / 2, w->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  QVERIFY(enter.isAccepted());
  BoxAnswerer answer;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &drop);

  QCOMPARE(answer.texts, QStringList{});
  QCOMPARE(w->program().ws().nCount, 5);
  QCOMPARE(w->program().ws().pcur[3], kSeparator);
  QCOMPARE(QByteArray::fromStdString(w->program().ws().dataFileName), path);
}

// A program whose folder's name is not valid UTF-8 ("n\xffu\xfe") gave its
// dialogs a folder Qt cannot name: they opened at "Computer", and a name typed
// there (r.csv, points.txt) was saved to or loaded from the current
// directory. The dialogs start where Qt can list (the program's folder, else
// home), a bare name lands in the folder the dialog shows, and the next
// dialog starts in the folder of the last file saved or opened.
void TestWindowFaults::dialogsOfAProgramInAnyFolder_data() {
  QTest::addColumn<QByteArray>("folder");
  QTest::addColumn<bool>("atHome");  // the dialogs start at home, not in the folder
  QTest::newRow("a folder not named in UTF-8 sent the files to the current directory")
      << QByteArray("n\xffu\xfe") << true;
  QTest::newRow("a folder named in UTF-8: the dialogs start in it")
      << QByteArray("Zeichnung-\xc3\xa4") << false;
}

void TestWindowFaults::dialogsOfAProgramInAnyFolder() {
  QFETCH(QByteArray, folder);
  QFETCH(bool, atHome);
  test_support::TempDir base;  // removes by bytes, which QTemporaryDir cannot here
  const QByteArray root = QByteArray::fromStdString(base.Root());
  const QByteArray exe = root + "/" + folder;
  const QByteArray home = root + "/home";
  const QByteArray cwd = root + "/cwd";
  for (const QByteArray& d : {exe, home, cwd}) QCOMPARE(::mkdir(d.constData(), 0755), 0);
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home);
  char oldCwd[4096];
  QVERIFY(::getcwd(oldCwd, sizeof oldCwd) != nullptr);
  QCOMPARE(::chdir(cwd.constData()), 0);
  struct Restore {
    QByteArray home;
    const char* cwd;
    ~Restore() {
      qputenv("HOME", home);
      if (::chdir(cwd) != 0) qWarning("cannot return to %s", cwd);
    }
  } restore{oldHome, oldCwd};
  const QByteArray start = atHome ? home : exe;
  // A points file of the same name where the dialog starts and in the
  // current directory: which one loads shows where the name went.
  Write(QFile::decodeName(start + "/points.txt"), "10,10\n400,30\n250,450\n");
  Write(QFile::decodeName(cwd + "/points.txt"), "1,1\n2,2\n3,3\n4,4\n");

  TfrmMain w{OutputFolder(exe.toStdString())};
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QStringList shown;
  QString typed;
  w.SetFileChooser([&](QFileDialog& d) {
    shown << d.directory().absolutePath();
    // A name typed without a folder, as the dialog returns it.
    return TfrmMain::FileChoice{QUrl::fromLocalFile(typed), d.selectedNameFilter()};
  });
  BoxAnswerer answer;
  typed = "r.csv";
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  typed = "points.txt";
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);

  QCOMPARE(answer.texts, QStringList{});
  QCOMPARE(shown, QStringList({QFile::decodeName(start), QFile::decodeName(start)}));
  QVERIFY2(QFile::exists(QFile::decodeName(start + "/r.csv")), "not saved where the dialog was");
  QVERIFY2(!QFile::exists(QFile::decodeName(cwd + "/r.csv")), "saved to the current directory");
  QCOMPARE(QByteArray::fromStdString(w.program().ws().dataFileName), start + "/points.txt");
  QCOMPARE(w.program().ws().nCount, 3);

  // The next dialog starts in the folder of the file last opened.
  const QByteArray other = root + "/other";
  QCOMPARE(::mkdir(other.constData(), 0755), 0);
  typed = QFile::decodeName(other + "/again.csv");
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  typed = "points.txt";
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(shown.size(), 4);
  QCOMPARE(shown[2], QFile::decodeName(start));
  QVERIFY2(shown[3] == QFile::decodeName(other), "not the folder of the last file saved");
}

// Save as PNG of a large picture froze the window with no sign of progress
// and no way out. The save reports its progress: nothing is shown in its
// first second, then a box with Cancel, whose Cancel ends the save; the box
// goes when the save ends.
void TestWindowFaults::longSaveShowsProgressWithCancel() {
  auto o = OpenWindow();
  QVERIFY(o);
  TfrmMain* w = o->w.get();
  QVERIFY(w->ShowProgress("Saving r.png", 64, 6000));
  QCOMPARE(w->findChild<QProgressDialog*>(), nullptr);
  QTest::qWait(1100);
  QVERIFY(w->ShowProgress("Saving r.png", 128, 6000));
  auto* box = w->findChild<QProgressDialog*>();
  QVERIFY2(box != nullptr, "no progress box after a second");
  QVERIFY(box->isVisible());
  QCOMPARE(box->labelText(), QString("Saving r.png"));
  QCOMPARE(box->value(), 128 * box->maximum() / 6000);
  box->cancel();
  QVERIFY2(!w->ShowProgress("Saving r.png", 192, 6000), "Cancel did not end the save");
  w->EndProgress();
  QCOMPARE(w->findChild<QProgressDialog*>(), nullptr);
  // The next save starts its second afresh.
  QVERIFY(w->ShowProgress("Saving s.png", 64, 6000));
  QCOMPARE(w->findChild<QProgressDialog*>(), nullptr);
  w->EndProgress();
}

// A seed text of 32767 characters: the snapshot's name is too long, and the
// error box was as wide as the name. Its line is shortened in the middle to
// fit the screen, keeping the start of the path and the reason; the run is
// current and logged. The folder must leave the name some room on the
// offscreen screen: under a folder named after the program with random
// letters, wide ones left too little, and the whole line lost its middle
// (right then, but not what this checks), so the folders here are short,
// of narrow and wide letters.
void TestWindowFaults::longPathInAnErrorBoxFitsTheScreen() {
  const test_support::TempDir base("pl");
  for (const char* folder : {"iiiiii", "WWWWWW", "AVAVAV", "To Ty", "fi ffi", "rnrnrn"}) {
    const QString out =
        QDir(QString::fromStdString(base.Root())).filePath(QString::fromLatin1(folder));
    QVERIFY(QDir().mkpath(out));
    auto o = OpenWindow(out);
    QVERIFY(o);
    TfrmMain* w = o->w.get();
    w->Control<QLineEdit>("txtRandSeed")->setText(QString(32767, QLatin1Char('L')));
    BoxAnswerer answer;
    Click(w->CommandButton("SmoothFIR"));
    QCOMPARE(answer.texts.size(), 1);
    const QString text = answer.texts[0];
    QVERIFY2(text.startsWith(QString("Cannot create file \"%1/").arg(out)),
             qPrintable(folder + QString(": ") + text.left(200)));
    QVERIFY2(text.endsWith(QString("L.bmp\". File name too long")), qPrintable(text.right(200)));
    QVERIFY(text.contains(QChar(0x2026)));
    QVERIFY(text.size() < 1000);
    QVERIFY2(answer.fitScreen[0], "the error box is wider than the screen");
    QCOMPARE(answer.icons[0], QMessageBox::Critical);
    QCOMPARE(w->Control<QLabel>("lblInfo2")->text(), QString("nCount: 200"));
  }
}

QTEST_MAIN(TestWindowFaults)
// The workbench's view with curves across the whole 32-bit range at the
// zoom limits, and colourings whose scale is degenerate: the line through
// the view's centre is drawn there, in the colour it should have.
void TestWindowFaults::workbenchViewAtExtremes() {
  using workbench::CurveView;
  using workbench::DistanceColouring;
  using workbench::ViewTransform;
  // Near the 32-bit limits, and no multiple of a power of two that could
  // let a wrapped conversion land on the screen by chance; k3 and k5 make
  // segments through the origin exactly.
  constexpr int32_t kFar = 2'000'000'011, kNear = -1'999'999'973;
  constexpr int32_t k3 = 666'666'667, k5 = 399'999'999;
  const QColor red(255, 0, 0);
  // The transform that shows surface point (x, y) at (100, 200) of a 300 x
  // 300 view: off the screen's diagonal, where far ends pinned to the
  // corners of the integer range would draw instead.
  const auto centredOn = [](double scale, double x, double y) {
    return ViewTransform{scale, 100 - (x + 0.5) * scale, 200 - (y + 0.5) * scale};
  };
  struct Row {
    const char* fault;
    std::vector<TPoint> items;
    ViewTransform view;
    std::optional<DistanceColouring> colouring;
    QColor expected;
  };
  const Row rows[] = {
      {"a segment across the 32-bit range at the largest zoom overflows the pixels and is lost",
       {{kNear, 100}, {kFar, 100}},
       centredOn(workbench::kMaxScale, 0, 100),
       std::nullopt,
       red},
      {"clipping the far ends of a slanted segment (through the origin, a third as steep as "
       "wide) bends it off its course",
       {{-3 * k3, -k3}, {3 * k3, k3}},
       centredOn(workbench::kMaxScale, 0, 0),
       std::nullopt,
       red},
      {"the whole range at the smallest zoom (a segment five times as steep as wide) still "
       "reaches past the clip box",
       {{-k5, -5 * k5}, {k5, 5 * k5}},
       centredOn(workbench::kMinScale, 0, 0),
       std::nullopt,
       red},
      {"a scale whose top is 0 (identical curves) divides by zero",
       {{-50, 0}, {50, 0}},
       centredOn(1, 0, 0),
       DistanceColouring{0, {0, 0}, 0},
       workbench::RampColour(0)},
      {"a distance past the scale's top reads past the ramp",
       {{-50, 0}, {50, 0}},
       centredOn(1, 0, 0),
       DistanceColouring{0, {7, 9}, 1},
       workbench::RampColour(1)},
  };
  for (const Row& row : rows) {
    CurveView view;
    view.resize(300, 300);
    view.SetShowsBackdrop(false);
    view.SetCurves(
        {{BuildDrawnCurve(row.items, DrawRule{.honourSeparators = true}), red, "curve", false}});
    view.SetDistanceColouring(row.colouring);
    view.SetTransform(row.view);
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        found = found || shot.pixelColor(100 + dx, 200 + dy) == row.expected;
    QVERIFY2(found, row.fault);
  }
}

#include "test_window_faults.moc"
