/*
 * Sends every reading of the box's text through one parser, so validation, leaving the box and
 * Read agree on what counts as an integer.
 */
#include "ui/SpinEdit.h"

#include <QLocale>

#include "io/IntegerSyntax.h"

namespace pelorin {

namespace {

std::optional<int32_t> ParseText(const QString& text) { return TryParseInt(text.toStdString()); }

}  // namespace

TSpinEdit::TSpinEdit(int minimum, int maximum, int step, int value, QWidget* parent)
    : QSpinBox(parent) {
  setLocale(QLocale::c());
  // Set before the value: setValue clamps to the current range, and QSpinBox starts with 0 to 99,
  // so 500 would become 99.
  setRange(minimum, maximum);
  setSingleStep(step);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setValue(value);
}

int TSpinEdit::Read() const {
  const std::optional<int32_t> v = ParseText(text());
  return v ? *v : minimum();
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
  // Never Invalid, which would make the box refuse the keystroke; a half-typed number has to pass.
  return ParseText(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TSpinEdit::fixup(QString& input) const {
  if (!ParseText(input)) input = textFromValue(minimum());
}

int TSpinEdit::valueFromText(const QString& text) const {
  // QSpinBox bounds the result itself; the text keeps what was typed until
  // the box loses the focus.
  const std::optional<int32_t> v = ParseText(text);
  return v ? *v : minimum();
}

QString TSpinEdit::textFromValue(int value) const { return QString::number(value); }

}  // namespace pelorin
