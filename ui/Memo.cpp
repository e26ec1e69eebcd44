/*
 * Keeps a list of text lines and shows them read-only, wrapped to the width, with selection and
 * copying. Append just stores bytes; Flush lays the new lines out in one go, and for a hidden
 * widget showEvent does so later. Painting, hit-testing and selection work on the laid-out lines
 * alone, using rowStart_ to turn scroll rows into lines. The scroll bar counts rows, while the
 * selection's ends are a line and a column in UTF-16 units, so they still hold after a new width
 * or font has rewrapped the text.
 */
#include "ui/Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "io/PointsText.h"

namespace pelorin {

namespace {

// Space between the frame and the text, as a text document leaves it.
constexpr int kMargin = 4;

// Control characters (a tab in a points file, say) take a blank's room.
QChar Shown(QChar c) { return c.unicode() < 32 ? QChar(u' ') : c; }

}  // namespace

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  UpdateMetrics();
}

// ---- Content --------------------------------------------------------------

void TMemo::Clear() {
  text_.clear();
  ends_.clear();
  laidOut_ = 0;
  // rowStart_ has one entry more than there are laid-out lines, the last being the total of rows;
  // LayOut and Relayout build on back() and need this first 0.
  rowStart_.assign(1, 0);
  anchor_ = cursor_ = Pos{};
  UpdateScrollRange();
  viewport()->update();
}

// Lines are stored end to end without separators: "ab", "" and "cde" give the text "abcde" and the
// ends 2, 2, 5. Nothing is laid out or repainted until Flush.
void TMemo::Append(std::string_view line) {
  text_.append(line);
  ends_.push_back(text_.size());
}

void TMemo::Append(const std::vector<std::string>& lines) {
  size_t size = text_.size();
  for (const std::string& line : lines) size += line.size();
  text_.reserve(size);
  ends_.reserve(ends_.size() + lines.size());
  for (const std::string& line : lines) Append(std::string_view(line));
}

void TMemo::SetText(const std::string& text) {
  Clear();
  for (const std::string_view line : SplitLines(text)) Append(line);
}

std::string_view TMemo::Line(size_t i) const {
  const size_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(text_).substr(begin, ends_[i] - begin);
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(ends_.size());
  for (size_t i = 0; i < ends_.size(); ++i) lines.emplace_back(Line(i));
  return lines;
}

