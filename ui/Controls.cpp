#include "ui/Controls.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "actions/Settings.h"
#include "ui/ImageArea.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/SpinEdit.h"

namespace pelorin {

namespace {

class TCheckBoxStyle : public QProxyStyle {
 public:
  // Naming the base style gives the proxy its own instance; passing a QStyle pointer would take
  // ownership of the one in use.
  explicit TCheckBoxStyle(const QString& base) : QProxyStyle(base) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_CheckBoxLabelSpacing) return layout::kCheckGap;
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return layout::kCheckMark;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

QString ToQString(std::string_view text) {
  // The explicit length means the view needs no terminating null.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect QRectOf(const Box& box) { return QRect(box.left, box.top, box.width, box.height); }

QStyle* MakeCheckBoxStyle(QWidget* window) {
  auto* style = new TCheckBoxStyle(window->style()->name());
  // QWidget::setStyle does not take ownership, so the window is made the owner and the style must
  // not be used after it is gone.
  style->setParent(window);
  return style;
}

QPushButton* MakeCommandButton(const Command& command, QWidget* parent) {
  auto* b = new QPushButton(ToQString(command.caption), parent);
  b->setObjectName(ToQString(command.button));
  b->setGeometry(QRectOf(command.rect));
  // The commands show the hand; STOP, which acts at once, is the window's
  // cancel button and keeps the arrow.
  if (command.guarded) b->setCursor(Qt::PointingHandCursor);
  return b;
}

QWidget* MakeControl(const layout::Control& row, QWidget* parent, QStyle* checkStyle,
                     const DrawSurface& surface) {
  const QString caption = ToQString(row.caption);
  QWidget* w = nullptr;
  switch (row.kind) {
    case layout::Kind::Spin: {
      const SpinBox& box = SpinBoxOf(*row.spin);
      w = new TSpinEdit(box.min, box.max, box.step, box.value, parent);
      break;
    }
    case layout::Kind::Edit:
      w = new QLineEdit(caption, parent);
      break;
    case layout::Kind::Check: {
      auto* check = new QCheckBox(caption, parent);
      check->setStyle(checkStyle);
      check->setChecked(CheckBoxOf(*row.check).checked);
      w = check;
      break;
    }
    case layout::Kind::Button:
    case layout::Kind::Toggle: {
      auto* b = new QToolButton(parent);
      b->setText(caption);
      b->setCheckable(row.kind == layout::Kind::Toggle);
      b->setFocusPolicy(Qt::NoFocus);
      b->setAutoRaise(true);
      if (row.check) b->setChecked(CheckBoxOf(*row.check).checked);
      w = b;
      break;
    }
    case layout::Kind::Panel: {
      auto* panel = new QFrame(parent);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setAutoFillBackground(true);
      w = panel;
      break;
    }
    case layout::Kind::Bevel: {
      auto* bevel = new QFrame(parent);
      bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
      w = bevel;
      break;
    }
    case layout::Kind::Image:
      w = new TImageArea(surface, parent);
      break;
    case layout::Kind::Memo: {
      auto* memo = new TMemo(parent);
      memo->SetText(caption.toStdString());
      w = memo;
      break;
    }
    case layout::Kind::Label: {
      auto* label = new TLabel(caption, parent);
      if (row.bold) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
      }
      w = label;
      break;
    }
  }
  w->setObjectName(ToQString(row.name));
  if (row.kind == layout::Kind::Label) {
    w->move(row.rect.left, row.rect.top);
  } else {
    w->setGeometry(QRectOf(row.rect));
  }
  if (row.hidden) w->hide();
  return w;
}

}  // namespace pelorin
