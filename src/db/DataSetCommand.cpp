// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DataSetCommand.h"

#include "db/DataSet.h"
#include "db/DataSetImpl.h"
#include "db/DbError.h"

namespace db {

// Holds the data set's command text as lines and closes the data set before any change of the
// text, so no open result outlives its text. The lock type can change only while the data set is
// closed; the time-out is kept by the data set's runner.
void DataSetCommand::clear()
{
    m_set.close();
    m_lines.clear();
}

void DataSetCommand::addLine(const QString &line)
{
    m_set.close();
    m_lines.append(line);
}

void DataSetCommand::setText(const QString &text)
{
    m_set.close();
    m_lines = text.split(QLatin1Char('\n'));
    // Splitting an empty text yields one empty line; clearing keeps an empty command as an empty
    // list.
    if (text.isEmpty())
        m_lines.clear();
}

QString DataSetCommand::text() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void DataSetCommand::setLockType(LockType type)
{
    if (m_set.isActive())
        throw DbError(QStringLiteral("The lock type can only change while the data set is closed."));
    m_lockType = type;
}

void DataSetCommand::setTimeout(int seconds)
{
    m_set.d->runner.setTimeout(seconds);
}

int DataSetCommand::timeout() const
{
    // Falls back to the connection's time-out when none was set here.
    return m_set.d->runner.timeout(m_set.d->connection);
}

} // namespace db
