#pragma once
// The workbench's view: curves drawn as vectors over the drawing surface at
// any zoom. The wheel zooms at the cursor, a left drag pans; vertices are
// marked, the Hausdorff segment is drawn with a dark halo round a light
// core so it stands out on every curve colour, and a legend names the
// curves shown.
//
// The backdrop, the curves and their marks (the scene) are drawn into an
// image of the view with a margin on every side, and kept: a repaint at
// the same transform, or a pan by whole pixels within the margin, only
// shows it at its place. The Hausdorff segment and the legend are drawn
// over it on every paint. Frame costs: docs/performance.md, "The workbench
// view".

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/CurveMeasures.h"
#include "core/DrawnCurve.h"
#include "render/DrawSurface.h"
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

// A curve coloured by its vertices' distances to another: each half of a
// segment takes the colour of its nearer end on the scale from 0 to
// maximum (ui/workbench/DistanceRamp.h), and a legend in the bottom-left
// corner shows the scale.
struct DistanceColouring {
  size_t curve = 0;  // which of the view's curves
  // One per vertex of that curve, then its closing target's, as
  // VertexDistancesTo (core/CurveMeasures.h) gives them; colouring of
  // another length is not applied (it belongs to another curve).
  std::vector<double> distances;
  double maximum = 0;  // in surface pixels: the scale's warm end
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
  void SetDistanceColouring(std::optional<DistanceColouring> colouring);
  // The colouring drawn, if any (set and fitting its curve).
  const DistanceColouring* Colouring() const;
  // The colour legend's text (empty without colouring), e.g. "distance to
  // the result, 0 to 1.95 px (the input-to-result Hausdorff)".
  QString ColourLegendText() const;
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

  // Whether the curve's vertices are marked at the current scale: not when
  // its vertices lie closer on the screen, on average, than marks can stand
  // apart (they would merge into a band).
  bool MarksShownFor(size_t curve) const;
  // How many times the scene has been drawn (a pan within the margin, or a
  // repaint, draws none).
  int SceneDrawings() const { return sceneDrawings_; }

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
  // The scene is stale: drawn again at the next paint.
  void Invalidate();
  // Whether the scene drawn can be shown at the current transform, and
  // where its top-left corner then goes on the screen.
  std::optional<QPoint> ScenePlace() const;
  void DrawScene();
  void PaintBackdrop(QPainter& painter, const QRect& screen) const;
  void DrawCurve(size_t index);
  void PaintHausdorff(QPainter& painter) const;
  void PaintLegend(QPainter& painter) const;
  void PaintColourLegend(QPainter& painter) const;

  QImage backdrop_;
  std::vector<ViewCurve> curves_;
  std::vector<double> curveLengths_;  // of each curve's segments, in surface pixels
  DrawSurface scene_;
  std::optional<ViewTransform> sceneAt_;  // the transform the scene was drawn at
  // A curve's screen positions and colours by distance, while it is drawn.
  std::vector<ViewPoint> screenScratch_;
  std::vector<TColor> colourScratch_;
  int sceneDrawings_ = 0;
  std::optional<ViewSegment> hausdorff_;
  std::optional<DistanceColouring> colouring_;
  ViewTransform view_;
  bool marksVertices_ = true;
  bool showsBackdrop_ = true;
  bool showsHausdorff_ = true;
  std::optional<QPoint> dragFrom_;
};

}  // namespace pelorin::workbench
