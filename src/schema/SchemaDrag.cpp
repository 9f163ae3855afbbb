// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/SchemaDrag.h"

#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"

#include <QMimeData>

namespace schema {

// Reads the node from the tree's current item, not from the MIME data; the format only confirms
// that the drag left the schema tree, and any kind other than Table or View gives null.
QTreeWidgetItem *draggedObject(const QMimeData *data, QObject *source)
{
    auto *tree = qobject_cast<TXTreeView *>(source);
    if (!tree || !data || !data->hasFormat(TXTreeView::DragMimeType))
        return nullptr;
    QTreeWidgetItem *node = tree->currentItem();
    return isKind(node, NodeKind::Table) || isKind(node, NodeKind::View) ? node : nullptr;
}

QString databaseOf(const QTreeWidgetItem *object)
{
    // Table, then its group folder, then the database; a null object or a missing ancestor gives
    // an empty string.
    const QTreeWidgetItem *group = object ? object->parent() : nullptr;
    const QTreeWidgetItem *database = group ? group->parent() : nullptr;
    return database ? database->text(0) : QString();
}

QList<bool> fieldTicks(const QTreeWidgetItem *object)
{
    QList<bool> ticks;
    // A null object gives an empty list, and any state other than csChecked counts as false.
    for (int i = 0; object && i < object->childCount(); ++i)
        ticks.append(TXTreeView::itemState(object->child(i)) == csChecked);
    return ticks;
}

} // namespace schema
