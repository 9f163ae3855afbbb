// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

class QTreeWidgetItem;
class TXTreeView;

namespace db {
class Connection;
class DataSet;
}

namespace schema {

class ScriptMenu;

// What the tree needs of the main window: the current database, the database switch (which
// reports its own failure) and the tool bar indicators.
class SchemaTreeHost
{
public:
    virtual ~SchemaTreeHost() = default;
    virtual QString currentDataBase() const = 0;
    virtual void SelectDataBase(const QString &name) = 0;
    virtual void hideIndicators() = 0;
};

// Lazy loading of the schema tree: a database's tables, views and users on its first expansion,
// a table's or view's fields on its first click, and the field-details capture to the
// clipboard. Errors are shown through the application's error report and the tree carries on.
class SchemaTree : public QObject
{
    Q_OBJECT
public:
    // ADODatabase1 reads the schema and, through ADOQuery1, the field lists; SpUsers runs the
    // users query on the second connection (QueryDB).
    SchemaTree(TXTreeView *tree, db::Connection *ADODatabase1, db::DataSet *ADOQuery1,
               db::DataSet *SpUsers, SchemaTreeHost *host, QObject *parent = nullptr);

    static const QString UsersQuery; // "EXEC sp_helpuser"

    // AlwaysTickAllBtn: new and re-expanded fields come ticked.
    void setCheckOn(bool on) { FCheckon = on; }
    bool checkOn() const { return FCheckon; }
    // "Toggle Field Name capture to clipboard On/Off".
    void setFieldCapture(bool on) { m_capture = on; }
    bool fieldCapture() const { return m_capture; }

    // The popup menu's "Script as" and "Script Database..." (its own file, ScriptMenu).
    ScriptMenu *scriptMenu() const { return m_scriptMenu; }

    // The handlers, callable directly; both throw what the data-access layer throws.
    void TreeView1Click();
    void TreeView1Expanding(QTreeWidgetItem *node);
    void GetSchemaLists(const QString &DBName);
    void GetFieldDetails();

    QStringList TableList;
    QStringList ViewList;
    QStringList UserList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void switchIfNeeded(const QString &database);
    void loadFields(QTreeWidgetItem *node);
    void loadDatabase(QTreeWidgetItem *node);
    void loadRoutines(QTreeWidgetItem *group);

    TXTreeView *TreeView1;
    db::Connection *ADODatabase1;
    db::DataSet *ADOQuery1;
    db::DataSet *SpUsers;
    SchemaTreeHost *m_host;
    ScriptMenu *m_scriptMenu;
    bool FCheckon = false;
    bool m_capture = false;
};

} // namespace schema
