// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ColourBand.h"

#include <QPainter>
#include <QPixmap>

using profiles::BandColour;

ColourBand::ColourBand(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ColourBand"));
    setFixedHeight(Height);
    setAutoFillBackground(true);
    setAccessibleName(tr("Connection colour"));
    hide();
}

QColor ColourBand::colourFor(BandColour colour)
{
    switch (colour) {
    case BandColour::Green:
        return QColor(0x2e, 0xa0, 0x43);
    case BandColour::Yellow:
        return QColor(0xf2, 0xc0, 0x0f);
    case BandColour::Red:
        return QColor(0xd0, 0x1f, 0x1f);
    case BandColour::None:
        break;
    }
    return QColor();
}

void ColourBand::showProfile(const profiles::Profile &profile)
{
    const QColor colour = colourFor(profile.colour);
    if (!colour.isValid()) {
        hide();
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    const QString text = tr("%1 connection \"%2\"").arg(profiles::colourKey(profile.colour), profile.name);
    setToolTip(text);
    setAccessibleDescription(text);
    show();
}

QIcon ColourBand::markedIcon(const QIcon &base, BandColour colour)
{
    const QColor mark = colourFor(colour);
    if (!mark.isValid())
        return base;
    QPixmap pixmap = base.pixmap(16, 16);
    if (pixmap.isNull()) {
        pixmap = QPixmap(16, 16);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(mark);
    painter.drawEllipse(QRectF(pixmap.width() - 9, pixmap.height() - 9, 8, 8));
    painter.end();
    return QIcon(pixmap);
}
