// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ClickLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

ClickLabel::ClickLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab focus lets the keyboard reach the label, so the keys in keyPressEvent can fire.
    setFocusPolicy(Qt::TabFocus);
}

// A right or middle release, or a left release outside the label, goes on to QLabel instead of
// reporting clicked().
void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Released elsewhere, the press was taken back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    else
        QLabel::mouseReleaseEvent(event);
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}

} // namespace ui
