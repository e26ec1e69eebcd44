/*
 * Keeps one parameter value in step between a slider and a number box, and emits Changed when the
 * value, the algorithm or the preview switch changes. Choosing an algorithm rebuilds scale_ and
 * both ranges, then sets the preset through SetParameter. A typed value also goes through
 * SetParameter, while a slider move writes the box itself. Setting a widget from code emits its
 * valueChanged at once, so updating_ is raised round such writes and the handlers return early.
 */
#include "ui/workbench/PreviewPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace pelorin::workbench {

namespace {

// A string_view need not end in a null character, so its length is passed along.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("panelPreview");
  algorithmBox = new QComboBox(this);
  algorithmBox->setObjectName("cbAlgorithm");
  // Items go in catalogue order, so an item's index is also its index in Algorithms(); Chosen and
  // AlgorithmChosen rely on that.
  for (const Algorithm& a : Algorithms()) {
    algorithmBox->addItem(Q(a.name));
    algorithmBox->setItemData(algorithmBox->count() - 1, Q(a.summary), Qt::ToolTipRole);
  }
  slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName("sliderParameter");
  slider->setTracking(true);
  valueBox = new QDoubleSpinBox(this);
  valueBox->setObjectName("seParameter");
  // The box reports a typed number when it is finished, not at each key: typing 12.5 does not
  // first apply 1 and 12.
  valueBox->setKeyboardTracking(false);
  previewBox = new QCheckBox("Preview", this);
  previewBox->setObjectName("chkPreview");
  previewBox->setChecked(true);
  previewBox->setToolTip(
      "Shows the chosen algorithm's result on the current polyline, live; "
      "no file, undo level or main-window label changes.");
  measuresLabel = new QLabel(this);
  measuresLabel->setObjectName("lblPreviewMeasures");
  measuresLabel->setWordWrap(true);
  measuresLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyButton = new QPushButton("Apply", this);
  applyButton->setObjectName("cmdApply");

  auto* form = new QFormLayout;
  form->addRow("Algorithm", algorithmBox);
  form->addRow("Parameter", valueBox);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(slider);
  column->addWidget(previewBox);
  column->addWidget(measuresLabel);
  column->addWidget(applyButton);
  column->addStretch();

  connect(algorithmBox, &QComboBox::currentIndexChanged, this, &PreviewPanel::AlgorithmChosen);
  connect(slider, &QSlider::valueChanged, this, &PreviewPanel::SliderMoved);
  connect(valueBox, &QDoubleSpinBox::valueChanged, this, &PreviewPanel::ValueTyped);
  connect(previewBox, &QCheckBox::toggled, this, &PreviewPanel::Changed);
  connect(applyButton, &QPushButton::clicked, this, &PreviewPanel::ApplyClicked);
  // The first item became current while the box was being filled, before the connection existed,
  // so the first algorithm's scale and preset are set here by hand.
  AlgorithmChosen(0);
}

const Algorithm& PreviewPanel::Chosen() const {
  return Algorithms()[static_cast<size_t>(std::max(0, algorithmBox->currentIndex()))];
}

bool PreviewPanel::PreviewOn() const { return previewBox->isChecked(); }

// The name must match an item's text exactly, case included; on a miss the choice stays as it was.
bool PreviewPanel::Choose(std::string_view name) {
  const int i = algorithmBox->findText(Q(name));
  if (i < 0) return false;
  algorithmBox->setCurrentIndex(i);
  return true;
}

void PreviewPanel::AlgorithmChosen(int index) {
  if (index < 0) return;
  const Algorithm& a = Algorithms()[static_cast<size_t>(index)];
  scale_ = ScaleFor(a);
  // New ranges can push the old values inside them and so emit valueChanged; without the flag, the
  // last algorithm's value would be taken as input for this one.
  updating_ = true;
  slider->setRange(0, scale_.positions);
  valueBox->setDecimals(scale_.decimals);
  // The box takes the catalogue's whole range; the slider its narrower one.
  valueBox->setRange(a.parameter.min, a.parameter.max);
  valueBox->setSingleStep(scale_.integer ? 1 : 0.05);
  QString unit = Q(a.parameter.unit);
  valueBox->setSuffix(unit.isEmpty() ? QString() : " " + unit);
  const QString tip = Q(a.summary) + ".\n" + Q(a.parameter.name) + ": " +
                      QString::number(a.parameter.min) + " to " + QString::number(a.parameter.max) +
                      (a.parameter.integer ? ", whole numbers" : "") +
                      (scale_.logarithmic ? "; the slider moves in equal ratios" : "");
  slider->setToolTip(tip);
  valueBox->setToolTip(tip);
  updating_ = false;
  SetParameter(a.parameter.preset);
}

// The bounds are the catalogue's, which can be wider than the slider's. A value past the slider's
// end is kept in parameter_, and PositionOf leaves the handle at that end.
void PreviewPanel::SetParameter(double value) {
  const Algorithm& a = Chosen();
  value = std::clamp(value, a.parameter.min, a.parameter.max);
  if (a.parameter.integer) value = std::round(value);
  parameter_ = value;
  updating_ = true;
  valueBox->setValue(value);
  slider->setValue(PositionOf(scale_, value));
  updating_ = false;
  emit Changed();
}

// Does not go through SetParameter, which would move the handle to the rounded value's position.
// On a scale of 0.05 to 128, position 1 gives about 0.0504, rounded to 0.05, whose position is 0:
// the handle would jump back under the user's hand.
void PreviewPanel::SliderMoved(int position) {
  if (updating_) return;
  parameter_ = ValueAt(scale_, position);
  updating_ = true;
  valueBox->setValue(parameter_);
  updating_ = false;
  emit Changed();
}

void PreviewPanel::ValueTyped(double value) {
  if (updating_) return;
  SetParameter(value);
}

void PreviewPanel::SetMeasures(const QString& text) { measuresLabel->setText(text); }

void PreviewPanel::SetApplyState(bool enabled, const QString& tip) {
  applyButton->setEnabled(enabled);
  applyButton->setToolTip(tip);
}

}  // namespace pelorin::workbench
