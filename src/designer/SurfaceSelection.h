// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "design/DesignModel.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QWidget;
class TColGrid;
class TMRubberBand;

namespace designer {

class DesignGrids;

// What the mouse does to the grids on the surface. In select mode a press selects a grid (the
// rubber band then moves it) or, on a linked field row, that link; in link mode field rows are
// dragged: onto a field of another table window (a link), onto a fixed grid (an entry), or within
// the Sort grid (a new order). Drops become changes of the model.
class SurfaceSelection : public QObject
{
    Q_OBJECT
public:
    SurfaceSelection(design::DesignModel &model, DesignGrids &grids, TMRubberBand *band, QWidget *surface,
                     QObject *parent = nullptr);

    // Passes the grid's mouse to the selection and the drags.
    void watch(TColGrid *grid);

    // True: select mode; false: link mode. Clears the selected grid; link mode hides the grabs.
    bool pointerAction() const { return m_pointerAction; }
    void setPointerAction(bool on);
    TColGrid *selectedItem() const { return m_selectedItem; }
    void setSelectedItem(TColGrid *grid) { m_selectedItem = grid; }
    // The selected link, by the field it was dragged from.
    std::optional<design::FieldRef> selectedLink() const { return m_selectedLink; }
    void clearSelectedLink() { m_selectedLink.reset(); }
    // Forgets a row drag under way.
    void endRowDrag();

signals:
    void changed(); // the surface shows something else now

private:
    void mouseDown(TColGrid *grid, QMouseEvent *event);
    void mouseMove(TColGrid *grid, QMouseEvent *event);
    void mouseUp(TColGrid *grid, QMouseEvent *event);
    bool acceptsDrop(TColGrid *target, TColGrid *source) const;
    void drop(TColGrid *target, TColGrid *source, QPoint pos);
    TColGrid *gridAt(QPoint globalPos) const;

    design::DesignModel &m_model;
    DesignGrids &m_grids;
    TMRubberBand *m_band;
    QWidget *m_surface;
    bool m_pointerAction = true;
    QPointer<TColGrid> m_selectedItem;
    std::optional<design::FieldRef> m_selectedLink;

    // A field row being dragged in link mode: it becomes a drag once the mouse has moved far
    // enough, and drops where the button is released.
    QPointer<TColGrid> m_dragSource;
    QPoint m_dragStart;
    bool m_dragging = false;
};

} // namespace designer
