#pragma once
// The workbench's view: curves drawn as vectors over the drawing surface at
// any zoom. The wheel zooms at the cursor, a left drag pans; vertices are
// marked, the Hausdorff segment is drawn with a dark halo round a light
// core so it stands out on every curve colour, and a legend names the
// curves shown.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"
#include "ui/workbench/ViewTransform.h"

class QPainter;

namespace pelorin::workbench {

// A curve the view draws, in its colour, named in the legend.
struct ViewCurve {
  DrawnCurve curve;
  QColor colour;
  QString name;
  bool vertices = true;  // its vertices are marked (when the view marks any)
};

// The segment that realises a Hausdorff distance, in surface coordinates.
struct ViewSegment {
  PointF from;
  PointF to;
};

class CurveView : public QWidget {
  Q_OBJECT

 public:
  explicit CurveView(QWidget* parent = nullptr);

  // The picture under the curves, drawn at its own size (one surface pixel
  // per unit at scale 1).
  void SetBackdrop(const QImage& picture);
  // Drawn in this order, the last on top.
  void SetCurves(std::vector<ViewCurve> curves);
  void SetHausdorff(std::optional<ViewSegment> segment);
  const std::vector<ViewCurve>& Curves() const { return curves_; }
  const std::optional<ViewSegment>& Hausdorff() const { return hausdorff_; }

  bool MarksVertices() const { return marksVertices_; }
  void SetMarksVertices(bool on);
  bool ShowsBackdrop() const { return showsBackdrop_; }
  void SetShowsBackdrop(bool on);
  bool ShowsHausdorff() const { return showsHausdorff_; }
  void SetShowsHausdorff(bool on);

  const ViewTransform& Transform() const { return view_; }
  void SetTransform(const ViewTransform& view);
  // Fits every curve shown (the surface, when there is none).
  void FitCurves();
  // One surface pixel per screen pixel, about the view's centre.
  void ShowOneToOne();
  // Zooms by factor about the view's centre.
  void ZoomBy(double factor);

  // The box of every curve's vertices (empty when there are none).
  ViewBox CurvesBox() const;

 signals:
  // The transform changed (zoom, pan, fit).
  void TransformChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PaintBackdrop(QPainter& painter) const;
  void PaintCurve(QPainter& painter, const ViewCurve& curve) const;
  void PaintHausdorff(QPainter& painter) const;
  void PaintLegend(QPainter& painter) const;

  QImage backdrop_;
  std::vector<ViewCurve> curves_;
  std::optional<ViewSegment> hausdorff_;
  ViewTransform view_;
  bool marksVertices_ = true;
  bool showsBackdrop_ = true;
  bool showsHausdorff_ = true;
  std::optional<QPoint> dragFrom_;
};

}  // namespace pelorin::workbench
