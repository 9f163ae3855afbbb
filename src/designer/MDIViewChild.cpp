#include "designer/MDIViewChild.h"

TMDIViewChild::TMDIViewChild(QWidget *parent) : QScrollArea(parent)
{
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("DesignSurface"));
    canvas->setAutoFillBackground(true);
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, Qt::white);
    canvas->setPalette(palette);
    setWidget(canvas);
    setWidgetResizable(true);
}

void TMDIViewChild::setScrollRanges(int horizontal, int vertical)
{
    setWidgetResizable(false);
    widget()->resize(qMax(horizontal, 0), qMax(vertical, 0));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QSize TMDIViewChild::scrollRanges() const
{
    return widget()->size();
}

void TMDIViewChild::ClearAll() {}

void TMDIViewChild::DeleteSelectedItem() {}
