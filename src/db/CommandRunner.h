#pragma once

#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/RowStore.h"

#include <QList>
#include <QString>
#include <mutex>
#include <optional>

namespace db {

class Connection;

// The rows of a result: its fields, how each column is read and stored, and the rows.
struct ResultCopy
{
    QList<Field> fields;
    QList<ColumnType> types;
    RowStore store;
};

// Runs one command on a connection: either for the rows of its first result that has columns,
// or for its effects. Waits through runBlocking, so the program's wait dialog can stop it.
// A batch runs to its end even when a statement fails; the first error is thrown afterwards.
// When the link to the server is lost the connection is closed, so that the next command
// connects afresh.
class CommandRunner
{
public:
    void setTimeout(int seconds) { m_timeout = seconds; }
    int timeout() const { return m_timeout; }

    // No value when no result of the command has columns.
    std::optional<ResultCopy> readFirstResult(Connection *connection, const QString &sql);
    // The rows affected, summed over the batch; -1 when unknown.
    int runForEffects(Connection *connection, const QString &sql);

    // Any thread: stops the command that is running, if any.
    void cancel();

private:
    friend class RunningStatement;
    int m_timeout = 30;
    std::mutex m_runningMutex;
    void *m_running = nullptr; // statement handle while a command runs
};

} // namespace db
