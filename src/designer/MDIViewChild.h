// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/ColGrid.h"
#include "designer/DesignSql.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QLineEdit;
class QMimeData;
class QMouseEvent;
class QKeyEvent;
class QPainter;
class TMRubberBand;

namespace db {
class Connection;
}

// The design panel: a scrollable surface on which the visual query designer lays out its table
// windows (one per table or view dropped from the schema tree, listing its fields) and two fixed
// grids, "Report Fields" and "Sort Records By...". In link mode fields are dragged from table
// windows onto each other (a join) or onto the fixed grids; in select mode grids are selected,
// moved and resized, links selected, and the selected item deleted. The design becomes one
// SELECT statement through DesignSql. The surface's size is the scrollable extent.
class TMDIViewChild : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int DataEntryType READ DataEntryType WRITE setDataEntryType)
    Q_PROPERTY(bool PointerAction READ PointerAction WRITE setPointerAction)
public:
    explicit TMDIViewChild(QWidget *parent = nullptr);
    ~TMDIViewChild() override;

    // The connection the field queries run on (the main window's schema connection).
    void setConnection(db::Connection *connection) { m_connection = connection; }

    int DataEntryType() const { return FDataEntryType; }
    // 0 puts the two fixed grids in their standard places, empty (they are made the first time).
    void setDataEntryType(int type);
    // True: select mode; false: link mode. Clears the selected grid; link mode hides the grabs.
    bool PointerAction() const { return FPointerAction; }
    void setPointerAction(bool on);
    TColGrid *SelectedItem() const { return FSelectedItem; }
    void setSelectedItem(TColGrid *grid) { FSelectedItem = grid; }
    QString SelectedTable() const { return FSelectedTable; }
    int SelectedLine() const { return FSelectedLine; }

    QWidget *surface() const { return widget(); }
    // The scrollable extent in pixels; both scroll bars stay visible afterwards.
    void setScrollRanges(int horizontal, int vertical);
    QSize scrollRanges() const;

    // A table window for table (as the tree shows it, "dbo.Orders") of database; its fields come
    // from a query that reads no rows. Throws DbError when that fails, leaving no window behind.
    TColGrid *AddADataTable(const QString &APrefix, const QString &TableName);
    void ClearAll();
    void DeleteSelectedItem();

    // The schema tree's side of a drop on the surface: only a table or view from the tree.
    bool FormDragOver(const QMimeData *data, QObject *source) const;
    bool FormDragDrop(const QMimeData *data, QObject *source);

    // Generation options and pieces.
    int ServerType() const { return m_sql.ServerType; }
    void setServerType(int type) { m_sql.ServerType = type; }
    bool FullDBName() const { return m_sql.FullDBName; }
    void setFullDBName(bool on) { m_sql.FullDBName = on; }
    bool Distinct() const { return m_sql.Distinct; }
    void setDistinct(bool on) { m_sql.Distinct = on; }
    QString DataSelect() const { return m_sql.DataSelect; }
    QString DataFrom() const { return m_sql.DataFrom; }
    QString DataWhere() const { return m_sql.DataWhere; }
    QString DataOrder() const { return m_sql.DataOrder; }
    QString statement() const { return m_sql.statement(); }
    void CreateAliasNames();
    void ProduceTableLinkSQL();
    void ProduceOrderSQl();
    // The select list; when there is none, says so ("No report fields showing!") and the
    // designer stays in front, else asks for the results panel.
    void ProduceSelectSQL();

    QList<TColGrid *> grids() const; // in order of creation
    TColGrid *FieldTable() const { return FFieldTable; }
    TColGrid *SortTable() const { return FSortTable; }
    TMRubberBand *GrabBox() const { return FGrabBox; }
    QLineEdit *Edit1() const { return m_edit1; }

    // The surface's painting: every link as a line beneath the grids.
    void DrawLinks(QPainter &painter);

signals:
    void editResultsRequested();  // a statement was made: show the results panel
    void selectModeRequested();   // the designer went to select mode by itself

private:
    friend class DesignSurface;
    TColGrid *newGrid();
    void CreateFieldTable();
    void CreateSortTable();
    void resetFixedGrid(TColGrid *grid, bool sort);
    void removeGrid(TColGrid *grid);
    void RemoveDanglingLinks();
    void removeOrphanedEntries();
    void GridMouseDown(TColGrid *grid, QMouseEvent *event);
    void GridMouseMove(TColGrid *grid, QMouseEvent *event);
    void GridMouseUp(TColGrid *grid, QMouseEvent *event);
    void TableKeyUp(TColGrid *grid, QKeyEvent *event);
    bool GridDragOver(TColGrid *target, TColGrid *source) const;
    void GridDragDrop(TColGrid *target, TColGrid *source, QPoint pos);
    TColGrid *gridAt(QPoint globalPos) const;
    void endRowDrag();
    QList<designer::GridCells *> cells() const;
    void surfaceResized(QSize size);

    TMRubberBand *FGrabBox = nullptr;
    QPointer<TColGrid> FSelectedItem;
    int FPlaceX = 0;
    int FPlaceY = 0;
    bool FPointerAction = true;
    int FIdent = 0;
    QString FSelectedTable;
    int FSelectedLine = -1;
    QPointer<TColGrid> FSortTable;
    QPointer<TColGrid> FFieldTable;
    int FDataEntryType = 0;
    designer::DesignSql m_sql;

    QList<QPointer<TColGrid>> m_grids;
    QLineEdit *m_edit1 = nullptr;
    db::Connection *m_connection = nullptr;

    // A field row being dragged in link mode: it becomes a drag once the mouse has moved far
    // enough, and drops where the button is released.
    QPointer<TColGrid> m_dragSource;
    QPoint m_dragStart;
    bool m_dragging = false;
};
