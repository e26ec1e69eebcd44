#include "ui/workbench/CurveView.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace pelorin::workbench {

namespace {

// A surface point stands for its pixel, whose centre is half a unit in.
constexpr double kPixelCentre = 0.5;
constexpr QColor kBackground{96, 96, 96};
// Half the side of a vertex mark, in screen pixels.
constexpr double kMark = 1.5;

}  // namespace

CurveView::CurveView(QWidget* parent) : QWidget(parent) {
  setObjectName("viewCurves");
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 200);
  // Everything is painted: nothing of the parent shows through.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CurveView::SetBackdrop(const QImage& picture) {
  backdrop_ = picture;
  update();
}

void CurveView::SetCurves(std::vector<ViewCurve> curves) {
  curves_ = std::move(curves);
  update();
}

void CurveView::SetHausdorff(std::optional<ViewSegment> segment) {
  hausdorff_ = segment;
  update();
}

void CurveView::SetMarksVertices(bool on) {
  marksVertices_ = on;
  update();
}

void CurveView::SetShowsBackdrop(bool on) {
  showsBackdrop_ = on;
  update();
}

void CurveView::SetShowsHausdorff(bool on) {
  showsHausdorff_ = on;
  update();
}

void CurveView::SetTransform(const ViewTransform& view) {
  view_ = view;
  update();
  emit TransformChanged();
}

