// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;
class QString;

// What a schema tree item stands for and what it carries. The kind lives in the item's data
// (column 0) so drop targets and the tree's own handlers can tell a table from a view without
// parsing texts.
namespace schema {

enum class NodeKind
{
    Server = 0,
    Database = 1,
    TablesGroup = 2,
    ViewsGroup = 3,
    UsersGroup = 4,
    Table = 5,
    View = 6,
    User = 7,
    Field = 8,
    // After the groups above, each database's routines, listed when their folder opens.
    ProceduresGroup = 9,
    FunctionsGroup = 10,
    Procedure = 11,
    Function = 12,
};

// Item data roles, column 0.
enum Role
{
    KindRole = Qt::UserRole + 1,   // int(NodeKind)
    LoadedRole = Qt::UserRole + 2, // bool: children loaded (tables/views: loading attempted)
    IndexRole = Qt::UserRole + 3,  // int: position in the list the item was created from
};

inline int kindValue(NodeKind kind)
{
    return static_cast<int>(kind);
}

// The item's kind; -1 for null or an item that is no schema node.
int kindOf(const QTreeWidgetItem *item);
bool isKind(const QTreeWidgetItem *item, NodeKind kind);

// A new item with its kind (and, for databases, tables, views and users, Loaded=false and its
// list position) appended as the last child of parent.
QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, NodeKind kind, int index = -1);

// "Stored Procedures" and "Functions" after a database's other groups, each showing that it can
// be opened before its members are listed.
void addRoutineGroups(QTreeWidgetItem *database);

} // namespace schema
