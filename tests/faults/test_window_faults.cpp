// The real window after refused input: a refused points file, a bad picture
// and an unwritable output directory each end in a box that the test
// answers, leave the window's labels, lists and surface as they were, and
// the next click works. Spin-box texts TryParseInt (io/IntegerSyntax.h)
// refuses act as the box's minimum. A pipe at the first snapshot's name does
// not keep the window from appearing, running out of memory gets a sentence,
// and the program writes into its own folder whatever its name's bytes.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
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
    for (QLabel* l : {w->lblInfo1, w->lblInfo2, w->lblInfo3, w->lblInfo4, w->lblDataSet})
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
  QCOMPARE(o.w->lblInfo2->text(), QString("nCount: %1").arg(n));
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
  QCOMPARE(w->lblInfo2->text(), QString("nCount: 101"));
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
  QVERIFY(w->lblMeasures->text().startsWith("Hausdorff "));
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
  w->seKernelParam->setFocus();
  QTest::keyClick(w->seKernelParam, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w->seKernelParam, Qt::Key_Delete);
  QTest::keyClicks(w->seKernelParam, text);
  QCOMPARE(w->seKernelParam->text(), text);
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

QTEST_MAIN(TestWindowFaults)
#include "test_window_faults.moc"
