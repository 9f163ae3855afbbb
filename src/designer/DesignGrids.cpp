// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/DesignGrids.h"

#include "design/DesignModel.h"
#include "designer/ColGrid.h"

namespace designer {

namespace {

const QString ReportTitle = QStringLiteral("Report Fields");
const QString SortTitle = QStringLiteral("Sort Records By...");
const QColor TableColour(255, 255, 244);
const QColor ReportColour(221, 255, 255);
const QColor SortColour(236, 255, 236);

// One text per entry row, the trailing empty row included, so the grids show the empty drop row
// too.
QStringList texts(const design::EntryList &list)
{
    QStringList out;
    for (const design::Entry &entry : list.rows())
        out.append(entry.text());
    return out;
}

} // namespace

DesignGrids::DesignGrids(QWidget *surface, const design::DesignModel &model, QObject *parent)
    : QObject(parent), m_surface(surface), m_model(model)
{
}

TColGrid *DesignGrids::newGrid(const QString &name, const QColor &colour)
{
    // Parented to the surface; gridAdded fires before any caller shows the grid, so its mouse
    // signals can be wired first.
    auto *grid = new TColGrid(m_surface);
    grid->setObjectName(name);
    // Column 0 is the indicator and column 1 the text; row 0 is the title and row 1 the first data
    // row.
    grid->setColCount(2);
    grid->setRowCount(2);
    grid->setColWidths(0, TColGrid::IndicatorWidth);
    grid->setColWidths(1, 150);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    grid->setPalette(palette);
    // The viewport paints its own background, so it needs the colour as well.
    grid->viewport()->setPalette(palette);
    emit gridAdded(grid);
    return grid;
}

TColGrid *DesignGrids::addTableWindow(const design::Table &table, const QRect &bounds)
{
    TColGrid *grid = newGrid(QStringLiteral("Table%1").arg(table.number), TableColour);
    // Table windows keep their left and top edges and stretch when the surface grows taller.
    grid->setAnchors(TColGrid::AnchorLeft | TColGrid::AnchorTop | TColGrid::AnchorBottom);
    // The distances are taken against the current surface size, which followSurface keeps later.
    grid->setBoundsOnSurface(bounds, m_surface->size());
    // A field row removed by the keyboard would shift the rows the links point at.
    grid->setRowDeletion(false);
    connect(grid, &TColGrid::topLeftChanged, this, &DesignGrids::scrolled);
    grid->setCells(1, 0, table.name);
    // Data row r shows table.fields[r-1], the order the links depend on.
    grid->setRowTexts(table.fields);
    grid->setCurrent(1, 1);
    m_grids.append({grid, Kind::Table, table.number});
    grid->show();
    return grid;
}

TColGrid *DesignGrids::makeFixedGrid(Kind kind)
{
    const bool sort = kind == Kind::Sort;
    TColGrid *grid = newGrid(sort ? QStringLiteral("SortTable") : QStringLiteral("FieldTable"),
                             sort ? SortColour : ReportColour);
    grid->setCells(1, 0, sort ? SortTitle : ReportTitle);
    if (sort) {
        // The sort grid moves with the right edge and keeps its height; only the Report Fields
        // grid also stretches down and reports scrolling.
        grid->setAnchors(TColGrid::AnchorTop | TColGrid::AnchorRight);
    } else {
        grid->setAnchors(TColGrid::AnchorTop | TColGrid::AnchorRight | TColGrid::AnchorBottom);
        connect(grid, &TColGrid::topLeftChanged, this, &DesignGrids::scrolled);
    }
    // Table number 0 marks a fixed grid, the value tableOf gives for any grid that is not a table
    // window.
    m_grids.append({grid, kind, 0});
    return grid;
}

void DesignGrids::resetFixedGrids()
{
    const QSize area = m_surface->size();
    if (!m_report)
        m_report = makeFixedGrid(Kind::Report);
    if (!m_sort)
        m_sort = makeFixedGrid(Kind::Sort);
    // setRowTexts sets the row counts that the following setCurrent checks, so it must come first.
    refreshLists();
    for (TColGrid *grid : {m_report.data(), m_sort.data()}) {
        grid->setCurrent(1, 1);
        grid->setColWidths(1, 150);
    }
    // Both grids are 180 wide and start 220 from the right edge, a 40-pixel margin; sort occupies
    // y 20 to 120 and report runs from 120 to the bottom.
    m_report->setBoundsOnSurface(QRect(area.width() - 220, 120, 180, area.height() - 120), area);
    m_report->setTopRow(1);
    m_sort->setBoundsOnSurface(QRect(area.width() - 220, 20, 180, 100), area);
    m_report->show();
    m_sort->show();
}

void DesignGrids::remove(TColGrid *grid)
{
    // Later, not now: the grid may be inside one of its own event handlers (Ctrl+D).
    m_grids.removeIf([grid](const Entry &e) { return e.grid == grid; });
    grid->hide();
    grid->deleteLater();
}

void DesignGrids::removeTableWindows()
{
    // A copy, because remove changes m_grids while the loop runs.
    const QList<TColGrid *> grids = all();
    for (TColGrid *grid : grids) {
        if (kind(grid) == Kind::Table)
            remove(grid);
    }
}

QList<TColGrid *> DesignGrids::all() const
{
    QList<TColGrid *> out;
    for (const Entry &e : m_grids) {
        // A QPointer turns null once its grid is deleted, so entries of deleted grids are skipped.
        if (e.grid)
            out.append(e.grid);
    }
    return out;
}

DesignGrids::Kind DesignGrids::kind(const TColGrid *grid) const
{
    for (const Entry &e : m_grids) {
        if (grid && e.grid == grid)
            return e.kind;
    }
    return Kind::None;
}

int DesignGrids::tableOf(const TColGrid *grid) const
{
    for (const Entry &e : m_grids) {
        if (grid && e.grid == grid)
            return e.table;
    }
    return 0;
}

TColGrid *DesignGrids::windowOf(int table) const
{
    for (const Entry &e : m_grids) {
        // The first table window with that number; nullptr when none exists.
        if (e.kind == Kind::Table && e.table == table)
            return e.grid;
    }
    return nullptr;
}

void DesignGrids::refreshLists()
{
    if (m_report)
        m_report->setRowTexts(texts(m_model.report()));
    if (m_sort)
        m_sort->setRowTexts(texts(m_model.sort()));
}

} // namespace designer
