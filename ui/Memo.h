#pragma once
// A multi-line text box fed line by line by the commands. Appending to the
// widget one line at a time is slow, so lines are kept in a list and copied
// into the widget in one go when Flush is called; a hidden box copies only
// when it is shown.

#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace pelorin {

class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);

  void Clear();
  void Append(std::string line);
  void Append(const std::vector<std::string>& lines);
  // Replaces the content by text, split into lines at CR LF, LF or CR.
  void SetText(const std::string& text);
  // Every line, appended or set, whether or not flushed yet.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Brings the widget up to date with Lines().
  void Flush();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<std::string> lines_;
  size_t shown_ = 0;        // lines_[0 .. shown_) are in the widget
  bool rebuild_ = false;    // the widget must be refilled from scratch
};

}  // namespace pelorin
