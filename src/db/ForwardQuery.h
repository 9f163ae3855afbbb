// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"
#include "db/Field.h"
#include "db/FieldTypeMapping.h"

#include <QList>
#include <QString>
#include <memory>

namespace db {

class ColumnBlock;
class Connection;
class DbError;

// Runs one query and hands the rows of its first result with columns on block by block,
// keeping none, so memory stays that of one block at any row count. Forward only and read only:
// for streaming a result into a file. One thread uses it; cancel() may come from any thread.
class ForwardQuery
{
public:
    explicit ForwardQuery(Connection &connection);
    ~ForwardQuery();
    ForwardQuery(const ForwardQuery &) = delete;
    ForwardQuery &operator=(const ForwardQuery &) = delete;

    // Runs sql (no time limit by default); false when none of its results has columns.
    // Throws DbError.
    bool open(const QString &sql, int timeoutSeconds = 0);
    const QList<Field> &fields() const { return m_fields; }
    const QList<ColumnType> &types() const { return m_types; }

    // The next block of rows as the driver hands them over (see ColumnBlock), or nullptr once
    // there are none; valid until the next call or close(). Throws DbError.
    const ColumnBlock *fetchColumns();

    // Reads past the remaining results; an error of a later statement of the batch is thrown.
    void close();
    void cancel();
    // Told each message and count of rows as the query reads them (see BatchListener).
    void setListener(BatchListener listener);

private:
    // Ends the query on a failed read; a lost link also closes the connection, so that the next
    // command connects afresh, and is reported as such.
    [[noreturn]] void fail(const DbError &error);

    struct State;
    std::unique_ptr<State> d;
    QList<Field> m_fields;
    QList<ColumnType> m_types;
};

} // namespace db
