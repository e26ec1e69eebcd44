#pragma once
// The image area: shows the drawing surface unscaled at its top-left corner,
// clipped to its own 500 x 500, and reports the mouse to the window.

#include <QWidget>

class QMouseEvent;
class QPaintEvent;

namespace pelorin {

class DrawSurface;

class TImageArea : public QWidget {
  Q_OBJECT

 public:
  TImageArea(const DrawSurface& surface, QWidget* parent = nullptr);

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
  const DrawSurface& surface_;
};

}  // namespace pelorin
