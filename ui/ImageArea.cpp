#include "ui/ImageArea.h"

#include <QColor>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <algorithm>

#include "actions/RunJudge.h"
#include "render/DrawSurface.h"

namespace pelorin {

namespace {

// The overlay's colours: the input lighter than any command's pen, the
// realising segment the usual red of a mark.
const QColor kInputColour(192, 192, 192);
const QColor kHausdorffColour(255, 0, 0);
// The rings that mark the ends of the realising segment, so that a segment
// of a pixel or less is still found.
constexpr double kEndRadius = 3.0;

}  // namespace

TImageArea::TImageArea(const DrawSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setMouseTracking(true);
  // paintEvent covers every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageArea::SetOverlay(const RunJudge* judge) {
  judge_ = judge;
  update();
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
  PaintOverlay(painter, area);
}

void TImageArea::PaintOverlay(QPainter& painter, const QRect& area) const {
  if (judge_ == nullptr || judge_->Last() == nullptr || area.isEmpty()) return;
  const RunJudgement& j = *judge_->Last();
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Pieces that cannot touch the repainted part are skipped: a repaint
  // during a drawing covers a few pixels, the input may have 32768 pieces.
  const double left = area.left() - 1.0, top = area.top() - 1.0;
  const double right = area.right() + 2.0, bottom = area.bottom() + 2.0;
  auto meets = [&](double x0, double y0, double x1, double y1) {
    return std::max(x0, x1) >= left && std::min(x0, x1) <= right && std::max(y0, y1) >= top &&
           std::min(y0, y1) <= bottom;
  };
  painter.setPen(QPen(kInputColour, 1));
  for (const CurveSegment& s : j.input.segments) {
    if (!meets(s.a.x, s.a.y, s.b.x, s.b.y)) continue;
    painter.drawLine(QLineF(s.a.x, s.a.y, s.b.x, s.b.y));
  }
  for (const int32_t v : j.input.lonePoints) {
    const TPoint p = j.input.vertices[static_cast<size_t>(v)];
    if (meets(p.x, p.y, p.x, p.y)) painter.drawPoint(p.x, p.y);
  }
  const HausdorffDistance& h = j.measures.hausdorff;
  if (!h.defined) return;
  const DirectedDistance& d = h.Max();
  painter.setPen(QPen(kHausdorffColour, 2));
  painter.setBrush(Qt::NoBrush);
  if (meets(d.from.x, d.from.y, d.to.x, d.to.y))
    painter.drawLine(QLineF(d.from.x, d.from.y, d.to.x, d.to.y));
  painter.setPen(QPen(kHausdorffColour, 1));
  for (const PointF& p : {d.from, d.to}) {
    if (meets(p.x - kEndRadius, p.y - kEndRadius, p.x + kEndRadius, p.y + kEndRadius)) {
      painter.drawEllipse(QPointF(p.x, p.y), kEndRadius, kEndRadius);
    }
  }
}

void TImageArea::mouseMoveEvent(QMouseEvent* event) { emit MouseMove(event); }

void TImageArea::mouseReleaseEvent(QMouseEvent* event) { emit MouseUp(event); }

}  // namespace pelorin
