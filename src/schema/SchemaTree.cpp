// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/SchemaTree.h"

#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "schema/ConnectedWork.h"
#include "schema/SchemaNode.h"
#include "schema/SchemaText.h"
#include "schema/ScriptMenu.h"
#include "schema/XTreeView.h"
#include "scripting/CatalogReader.h"
#include "ui/Interaction.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

namespace schema {

const QString SchemaTree::UsersQuery = QStringLiteral("EXEC sp_helpuser");

SchemaTree::SchemaTree(TXTreeView *tree, db::Connection *adoDatabase1, db::DataSet *adoQuery1,
                       db::DataSet *spUsers, SchemaTreeHost *host, QObject *parent)
    : QObject(parent), TreeView1(tree), ADODatabase1(adoDatabase1), ADOQuery1(adoQuery1),
      SpUsers(spUsers), m_host(host), m_scriptMenu(new ScriptMenu(tree, adoDatabase1, host, this))
{
    // Any click, also one beside the items or on an expand arrow, acts on the selected node.
    TreeView1->viewport()->installEventFilter(this);
    // Each expansion, by the arrow or by code such as setExpanded, runs TreeView1Expanding inside
    // ui::guarded, the same wrapper the click handler uses.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        ui::guarded([this, node] { TreeView1Expanding(node); });
    });
}

bool SchemaTree::eventFilter(QObject *watched, QEvent *event)
{
    // Only left-button releases on the viewport schedule a click; every other event passes through
    // untouched.
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // After the view has handled the release (selection, tick box), not before.
        QMetaObject::invokeMethod(this, [this] { ui::guarded([this] { TreeView1Click(); }); },
                                  Qt::QueuedConnection);
    }
    // Returning the base result never swallows the release, so the view still selects and ticks
    // the item.
    return QObject::eventFilter(watched, event);
}

void SchemaTree::switchIfNeeded(const QString &database)
{
    // Switching only on a differing name avoids re-selecting the database already in use on every
    // click.
    if (database != m_host->currentDataBase())
        m_host->SelectDataBase(database);
}

static QString textOf(const QTreeWidgetItem *item)
{
    return item ? item->text(0) : QString();
}

void SchemaTree::TreeView1Click()
{
    m_host->hideIndicators();
    QTreeWidgetItem *node = TreeView1->currentItem();
    // The kind decides which database the node belongs to: a database is itself, a group folder is
    // its parent, and a table, view, procedure or function is its grandparent; server and field
    // nodes switch nothing.
    const int kind = kindOf(node);
    if (kind == kindValue(NodeKind::Database)) {
        switchIfNeeded(node->text(0));
    } else if ((kind >= kindValue(NodeKind::TablesGroup) && kind <= kindValue(NodeKind::UsersGroup))
               || kind == kindValue(NodeKind::ProceduresGroup) || kind == kindValue(NodeKind::FunctionsGroup)) {
        switchIfNeeded(textOf(node->parent()));
    } else if (kind == kindValue(NodeKind::Procedure) || kind == kindValue(NodeKind::Function)) {
        switchIfNeeded(textOf(node->parent() ? node->parent()->parent() : nullptr));
    } else if (kind == kindValue(NodeKind::Table) || kind == kindValue(NodeKind::View)) {
        switchIfNeeded(textOf(node->parent() ? node->parent()->parent() : nullptr));
        if (!node->data(0, LoadedRole).toBool()) {
            // Marked before the query, so a table whose fields cannot be read is not retried;
            // one the user stopped is read at the next click.
            node->setData(0, LoadedRole, true);
            // A node whose text is blank runs no query, but it is still marked loaded and
            // expanded.
            if (!node->text(0).trimmed().isEmpty()) {
                try {
                    loadFields(node);
                } catch (const db::DbError &e) {
                    if (db::isStopped(e))
                        node->setData(0, LoadedRole, false);
                    throw;
                }
            }
            // If the node was collapsed, this emits itemExpanded, so TreeView1Expanding runs and
            // sets every field's tick from FCheckon, the same state the new fields were just
            // given.
            node->setExpanded(true);
        }
        // Runs on every click of a table or view, not only the first, but it does nothing unless
        // field capture is on.
        GetFieldDetails();
    }
}

void SchemaTree::loadFields(QTreeWidgetItem *node)
{
    // The value from openForWork is held until the function returns; ADOQuery1 is closed before
    // its text changes, so the new query opens fresh.
    const auto closeConnection = openForWork(ADODatabase1);
    ADOQuery1->close();
    ADOQuery1->command().setText(fieldListQuery(node->text(0)));
    ADOQuery1->open();
    const TCheckState state = FCheckon ? csChecked : csUnchecked;
    // Each column becomes a Field child, appended in the query's column order and ticked or not
    // according to FCheckon.
    for (const db::Field &field : ADOQuery1->fields())
        TXTreeView::setItemState(addNode(node, fieldNodeText(field), NodeKind::Field), state);
}