ViewBox CurveView::CurvesBox() const {
  ViewBox box;
  bool any = false;
  for (const ViewCurve& c : curves_) {
    for (const TPoint& p : c.curve.vertices) {
      const double x = p.x + kPixelCentre;
      const double y = p.y + kPixelCentre;
      if (!any) {
        box = {x, y, x, y};
        any = true;
      }
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

void CurveView::FitCurves() {
  ViewBox box = CurvesBox();
  if (box.Empty()) {
    const QSize s = backdrop_.isNull() ? QSize(500, 500) : backdrop_.size();
    box = {0, 0, static_cast<double>(s.width()), static_cast<double>(s.height())};
  }
  SetTransform(FitBox(view_, box, width(), height(), 12));
}

void CurveView::ShowOneToOne() { SetTransform(OneToOne(view_, {width() / 2.0, height() / 2.0})); }

void CurveView::ZoomBy(double factor) {
  SetTransform(ZoomAt(view_, {width() / 2.0, height() / 2.0}, factor));
}

void CurveView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  if (showsBackdrop_) PaintBackdrop(painter);
  for (const ViewCurve& c : curves_) PaintCurve(painter, c);
  if (showsHausdorff_) PaintHausdorff(painter);
  PaintLegend(painter);
}

void CurveView::PaintBackdrop(QPainter& painter) const {
  if (backdrop_.isNull()) return;
  // Only the part on the screen: at a high zoom the whole picture would be
  // millions of pixels across.
  const ViewPoint topLeft = view_.ToSurface({0, 0});
  const ViewPoint bottomRight = view_.ToSurface({double(width()), double(height())});
  const int x0 = std::max(0, static_cast<int>(std::floor(topLeft.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(topLeft.y)));
  const int x1 = std::min(backdrop_.width(), static_cast<int>(std::ceil(bottomRight.x)));
  const int y1 = std::min(backdrop_.height(), static_cast<int>(std::ceil(bottomRight.y)));
  if (x1 <= x0 || y1 <= y0) return;
  const ViewPoint a = view_.ToScreen({double(x0), double(y0)});
  const ViewPoint b = view_.ToScreen({double(x1), double(y1)});
  painter.drawImage(QRectF(a.x, a.y, b.x - a.x, b.y - a.y), backdrop_,
                    QRectF(x0, y0, x1 - x0, y1 - y0));
}

void CurveView::PaintCurve(QPainter& painter, const ViewCurve& c) const {
  auto screen = [this](const TPoint& p) {
    const ViewPoint s = view_.ToScreen({p.x + kPixelCentre, p.y + kPixelCentre});
    return QPointF(s.x, s.y);
  };
  const QRectF shown = QRectF(rect()).adjusted(-2, -2, 2, 2);
  std::vector<QLineF> lines;
  lines.reserve(c.curve.segments.size());
  for (const CurveSegment& s : c.curve.segments) {
    const QLineF line(screen(s.a), screen(s.b));
    // Segments wholly off one side of the screen are left out.
    if (std::max(line.x1(), line.x2()) < shown.left() ||
        std::min(line.x1(), line.x2()) > shown.right() ||
        std::max(line.y1(), line.y2()) < shown.top() ||
        std::min(line.y1(), line.y2()) > shown.bottom())
      continue;
    lines.push_back(line);
  }
  painter.setPen(QPen(c.colour, 1));
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  std::vector<QRectF> marks;
  if (marksVertices_ && c.vertices) {
    marks.reserve(c.curve.vertices.size());
    for (const TPoint& v : c.curve.vertices) {
      const QPointF p = screen(v);
      if (shown.contains(p)) marks.emplace_back(p.x() - kMark, p.y() - kMark, 2 * kMark, 2 * kMark);
    }
  }
  for (int32_t i : c.curve.lonePoints) {
    const QPointF p = screen(c.curve.vertices[i]);
    marks.emplace_back(p.x() - kMark, p.y() - kMark, 2 * kMark, 2 * kMark);
  }
  painter.setBrush(Qt::NoBrush);
  painter.drawRects(marks.data(), static_cast<int>(marks.size()));
}

void CurveView::PaintHausdorff(QPainter& painter) const {
  if (!hausdorff_) return;
  const ViewPoint a =
      view_.ToScreen({hausdorff_->from.x + kPixelCentre, hausdorff_->from.y + kPixelCentre});
  const ViewPoint b =
      view_.ToScreen({hausdorff_->to.x + kPixelCentre, hausdorff_->to.y + kPixelCentre});
  const QLineF line(a.x, a.y, b.x, b.y);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A black halo under a yellow core: one of the two differs from any
  // curve colour, red, gray and black included.
  painter.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(line);
  painter.setPen(QPen(QColor(255, 230, 0), 2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(line);
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(QColor(255, 230, 0));
  painter.drawEllipse(line.p1(), 4, 4);
  painter.drawEllipse(line.p2(), 4, 4);
  painter.restore();
}

void CurveView::PaintLegend(QPainter& painter) const {
  int y = 8;
  const int row = painter.fontMetrics().height() + 2;
  int widest = 0;
  for (const ViewCurve& c : curves_)
    widest = std::max(widest, painter.fontMetrics().horizontalAdvance(c.name));
  if (curves_.empty()) return;
  const int rows = static_cast<int>(curves_.size()) + (hausdorff_ && showsHausdorff_ ? 1 : 0);
  painter.fillRect(QRect(4, 4, widest + 40, rows * row + 8), QColor(255, 255, 255, 220));
  auto entry = [&](const QColor& colour, const QString& name, int thickness) {
    painter.fillRect(QRect(10, y + row / 2 - thickness / 2, 18, thickness), colour);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(34, y + painter.fontMetrics().ascent()), name);
    y += row;
  };
  for (const ViewCurve& c : curves_) entry(c.colour, c.name, 3);
  if (hausdorff_ && showsHausdorff_) {
    painter.fillRect(QRect(10, y + row / 2 - 3, 18, 6), Qt::black);
    entry(QColor(255, 230, 0), "Hausdorff segment", 2);
  }
}

void CurveView::wheelEvent(QWheelEvent* event) {
  // One notch (120) zooms by the square root of 2.
  const double factor = std::pow(2.0, event->angleDelta().y() / 240.0);
  const QPointF at = event->position();
  SetTransform(ZoomAt(view_, {at.x(), at.y()}, factor));
  event->accept();
}

void CurveView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_ = event->position().toPoint();
}

void CurveView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint now = event->position().toPoint();
  const QPoint moved = now - *dragFrom_;
  dragFrom_ = now;
  SetTransform(Pan(view_, moved.x(), moved.y()));
}

void CurveView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_.reset();
}

}  // namespace pelorin::workbench
