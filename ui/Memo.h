#pragma once
// A multi-line, read-only text box fed line by line by the commands. A log
// may hold 32768 lines or more, and a text document spends about two
// microseconds on each line it takes in, so the box keeps its lines itself
// and paints only the rows in view. Lines are wrapped to the box's width,
// at a blank where there is one. Appended lines reach the screen when Flush
// is called; a hidden box lays them out only when it is shown. The text can
// be selected with the mouse (Ctrl+A: all) and copied (Ctrl+C, or the
// context menu).

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

class TMemo : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);

  // Empties the box, on the screen too.
  void Clear();
  void Append(std::string_view line);
  void Append(const std::vector<std::string>& lines);
  // Replaces the content by text, split into lines at CR LF, LF or CR.
  void SetText(const std::string& text);

  // Every line, appended or set, whether or not flushed yet.
  std::string_view Line(size_t i) const;
  std::vector<std::string> Lines() const;
  // Brings the screen up to date with the lines.
  void Flush();

  // What the box shows: the lines flushed so far, joined by '\n'.
  QString ShownText() const;
  size_t ShownLineCount() const { return laidOut_; }
  // Rows the shown lines take at the box's width, and the rows shown line i
  // is wrapped into.
  int RowCount() const { return static_cast<int>(rowStart_.back()); }
  QStringList Rows(size_t i) const;
  // The selected text, lines joined by '\n'; empty when nothing is selected.
  QString SelectedText() const;
  void SelectAll();
  // Puts the selection on the clipboard.
  void Copy() const;

 signals:
  // Lines reached the screen; count: the lines shown now.
  void LinesShown(qsizetype count);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // A place in the text: line, and UTF-16 offset within the line.
  struct Pos {
    size_t line = 0;
    int col = 0;
    bool operator<(const Pos& o) const { return line < o.line || (line == o.line && col < o.col); }
    bool operator==(const Pos& o) const { return line == o.line && col == o.col; }
  };

  QString LineText(size_t i) const;
  // The first offset of every row of a line after the first (empty when the
  // line fits one row).
  std::vector<int> Breaks(QStringView line) const;
  int RowsOf(size_t i) const;
  int Advance(QChar c) const;
  // Lays out lines [laidOut_, count) and updates the scroll range.
  void LayOut(size_t count);
  // Lays out every shown line again (new width or font), keeping the top line.
  void Relayout();
  void UpdateMetrics();
  void UpdateScrollRange();
  Pos PosAt(QPoint viewportPoint) const;
  void SelectTo(Pos to);

  std::string text_;                 // every line's bytes, back to back
  std::vector<size_t> ends_;         // end of line i in text_
  size_t laidOut_ = 0;               // lines [0, laidOut_) are laid out and shown
  std::vector<size_t> rowStart_{0};  // first row of shown line i; one more entry
  int wrapWidth_ = 1;
  int lineSpacing_ = 1;
  int ascent_ = 0;
  int maxAdvance_ = 1;
  int asciiAdvance_[128] = {};
  Pos anchor_, cursor_;  // the selection, from anchor_ to cursor_
  bool selecting_ = false;
};

}  // namespace pelorin
