// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/SchemaNode.h"

#include <QTreeWidgetItem>

namespace schema {

int kindOf(const QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    bool ok = false;
    // An item without KindRole data, that is, one not made by addNode, converts with ok false and
    // gives -1, the same as null.
    const int kind = item->data(0, KindRole).toInt(&ok);
    return ok ? kind : -1;
}

bool isKind(const QTreeWidgetItem *item, NodeKind kind)
{
    return kindOf(item) == kindValue(kind);
}

QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, NodeKind kind, int index)
{
    // This QTreeWidgetItem constructor appends the item as parent's last child, and the parent
    // owns it.
    auto *item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, KindRole, kindValue(kind));
    // Only the lazily loaded or listed kinds get LoadedRole and IndexRole; the server, the Tables,
    // Views and Users folders and fields carry the kind alone.
    switch (kind) {
    case NodeKind::Database:
    case NodeKind::Table:
    case NodeKind::View:
    case NodeKind::User:
    case NodeKind::Procedure:
    case NodeKind::Function:
    case NodeKind::ProceduresGroup:
    case NodeKind::FunctionsGroup:
        item->setData(0, LoadedRole, false);
        item->setData(0, IndexRole, index);
        break;
    default:
        break;
    }
    return item;
}

void addRoutineGroups(QTreeWidgetItem *database)
{
    for (const auto &[text, kind] : {std::pair{QStringLiteral("Stored Procedures"), NodeKind::ProceduresGroup},
                                     std::pair{QStringLiteral("Functions"), NodeKind::FunctionsGroup}})
        addNode(database, text, kind)->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

} // namespace schema
