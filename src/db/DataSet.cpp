// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DataSet.h"

#include "db/DataSetImpl.h"
#include "db/DbError.h"

namespace db {

DataSet::DataSet(Connection *connection, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(this))
{
    d->connection = connection;
}

DataSet::~DataSet() = default;

void DataSet::setConnection(Connection *connection)
{
    close();
    d->connection = connection;
}

Connection *DataSet::connection() const
{
    return d->connection;
}

void DataSet::clearCommand()
{
    close();
    d->lines.clear();
}

void DataSet::addLine(const QString &line)
{
    close();
    d->lines.append(line);
}

void DataSet::setCommandText(const QString &text)
{
    close();
    d->lines = text.split(QLatin1Char('\n'));
    if (text.isEmpty())
        d->lines.clear();
}

QString DataSet::commandText() const
{
    return d->lines.join(QLatin1Char('\n'));
}

void DataSet::setLockType(LockType type)
{
    if (d->active)
        throw DbError(QStringLiteral("The lock type can only change while the data set is closed."));
    d->lockType = type;
}

LockType DataSet::lockType() const
{
    return d->lockType;
}

void DataSet::setCommandTimeout(int seconds)
{
    d->runner.setTimeout(seconds);
}

int DataSet::commandTimeout() const
{
    return d->runner.timeout(d->connection);
}

void DataSet::open()
{
    if (!openIfRows())
        throw DbError(QStringLiteral("The command did not return a result set."));
}

bool DataSet::openIfRows()
{
    if (d->active)
        return true;
    if (!d->connection)
        throw DbError(QStringLiteral("The data set has no connection."));
    const QString sql = commandText();
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("The command text is empty."));

    std::optional<ResultCopy> result = d->runner.readFirstResult(d->connection, sql);
    if (!result)
        return false;

    d->fields = result->fields;
    d->stored = StoredRows(std::move(result->types), std::move(result->store));
    d->changes.reset(d->stored.rowCount());
    d->source = ResultSource();
    if (d->lockType == LockType::ReadOnly) {
        d->readOnlyReason = QStringLiteral("The query was opened read-only.");
    } else {
        d->source = describeResultSource(d->connection, sql, d->fields);
        d->readOnlyReason = d->source.readOnlyReason;
        d->fields = d->source.fields; // with their source columns, keys and read-only flags
    }
    d->active = true;
    d->resetPosition();
    d->notify(&DataSet::opened);
    d->notify(&DataSet::stateChanged);
    return true;
}

int DataSet::execute()
{
    if (!d->connection)
        throw DbError(QStringLiteral("The data set has no connection."));
    close();
    return d->runner.runForEffects(d->connection, commandText());
}

void DataSet::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->fields.clear();
    d->stored = StoredRows();
    d->changes.reset(0);
    d->readOnlyReason.clear();
    d->position.reset(0);
    d->notify(&DataSet::closed);
    d->notify(&DataSet::stateChanged);
}

bool DataSet::isActive() const
{
    return d->active;
}

void DataSet::cancel()
{
    d->runner.cancel();
}

QStringList DataSet::messages() const
{
    return d->runner.messages();
}

int DataSet::fieldCount() const
{
    return static_cast<int>(d->fields.size());
}

const Field &DataSet::field(int index) const
{
    return d->fields.at(index);
}

const QList<Field> &DataSet::fields() const
{
    return d->fields;
}

int DataSet::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < d->fields.size(); ++i)
        if (d->fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace db
