// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "design/DesignModel.h"
#include "design/DesignSql.h"

#include <QList>
#include <QScrollArea>

class QKeyEvent;
class QLineEdit;
class QMimeData;
class TColGrid;
class TMRubberBand;

namespace db {
class Connection;
}

namespace designer {
class DesignGrids;
class DesignSurface;
class SurfaceSelection;
} // namespace designer

// The design panel: a scrollable surface on which the visual query designer lays out its table
// windows (one per table or view dropped from the schema tree, listing its fields) and two fixed
// grids, "Report Fields" and "Sort Records By...". The design itself is a design::DesignModel;
// the grids show it (designer::DesignGrids), the mouse edits it (designer::SurfaceSelection) and
// the surface paints its links. The surface's size is the scrollable extent.
class TMDIViewChild : public QScrollArea
{
    Q_OBJECT
public:
    explicit TMDIViewChild(QWidget *parent = nullptr);
    ~TMDIViewChild() override;

    // The connection the field queries run on (the main window's schema connection).
    void setConnection(db::Connection *connection) { m_connection = connection; }

    // 0 puts the two fixed grids in their standard places, empty (they are made the first time).
    void setDataEntryType(int type);
    // True: select mode; false: link mode. Clears the selected grid; link mode hides the grabs.
    bool PointerAction() const;
    void setPointerAction(bool on);

    QWidget *surface() const { return widget(); }
    // The scrollable extent in pixels; both scroll bars stay visible afterwards.
    void setScrollRanges(int horizontal, int vertical);
    QSize scrollRanges() const;

    // A table window for table (as the tree shows it, "dbo.Orders") of database; its fields come
    // from a query that reads no rows. Throws DbError when that fails, leaving no window behind.
    TColGrid *AddADataTable(const QString &APrefix, const QString &TableName);
    // Takes every table window off; the fixed grids stay.
    void ClearAll();
    // The selected link, entry (of a fixed grid) or table window (after asking).
    void DeleteSelectedItem();

    // The schema tree's side of a drop on the surface: only a table or view from the tree.
    bool FormDragOver(const QMimeData *data, QObject *source) const;
    bool FormDragDrop(const QMimeData *data, QObject *source);

    // The design as one SELECT statement. With a select list the results panel is asked for;
    // without, the user is told ("No report fields showing!") and the designer stays in front.
    QString generateSql(const design::SqlOptions &options);

    // What the user made, and what shows it.
    const design::DesignModel &model() const { return m_model; }
    QList<TColGrid *> grids() const; // in order of creation
    TColGrid *FieldTable() const;
    TColGrid *SortTable() const;
    TColGrid *tableWindow(int number) const;
    TColGrid *SelectedItem() const;
    std::optional<design::FieldRef> selectedLink() const;
    TMRubberBand *GrabBox() const { return m_band; }

signals:
    void editResultsRequested(); // a statement was made: show the results panel
    void selectModeRequested();  // the designer went to select mode by itself

private:
    void tableKeyUp(QKeyEvent *event);
    void deleteEntry(TColGrid *grid, int row);
    void surfaceResized(QSize size);

    design::DesignModel m_model;
    designer::DesignSurface *m_surface = nullptr;
    TMRubberBand *m_band = nullptr;
    designer::DesignGrids *m_grids = nullptr;
    designer::SurfaceSelection *m_selection = nullptr;
    QLineEdit *m_edit1 = nullptr;
    db::Connection *m_connection = nullptr;
    QPoint m_place; // where the last table window went; the next goes 20 pixels further
};
