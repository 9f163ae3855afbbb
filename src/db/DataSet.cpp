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

DataSetCommand &DataSet::command()
{
    return d->command;
}

const DataSetCommand &DataSet::command() const
{
    return d->command;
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
    const QString sql = d->command.text();
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("The command text is empty."));

    std::optional<ResultCopy> result = d->runner.readFirstResult(d->connection, sql);
    if (!result)
        return false;

    d->fields = result->fields;
    d->stored = StoredRows(std::move(result->types), std::move(result->store));
    d->changes.reset(d->stored.rowCount());
    d->source = ResultSource();
    if (d->command.lockType() == LockType::ReadOnly) {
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
    return d->runner.runForEffects(d->connection, d->command.text());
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

std::shared_ptr<const ResultCopy> DataSet::readRows() const
{
    if (!d->active)
        return nullptr;
    return std::make_shared<const ResultCopy>(ResultCopy{d->fields, d->stored.types(), d->stored.store()});
}

void DataSet::setListener(BatchListener listener)
{
    d->runner.setListener(std::move(listener));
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

int DataSet::recordCount() const
{
    return d->changes.rowCount();
}

QVariant DataSet::value(int row, int column) const
{
    return d->rowValue(row, column);
}

bool DataSet::isNull(int row, int column) const
{
    const QVariant v = d->rowValue(row, column);
    return !v.isValid() || v.isNull();
}

DataSetCursor &DataSet::cursor()
{
    return d->cursor;
}

const DataSetCursor &DataSet::cursor() const
{
    return d->cursor;
}

RecordValues DataSet::current() const
{
    return RecordValues(*this);
}

DataSetEditing &DataSet::editing()
{
    return d->editing;
}

const DataSetEditing &DataSet::editing() const
{
    return d->editing;
}

void DataSet::disableControls()
{
    ++d->disabled;
}

void DataSet::enableControls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled == 0) {
        d->changedWhileDisabled = false;
        emit dataChanged();
    }
}

bool DataSet::controlsDisabled() const
{
    return d->disabled > 0;
}

DataSetState DataSet::Impl::state() const
{
    if (!active)
        return DataSetState::Inactive;
    switch (changes.editing()) {
    case RowChanges::Editing::Edit:
        return DataSetState::Edit;
    case RowChanges::Editing::Insert:
        return DataSetState::Insert;
    case RowChanges::Editing::None:
        break;
    }
    return DataSetState::Browse;
}

void DataSet::Impl::notify(void (DataSet::*signal)())
{
    if (disabled > 0) {
        changedWhileDisabled = true;
        return;
    }
    emit(q->*signal)();
}

void DataSet::Impl::resetPosition()
{
    position.reset(changes.rowCount());
    notify(&DataSet::recordMoved);
}

void DataSet::Impl::checkActive() const
{
    if (!active)
        throw DbError(QStringLiteral("The data set is closed."));
}

} // namespace db
