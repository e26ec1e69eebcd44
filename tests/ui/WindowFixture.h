#pragma once
// A shown main window writing into its own temporary directory, and the
// helpers the window tests share: mouse and drop events, modal-box answers,
// reading the surface and the output files.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <optional>

#include "render/Colors.h"
#include "render/DrawSurface.h"
#include "ui/ImageArea.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/Pictures.h"
#include "tests/support/Pixels.h"
#include "ui/uMain.h"

namespace pelorin::testing {

struct Window {
  QTemporaryDir dir;     // the window's output directory, unless it was given another
  QTemporaryDir inputs;  // files a test hands the window, kept apart from its outputs
  std::unique_ptr<TfrmMain> w;

  QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  QString Input(const QString& name) const { return QDir(inputs.path()).filePath(name); }
  DrawSurface& Surface() { return w->program().surface(); }
  Workspace& Ws() { return w->program().ws(); }
  std::optional<TColor> Pixel(int x, int y) { return Surface().Pixel(x, y); }
  std::optional<TColor> Pixel(const TPoint& p) { return Pixel(p.x, p.y); }
  // Pixels of the surface with exactly this colour.
  int Count(TColor colour) { return test_support::CountColour(Surface().Image(), colour); }
  // What the image area shows on the screen.
  QImage Shown() {
    QApplication::processEvents();
    return w->Control<TImageArea>("imgDraw")->grab().toImage().convertToFormat(
        QImage::Format_RGB32);
  }
  QStringList Lines(ListId which) {
    QStringList out;
    for (const std::string& s : w->ListLines(which)) out << QString::fromStdString(s);
    return out;
  }
  QStringList FileLines(const QString& name) {
    QFile f(Path(name));
    if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
    QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split("\r\n");
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
  }
};

// A window with its own output directory holding a copy of the sample
// points.txt (or writing into outputDir instead), shown and exposed so that
// input reaches it.
inline std::unique_ptr<Window> OpenWindow(const QString& outputDir = QString()) {
  auto win = std::make_unique<Window>();
  QFile::copy(QStringLiteral(PELORIN_SOURCE_DIR "/data/points.txt"), win->Path("points.txt"));
  win->w = std::make_unique<TfrmMain>(outputDir.isEmpty() ? win->dir.path() : outputDir);
  win->w->show();
  if (!QTest::qWaitForWindowExposed(win->w.get())) return nullptr;
  return win;
}

using test_support::BoxAnswerer;
using test_support::FlatImage;
using test_support::SavePicture;

inline void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// The same pixels, whatever the two images' formats.
inline bool SameImage(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// A move with no button held to this point of the image area, entering
// through the window's input queue as a real move does: moving the pointer
// itself works offscreen but not on an X display, where the move would have
// to come back from the server.
inline void Hover(TfrmMain* w, QPoint p) {
  QTest::mouseMove(w->windowHandle(), w->Control<TImageArea>("imgDraw")->mapTo(w, p));
}

// A move reaching the image area with the given button and key state.
inline void Move(TfrmMain* w, QPoint p, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(
      QEvent::MouseMove, QPointF(p), QPointF(w->Control<TImageArea>("imgDraw")->mapTo(w, p)),
      QPointF(w->Control<TImageArea>("imgDraw")->mapToGlobal(p)), Qt::NoButton, buttons, mods);
  QCoreApplication::sendEvent(w->Control<TImageArea>("imgDraw"), &e);
}

inline void Release(TfrmMain* w, QPoint p, Qt::MouseButton button) {
  QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p),
                QPointF(w->Control<TImageArea>("imgDraw")->mapTo(w, p)),
                QPointF(w->Control<TImageArea>("imgDraw")->mapToGlobal(p)), button, Qt::NoButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w->Control<TImageArea>("imgDraw"), &e);
}

// A shell drop of these files onto the window, announced by a drag enter
// that must be accepted first. Returns whether the enter was accepted.
inline bool Drop(TfrmMain* w, const QStringList& paths, QWidget* target = nullptr) {
  if (target == nullptr) target = w;
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  // Desktop shells offer the names as text too, which edit boxes would take.
  QStringList names;
  for (const QUrl& u : urls) names << u.toString();
  mime.setText(names.join('\n'));
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return true;
}

}  // namespace pelorin::testing
