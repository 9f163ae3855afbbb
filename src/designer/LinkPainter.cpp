// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/LinkPainter.h"

#include "design/DesignGeometry.h"
#include "designer/ColGrid.h"
#include "designer/DesignGrids.h"

#include <QPainter>

namespace designer {

namespace {

// The indicator cell of row, relative to its grid, also when the row is out of view.
QRect rowRect(const TColGrid *grid, int row)
{
    // A cell whose top is 0 is taken as a row out of view; its place is then worked out from the
    // grid's height and the tops of the other rows.
    QRect cell = grid->CellRect(0, row);
    if (cell.top() == 0)
        cell.moveTop(design::hiddenRowOffset(grid->height(), row,
                                             [grid](int other) { return grid->CellRect(0, other).top(); }));
    return cell;
}

} // namespace

void drawLinks(QPainter &painter, const design::DesignModel &model, const DesignGrids &grids,
               std::optional<design::FieldRef> selected)
{
    // Links are keyed by the source field index and hold the target table and field; adding 1
    // turns a field index into its grid row, since row 0 is the title. Links whose source window
    // is missing or hidden, or whose target window is missing, are not drawn.
    for (const design::Table &table : model.tables()) {
        const TColGrid *source = grids.windowOf(table.number);
        if (!source || !source->isVisible())
            continue;
        for (auto link = table.links.cbegin(); link != table.links.cend(); ++link) {
            const TColGrid *target = grids.windowOf(link.value().table);
            if (!target)
                continue;
            const QLine line = design::linkLine(source->geometry(), rowRect(source, link.key() + 1), target->geometry(),
                                                rowRect(target, link.value().field + 1));
            // Only the source table and field identify the selected link.
            const bool isSelected = selected == design::FieldRef{table.number, link.key()};
            painter.setPen(QPen(isSelected ? Qt::red : Qt::black, 2));
            painter.drawLine(line);
        }
    }
}

} // namespace designer
