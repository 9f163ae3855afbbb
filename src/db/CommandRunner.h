// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BlockingCall.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/RowStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {

class Connection;

// Rethrows error; when the link to the server is lost, closes the connection first (so that the
// next command connects afresh) and says so in the error's place.
[[noreturn]] void closeIfLinkLost(Connection *connection, const DbError &error);

// The rows of a result: its fields, how each column is read and stored, and the rows.
struct ResultCopy
{
    QList<Field> fields;
    QList<ColumnType> types;
    RowStore store;
};

// Runs one command on a connection: either for the rows of its first result that has columns,
// or for its effects. Waits through runBlocking, so the program's wait dialog can stop it.
// A batch runs to its end even when a statement fails; its errors are thrown afterwards, as one.
// When the link to the server is lost the connection is closed, so that the next command
// connects afresh.
class CommandRunner
{
public:
    // Seconds, 0 = none. Until set, the connection's command time-out holds.
    void setTimeout(int seconds) { m_timeout = seconds; }
    int timeout(const Connection *connection) const;

    // No value when no result of the command has columns.
    std::optional<ResultCopy> readFirstResult(Connection *connection, const QString &sql);
    // The rows affected, summed over the batch; -1 when unknown.
    int runForEffects(Connection *connection, const QString &sql);

    // Any thread: stops the command that is running, if any, or the one about to run (still
    // connecting); it then ends with "Stopped by the user." (isStopped()).
    void cancel();

    // The server's messages that are no errors (PRINT, RAISERROR below severity 11, warnings)
    // of the last command, in order.
    const QStringList &messages() const { return m_messages; }

private:
    std::optional<int> m_timeout;
    QStringList m_messages;
    CallStop m_stop;
};

} // namespace db
