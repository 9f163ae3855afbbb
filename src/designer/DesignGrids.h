// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class TColGrid;

namespace design {
class DesignModel;
struct Table;
} // namespace design

namespace designer {

// The grids on the design surface and what each of them shows of the model: a table window per
// table (its name as the title, a row per field), the "Report Fields" grid and the "Sort Records
// By..." grid (a row per entry). The grids only show; every change goes to the model and the
// grids are refreshed from it.
class DesignGrids : public QObject
{
    Q_OBJECT
public:
    enum class Kind
    {
        None, // not one of ours
        Table,
        Report,
        Sort
    };

    DesignGrids(QWidget *surface, const design::DesignModel &model, QObject *parent = nullptr);

    // A window for table, at bounds on the surface.
    TColGrid *addTableWindow(const design::Table &table, const QRect &bounds);
    // The fixed grids, made the first time, in their standard places and emptied.
    void resetFixedGrids();
    void remove(TColGrid *grid);
    void removeTableWindows();

    QList<TColGrid *> all() const; // in order of creation
    TColGrid *reportGrid() const { return m_report; }
    TColGrid *sortGrid() const { return m_sort; }
    Kind kind(const TColGrid *grid) const;
    int tableOf(const TColGrid *grid) const; // its table's number, 0 for other grids
    TColGrid *windowOf(int table) const;

    // The fixed grids show the model's lists again.
    void refreshLists();

signals:
    void gridAdded(TColGrid *grid); // to be wired to the mouse
    void scrolled();                // a table window or the Report Fields grid scrolled

private:
    TColGrid *newGrid(const QString &name, const QColor &colour);
    TColGrid *makeFixedGrid(Kind kind);

    QWidget *m_surface;
    const design::DesignModel &m_model;
    struct Entry
    {
        QPointer<TColGrid> grid;
        Kind kind;
        int table;
    };
    QList<Entry> m_grids;
    QPointer<TColGrid> m_report;
    QPointer<TColGrid> m_sort;
};

} // namespace designer
