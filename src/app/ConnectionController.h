// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "connection/ConnectionTarget.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "profiles/Profile.h"
#include "schema/SchemaTree.h"
#include "settings/BackendSettings.h"

#include <QObject>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The main window's database connection: the two connections that always carry the same string,
// the connection fields, and every change of server or database. ChangeConnection(connStr) is
// the one way to a new connection: it rebuilds the schema tree's server and database nodes and
// opens the connection.
class ConnectionController : public QObject, public schema::SchemaTreeHost, public connection::ConnectionTarget
{
    Q_OBJECT
public:
    explicit ConnectionController(QTreeWidget *tree, QObject *parent = nullptr);
    ~ConnectionController() override;

    // SQLServerName, SQLPassword, fShortConStr, ... as last read or chosen.
    const connection::BackendSettings &settings() const { return m_settings; }
    // The full string of the connection in effect (FConnectionStr).
    QString connectionString() const { return m_connectionStr; }
    // True from the start of a connection change until its databases are listed (FLoading).
    bool loading() const { return m_loading; }

    db::Connection &ADODatabase1() { return m_database; } // schema reading and the result query
    db::Connection &QueryDB() { return m_usersDatabase; } // the users query only
    db::DataSet &ADOQuery1() { return m_fieldsQuery; }    // field lists of the schema tree
    db::DataSet &SpUsers() { return m_usersQuery; }       // "EXEC sp_helpuser" on QueryDB

    // Login time-out of both connections, and so the longest a connect can keep the window busy.
    void setLoginTimeout(int seconds);

    // connection::ConnectionTarget
    connection::BackendSettings &connectionFields() override { return m_settings; }
    int loginTimeout() const override { return m_database.loginTimeout(); }
    void suppressLoginPrompt() override { m_database.setLoginPrompt(false); }
    void switchTo(const QString &connStr) override;
    void reconnect() override;
    QStringList savedConnections() const override { return m_savedNames ? m_savedNames() : QStringList(); }
    void connectSaved(const QString &name) override;
    // Where the saved connections come from and how one is connected with (the window's profile
    // commands, which know the keyring and ask for a missing password).
    void setSavedConnections(std::function<QStringList()> names, std::function<void(const QString &)> connect);

    // Connects with a saved profile: its server, login and its own database (not forced to
    // master, as the settings file's ordinary server is).
    void connectProfile(const profiles::Profile &profile, const QString &password);
    // The connection in effect was just saved as profile: from now on it is that profile's (its
    // band, its name in the title), without connecting again.
    void adoptProfile(const profiles::Profile &profile);
    // The profile in effect; empty (no name) when the connection came from elsewhere.
    const profiles::Profile &currentProfile() const { return m_profile; }

    // Reads the settings file into the connection fields; when it names a server, gives its
    // string to both connections, ready for reconnect(). Answers whether the file gave a string.
    bool prepareFromSettings(const QString &iniPath);
    // The instance box's choice.
    void InstanceNamesCbSelect(const QString &instanceName);

    // Both connections take connStr; the server node is rebuilt and the databases listed.
    void ChangeConnection(const QString &connStr);
    void clearTree();

    // schema::SchemaTreeHost
    QString currentDataBase() const override { return m_currentDataBase; }
    void SelectDataBase(const QString &DBName) override;
    void hideIndicators() override { emit indicatorsHideRequested(); }

signals:
    void currentDatabaseShown(const QString &name); // the database to show beside the tree
    void treeRebuilt(); // the server node is new: what was read of the schema may be stale
    void profileChanged(const profiles::Profile &profile); // before connecting; no name = none
    void indicatorsHideRequested();

private:
    void InitialiseDB();
    void CreateServerNode();
    void AddDataBaseNodes();
    QStringList GetDataBaseNames();
    void openReporting(db::Connection &connection, const QString &connStr);
    void setProfile(const profiles::Profile &profile);
    void markServerNode(); // the server node's pictogram with the profile's colour

    connection::BackendSettings m_settings;
    QString m_connectionStr;
    QString m_currentDataBase;
    bool m_loading = true;
    profiles::Profile m_profile;
    std::function<QStringList()> m_savedNames;
    std::function<void(const QString &)> m_connectSaved;

    db::Connection m_database;
    db::Connection m_usersDatabase;
    db::DataSet m_fieldsQuery;
    db::DataSet m_usersQuery;

    QTreeWidget *m_tree;
    QTreeWidgetItem *m_serverTree = nullptr;
};
