// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace db {

class DataSet;

enum class LockType { ReadOnly, BatchOptimistic };

// What a data set runs: the command text (lines joined by "\n"), its lock type and time-out.
// Any change of the text closes the data set.
class DataSetCommand
{
public:
    explicit DataSetCommand(DataSet &set) : m_set(set) {}
    DataSetCommand(const DataSetCommand &) = delete;
    DataSetCommand &operator=(const DataSetCommand &) = delete;

    void clear();
    void addLine(const QString &line);
    void setText(const QString &text);
    QString text() const;

    void setLockType(LockType type); // only while closed; throws DbError when open
    LockType lockType() const { return m_lockType; }
    void setTimeout(int seconds); // until set, the connection's (default 30)
    int timeout() const;

private:
    DataSet &m_set;
    QStringList m_lines;
    LockType m_lockType = LockType::ReadOnly;
};

} // namespace db