void SchemaTree::TreeView1Expanding(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // Makes the expanded node current, so opening it by its arrow also selects it for later clicks
    // and menus.
    TreeView1->setCurrentItem(node);
    const int kind = kindOf(node);
    if (kind == kindValue(NodeKind::Table) || kind == kindValue(NodeKind::View)) {
        // Re-opening a table starts its ticks afresh from the tick-all button.
        const TCheckState state = FCheckon ? csChecked : csUnchecked;
        for (int i = 0; i < node->childCount(); ++i)
            TXTreeView::setItemState(node->child(i), state);
    } else if (kind == kindValue(NodeKind::Database)) {
        switchIfNeeded(node->text(0));
        if (!node->data(0, LoadedRole).toBool())
            loadDatabase(node);
    } else if (kind == kindValue(NodeKind::ProceduresGroup) || kind == kindValue(NodeKind::FunctionsGroup)) {
        switchIfNeeded(textOf(node->parent()));
        if (!node->data(0, LoadedRole).toBool())
            loadRoutines(node);
    }
}

void SchemaTree::loadRoutines(QTreeWidgetItem *group)
{
    // One catalog read lists every routine; the group's kind decides which half is kept.
    const bool procedures = isKind(group, NodeKind::ProceduresGroup);
    QList<scripting::CatalogObject> routines;
    {
        const auto closeConnection = openForWork(ADODatabase1);
        routines = scripting::CatalogReader(ADODatabase1).objects();
    }
    // Marked only after the list was read: a stopped or failed listing is tried again.
    group->setData(0, LoadedRole, true);
    // After loading, an empty group hides its arrow instead of still offering one.
    group->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // index counts only the routines kept, so it is the position among this group's children, not
    // in the catalog list.
    int index = 0;
    for (const scripting::CatalogObject &routine : routines) {
        if (procedures ? routine.kind != scripting::ObjectKind::Procedure : !routine.isFunction())
            continue;
        addNode(group, routine.name.schema + QLatin1Char('.') + routine.name.name,
                procedures ? NodeKind::Procedure : NodeKind::Function, index++);
    }
}

void SchemaTree::loadDatabase(QTreeWidgetItem *node)
{
    GetSchemaLists(node->text(0));
    // Marked only after the lists were read: a failed attempt is repeated at the next expansion.
    node->setData(0, LoadedRole, true);
    // The first three children are taken as the Tables, Views and Users folders, in that order; a
    // database with fewer children gets its lists read but nothing added.
    if (node->childCount() < 3)
        return;
    const struct { QStringList *list; NodeKind kind; } groups[] = {
        {&TableList, NodeKind::Table}, {&ViewList, NodeKind::View}, {&UserList, NodeKind::User}};
    for (int g = 0; g < 3; ++g) {
        QTreeWidgetItem *group = node->child(g);
        const QStringList &list = *groups[g].list;
        for (int i = 0; i < list.size(); ++i)
            addNode(group, list.at(i), groups[g].kind, i);
    }
}

void SchemaTree::GetSchemaLists(const QString &DBName)
{
    Q_UNUSED(DBName); // the lists come from the database the connections are switched to
    TableList.clear();
    ViewList.clear();
    UserList.clear();
    const auto closeConnection = openForWork(ADODatabase1);
    // Names are kept as "schema.name"; catalog entries of any type other than TABLE or VIEW are
    // left out.
    for (const db::TableInfo &table : ADODatabase1->tables()) {
        const QString text = table.schema + QLatin1Char('.') + table.name;
        if (table.type == QLatin1String("TABLE"))
            TableList.append(text);
        else if (table.type == QLatin1String("VIEW"))
            ViewList.append(text);
    }
    SpUsers->close();
    SpUsers->command().setText(UsersQuery);
    SpUsers->open();
    // A result without a UserName column gives -1, and the loop then adds no user.
    const int column = SpUsers->fieldIndex(QStringLiteral("UserName"));
    for (int row = qMax(SpUsers->cursor().recNo(), 0); column >= 0 && row < SpUsers->recordCount(); ++row)
        UserList.append(SpUsers->value(row, column).toString());
}

void SchemaTree::GetFieldDetails()
{
    if (!m_capture)
        return;
    // The current item is taken as the table or view to describe.
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    QString text;
    {
        const auto closeConnection = openForWork(ADODatabase1);
        ADOQuery1->close();
        ADOQuery1->command().setText(fieldListQuery(node->text(0)));
        ADOQuery1->open();
        text = fieldDetailsText(ADOQuery1->fields());
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace schema
