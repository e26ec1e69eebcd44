#include "ui/Memo.h"

#include <QScrollBar>
#include <QString>
#include <QTextCursor>
#include <string_view>

#include "io/PointsText.h"

namespace pelorin {

namespace {

QString Join(const std::vector<std::string>& lines, size_t from) {
  std::string all;
  size_t size = 0;
  for (size_t i = from; i < lines.size(); ++i) size += lines[i].size() + 1;
  all.reserve(size);
  for (size_t i = from; i < lines.size(); ++i) {
    if (i > from) all += '\n';
    all += lines[i];
  }
  return QString::fromStdString(all);
}

}  // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  // The commands own the content: what they read back is what they wrote.
  setReadOnly(true);
  setUndoRedoEnabled(false);
}

void TMemo::Clear() {
  lines_.clear();
  shown_ = 0;
  rebuild_ = true;
  if (isVisible()) Flush();
}

void TMemo::Append(std::string line) { lines_.push_back(std::move(line)); }

void TMemo::Append(const std::vector<std::string>& lines) {
  lines_.insert(lines_.end(), lines.begin(), lines.end());
}

void TMemo::SetText(const std::string& text) {
  lines_.clear();
  for (const std::string_view line : SplitLines(text)) lines_.emplace_back(line);
  shown_ = 0;
  rebuild_ = true;
}

void TMemo::Flush() {
  if (!isVisible()) return;  // done by showEvent
  if (rebuild_) {
    setPlainText(Join(lines_, 0));
    rebuild_ = false;
    shown_ = lines_.size();
    return;
  }
  if (shown_ == lines_.size()) return;
  // One insertion for all pending lines; each "\n" becomes a paragraph.
  const bool empty = document()->isEmpty() && shown_ == 0;
  QScrollBar* bar = verticalScrollBar();
  const bool atBottom = bar->value() == bar->maximum();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  if (!empty) cursor.insertBlock();
  cursor.insertText(Join(lines_, shown_));
  cursor.endEditBlock();
  shown_ = lines_.size();
  if (atBottom) bar->setValue(bar->maximum());
}

void TMemo::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  Flush();
}

}  // namespace pelorin
