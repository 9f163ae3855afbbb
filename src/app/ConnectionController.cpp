// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConnectionController.h"

#include "app/ColourBand.h"

#include "db/BlockingCall.h"
#include "db/DbError.h"
#include "schema/SchemaIcons.h"
#include "schema/SchemaNode.h"
#include "settings/ConnectionStrings.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTreeWidget>

namespace cs = connection::ConnectionStrings;

// Holds two database connections that always carry the same connection string: m_database for
// schema reading and results, and m_usersDatabase for the users query. It also holds the
// connection fields and the profile in effect. Every change of server (settings file, instance
// box, switchTo, connectProfile, reconnect) ends in ChangeConnection, which resets both
// connections and rebuilds the tree's server node; InitialiseDB then lists the databases as nodes
// and emits currentDatabaseShown. m_loading is set from ChangeConnection until that listing ends,
// and SelectDataBase does nothing while it is set. A database switch rewrites the short string
// fShortConStr with the chosen database and leaves m_connectionStr alone.
ConnectionController::ConnectionController(QTreeWidget *tree, QObject *parent)
    : QObject(parent), m_fieldsQuery(&m_database), m_usersQuery(&m_usersDatabase), m_tree(tree)
{
    // The users query's text is set once here; later only its connection's string changes.
    m_usersQuery.command().setText(schema::SchemaTree::UsersQuery);
}

ConnectionController::~ConnectionController() = default;

void ConnectionController::setLoginTimeout(int seconds)
{
    // Both take the same value, because loginTimeout() answers from m_database alone.
    m_database.setLoginTimeout(seconds);
    m_usersDatabase.setLoginTimeout(seconds);
}

bool ConnectionController::prepareFromSettings(const QString &iniPath)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, the early return and exceptions included.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_connectionStr = m_settings.readBackendConnStr(iniPath);
    // An empty string leaves the connections and the profile as they were, though m_connectionStr
    // is now empty too.
    if (m_connectionStr.isEmpty())
        return false;
    // A connection read from the settings file belongs to no profile.
    setProfile({});
    for (db::Connection *connection : {&m_database, &m_usersDatabase}) {
        connection->setConnectionString(QString());
        connection->setConnectionString(m_connectionStr);
        // No connection is opened here; the first open happens through reconnect() or a later
        // change.
        connection->setLoginPrompt(m_settings.FLoginPrompt);
    }
    return true;
}

void ConnectionController::InstanceNamesCbSelect(const QString &instanceName)
{
    setProfile({});
    // Closed before its string changes; ChangeConnection then gives the same string to both
    // connections.
    m_database.close();
    const QString connStr = m_settings.instanceConnStr(instanceName);
    m_database.setLoginPrompt(false);
    m_database.setConnectionString(connStr);
    // Unlike switchTo, m_connectionStr is left as it was, so a later reconnect() goes back to the
    // earlier string.
    ChangeConnection(connStr);
}

void ConnectionController::switchTo(const QString &connStr)
{
    setProfile({});
    m_connectionStr = connStr;
    m_database.close();
    m_database.setLoginPrompt(false);
    m_database.setConnectionString(m_connectionStr);
    ChangeConnection(m_connectionStr);
}

void ConnectionController::setSavedConnections(std::function<QStringList()> names,
                                               std::function<void(const QString &)> connect)
{
    m_savedNames = std::move(names);
    m_connectSaved = std::move(connect);
}

void ConnectionController::connectSaved(const QString &name)
{
    // With no callback set this does nothing, just as savedConnections() then answers an empty
    // list.
    if (m_connectSaved)
        m_connectSaved(name);
}

void ConnectionController::setProfile(const profiles::Profile &profile)
{
    m_profile = profile;
    // Emitted on every call, even with an unchanged profile; the empty profile {} stands for none.
    emit profileChanged(m_profile);
}

void ConnectionController::adoptProfile(const profiles::Profile &profile)
{
    setProfile(profile);
    markServerNode();
}

void ConnectionController::markServerNode()
{
    // There is no node before the first connection or after clearTree; CreateServerNode calls this
    // again once it has made one.
    if (!m_serverTree)
        return;
    // The tree draws a node's own pictogram when it has no icon of its own.
    const bool coloured = m_profile.colour != profiles::BandColour::None;
    // With no colour the item gets an empty icon, so the tree falls back to the node kind's own
    // pictogram.
    m_serverTree->setIcon(0, coloured ? ColourBand::markedIcon(schema::nodeIcon(int(schema::NodeKind::Server)),
                                                               m_profile.colour)
                                      : QIcon());
}

void ConnectionController::connectProfile(const profiles::Profile &profile, const QString &password)
{
    // The connection fields follow, so that database switches and "Save Current Connection As"
    // see the profile's connection.
    m_settings.SQLServerName = profile.server;
    m_settings.SQLDatabaseName = profile.database;
    // Only a Kerberos login maps to "YES"; every other LoginKind becomes "NO".
    m_settings.UseWindowsAuthentication =
        profile.login == profiles::LoginKind::Kerberos ? QStringLiteral("YES") : QStringLiteral("NO");
    m_settings.SQLUserID = profile.user;
    m_settings.SQLPassword = password;
    m_settings.FLoginPrompt = false;
    // SelectDataBase builds each database switch from this short string, so it must match the
    // profile just connected.
    m_settings.fShortConStr = profiles::shortConnStr(profile, password);
    m_connectionStr = profiles::fullConnStr(profile, password);
    // Set before connecting, so profileChanged reaches the band and labels ahead of the tree
    // rebuild.
    setProfile(profile);
    m_database.close();
    m_database.setLoginPrompt(false);
    ChangeConnection(m_connectionStr);
}

