// Fitting the window's labels and font to the layout table's rooms.

#include "ui/uMain.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPoint>
#include <algorithm>
#include <vector>

#include "ui/Controls.h"
#include "ui/Label.h"

namespace pelorin {

QFont FitCaptionsToRectangles(QFont font) {
  const std::vector<layout::TightCaption> tight = layout::TightCaptions();
  auto fits = [&tight](const QFont& f) {
    const QFontMetrics metrics(f);
    return std::ranges::all_of(tight, [&metrics](const layout::TightCaption& t) {
      return metrics.horizontalAdvance(ToQString(t.caption)) <= t.room;
    });
  };
  // A wider face is narrowed rather than clipped.
  for (int stretch = 99; !fits(font) && stretch >= 70; --stretch) font.setStretch(stretch);
  return font;
}

bool TfrmMain::FitLabel(TLabel* label, const layout::Control& row) {
  const int bottom = label->y() + label->height();
  if (row.follows.empty()) {
    label->Fit(layout::LabelRoom(row, width()), layout::kLabelHeight);
  } else {
    const QPoint at = FollowerCorner(label, row);
    label->move(at);
    label->Fit(layout::LabelRoomAt(row, at.x(), at.y(), width()), layout::kLabelHeight);
  }
  bool moved = label->y() + label->height() != bottom;
  for (const auto& [id, slot] : labels_) {
    if (slot.row->follows == row.name) moved |= FitLabel(slot.widget, *slot.row);
  }
  return moved;
}

QPoint TfrmMain::FollowerCorner(const TLabel* label, const layout::Control& row) const {
  const auto* lead = Find<TLabel>(row.follows);
  if (lead == nullptr) return QPoint(row.rect.left, row.rect.top);
  // Beside the lead's last row, right of its whole box (a wrapped lead is
  // as wide as its widest row), with a gap of two blanks; or below it.
  const QFontMetrics leadMetrics = lead->fontMetrics();
  const int rows = static_cast<int>(lead->Rows().size());
  const int lastTop = lead->y() + (std::max(rows, 1) - 1) * leadMetrics.lineSpacing();
  const int leadRight = lead->x() + lead->width();
  const QPoint beside(std::max(row.rect.left, leadRight + 2 * leadMetrics.horizontalAdvance(u' ')),
                      lastTop);
  const int needed = label->fontMetrics().horizontalAdvance(label->text());
  if (needed <= layout::LabelRoomAt(row, beside.x(), beside.y(), width())) return beside;
  return QPoint(row.rect.left, lastTop + std::max(layout::kLabelHeight, leadMetrics.lineSpacing()));
}

bool TfrmMain::FitLabel(LabelId which) {
  const LabelSlot& slot = labels_.at(which);
  return FitLabel(slot.widget, *slot.row);
}

void TfrmMain::FitLabels() {
  for (const auto& [id, slot] : labels_) FitLabel(slot.widget, *slot.row);
  FitMinimumSize();
}

void TfrmMain::FitMinimumSize() {
  // The window is never smaller than the client area the layout table is
  // laid out in, nor than it takes to show every label whole (a long data
  // set name wraps below that area's bottom edge).
  int height = kClientHeight;
  for (const QLabel* l : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    height = std::max(height, l->y() + l->height() + layout::BottomMargin());
  }
  setMinimumSize(kClientWidth, height);
}

}  // namespace pelorin
