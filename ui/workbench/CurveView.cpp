#include "ui/workbench/CurveView.h"

#include <QFontMetrics>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "actions/Format.h"
#include "ui/workbench/DistanceRamp.h"

namespace pelorin::workbench {

namespace {

// A surface point stands for its pixel, whose centre is half a unit in.
constexpr double kPixelCentre = 0.5;
constexpr QColor kBackground{96, 96, 96};
// The legend's name of the Hausdorff segment.
const QString kSegmentName = QStringLiteral("Hausdorff segment");
// Half the side of a vertex mark, in screen pixels: a ring of 3 x 3.
constexpr int kMark = 1;
// Marks are left out below this mean screen distance between vertices:
// closer, they merge into a band that hides the curve.
constexpr double kMarksApart = 2 * kMark + 3;
// The scene reaches this far past every edge of the view: a pan of up to
// this many pixels shows what is drawn.
constexpr int kSceneMargin = 160;
// Screen positions are clipped to this box before they become pixels, so
// that a far zoom cannot overflow them; the view is far inside it.
constexpr double kFar = 1 << 24;

TColor ToColor(const QColor& c) { return PackRGB(c.red(), c.green(), c.blue()); }

struct ScreenLine {
  double x0, y0, x1, y1;
};

// Cuts the line to the box [-kFar, kFar]^2; false when nothing is left.
bool ClipFar(ScreenLine& l) {
  double t0 = 0, t1 = 1;
  const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
  const auto side = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!side(-dx, l.x0 + kFar) || !side(dx, kFar - l.x0) || !side(-dy, l.y0 + kFar) ||
      !side(dy, kFar - l.y0))
    return false;
  l = {l.x0 + t0 * dx, l.y0 + t0 * dy, l.x0 + t1 * dx, l.y0 + t1 * dy};
  return true;
}

bool Far(double v) { return !(std::fabs(v) < kFar); }

// Rounded down, for |v| < 2^31: without the library call that std::floor
// is on the baseline instruction set, twice a segment.
int32_t FloorOf(double v) {
  const auto i = static_cast<int32_t>(v);
  return v < i ? i - 1 : i;
}

// The pixel a screen position (within kFar) lies in.
TPoint PixelOf(double x, double y) { return {FloorOf(x), FloorOf(y)}; }

}  // namespace

CurveView::CurveView(QWidget* parent) : QWidget(parent) {
  setObjectName("viewCurves");
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 200);
  // Everything is painted: nothing of the parent shows through.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CurveView::Invalidate() {
  sceneAt_.reset();
  update();
}

void CurveView::SetBackdrop(const QImage& picture) {
  // The same picture again (every rebuild hands it over) keeps the scene.
  if (picture.cacheKey() == backdrop_.cacheKey() && picture.size() == backdrop_.size()) return;
  backdrop_ = picture;
  Invalidate();
}

void CurveView::SetCurves(std::vector<ViewCurve> curves) {
  curves_ = std::move(curves);
  curveLengths_.clear();
  for (const ViewCurve& c : curves_) {
    double length = 0;
    for (const CurveSegment& s : c.curve.segments)
      length += std::hypot(double(s.b.x) - s.a.x, double(s.b.y) - s.a.y);
    curveLengths_.push_back(length);
  }
  Invalidate();
}

void CurveView::SetHausdorff(std::optional<ViewSegment> segment) {
  hausdorff_ = segment;
  update();
}

void CurveView::SetDistanceColouring(std::optional<DistanceColouring> colouring) {
  colouring_ = std::move(colouring);
  Invalidate();
}

const DistanceColouring* CurveView::Colouring() const {
  if (!colouring_ || colouring_->curve >= curves_.size()) return nullptr;
  const DrawnCurve& c = curves_[colouring_->curve].curve;
  const bool target = !c.segments.empty() && c.segments.back().vb < 0;
  if (colouring_->distances.size() != c.vertices.size() + (target ? 1 : 0)) return nullptr;
  return &*colouring_;
}

QString CurveView::ColourLegendText() const {
  const DistanceColouring* c = Colouring();
  if (c == nullptr) return {};
  return "distance to the result, 0 to " + QString::fromStdString(FormatFixed(c->maximum, 2)) +
         " px (the input-to-result Hausdorff)";
}

void CurveView::SetMarksVertices(bool on) {
  marksVertices_ = on;
  Invalidate();
}

