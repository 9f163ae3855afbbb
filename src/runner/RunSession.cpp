// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/RunSession.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

namespace query {

const QString RunSession::LostText =
        QStringLiteral("The connection was lost; this run uses a new session.");
const QString RunSession::SavepointName = QStringLiteral("tarnwell_read_only");

namespace {

// @@TRANCOUNT of the open connection, or -1 when the server could not be asked.
int transactionCount(db::Connection *connection)
{
    try {
        db::DataSet probe(connection);
        probe.command().setText(QStringLiteral("SELECT @@TRANCOUNT AS trancount"));
        probe.open();
        return probe.current().asInteger(0);
    } catch (const db::DbError &) {
        return -1;
    }
}

void execute(db::Connection *connection, const QString &sql)
{
    db::DataSet step(connection);
    step.command().setText(sql);
    step.execute();
}

void rollBackToSavepoint(db::Connection *connection)
{
    try {
        execute(connection, QStringLiteral("ROLLBACK TRANSACTION ") + RunSession::SavepointName);
    } catch (const db::DbError &) {
        // An error that ended the user's transaction took the savepoint along: nothing to undo.
    }
}

} // namespace

QString RunSession::begin(db::Connection *connection)
{
    const bool wasUp = m_up;
    m_up = false;
    m_transactionOpen = false;
    if (!connection)
        return QString();
    if (!m_kept) {
        connection->close();
        return QString();
    }
    bool lost = false;
    if (connection->isOpen()) {
        const int count = transactionCount(connection);
        m_transactionOpen = count > 0;
        lost = count < 0 && !connection->isOpen(); // a dead link closes the connection
    } else {
        // Closed since the last run, and not by the user, who ends the session when they
        // switch: the link was lost under another command.
        lost = wasUp && connection->connectionString() == m_connectionString;
    }
    return lost ? LostText : QString();
}

void RunSession::beginReadOnly(db::Connection *connection)
{
    if (!connection)
        return;
    // The count begin() found: a rollback of the whole transaction would end the user's own.
    m_savepoint = m_kept && m_transactionOpen;
    if (m_savepoint)
        execute(connection, QStringLiteral("SAVE TRANSACTION ") + SavepointName);
    else
        connection->beginTransaction();
}

void RunSession::endReadOnly(db::Connection *connection)
{
    if (!connection)
        return;
    if (m_savepoint)
        rollBackToSavepoint(connection);
    else
        connection->rollbackTransaction();
}

void RunSession::afterRun(db::Connection *connection, bool probe)
{
    const bool open = connection && connection->isOpen();
    if (!open)
        m_transactionOpen = false; // a lost or closed connection holds no transaction
    else if (probe)
        m_transactionOpen = transactionCount(connection) > 0;
    m_up = m_kept && connection && connection->isOpen();
    m_connectionString = connection ? connection->connectionString() : QString();
}

void RunSession::end()
{
    m_up = false;
    m_transactionOpen = false;
}

} // namespace query
