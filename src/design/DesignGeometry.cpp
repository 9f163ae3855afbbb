// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/DesignGeometry.h"

namespace design {

BandEdges bandEdges(const QRect &bounds, QPoint shift)
{
    const int l = bounds.x() + shift.x();
    const int t = bounds.y() + shift.y();
    const int w = bounds.width();
    const int h = bounds.height();
    return {QRect(l, t, w, 2), QRect(l, t, 2, h), QRect(l, t + h - 2, w, 2), QRect(l + w - 2, t, 2, h)};
}

QPoint grabPosition(int grab, const QRect &control, int grabSize, QPoint shift)
{
    const int h = grabSize / 2;
    const int x0 = control.x() - h + shift.x();
    const int y0 = control.y() - h + shift.y();
    const int w = control.width();
    const int ht = control.height();
    switch (grab) {
    case 1:
        return {x0, y0};
    case 2:
        return {x0, y0 + ht / 2};
    case 3:
        return {x0, y0 + ht};
    case 4:
        return {x0 + w / 2, y0};
    case 5:
        return {x0 + w / 2, y0 + ht};
    case 6:
        return {x0 + w, y0};
    case 7:
        return {x0 + w, y0 + ht / 2};
    case 8:
        return {x0 + w, y0 + ht};
    default:
        return {x0, y0};
    }
}

QPoint grabOffset(QPoint grabTopLeft, QPoint mouse, int grabSize, QPoint shift)
{
    const int h = grabSize / 2;
    return {grabTopLeft.x() + h - mouse.x() - shift.x(), grabTopLeft.y() + h - mouse.y() - shift.y()};
}

QRect resizedBounds(int grab, const QRect &origin, QPoint centre)
{
    const int l0 = origin.x();
    const int t0 = origin.y();
    const int r0 = origin.x() + origin.width();
    const int b0 = origin.y() + origin.height();
    int l = l0, t = t0, w = r0 - l0, h = b0 - t0;
    if (grab == 1 || grab == 2 || grab == 3) {
        l = qMin(centre.x(), r0 - 10);
        w = r0 - l;
    }
    if (grab == 1 || grab == 4 || grab == 6) {
        t = qMin(centre.y(), b0 - 10);
        h = b0 - t;
    }
    if (grab == 6 || grab == 7 || grab == 8)
        w = centre.x() - l0;
    if (grab == 3 || grab == 5 || grab == 8)
        h = centre.y() - t0;
    return QRect(l, t, qMax(w, 2), qMax(h, 0));
}

QLine linkLine(const QRect &source, const QRect &sourceCell, const QRect &target, const QRect &targetCell)
{
    int x1 = source.x() + sourceCell.x();
    const int y1 = source.y() + sourceCell.y() + 10;
    int x2 = target.x() + targetCell.x();
    const int y2 = target.y() + targetCell.y() + 10;
    if (x1 + source.width() < x2)
        x1 += source.width();
    if (x2 + target.width() < x1)
        x2 += target.width();
    return QLine(x1, y1, x2, y2);
}

int hiddenRowOffset(int gridHeight, int row, const std::function<int(int)> &cellTop)
{
    for (int r = row - 1; r >= 1; --r) {
        if (cellTop(r) > 0)
            return gridHeight - 10;
    }
    return 0;
}

} // namespace design
