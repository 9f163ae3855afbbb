// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DataSetEditing.h"

#include "db/DataSet.h"
#include "db/DataSetImpl.h"
#include "db/DbError.h"
#include "db/FieldValue.h"
#include "db/WriteBack.h"

namespace db {

// Changes a data set's rows through its RowChanges: state() follows the edit in progress, and
// every change requires an open batch-optimistic data set with an editable source and no read-only
// reason. setValue coerces before anything begins, edit and insert fill the edit buffer, and post,
// cancelEdit and deleteRecord settle it. updateBatch sends what is pending through writeBack;
// cancelBatch drops it.
void DataSet::Impl::checkBrowse()
{
    if (changes.editing() != RowChanges::Editing::None)
        editing.post();
}

DataSetState DataSetEditing::state() const
{
    return m_set.d->state();
}

bool DataSetEditing::canModify() const
{
    const DataSet::Impl &d = *m_set.d;
    // A read-only reason, such as rows still arriving or a failed batch, blocks changes even on a
    // batch-optimistic data set.
    return d.active && d.command.lockType() == LockType::BatchOptimistic && d.readOnlyReason.isEmpty() &&
           d.source.editable();
}

QString DataSetEditing::readOnlyReason() const
{
    return m_set.d->readOnlyReason;
}

void DataSetEditing::requireModifiable() const
{
    if (!m_set.isActive())
        throw DbError(QStringLiteral("The data set is closed."));
    if (!canModify())
        throw DbError(readOnlyReason().isEmpty() ? QStringLiteral("The data set cannot be changed.")
                                                 : readOnlyReason());
}

void DataSetEditing::edit()
{
    requireModifiable();
    // Already editing or inserting: the buffer stays as it is.
    if (state() != DataSetState::Browse)
        return;
    // On an empty data set, edit starts an append instead.
    if (m_set.cursor().isEmpty()) {
        append();
        return;
    }
    const int row = m_set.d->position.current();
    QList<QVariant> values;
    for (int c = 0; c < m_set.fieldCount(); ++c)
        values.append(m_set.d->rowValue(row, c));
    m_set.d->changes.beginEdit(row, std::move(values));
    m_set.d->notify(&DataSet::stateChanged);
}

void DataSet::Impl::insertAt(int row)
{
    changes.beginInsert(row, static_cast<int>(fields.size()));
    // The cursor stands on the new row with neither flag set.
    position.moveTo(row, false, false);
    notify(&DataSet::stateChanged);
    notify(&DataSet::dataChanged);
    notify(&DataSet::recordMoved);
}

void DataSetEditing::insert()
{
    requireModifiable();
    m_set.d->checkBrowse();
    // Inserts before the current row, or at 0 when there is none (-1).
    m_set.d->insertAt(qMax(0, m_set.d->position.current()));
}

void DataSetEditing::append()
{
    requireModifiable();
    m_set.d->checkBrowse();
    // The position after the last row, for example row 5 among 5 rows.
    m_set.d->insertAt(m_set.recordCount());
}

void DataSetEditing::setValue(int column, const QVariant &value)
{
    requireModifiable();
    if (column < 0 || column >= m_set.fieldCount())
        throw DbError(QStringLiteral("There is no field number %1.").arg(column));
    const Field &f = m_set.d->fields.at(column);
    if (f.readOnly)
        throw DbError(QStringLiteral("The field \"%1\" cannot be changed.").arg(f.name));
    // Coerced before an edit starts, so a value that throws leaves the state unchanged.
    const QVariant coerced = fieldValue(f, m_set.d->stored.type(column), value);
    // Only Browse starts an edit; in Edit or Insert the buffer already exists.
    if (state() == DataSetState::Browse)
        edit();
    m_set.d->changes.setEditValue(column, coerced);
    m_set.d->notify(&DataSet::dataChanged);
}

QVariant DataSetEditing::valueFor(int column, const QVariant &value, const QString &typed) const
{
    if (column < 0 || column >= m_set.fieldCount())
        throw DbError(QStringLiteral("There is no field number %1.").arg(column));
    return fieldValue(m_set.d->fields.at(column), m_set.d->stored.type(column), value, typed);
}

void DataSetEditing::post()
{
    if (m_set.d->changes.editing() == RowChanges::Editing::None)
        return;
    m_set.d->changes.post(m_set.d->stored);
    m_set.d->notify(&DataSet::afterPost);
    m_set.d->notify(&DataSet::stateChanged);
    m_set.d->notify(&DataSet::dataChanged);
}

void DataSetEditing::cancelEdit()
{
    const RowChanges::Editing editing = m_set.d->changes.editing();
    if (editing == RowChanges::Editing::None)
        return;
    const int editRow = m_set.d->changes.editRow();
    m_set.d->changes.cancelEdit();
    if (editing == RowChanges::Editing::Insert) {
        // After a cancelled insert the rows shrink again, so the cursor returns to that row,
        // clamped: an insert at 5 among 5 rows returns to row 4, and to -1 when no rows are left.
        const int current = qMin(editRow, m_set.recordCount() - 1);
        m_set.d->position.moveTo(current, current <= 0, m_set.cursor().isEmpty());
    }
    m_set.d->notify(&DataSet::stateChanged);
    m_set.d->notify(&DataSet::dataChanged);
    m_set.d->notify(&DataSet::recordMoved);
}

void DataSetEditing::deleteRecord()
{
    requireModifiable();
    // Deleting the row being inserted only discards it.
    if (state() == DataSetState::Insert) {
        cancelEdit();
        return;
    }
    const int current = m_set.d->position.current();
    if (m_set.cursor().isEmpty() || current < 0)
        throw DbError(QStringLiteral("There is no record to delete."));
    if (state() == DataSetState::Edit) {
        m_set.d->changes.cancelEdit(); // the edit of the row goes with it
        m_set.d->notify(&DataSet::stateChanged);
    }
    m_set.d->changes.deleteRow(current);
    // Clamped after the delete: removing row 4 of 5 leaves the cursor on row 3. With no rows left,
    // both flags are set.
    m_set.d->position.moveTo(qMin(current, m_set.recordCount() - 1),
                             m_set.cursor().isEmpty() || m_set.d->position.bof(),
                             m_set.cursor().isEmpty() || m_set.d->position.eof());
    m_set.d->notify(&DataSet::afterDelete);
    m_set.d->notify(&DataSet::dataChanged);
    m_set.d->notify(&DataSet::recordMoved);
}

bool DataSetEditing::hasPendingChanges() const
{
    return m_set.d->changes.hasPending() || m_set.d->changes.editing() != RowChanges::Editing::None;
}

void DataSetEditing::updateBatch()
{
    if (!m_set.d->active)
        throw DbError(QStringLiteral("The data set is closed."));
    // The edit in progress is posted first, so it is sent with the rest.
    m_set.d->checkBrowse();
    if (!m_set.d->changes.hasPending())
        return;
    // Checked only when something is pending, so that a read-only data set with nothing pending
    // returns quietly.
    requireModifiable();
    writeBack(m_set.d->connection, m_set.d->source, m_set.d->changes,
              m_set.d->stored); // throws: everything stays pending
    m_set.d->notify(&DataSet::dataChanged);
}

void DataSetEditing::cancelBatch()
{
    // A closed data set has nothing to cancel.
    if (!m_set.d->active)
        return;
    if (m_set.d->changes.editing() != RowChanges::Editing::None)
        cancelEdit();
    m_set.d->changes.revert();
    // After the revert the cursor goes back to the first row, telling recordMoved.
    m_set.d->resetPosition();
    m_set.d->notify(&DataSet::dataChanged);
}

} // namespace db
