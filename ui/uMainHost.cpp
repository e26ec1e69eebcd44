// The main window as the commands' host (actions/ActionHost.h): settings
// read from its controls, labels, lists, boxes and the cursor.

#include "ui/uMain.h"

#include <QAbstractButton>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QFontMetrics>
#include <QFrame>
#include <QScreen>
#include <QStringList>
#include <QToolButton>
#include <QString>

#include "render/Colors.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/SpinEdit.h"

namespace pelorin {

namespace {

Qt::CursorShape ShapeOf(CursorKind kind) {
  return kind == CursorKind::Busy ? Qt::WaitCursor : Qt::CrossCursor;
}

}  // namespace

QLabel* TfrmMain::Label(LabelId which) const { return labels_.at(which).widget; }

int TfrmMain::ReadSpin(SpinSetting which) { return Spin(which)->Read(); }

bool TfrmMain::ReadCheck(CheckSetting which) {
  return checks_[static_cast<size_t>(which)]->isChecked();
}

std::string TfrmMain::SeedText() { return txtRandSeed->text().toStdString(); }

void TfrmMain::SetSeedText(const std::string& text) {
  txtRandSeed->setText(QString::fromStdString(text));
}

void TfrmMain::SetPointCount(int value) { seNumPoints->setValue(value); }

void TfrmMain::SetSpin(SpinSetting which, int value) { Spin(which)->setValue(value); }

void TfrmMain::SetDrawMode(bool down) { btnDrawMode->setChecked(down); }

void TfrmMain::SetLabel(LabelId which, const std::string& text) {
  QLabel* l = Label(which);
  const QString caption = QString::fromStdString(text);
  if (l->text() == caption) return;
  l->setText(caption);
  // The probe writes labelCurColor at every mouse move; the minimum size
  // changes only when a label's bottom edge does.
  if (FitLabel(which)) FitMinimumSize();
}

void TfrmMain::SetColorPanel(TColor colour) {
  QPalette pal = panelCurColor->palette();
  pal.setColor(QPalette::Window, QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
  panelCurColor->setPalette(pal);
}

void TfrmMain::ClearList(ListId which) { Memo(which)->Clear(); }

void TfrmMain::AppendLine(ListId which, const std::string& line) { Memo(which)->Append(line); }

void TfrmMain::AppendLines(ListId which, const std::vector<std::string>& lines) {
  Memo(which)->Append(lines);
}

void TfrmMain::SetListText(ListId which, const std::string& text) { Memo(which)->SetText(text); }

ViewState TfrmMain::CaptureView() {
  ViewState view;
  for (const LabelId id : kViewLabels) view.labels[id] = Label(id)->text().toStdString();
  view.vertices = memoVertices->Lines();
  view.pointCount = seNumPoints->value();
  view.seedText = txtRandSeed->text().toStdString();
  return view;
}

void TfrmMain::RestoreView(const ViewState& view) {
  for (const auto& [id, text] : view.labels) SetLabel(id, text);
  memoVertices->Clear();
  memoVertices->Append(view.vertices);
  seNumPoints->setValue(view.pointCount);
  txtRandSeed->setText(QString::fromStdString(view.seedText));
}

std::vector<std::string> TfrmMain::ListLines(ListId which) {
  TMemo* memo = Memo(which);
  memo->Flush();
  return memo->Lines();
}

void TfrmMain::ShowMessage(const std::string& text) {
  SyncView(true);
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(text), QMessageBox::Ok, this);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

namespace {

// The line, no wider than room: when it is wider, the longest part between
// slashes and quotes (a long file name) loses its middle, so that the
// folder, the name's start and end and the reason stay; when that is not
// enough, the whole line loses its middle.
QString FitLine(const QString& line, const QFontMetrics& metrics, int room) {
  const int excess = metrics.horizontalAdvance(line) - room;
  if (excess <= 0) return line;
  qsizetype best = 0, bestLength = 0, start = 0;
  for (qsizetype i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == QLatin1Char('/') || line[i] == QLatin1Char('"')) {
      if (i - start > bestLength) {
        best = start;
        bestLength = i - start;
      }
      start = i + 1;
    }
  }
  const QString part = line.mid(best, bestLength);
  const int keep = metrics.horizontalAdvance(part) - excess;
  if (keep > 8 * metrics.horizontalAdvance(QChar(0x2026))) {
    QString shorter = line.left(best) + metrics.elidedText(part, Qt::ElideMiddle, keep) +
                      line.mid(best + bestLength);
    if (metrics.horizontalAdvance(shorter) <= room) return shorter;
  }
  return metrics.elidedText(line, Qt::ElideMiddle, room);
}

}  // namespace

void TfrmMain::ShowError(const std::string& text) {
  SyncView(true);
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), QString(),
                  QMessageBox::Ok, this);
  // A line as wide as a path of thousands of characters would make a box
  // wider than the screen: each line gets at most the room beside the icon.
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const int room = screen != nullptr ? screen->availableGeometry().width() * 3 / 4 : 600;
  const QFontMetrics metrics(box.font());
  QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
  for (QString& line : lines) line = FitLine(line, metrics, room);
  box.setText(lines.join(QLatin1Char('\n')));
  box.exec();
}

void TfrmMain::SetCursor(CursorKind cursor) {
  if (cursor == cursor_) return;
  if (cursor == CursorKind::Default) {
    QGuiApplication::restoreOverrideCursor();
  } else if (cursor_ == CursorKind::Default) {
    QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
  } else {
    QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
  }
  cursor_ = cursor;
}

}  // namespace pelorin
