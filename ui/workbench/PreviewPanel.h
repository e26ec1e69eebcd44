#pragma once
// The workbench's live preview controls: an algorithm of the catalogue, its
// parameter on a slider and in a box, the preview's measures, and Apply.
// It only says what is chosen; the workbench computes and applies.

#include <QString>
#include <QWidget>

#include "core/Algorithms.h"
#include "ui/workbench/ParameterScale.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

namespace pelorin::workbench {

class PreviewPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPanel(QWidget* parent = nullptr);

  const Algorithm& Chosen() const;
  double Parameter() const { return parameter_; }
  bool PreviewOn() const;
  // Chooses the algorithm (its preset parameter) by name; false for none.
  bool Choose(std::string_view name);
  // Sets the parameter as if typed (clamped to the slider's range).
  void SetParameter(double value);
  void SetMeasures(const QString& text);
  void SetApplyState(bool enabled, const QString& tip);

  QComboBox* algorithmBox = nullptr;
  QSlider* slider = nullptr;
  QDoubleSpinBox* valueBox = nullptr;
  QCheckBox* previewBox = nullptr;
  QLabel* measuresLabel = nullptr;
  QPushButton* applyButton = nullptr;

 signals:
  // The algorithm, the parameter or the preview switch changed.
  void Changed();
  void ApplyClicked();

 private:
  void AlgorithmChosen(int index);
  void SliderMoved(int position);
  void ValueTyped(double value);

  ParameterScale scale_;
  double parameter_ = 0;
  bool updating_ = false;
};

}  // namespace pelorin::workbench
