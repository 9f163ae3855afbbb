#include "app/ConnectionController.h"

#include "connection/ConnectionStrings.h"
#include "db/DbError.h"
#include "schema/SchemaNode.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTreeWidget>

namespace cs = connection::ConnectionStrings;

ConnectionController::ConnectionController(QTreeWidget *tree, QPlainTextEdit *handOffMemo, QObject *parent)
    : QObject(parent), ADOQuery1(&ADODatabase1), SpUsers(&QueryDB), m_tree(tree), m_memo(handOffMemo)
{
    SpUsers.setCommandText(schema::SchemaTree::UsersQuery);
}

ConnectionController::~ConnectionController() = default;

void ConnectionController::setLoginTimeout(int seconds)
{
    ADODatabase1.setLoginTimeout(seconds);
    QueryDB.setLoginTimeout(seconds);
}

bool ConnectionController::prepareFromSettings(const QString &iniPath)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    FConnectionStr = settings.readBackendConnStr(iniPath);
    if (FConnectionStr.isEmpty())
        return false;
    for (db::Connection *connection : {&ADODatabase1, &QueryDB}) {
        connection->setConnectionString(QString());
        connection->setConnectionString(FConnectionStr);
        connection->setLoginPrompt(settings.FLoginPrompt);
    }
    m_memo->setPlainText(FConnectionStr);
    return true;
}

void ConnectionController::InstanceNamesCbSelect(const QString &instanceName)
{
    ADODatabase1.close();
    const QString connStr = settings.instanceConnStr(instanceName);
    ADODatabase1.setLoginPrompt(false);
    ADODatabase1.setConnectionString(connStr);
    m_memo->setPlainText(connStr);
    ChangeConnection();
}

void ConnectionController::switchTo(const QString &connStr)
{
    FConnectionStr = connStr;
    ADODatabase1.close();
    ADODatabase1.setLoginPrompt(false);
    ADODatabase1.setConnectionString(FConnectionStr);
    m_memo->setPlainText(FConnectionStr);
    ChangeConnection();
}

void ConnectionController::reconnect()
{
    m_memo->setPlainText(FConnectionStr);
    ChangeConnection();
}

void ConnectionController::ChangeConnection()
{
    FLoading = true;
    const QString connStr = m_memo->toPlainText();
    for (db::Connection *connection : {&ADODatabase1, &QueryDB}) {
        connection->close();
        connection->setConnectionString(QString());
        connection->setConnectionString(connStr);
        connection->setLoginPrompt(false);
    }
    CreateServerNode();
    InitialiseDB();
}

void ConnectionController::InitialiseDB()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ADODatabase1.open();
    AddDataBaseNodes();
    // The connection's own database becomes the current one, so that a database of the same
    // name on the previous server is not taken for already selected.
    FCurrentDataBase = ADODatabase1.defaultDatabase();
    emit currentDatabaseShown(FCurrentDataBase);
    m_memo->clear();
    FLoading = false;
    ADODatabase1.close();
    QueryDB.open();
}

void ConnectionController::clearTree()
{
    m_tree->clear();
    m_serverTree = nullptr;
}

void ConnectionController::CreateServerNode()
{
    clearTree();
    m_serverTree = schema::addNode(nullptr, settings.SQLServerName, schema::NodeKind::Server);
    m_tree->addTopLevelItem(m_serverTree);
}

void ConnectionController::AddDataBaseNodes()
{
    const QStringList names = GetDataBaseNames();
    if (!m_serverTree)
        CreateServerNode();
    for (int i = 0; i < names.size(); ++i) {
        QTreeWidgetItem *database = schema::addNode(m_serverTree, names.at(i), schema::NodeKind::Database, i);
        schema::addNode(database, QStringLiteral("Tables"), schema::NodeKind::TablesGroup);
        schema::addNode(database, QStringLiteral("Views"), schema::NodeKind::ViewsGroup);
        schema::addNode(database, QStringLiteral("Users"), schema::NodeKind::UsersGroup);
    }
    // The databases are what the user came for: show them without an extra click.
    m_serverTree->setExpanded(true);
}

QStringList ConnectionController::GetDataBaseNames()
{
    ADODatabase1.open();
    return ADODatabase1.catalogs();
}

void ConnectionController::openReporting(db::Connection &connection, const QString &connStr)
{
    try {
        connection.open();
    } catch (const db::DbError &e) {
        ui::Interaction::instance().messageDlg(e.message() + QLatin1Char('\n') + cs::maskPassword(connStr),
                                                ui::MsgType::Error, QMessageBox::Ok);
    }
}

void ConnectionController::SelectDataBase(const QString &DBName)
{
    if (FLoading)
        return;
    const QString connStr = cs::withDatabase(settings.fShortConStr, DBName);
    ADODatabase1.close();
    ADODatabase1.setConnectionString(connStr);
    openReporting(ADODatabase1, connStr);
    FCurrentDataBase = DBName;
    emit currentDatabaseShown(DBName);
    QueryDB.close();
    QueryDB.setConnectionString(connStr);
    openReporting(QueryDB, connStr);
}
