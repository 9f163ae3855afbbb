// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class QMimeData;
class QObject;
class QTreeWidgetItem;

// What a drop target needs of a drag from the schema tree. Targets accept only the tree's own
// MIME type and then read the tree's selected node: a table or a view.
namespace schema {

// The table or view being dragged, or null when the drag is anything else (another MIME type,
// another source, or a node of another kind).
QTreeWidgetItem *draggedObject(const QMimeData *data, QObject *source);

// The database a table or view belongs to: its grandparent's text.
QString databaseOf(const QTreeWidgetItem *object);

// Per field child of a table or view, in field order: whether it is ticked.
QList<bool> fieldTicks(const QTreeWidgetItem *object);

} // namespace schema