void ConnectionController::reconnect()
{
    // After prepareFromSettings or switchTo this is the last string they stored; a database switch
    // does not change it.
    ChangeConnection(m_connectionStr);
}

void ConnectionController::ChangeConnection(const QString &connStr)
{
    // Blocks SelectDataBase until InitialiseDB has listed the databases. If an open throws, the
    // exception leaves with the flag still set, and database switches stay ignored until a later
    // change completes.
    m_loading = true;
    for (db::Connection *connection : {&m_database, &m_usersDatabase}) {
        connection->close();
        connection->setConnectionString(QString());
        connection->setConnectionString(connStr);
        connection->setLoginPrompt(false);
    }
    // Clears the tree and emits treeRebuilt before any database is listed.
    CreateServerNode();
    InitialiseDB();
}

void ConnectionController::InitialiseDB()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_database.open();
    // AddDataBaseNodes opens m_database again through GetDataBaseNames before reading the catalog
    // names.
    AddDataBaseNodes();
    // The connection's own database becomes the current one, so that a database of the same
    // name on the previous server is not taken for already selected.
    m_currentDataBase = m_database.defaultDatabase();
    emit currentDatabaseShown(m_currentDataBase);
    m_loading = false;
    // The first connection is closed again once the names are read; only the users connection
    // stays open.
    m_database.close();
    m_usersDatabase.open();
}

void ConnectionController::clearTree()
{
    m_tree->clear();
    // clear() deletes the server item the tree owns, so the pointer is dropped to keep
    // markServerNode and AddDataBaseNodes off a freed item.
    m_serverTree = nullptr;
}

void ConnectionController::CreateServerNode()
{
    clearTree();
    // Made without a parent and marked with the profile's colour before it joins the tree as its
    // single top-level item.
    m_serverTree = schema::addNode(nullptr, m_settings.SQLServerName, schema::NodeKind::Server);
    markServerNode();
    m_tree->addTopLevelItem(m_serverTree);
    emit treeRebuilt();
}

void ConnectionController::AddDataBaseNodes()
{
    // Read first: this opens the connection and may throw before the tree is touched.
    const QStringList names = GetDataBaseNames();
    // Recreates the server node when clearTree ran since the last ChangeConnection.
    if (!m_serverTree)
        CreateServerNode();
    for (int i = 0; i < names.size(); ++i) {
        // Each database node gets its list position i; each gets Tables, Views and Users groups,
        // then the routine groups.
        QTreeWidgetItem *database = schema::addNode(m_serverTree, names.at(i), schema::NodeKind::Database, i);
        schema::addNode(database, QStringLiteral("Tables"), schema::NodeKind::TablesGroup);
        schema::addNode(database, QStringLiteral("Views"), schema::NodeKind::ViewsGroup);
        schema::addNode(database, QStringLiteral("Users"), schema::NodeKind::UsersGroup);
        schema::addRoutineGroups(database);
    }
    // The databases are what the user came for: show them without an extra click.
    m_serverTree->setExpanded(true);
}

QStringList ConnectionController::GetDataBaseNames()
{
    m_database.open();
    // The connection may already be open from InitialiseDB; its catalogs are the database names,
    // in the order they become nodes.
    return m_database.catalogs();
}

void ConnectionController::openReporting(db::Connection &connection, const QString &connStr)
{
    try {
        connection.open();
    } catch (const db::DbError &e) {
        if (db::isStopped(e))
            throw; // the user's stop ends the whole action
        // Any other error is reported with the password masked and then swallowed, so the caller
        // goes on to the next connection.
        ui::Interaction::instance().messageDlg(e.message() + QLatin1Char('\n') + cs::maskPassword(connStr),
                                                ui::MsgType::Error, QMessageBox::Ok);
    }
}

void ConnectionController::SelectDataBase(const QString &DBName)
{
    // Ignored while a connection change is listing databases, and also before the first change,
    // since m_loading starts true.
    if (m_loading)
        return;
    // Built from the short string, so m_connectionStr keeps the connection's own database for
    // reconnect().
    const QString connStr = cs::withDatabase(m_settings.fShortConStr, DBName);
    // Switched before either connection opens: should the user stop the opening, the label and
    // both connections still agree, and the next call opens them in the new database.
    for (db::Connection *connection : {&m_database, &m_usersDatabase}) {
        connection->close();
        connection->setConnectionString(connStr);
    }
    // The label follows before any open, so a failed open still shows the database now set on both
    // connections.
    m_currentDataBase = DBName;
    emit currentDatabaseShown(DBName);
    openReporting(m_database, connStr);
    openReporting(m_usersDatabase, connStr);
}
