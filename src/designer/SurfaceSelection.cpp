// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/SurfaceSelection.h"

#include "designer/ColGrid.h"
#include "designer/DesignGrids.h"
#include "designer/RubberBand.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>

namespace designer {

using Kind = DesignGrids::Kind;

// The model and grids are held by reference, so both must outlive this object.
SurfaceSelection::SurfaceSelection(design::DesignModel &model, DesignGrids &grids, TMRubberBand *band,
                                   QWidget *surface, QObject *parent)
    : QObject(parent), m_model(model), m_grids(grids), m_band(band), m_surface(surface)
{
}

// Every watched grid feeds the same three handlers, and each signal carries the grid it came from.
void SurfaceSelection::watch(TColGrid *grid)
{
    connect(grid, &TColGrid::gridMouseDown, this, &SurfaceSelection::mouseDown);
    connect(grid, &TColGrid::gridMouseMove, this, &SurfaceSelection::mouseMove);
    connect(grid, &TColGrid::gridMouseUp, this, &SurfaceSelection::mouseUp);
}

void SurfaceSelection::setPointerAction(bool on)
{
    // Both modes forget the selected grid; only link mode hides the grabs.
    m_selectedItem = nullptr;
    m_pointerAction = on;
    if (!on)
        m_band->ShowGrabs(false);
}

void SurfaceSelection::mouseDown(TColGrid *grid, QMouseEvent *event)
{
    // Any press, whatever its button, clears the selected link.
    m_selectedLink.reset();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    int col, row;
    grid->MouseToCell(pos, col, row);
    const Kind kind = m_grids.kind(grid);
    if (!m_pointerAction) {
        // In link mode a press only notes a possible row drag, on Table or Sort grids and past the
        // first column and row. The drag starts later in mouseMove.
        if (col > 0 && row > 0 && (kind == Kind::Table || kind == Kind::Sort)) {
            m_dragSource = grid;
            m_dragStart = event->globalPosition().toPoint();
            m_dragging = false;
        }
        return;
    }
    m_selectedItem = nullptr;
    // Taking the panels off hides them all, because setParent keeps visibility only when a window
    // is given. They then return to the surface still hidden, so marks of an earlier selection
    // vanish.
    m_band->setParent(nullptr);
    m_band->setParent(m_surface);
    // Row r is field r-1 of the grid's table; the field is used only when row > 0.
    const design::FieldRef field{m_grids.tableOf(grid), row - 1};
    if (row > 0 && kind == Kind::Table && m_model.linkOf(field)) {
        m_selectedLink = field;
        m_band->ShowGrabs(false);
        emit changed();
        return;
    }
    // The band now drags the grid, starting from the press position inside it.
    m_selectedItem = grid;
    m_band->MouseDown(grid, pos);
}

TColGrid *SurfaceSelection::gridAt(QPoint globalPos) const
{
    // childAt returns the deepest child, so the walk climbs parents to the enclosing grid. It
    // stops at the surface itself and returns null there.
    QWidget *under = m_surface->childAt(m_surface->mapFromGlobal(globalPos));
    while (under && under != m_surface) {
        if (auto *grid = qobject_cast<TColGrid *>(under))
            return grid;
        under = under->parentWidget();
    }
    return nullptr;
}

void SurfaceSelection::mouseMove(TColGrid *grid, QMouseEvent *event)
{
    if (m_dragSource && (event->buttons() & Qt::LeftButton)) {
        const QPoint global = event->globalPosition().toPoint();
        // The drag begins once the Manhattan distance from the press reaches the platform's drag
        // distance. A press at (100,100) and the mouse at (104,107) gives 11.
        if (!m_dragging && (global - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            QGuiApplication::setOverrideCursor(Qt::DragCopyCursor);
        }
        if (m_dragging) {
            TColGrid *target = gridAt(global);
            QGuiApplication::changeOverrideCursor(acceptsDrop(target, m_dragSource) ? Qt::DragCopyCursor
                                                                                    : Qt::ForbiddenCursor);
        }
    }
    // The band ignores this move unless MouseDown started a band drag, which happens only in
    // select mode.
    m_band->MouseMove(grid, event->position().toPoint());
}

void SurfaceSelection::endRowDrag()
{
    // Override cursors stack, so one is restored only if this drag set it.
    if (m_dragging)
        QGuiApplication::restoreOverrideCursor();
    m_dragging = false;
    m_dragSource = nullptr;
}

void SurfaceSelection::mouseUp(TColGrid *grid, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragSource) {
        // The source is kept before endRowDrag clears it. A click that never became a drag drops
        // nothing.
        TColGrid *source = m_dragSource;
        const bool dropped = m_dragging;
        endRowDrag();
        if (dropped) {
            const QPoint global = event->globalPosition().toPoint();
            TColGrid *target = gridAt(global);
            if (acceptsDrop(target, source))
                drop(target, source, target->viewport()->mapFromGlobal(global));
        }
    }
    if (m_pointerAction) {
        m_band->MouseUp(grid, event->position().toPoint());
        // The band's MouseUp always shows grabs, so they are hidden again when a link, not a grid,
        // is selected.
        if (!m_selectedItem)
            m_band->ShowGrabs(false); // a link was selected: no grabs
    }
    emit changed();
}

bool SurfaceSelection::acceptsDrop(TColGrid *target, TColGrid *source) const
{
    const Kind from = m_grids.kind(source);
    if (m_grids.kind(target) == Kind::None || from == Kind::None)
        return false;
    // Table rows may drop on any grid with a kind; Sort rows may drop only on their own grid,
    // which reorders it.
    return from == Kind::Table || (from == Kind::Sort && target == source);
}

void SurfaceSelection::drop(TColGrid *target, TColGrid *source, QPoint pos)
{
    // The dragged field is the source grid's current row, not the press position.
    const int sourceRow = source->Row();
    int col, row;
    target->MouseToCell(pos, col, row);
    const Kind kind = m_grids.kind(target);
    const design::FieldRef field{m_grids.tableOf(source), sourceRow - 1};

    if (source != target && kind == Kind::Table && col > 0 && row > 0) {
        m_model.link(field, {m_grids.tableOf(target), row - 1});
        emit changed();
    }

    // A Report or Sort entry is added only if it is non-empty and its text is not listed yet.
    // Dropping on row r inserts at index r-1; dropping on row 0 appends.
    if (source != target && (kind == Kind::Report || kind == Kind::Sort)) {
        design::EntryList &list = kind == Kind::Report ? m_model.report() : m_model.sort();
        const design::Entry entry = m_model.entryFor(field);
        if (!entry.isEmpty() && !list.contains(entry.text())) {
            if (row > 0)
                list.insertAt(row - 1, entry);
            else
                list.append(entry);
            m_grids.refreshLists();
        }
    }

    if (kind == Kind::Sort && source == target) {
        // Dropping on row 0 moves the entry to the last row. Dragging row 2 onto row 4 moves sort
        // index 1 to index 3, and the current cell follows to row 4.
        const int to = row > 0 ? row : target->RowCount() - 1;
        m_model.sort().move(sourceRow - 1, to - 1);
        m_grids.refreshLists();
        target->setCurrent(target->Col(), to);
    }
}

} // namespace designer
