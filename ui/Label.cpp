/*
 * Breaks a label's text into rows for the room given by Fit, sizes the label to them and paints
 * them. Fit and paintEvent both take their rows from Rows, so the size and the picture agree; Fit
 * has to run first for the room to count.
 */
#include "ui/Label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace pelorin {

TLabel::TLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QStringList TLabel::Rows() const {
  const QString all = text();
  const QFontMetrics metrics = fontMetrics();
  if (metrics.horizontalAdvance(all) <= room_) return {all};
  QTextLayout layout(all, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList rows;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the line's start and length are read, since it decides where
    // the line ends.
    line.setLineWidth(room_);
    rows << all.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return rows;
}

void TLabel::Fit(int room, int minHeight) {
  // The room is kept apart from the label's width, which may come out smaller once trailing blanks
  // are dropped.
  room_ = std::max(1, room);
  const QFontMetrics metrics = fontMetrics();
  const QStringList rows = Rows();
  int width = 0;
  for (QString row : rows) {
    // A blank that ends a row may run past the room: nothing shows of it.
    while (row.endsWith(u' ')) row.chop(1);
    width = std::max(width, metrics.horizontalAdvance(row));
  }
  // With a font height of 14, minHeight 13 and line spacing 15, three rows give 14 + 2 * 15 = 44
  // pixels.
  const int rowHeight = std::max(minHeight, metrics.height());
  resize(width, rowHeight + (static_cast<int>(rows.size()) - 1) * metrics.lineSpacing());
}

void TLabel::paintEvent(QPaintEvent* event) {
  const QStringList rows = Rows();
  // A single row is left to QLabel; the rows below are drawn at their baselines, hence the ascent.
  if (rows.size() <= 1) return QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const QFontMetrics metrics = fontMetrics();
  for (int i = 0; i < rows.size(); ++i) {
    painter.drawText(0, i * metrics.lineSpacing() + metrics.ascent(), rows[i]);
  }
}

}  // namespace pelorin
