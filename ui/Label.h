#pragma once
// A label that keeps its top-left corner and shows its whole text: as wide
// as the text when that fits the room it is given, otherwise in rows of at
// most that width, broken at a blank or a path's slash where there is one,
// anywhere in a word too long for a row.

#include <QLabel>
#include <QString>
#include <QStringList>

namespace pelorin {

class TLabel : public QLabel {
  Q_OBJECT

 public:
  TLabel(const QString& text, QWidget* parent = nullptr);

  // Sizes the label to its text within room pixels to the right of its
  // left edge, at least minHeight high.
  void Fit(int room, int minHeight);
  // The rows the text is shown in.
  QStringList Rows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int room_ = 1 << 20;
};

}  // namespace pelorin
