#pragma once
// An integer spin box that lets any text be typed and reads it as
// TryParseInt (io/IntegerSyntax.h) does, the way the commands expect.

#include <QSpinBox>
#include <QString>

namespace pelorin {

class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  TSpinEdit(int minimum, int maximum, int step, int value, QWidget* parent = nullptr);

  // The integer in the text, unclamped (so a value typed past the range is
  // seen as typed while the box has the focus), or the minimum when the text
  // is not an integer. Leaving the box clamps a typed value to its range.
  int Read() const;

 protected:
  // Every text may be typed: integers are Acceptable whatever their size,
  // anything else is Intermediate and falls back to the minimum on leaving.
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  int valueFromText(const QString& text) const override;
  // Plain digits: no group separators, whatever the locale.
  QString textFromValue(int value) const override;
};

}  // namespace pelorin
