#pragma once
// The image area: shows the drawing surface unscaled at its top-left corner,
// clipped to its own 500 x 500, and reports the mouse to the window. On
// request it paints the last run's judgement over the surface (never into
// it): the run's input in light gray, the segment that realises the
// Hausdorff distance in red.

#include <QWidget>

class QMouseEvent;
class QPaintEvent;
class QPainter;

namespace pelorin {

class DrawSurface;
struct RunJudge;

class TImageArea : public QWidget {
  Q_OBJECT

 public:
  TImageArea(const DrawSurface& surface, QWidget* parent = nullptr);

  // The judgement to paint over the surface; null: none. Repaints.
  void SetOverlay(const RunJudge* judge);
  bool OverlayShown() const { return judge_ != nullptr; }

 signals:
  // Every move over the area (tracking is on), and, while a button is held
  // after a press in the area, moves outside it too.
  void MouseMove(QMouseEvent* event);
  void MouseUp(QMouseEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PaintOverlay(QPainter& painter, const QRect& area) const;

  const DrawSurface& surface_;
  const RunJudge* judge_ = nullptr;
};

}  // namespace pelorin