QString TMemo::LineText(size_t i) const {
  const std::string_view line = Line(i);
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

QString TMemo::ShownText() const {
  std::string all;
  all.reserve(laidOut_ == 0 ? 0 : ends_[laidOut_ - 1] + laidOut_);
  for (size_t i = 0; i < laidOut_; ++i) {
    if (i > 0) all += '\n';
    all += Line(i);
  }
  return QString::fromStdString(all);
}

void TMemo::Flush() {
  if (!isVisible()) return;  // done by showEvent
  LayOut(ends_.size());
}

// ---- Layout ---------------------------------------------------------------

void TMemo::UpdateMetrics() {
  const QFontMetrics metrics(font());
  // At least 1, since rows are found by dividing by it.
  lineSpacing_ = std::max(1, metrics.lineSpacing());
  ascent_ = metrics.ascent();
  maxAdvance_ = 1;
  for (int c = 0; c < 128; ++c) {
    // Cached because wrapping asks for a width per character; control characters get the width of
    // the blank drawn for them.
    asciiAdvance_[c] = metrics.horizontalAdvance(Shown(QChar(c)));
    maxAdvance_ = std::max(maxAdvance_, asciiAdvance_[c]);
  }
  wrapWidth_ = std::max(1, viewport()->width() - 2 * kMargin);
}

int TMemo::Advance(QChar c) const {
  if (c.unicode() < 128) return asciiAdvance_[c.unicode()];
  return QFontMetrics(font()).horizontalAdvance(c);
}

// Returns the columns where a new row starts, without the 0 of the first one. With characters 10
// wide and wrapWidth_ 50, "abc defg" overflows at the "e" (50 + 10); the break goes after the
// blank, at 4, and the "d" is carried over, giving "abc " and "defg".
std::vector<int> TMemo::Breaks(QStringView line) const {
  std::vector<int> breaks;
  int x = 0;
  int rowStart = 0;
  int lastBlank = -1;
  const int n = static_cast<int>(line.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = line[i];
    const int w = Advance(c);
    // A blank may run past the edge; any other character starts a new row,
    // at the last blank of the row when the rest of the word fits.
    if (c != u' ' && x + w > wrapWidth_ && i > rowStart) {
      int at = lastBlank >= rowStart ? lastBlank + 1 : i;
      int rest = 0;
      for (int k = at; k < i; ++k) rest += Advance(line[k]);
      // The part of the word carried over would itself overflow with this character, so the row is
      // filled up to here instead.
      if (at < i && rest + w > wrapWidth_) {
        at = i;
        rest = 0;
      }
      // Never between the halves of a surrogate pair.
      if (line[at].isLowSurrogate() && at - 1 > rowStart) {
        --at;
        rest += Advance(line[at]);
      }
      breaks.push_back(at);
      rowStart = at;
      // The new row already holds the carried characters, and a blank before it is no longer a
      // place to break.
      x = rest;
      lastBlank = -1;
    }
    if (c == u' ') lastBlank = i;
    x += w;
  }
  return breaks;
}

QStringList TMemo::Rows(size_t i) const {
  const QString text = LineText(i);
  QStringList rows;
  int begin = 0;
  for (const int end : Breaks(text)) {
    rows << text.mid(begin, end - begin);
    begin = end;
  }
  // n breaks make n + 1 rows, so an empty line still gives one empty row.
  rows << text.mid(begin);
  return rows;
}

int TMemo::RowsOf(size_t i) const {
  // Most lines are short: no character is wider than the widest ASCII one
  // per byte of its UTF-8 form.
  const std::string_view line = Line(i);
  // With maxAdvance_ 12 and wrapWidth_ 192, up to 16 bytes are one row without being measured; 17
  // go through Breaks. The long long keeps the product of a huge line from overflowing int.
  if (static_cast<long long>(line.size()) * maxAdvance_ <= wrapWidth_) return 1;
  return static_cast<int>(Breaks(LineText(i)).size()) + 1;
}

// Adds the lines from laidOut_ up to count and leaves the earlier rows alone, so a batch costs
// just its own lines. With nothing new there is no repaint and no LinesShown.
void TMemo::LayOut(size_t count) {
  if (count == laidOut_) return;
  QScrollBar* bar = verticalScrollBar();
  // Read before the range grows, which would move the maximum away from the value. A memo whose
  // text fits has both at 0 and so follows the end too.
  const bool atBottom = bar->value() == bar->maximum();
  rowStart_.reserve(count + 1);
  for (size_t i = laidOut_; i < count; ++i) rowStart_.push_back(rowStart_.back() + RowsOf(i));
  laidOut_ = count;
  UpdateScrollRange();
  // A reader at the end keeps seeing the newest lines.
  if (atBottom) bar->setValue(bar->maximum());
  viewport()->update();
  emit LinesShown(static_cast<qsizetype>(laidOut_));
}

// Rewraps the laid-out lines; wrapWidth_ and the cached widths must be up to date by then. Old row
// numbers lose their meaning, so the line at the top is remembered and its first row scrolled back
// to.
void TMemo::Relayout() {
  QScrollBar* bar = verticalScrollBar();
  const bool atBottom = bar->value() == bar->maximum();
  const auto top =
      std::upper_bound(rowStart_.begin(), rowStart_.end(), static_cast<size_t>(bar->value()));
  // Lines of 1, 3 and 2 rows give rowStart_ 0, 1, 4, 6; for value 3 upper_bound finds the 4, so
  // the line is 1. This needs the old rows, before assign() drops them.
  const size_t topLine = static_cast<size_t>(std::max<ptrdiff_t>(0, top - rowStart_.begin() - 1));
  rowStart_.assign(1, 0);
  for (size_t i = 0; i < laidOut_; ++i) rowStart_.push_back(rowStart_.back() + RowsOf(i));
  // The range comes first, as setValue() clamps to it.
  UpdateScrollRange();
  if (atBottom) {
    bar->setValue(bar->maximum());
  } else if (topLine < laidOut_) {
    bar->setValue(static_cast<int>(rowStart_[topLine]));
  }
  viewport()->update();
}

void TMemo::UpdateScrollRange() {
  // A height of 204 with 20-pixel rows shows (204 - 4) / 20 = 10 rows; for 25 rows the bar then
  // runs from 0 to 15.
  const int visibleRows = std::max(1, (viewport()->height() - kMargin) / lineSpacing_);
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(visibleRows);
  bar->setRange(0, std::max(0, RowCount() - visibleRows));
}

// ---- Selection ------------------------------------------------------------

TMemo::Pos TMemo::PosAt(QPoint viewportPoint) const {
  if (laidOut_ == 0) return Pos{};
  const int dy = viewportPoint.y() - kMargin;
  // Integer division truncates towards zero, so above the text the result is rounded away from it
  // by hand: with 20-pixel rows a dy of -1 gives -1, the row above, and not 0.
  const long long row = static_cast<long long>(verticalScrollBar()->value()) +
                        (dy >= 0 ? dy / lineSpacing_ : -((-dy + lineSpacing_ - 1) / lineSpacing_));
  if (row < 0) return Pos{};
  if (row >= RowCount()) return Pos{laidOut_ - 1, static_cast<int>(LineText(laidOut_ - 1).size())};
  const auto it = std::upper_bound(rowStart_.begin(), rowStart_.end(), static_cast<size_t>(row));
  const size_t line = static_cast<size_t>(it - rowStart_.begin() - 1);
  const size_t sub = static_cast<size_t>(row) - rowStart_[line];
  const QString text = LineText(line);
  const std::vector<int> breaks = sub > 0 || RowsOf(line) > 1 ? Breaks(text) : std::vector<int>{};
  const int begin = sub == 0 ? 0 : breaks[sub - 1];
  const int end = sub < breaks.size() ? breaks[sub] : static_cast<int>(text.size());
  int col = begin;
  int x = 0;
  const int target = viewportPoint.x() - kMargin;
  for (int k = begin; k < end; ++k) {
    const int w = Advance(text[k]);
    // The position goes to the nearer side of a character: one that is 10 wide and starts at 0
    // puts it before itself for a target of 4 and after itself for 5.
    if (x + w / 2 > target) break;
    x += w;
    col = k + 1;
  }
  return Pos{line, col};
}

void TMemo::SelectTo(Pos to) {
  if (to == cursor_) return;
  cursor_ = to;
  viewport()->update();
}

QString TMemo::SelectedText() const {
  const Pos from = std::min(anchor_, cursor_);
  const Pos to = std::max(anchor_, cursor_);
  if (from == to || from.line >= laidOut_) return {};
  if (from.line == to.line) return LineText(from.line).mid(from.col, to.col - from.col);
  QString text = LineText(from.line).mid(from.col);
  for (size_t i = from.line + 1; i < to.line && i < laidOut_; ++i) {
    text += u'\n';
    text += LineText(i);
  }
  if (to.line < laidOut_) {
    text += u'\n';
    text += LineText(to.line).left(to.col);
  }
  return text;
}

void TMemo::SelectAll() {
  if (laidOut_ == 0) return;
  anchor_ = Pos{};
  cursor_ = Pos{laidOut_ - 1, static_cast<int>(LineText(laidOut_ - 1).size())};
  viewport()->update();
}

void TMemo::Copy() const {
  const QString text = SelectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

// ---- Events ---------------------------------------------------------------

void TMemo::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  painter.setFont(font());
  if (laidOut_ == 0) return;
  const QPalette& pal = palette();
  const int first = verticalScrollBar()->value();
  const int height = viewport()->height();
  const Pos selFrom = std::min(anchor_, cursor_);
  const Pos selTo = std::max(anchor_, cursor_);
  const bool selection = !(selFrom == selTo);

  auto it = std::upper_bound(rowStart_.begin(), rowStart_.end(), static_cast<size_t>(first));
  size_t line = static_cast<size_t>(std::max<ptrdiff_t>(0, it - rowStart_.begin() - 1));
  // The top line may begin above the viewport: if it starts at row 4 and the bar is at 5, y is 4 -
  // 20 = -16 with 20-pixel rows, and the inner loop passes over the hidden row.
  int y = kMargin + (static_cast<int>(rowStart_[line]) - first) * lineSpacing_;
  for (; line < laidOut_ && y < height; ++line) {
    QString text = LineText(line);
    for (QChar& c : text) c = Shown(c);
    const int rows = static_cast<int>(rowStart_[line + 1] - rowStart_[line]);
    const std::vector<int> breaks = rows > 1 ? Breaks(text) : std::vector<int>{};
    for (int r = 0; r < rows; ++r, y += lineSpacing_) {
      if (y + lineSpacing_ <= 0 || y >= height) continue;
      const int begin = r == 0 ? 0 : breaks[r - 1];
      const int end =
          r < static_cast<int>(breaks.size()) ? breaks[r] : static_cast<int>(text.size());
      const QString row = text.mid(begin, end - begin);
      painter.setPen(pal.color(QPalette::Text));
      painter.drawText(kMargin, y + ascent_, row);
      if (!selection || line < selFrom.line || line > selTo.line) continue;
      // The selection cut to this row; an empty row gets no band.
      const int s = line == selFrom.line ? std::max(begin, selFrom.col) : begin;
      const int e = line == selTo.line ? std::min(end, selTo.col) : end;
      if (s >= e) continue;
      int x0 = kMargin;
      for (int k = begin; k < s; ++k) x0 += Advance(text[k]);
      int x1 = x0;
      for (int k = s; k < e; ++k) x1 += Advance(text[k]);
      const QRect band(x0, y, x1 - x0, lineSpacing_);
      painter.fillRect(band, pal.brush(QPalette::Highlight));
      painter.save();
      // The whole row is drawn again under a clip, not the selected part alone, so the glyphs stay
      // where the first pass put them.
      painter.setClipRect(band);
      painter.setPen(pal.color(QPalette::HighlightedText));
      painter.drawText(kMargin, y + ascent_, row);
      painter.restore();
    }
  }
}

void TMemo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const int wrap = std::max(1, viewport()->width() - 2 * kMargin);
  // Rewrapping goes through all laid-out lines, so a change of height alone just adjusts the
  // range.
  if (wrap != wrapWidth_) {
    wrapWidth_ = wrap;
    Relayout();
  } else {
    UpdateScrollRange();
  }
}

