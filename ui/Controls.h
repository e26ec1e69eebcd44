#pragma once
// The widgets of the two tables: a push button for a command's row
// (actions/Commands.h) and a control for a layout row (ui/Layout.h), each
// with its name, rectangle, caption and start-up state. The window wires
// them and keeps its handles.

#include <QRect>
#include <QString>
#include <string_view>

#include "actions/Commands.h"
#include "ui/Layout.h"

class QPushButton;
class QStyle;
class QWidget;

namespace pelorin {

class DrawSurface;

QString ToQString(std::string_view text);
QRect QRectOf(const Box& box);

// The check boxes' style: the classic 13-pixel mark and a 4-pixel gap, so
// that their captions fit the widths the layout table gives them. Owned by
// window.
QStyle* MakeCheckBoxStyle(QWidget* window);

// The command's button, not yet wired.
QPushButton* MakeCommandButton(const Command& command, QWidget* parent);

// The row's control. A spin box, check box or toggle starts as its setting's
// row says; a label is placed at its corner, to be sized by the window; the
// image area shows surface.
QWidget* MakeControl(const layout::Control& row, QWidget* parent, QStyle* checkStyle,
                     const DrawSurface& surface);

}  // namespace pelorin
