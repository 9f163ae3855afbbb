#pragma once

#include "connection/BackendSettings.h"
#include "connection/ConnectionTarget.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "schema/SchemaTree.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

class QTreeWidget;
class QTreeWidgetItem;

// The main window's database connection: the two connections that always carry the same string,
// the connection fields, and every change of server or database. A caller that wants a new
// connection puts its full string into the hand-off memo and calls ChangeConnection, which
// rebuilds the schema tree's server and database nodes and opens the connection.
class ConnectionController : public QObject, public schema::SchemaTreeHost, public connection::ConnectionTarget
{
    Q_OBJECT
public:
    ConnectionController(QTreeWidget *tree, QPlainTextEdit *handOffMemo, QObject *parent = nullptr);
    ~ConnectionController() override;

    connection::BackendSettings settings; // SQLServerName, SQLPassword, fShortConStr, ...
    QString FConnectionStr;
    QString FCurrentDataBase;
    bool FLoading = true;

    db::Connection ADODatabase1; // schema reading and the result query
    db::Connection QueryDB;      // the users query only
    db::DataSet ADOQuery1;       // field lists of the schema tree
    db::DataSet SpUsers;         // "EXEC sp_helpuser" on QueryDB

    QTreeWidgetItem *ServerTree() const { return m_serverTree; }
    QPlainTextEdit *handOffMemo() const { return m_memo; }

    // Login time-out of both connections, and so the longest a connect can keep the window busy.
    void setLoginTimeout(int seconds);

    // connection::ConnectionTarget
    connection::BackendSettings &connectionFields() override { return settings; }
    int loginTimeout() const override { return ADODatabase1.loginTimeout(); }
    void suppressLoginPrompt() override { ADODatabase1.setLoginPrompt(false); }
    void switchTo(const QString &connStr) override;
    void reconnect() override;

    // Reads the settings file into the connection fields; when it names a server, gives its
    // string to both connections and the hand-off memo, ready for ChangeConnection. Answers
    // whether the file gave a string.
    bool prepareFromSettings(const QString &iniPath);
    // The instance box's choice.
    void InstanceNamesCbSelect(const QString &instanceName);

    void ChangeConnection();
    void InitialiseDB();
    void CreateServerNode();
    void clearTree();
    void AddDataBaseNodes();
    QStringList GetDataBaseNames();

    // schema::SchemaTreeHost
    QString currentDataBase() const override { return FCurrentDataBase; }
    void SelectDataBase(const QString &DBName) override;
    void hideIndicators() override { emit indicatorsHideRequested(); }

signals:
    void currentDatabaseShown(const QString &name); // the database to show beside the tree
    void indicatorsHideRequested();

private:
    void openReporting(db::Connection &connection, const QString &connStr);

    QTreeWidget *m_tree;
    QPointer<QPlainTextEdit> m_memo;
    QTreeWidgetItem *m_serverTree = nullptr;
};