void TMemo::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  Flush();
}

void TMemo::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Must come before Relayout, which counts rows with the widths cached here.
    UpdateMetrics();
    Relayout();
  }
}

void TMemo::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  anchor_ = cursor_ = PosAt(event->position().toPoint());
  selecting_ = true;
  viewport()->update();
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  // Dragging past the top or the bottom scrolls.
  QScrollBar* bar = verticalScrollBar();
  // Scrolling comes before PosAt, which reads the bar, so the selection reaches the row just
  // brought in.
  if (p.y() < 0) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (p.y() > viewport()->height()) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  SelectTo(PosAt(p));
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) {
    return QAbstractScrollArea::mouseReleaseEvent(event);
  }
  selecting_ = false;
  QClipboard* clipboard = QApplication::clipboard();
  // Where the platform has a primary selection (X11), the text goes there for middle-click
  // pasting; a plain click selects nothing and leaves it alone.
  if (clipboard->supportsSelection() && !(anchor_ == cursor_)) {
    clipboard->setText(SelectedText(), QClipboard::Selection);
  }
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  // The word under the pointer.
  const Pos at = PosAt(event->position().toPoint());
  if (at.line >= laidOut_) return;
  const QString text = LineText(at.line);
  // In "ab cd" a column of 4 widens to 3 and 5, the "cd"; between two blanks both ends stay put
  // and nothing is selected.
  int from = std::min(at.col, static_cast<int>(text.size()));
  int to = from;
  while (from > 0 && !text[from - 1].isSpace()) --from;
  while (to < text.size() && !text[to].isSpace()) ++to;
  anchor_ = Pos{at.line, from};
  cursor_ = Pos{at.line, to};
  // Lets a drag go on from the word's start, and the release pass the word to the primary
  // selection.
  selecting_ = true;
  viewport()->update();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  if (event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
  } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
  } else {
    // Arrows and page keys scroll; anything else goes to the window.
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), this, &TMemo::Copy);
  copy->setEnabled(!(anchor_ == cursor_));
  menu.addSeparator();
  menu.addAction(tr("Select &All"), this, &TMemo::SelectAll);
  menu.exec(event->globalPos());
}

}  // namespace pelorin
