#include "ui/ImageArea.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "render/DrawSurface.h"

namespace pelorin {

TImageArea::TImageArea(const DrawSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setMouseTracking(true);
  // paintEvent covers every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = surface_.Image();
  const QRect area = event->rect() & rect();
  const QRect shown = area & image.rect();
  if (!shown.isEmpty()) painter.drawImage(shown.topLeft(), image, shown);
  // A picture smaller than the area leaves the window's face colour around it.
  const QRegion rest = QRegion(area).subtracted(QRegion(shown));
  for (const QRect& r : rest) painter.fillRect(r, palette().window());
}

void TImageArea::mouseMoveEvent(QMouseEvent* event) { emit MouseMove(event); }

void TImageArea::mouseReleaseEvent(QMouseEvent* event) { emit MouseUp(event); }

}  // namespace pelorin
