// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/DesignSurface.h"

#include "ui/Interaction.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>

namespace designer {

DesignSurface::DesignSurface(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DesignSurface"));
    // Auto-fill makes the Window colour set below paint the background behind the grids.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(247, 253, 253));
    setPalette(palette);
    setAcceptDrops(true);
}

void DesignSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Each callback may be unset and is checked before use: with none set nothing is drawn and
    // every drag is refused.
    if (paintLinks)
        paintLinks(painter);
}

void DesignSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Emitted after the base handling, carrying only the new size.
    emit resized(event->size());
}

void DesignSurface::dragEnterEvent(QDragEnterEvent *event)
{
    event->setAccepted(acceptsDrop && acceptsDrop(event->mimeData(), event->source()));
}

void DesignSurface::dragMoveEvent(QDragMoveEvent *event)
{
    event->setAccepted(acceptsDrop && acceptsDrop(event->mimeData(), event->source()));
}

void DesignSurface::dropEvent(QDropEvent *event)
{
    // taken changes only when drop returns, so without a handler the drop is refused.
    bool taken = false;
    if (drop)
        ui::guarded([&] { taken = drop(event->mimeData(), event->source()); });
    event->setAccepted(taken);
}

} // namespace designer
