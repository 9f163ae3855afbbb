// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/ObjectScript.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

class QPoint;
class QTreeWidgetItem;
class TXTreeView;

namespace db {
class Connection;
}

namespace schema {

class SchemaTreeHost;

// Where a script goes, and what the database script needs of the main window.
struct ScriptDestinations
{
    // "New Query Text": the SQL entry's whole text replaced (the window asks first when the
    // text was changed); false when the user kept the old text.
    std::function<bool(const QString &)> putQueryText;
    // The status line's progress bar with "Stop": shown, told how far the work is (answers true
    // once Stop was clicked), removed; stopButton is the one widget that takes input meanwhile.
    std::function<void(const QString &caption)> startProgress;
    std::function<bool(int done, int total)> stepProgress;
    std::function<void()> endProgress;
    std::function<QWidget *()> stopButton;
};

// The schema tree's popup menu: "Script as" on tables, views, procedures and functions, each
// form to "New Query Text", "Clipboard" or "File...", and "Script Database..." on a database.
// The scripts are read through the tree's connection, switched to the node's database first.
class ScriptMenu : public QObject
{
    Q_OBJECT
public:
    ScriptMenu(TXTreeView *tree, db::Connection *connection, SchemaTreeHost *host, QObject *parent = nullptr);

    void setDestinations(const ScriptDestinations &destinations) { m_destinations = destinations; }
    QMenu *menu() const { return m_menu; } // the one shown last, null before

    enum class Destination { QueryText, Clipboard, File };
    // The menu's commands, callable directly; they throw what the data-access layer throws.
    // They take names, not nodes: the tree may be rebuilt while a menu is open.
    void scriptObject(const QString &database, const scripting::ObjectName &name, scripting::ScriptForm form,
                      Destination destination);
    void scriptDatabase(const QString &database);

private:
    void showMenu(const QPoint &position);
    void addScriptMenu(QMenu *menu, QTreeWidgetItem *node);
    QString nodeDatabase(QTreeWidgetItem *node) const;

    TXTreeView *m_tree;
    db::Connection *m_connection;
    SchemaTreeHost *m_host;
    ScriptDestinations m_destinations;
    QPointer<QMenu> m_menu;
    QString m_lastFolder; // where "File..." opened last
};

// The object a table, view, procedure or function node stands for: its text up to the first
// "." is the schema, the rest the name (as the tree's drops read it).
scripting::ObjectName nodeObjectName(const QTreeWidgetItem *node);

} // namespace schema