void CurveView::SetShowsBackdrop(bool on) {
  showsBackdrop_ = on;
  Invalidate();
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

bool CurveView::MarksShownFor(size_t curve) const {
  if (!marksVertices_ || curve >= curves_.size() || !curves_[curve].vertices) return false;
  const size_t segments = curves_[curve].curve.segments.size();
  return segments == 0 ||
         curveLengths_[curve] * view_.scale / static_cast<double>(segments) >= kMarksApart;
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

std::optional<QPoint> CurveView::ScenePlace() const {
  if (!sceneAt_ || sceneAt_->scale != view_.scale) return std::nullopt;
  if (scene_.Width() != width() + 2 * kSceneMargin ||
      scene_.Height() != height() + 2 * kSceneMargin)
    return std::nullopt;
  // A pan by whole pixels moves every pixel of the scene by as many; the
  // rounding of the offsets' sum is far below a pixel.
  const double dx = view_.offsetX - sceneAt_->offsetX, dy = view_.offsetY - sceneAt_->offsetY;
  const double rx = std::round(dx), ry = std::round(dy);
  if (std::fabs(dx - rx) > 1e-6 || std::fabs(dy - ry) > 1e-6) return std::nullopt;
  if (std::fabs(rx) > kSceneMargin || std::fabs(ry) > kSceneMargin) return std::nullopt;
  return QPoint(static_cast<int>(rx) - kSceneMargin, static_cast<int>(ry) - kSceneMargin);
}

void CurveView::paintEvent(QPaintEvent* /*event*/) {
  std::optional<QPoint> place = ScenePlace();
  if (!place) {
    DrawScene();
    place = QPoint(-kSceneMargin, -kSceneMargin);
  }
  QPainter painter(this);
  painter.drawImage(*place, scene_.Image());
  if (showsHausdorff_) PaintHausdorff(painter);
  PaintLegend(painter);
  PaintColourLegend(painter);
}

void CurveView::DrawScene() {
  const QSize size(width() + 2 * kSceneMargin, height() + 2 * kSceneMargin);
  // The last scene's pixels are reused: a new image of a few megabytes costs
  // its page faults on every zoom frame. Taken from the surface, which then
  // holds none, so that painting into them copies nothing.
  QImage base = scene_.Image();
  scene_.Resize(0, 0);
  if (base.size() != size) base = QImage(size, QImage::Format_RGB32);
  base.fill(kBackground);
  if (showsBackdrop_ && !backdrop_.isNull()) {
    QPainter painter(&base);
    painter.translate(kSceneMargin, kSceneMargin);
    PaintBackdrop(painter, QRect(-kSceneMargin, -kSceneMargin, size.width(), size.height()));
  }
  scene_.AssignImage(base);
  // The scene's own pixels from here: no copy when the first line is drawn.
  base = QImage();
  sceneAt_ = view_;
  ++sceneDrawings_;
  const DrawSurface::PixelRun run(scene_);
  scene_.SetPenWidth(1);
  for (size_t i = 0; i < curves_.size(); ++i) DrawCurve(i);
}

void CurveView::PaintBackdrop(QPainter& painter, const QRect& screen) const {
  // Only the part on the screen: at a high zoom the whole picture would be
  // millions of pixels across.
  const ViewPoint topLeft = view_.ToSurface({double(screen.left()), double(screen.top())});
  const ViewPoint bottomRight = view_.ToSurface(
      {double(screen.left() + screen.width()), double(screen.top() + screen.height())});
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

void CurveView::DrawCurve(size_t index) {
  const ViewCurve& c = curves_[index];
  // Screen positions in the scene, whose top-left lies kSceneMargin up and
  // left of the view's.
  const auto screen = [this](const TPoint& p) {
    const ViewPoint s = view_.ToScreen({p.x + kPixelCentre, p.y + kPixelCentre});
    return ViewPoint{s.x + kSceneMargin, s.y + kSceneMargin};
  };
  // Each vertex's position once (a segment's start is the last one's end),
  // then the closing target's.
  const size_t count = c.curve.vertices.size();
  std::vector<ViewPoint>& at = screenScratch_;
  at.resize(count + 1);
  for (size_t k = 0; k < count; ++k) at[k] = screen(c.curve.vertices[k]);
  if (!c.curve.segments.empty()) at[count] = screen(c.curve.segments.back().b);
  const double right = scene_.Width() + 2.0, bottom = scene_.Height() + 2.0;
  const TColor colour = ToColor(c.colour);
  scene_.SetPenColor(colour);
  const DistanceColouring* colouring = Colouring();
  if (colouring != nullptr && colouring->curve != index) colouring = nullptr;
  // The scale's colour of each vertex's distance, then the closing target's.
  std::vector<TColor>& shade = colourScratch_;
  if (colouring != nullptr) {
    std::array<TColor, kRampSteps> ramp{};
    for (int k = 0; k < kRampSteps; ++k) ramp[k] = ToColor(RampStepColour(k));
    shade.resize(colouring->distances.size());
    for (size_t k = 0; k < shade.size(); ++k)
      shade[k] =
          ramp[RampStep(colouring->maximum > 0 ? colouring->distances[k] / colouring->maximum : 0)];
  }
  const auto rampAt = [&](int32_t v) {
    return shade[v < 0 ? c.curve.vertices.size() : static_cast<size_t>(v)];
  };
  // The pen's pixel while a run of joined lines goes on: a line leaves its
  // end pixel to the next, so a run's last one is set when it ends.
  std::optional<TPoint> pen;
  const auto endRun = [&] {
    if (pen) scene_.LineTo(pen->x + 1, pen->y);
    pen.reset();
  };
  for (const CurveSegment& s : c.curve.segments) {
    const ViewPoint a = at[s.va], b = at[s.vb < 0 ? count : static_cast<size_t>(s.vb)];
    // Lines wholly off one side of the scene are left out.
    if (std::max(a.x, b.x) < -2 || std::min(a.x, b.x) > right || std::max(a.y, b.y) < -2 ||
        std::min(a.y, b.y) > bottom) {
      endRun();
      continue;
    }
    ScreenLine line{a.x, a.y, b.x, b.y};
    if ((Far(a.x) || Far(a.y) || Far(b.x) || Far(b.y)) && !ClipFar(line)) {
      endRun();
      continue;
    }
    const TPoint from = PixelOf(line.x0, line.y0), to = PixelOf(line.x1, line.y1);
    if (!pen || !(*pen == from)) {
      endRun();
      scene_.MoveTo(from.x, from.y);
    }
    if (colouring != nullptr) {
      // Each half in its end's colour; the run's last pixel takes the end's.
      const TPoint middle = PixelOf((line.x0 + line.x1) / 2, (line.y0 + line.y1) / 2);
      scene_.SetPenColor(rampAt(s.va));
      scene_.LineTo(middle.x, middle.y);
      scene_.SetPenColor(rampAt(s.vb));
    }
    scene_.LineTo(to.x, to.y);
    pen = to;
  }
  endRun();
  scene_.SetPenColor(colour);
  const auto mark = [&](size_t v) {
    const ViewPoint p = at[v];
    if (!(p.x >= -kMark && p.x < right && p.y >= -kMark && p.y < bottom)) return;
    const TPoint at = PixelOf(p.x, p.y);
    scene_.MoveTo(at.x - kMark, at.y - kMark);
    scene_.LineTo(at.x + kMark, at.y - kMark);
    scene_.LineTo(at.x + kMark, at.y + kMark);
    scene_.LineTo(at.x - kMark, at.y + kMark);
    scene_.LineTo(at.x - kMark, at.y - kMark);
  };
  if (MarksShownFor(index))
    for (size_t v = 0; v < count; ++v) mark(v);
  for (int32_t i : c.curve.lonePoints) mark(static_cast<size_t>(i));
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
  const bool segment = hausdorff_ && showsHausdorff_;
  // The segment's row is as wide as any curve's.
  if (segment) widest = std::max(widest, painter.fontMetrics().horizontalAdvance(kSegmentName));
  const int rows = static_cast<int>(curves_.size()) + (segment ? 1 : 0);
  painter.fillRect(QRect(4, 4, widest + 40, rows * row + 8), QColor(255, 255, 255, 220));
  auto entry = [&](const QColor& colour, const QString& name, int thickness) {
    painter.fillRect(QRect(10, y + row / 2 - thickness / 2, 18, thickness), colour);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(34, y + painter.fontMetrics().ascent()), name);
    y += row;
  };
  for (const ViewCurve& c : curves_) entry(c.colour, c.name, 3);
  if (segment) {
    painter.fillRect(QRect(10, y + row / 2 - 3, 18, 6), Qt::black);
    entry(QColor(255, 230, 0), kSegmentName, 2);
  }
}

void CurveView::PaintColourLegend(QPainter& painter) const {
  const QString text = ColourLegendText();
  if (text.isEmpty()) return;
  const QFontMetrics metrics = painter.fontMetrics();
  const int row = metrics.height();
  const int bar = kRampSteps * 3;
  const QString top = QString::fromStdString(FormatFixed(Colouring()->maximum, 2)) + " px";
  const int width = std::max(metrics.horizontalAdvance(text), bar) + 16;
  const QRect box(4, height() - 4 - (2 * row + 24), width, 2 * row + 24);
  painter.fillRect(box, QColor(255, 255, 255, 220));
  painter.setPen(Qt::black);
  painter.drawText(QPoint(box.left() + 8, box.top() + 4 + metrics.ascent()), text);
  const int barTop = box.top() + row + 8;
  for (int k = 0; k < kRampSteps; ++k)
    painter.fillRect(QRect(box.left() + 8 + 3 * k, barTop, 3, 10), RampStepColour(k));
  const int labels = barTop + 12 + metrics.ascent();
  painter.drawText(QPoint(box.left() + 8, labels), "0");
  painter.drawText(QPoint(box.left() + 8 + bar - metrics.horizontalAdvance(top), labels), top);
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
