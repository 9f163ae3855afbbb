// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/ColGrid.h"
#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"

#include <QApplication>
#include <QMimeData>
#include <QStyleHints>
#include <QWindow>
#include <QtTest>

// Mouse gestures on the design surface, sent to the top-level window so that Qt delivers them as
// it delivers a real mouse's: to the widget under the press until the button is released.
namespace gestures {

inline QPoint inWindow(QWidget *widget, QPoint pos)
{
    return widget->mapTo(widget->window(), pos);
}

// The middle of a visible cell of a grid, in the grid's coordinates.
inline QPoint cellCentre(TColGrid *grid, int col, int row)
{
    return grid->CellRect(col, row).center();
}

inline void press(QWidget *widget, QPoint pos)
{
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, pos));
}

inline void moveTo(QWidget *widget, QPoint pos)
{
    QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, pos));
}

inline void release(QWidget *widget, QPoint pos)
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, pos));
}

inline void click(QWidget *widget, QPoint pos)
{
    press(widget, pos);
    release(widget, pos);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 10 + 1);
}

// Press on from, move past the drag distance, travel to the point on to and let go there.
inline void drag(QWidget *from, QPoint fromPos, QWidget *to, QPoint toPos)
{
    press(from, fromPos);
    moveTo(from, fromPos + QPoint(QApplication::startDragDistance() + 2, 0));
    moveTo(to, toPos);
    release(to, toPos);
}

// Select mode: a grid dragged by its title row so that its top-left corner comes to topLeft.
inline void moveGrid(TColGrid *grid, QPoint topLeft)
{
    QWidget *surface = grid->parentWidget();
    const QPoint from = grid->pos() + QPoint(60, 8);
    const QPoint to = topLeft + QPoint(60, 8);
    press(surface, from);
    moveTo(surface, from + QPoint(5, 5));
    moveTo(surface, to);
    release(surface, to);
}

// A schema tree like the program's: server, databases, their table groups, tables and views.
struct Tree
{
    TXTreeView view;
    QTreeWidgetItem *add(const QString &database, const QString &object,
                         schema::NodeKind kind = schema::NodeKind::Table)
    {
        QTreeWidgetItem *server = view.topLevelItem(0);
        if (!server)
            server = schema::addNode(view.invisibleRootItem(), QStringLiteral("127.0.0.1"), schema::NodeKind::Server);
        QTreeWidgetItem *db = nullptr;
        for (int i = 0; i < server->childCount(); ++i) {
            if (server->child(i)->text(0) == database)
                db = server->child(i);
        }
        if (!db) {
            db = schema::addNode(server, database, schema::NodeKind::Database);
            schema::addNode(db, QStringLiteral("Tables"), schema::NodeKind::TablesGroup);
        }
        return schema::addNode(db->child(0), object, kind);
    }
    QMimeData *dragData()
    {
        auto *data = new QMimeData;
        data->setData(TXTreeView::DragMimeType, view.currentItem() ? view.currentItem()->text(0).toUtf8() : "");
        return data;
    }
};

} // namespace gestures
