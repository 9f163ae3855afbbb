// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DataSet.h"

#include "db/DataSetImpl.h"
#include "db/DbError.h"
#include "db/FieldValue.h"
#include "db/WriteBack.h"

namespace db {

void DataSet::Impl::checkBrowse()
{
    if (changes.editing() != RowChanges::Editing::None)
        q->post();
}

DataSetState DataSet::state() const
{
    return d->state();
}

bool DataSet::canModify() const
{
    return d->active && d->lockType == LockType::BatchOptimistic && d->readOnlyReason.isEmpty()
           && d->source.editable();
}

QString DataSet::readOnlyReason() const
{
    return d->readOnlyReason;
}

static void requireModifiable(const DataSet &set)
{
    if (!set.isActive())
        throw DbError(QStringLiteral("The data set is closed."));
    if (!set.canModify())
        throw DbError(set.readOnlyReason().isEmpty() ? QStringLiteral("The data set cannot be changed.")
                                                     : set.readOnlyReason());
}

void DataSet::edit()
{
    requireModifiable(*this);
    if (state() != DataSetState::Browse)
        return;
    if (isEmpty()) {
        append();
        return;
    }
    const int row = d->position.current();
    QList<QVariant> values;
    for (int c = 0; c < fieldCount(); ++c)
        values.append(d->rowValue(row, c));
    d->changes.beginEdit(row, std::move(values));
    d->notify(&DataSet::stateChanged);
}

void DataSet::Impl::insertAt(int row)
{
    changes.beginInsert(row, static_cast<int>(fields.size()));
    position.moveTo(row, false, false);
    notify(&DataSet::stateChanged);
    notify(&DataSet::dataChanged);
    notify(&DataSet::recordMoved);
}

void DataSet::insert()
{
    requireModifiable(*this);
    d->checkBrowse();
    d->insertAt(qMax(0, d->position.current()));
}

void DataSet::append()
{
    requireModifiable(*this);
    d->checkBrowse();
    d->insertAt(recordCount());
}

void DataSet::setValue(int column, const QVariant &value)
{
    requireModifiable(*this);
    if (column < 0 || column >= fieldCount())
        throw DbError(QStringLiteral("There is no field number %1.").arg(column));
    const Field &f = d->fields.at(column);
    if (f.readOnly)
        throw DbError(QStringLiteral("The field \"%1\" cannot be changed.").arg(f.name));
    const QVariant coerced = fieldValue(f, d->stored.type(column), value);
    if (state() == DataSetState::Browse)
        edit();
    d->changes.setEditValue(column, coerced);
    d->notify(&DataSet::dataChanged);
}

QVariant DataSet::valueFor(int column, const QVariant &value, const QString &typed) const
{
    if (column < 0 || column >= fieldCount())
        throw DbError(QStringLiteral("There is no field number %1.").arg(column));
    return fieldValue(d->fields.at(column), d->stored.type(column), value, typed);
}

void DataSet::post()
{
    if (d->changes.editing() == RowChanges::Editing::None)
        return;
    d->changes.post(d->stored);
    d->notify(&DataSet::afterPost);
    d->notify(&DataSet::stateChanged);
    d->notify(&DataSet::dataChanged);
}

void DataSet::cancelEdit()
{
    const RowChanges::Editing editing = d->changes.editing();
    if (editing == RowChanges::Editing::None)
        return;
    const int editRow = d->changes.editRow();
    d->changes.cancelEdit();
    if (editing == RowChanges::Editing::Insert) {
        const int current = qMin(editRow, recordCount() - 1);
        d->position.moveTo(current, current <= 0, isEmpty());
    }
    d->notify(&DataSet::stateChanged);
    d->notify(&DataSet::dataChanged);
    d->notify(&DataSet::recordMoved);
}

void DataSet::deleteRecord()
{
    requireModifiable(*this);
    if (state() == DataSetState::Insert) {
        cancelEdit();
        return;
    }
    const int current = d->position.current();
    if (isEmpty() || current < 0)
        throw DbError(QStringLiteral("There is no record to delete."));
    if (state() == DataSetState::Edit) {
        d->changes.cancelEdit(); // the edit of the row goes with it
        d->notify(&DataSet::stateChanged);
    }
    d->changes.deleteRow(current);
    d->position.moveTo(qMin(current, recordCount() - 1), isEmpty() || d->position.bof(),
                       isEmpty() || d->position.eof());
    d->notify(&DataSet::afterDelete);
    d->notify(&DataSet::dataChanged);
    d->notify(&DataSet::recordMoved);
}

bool DataSet::hasPendingChanges() const
{
    return d->changes.hasPending() || d->changes.editing() != RowChanges::Editing::None;
}

void DataSet::updateBatch()
{
    if (!d->active)
        throw DbError(QStringLiteral("The data set is closed."));
    d->checkBrowse();
    if (!d->changes.hasPending())
        return;
    requireModifiable(*this);
    writeBack(d->connection, d->source, d->changes, d->stored); // throws: everything stays pending
    d->notify(&DataSet::dataChanged);
}

void DataSet::cancelBatch()
{
    if (!d->active)
        return;
    if (d->changes.editing() != RowChanges::Editing::None)
        cancelEdit();
    d->changes.revert();
    d->resetPosition();
    d->notify(&DataSet::dataChanged);
}

} // namespace db
