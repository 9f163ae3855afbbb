#include "db/DataSet.h"

#include "db/BatchRunner.h"
#include "db/ConnectionImpl.h"
#include "db/DataSetImpl.h"
#include "db/DbError.h"
#include "db/OdbcResultReader.h"

#include <QRegularExpression>

namespace db {

namespace {

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The value in the form the field stores (int for ftInteger, QDate for ftDate, ...).
QVariant coerce(const Field &field, const ColumnType &type, const QVariant &value)
{
    if (isNullValue(value))
        return {};
    QVariant v = value;
    bool ok = true;
    switch (type.form) {
    case ValueForm::Integer:
        if (field.type == core::FieldType::ftBoolean) {
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString().trimmed().toLower();
                ok = s == QLatin1String("true") || s == QLatin1String("false") || s == QLatin1String("1")
                     || s == QLatin1String("0");
                return ok ? QVariant(s == QLatin1String("true") || s == QLatin1String("1")) : QVariant();
            }
            return v.toBool();
        } else {
            const qint64 n = v.toLongLong(&ok);
            if (ok)
                return field.type == core::FieldType::ftLargeint ? QVariant(n) : QVariant(static_cast<int>(n));
        }
        break;
    case ValueForm::Float: {
        const double x = v.toDouble(&ok);
        if (ok)
            return x;
        break;
    }
    case ValueForm::Decimal: {
        // Kept as exact digits; a double or "1e3" becomes plain digits first.
        QString s = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', qMax(field.scale, 4))
                                                    : v.toString().trimmed();
        static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!plain.match(s).hasMatch()) {
            const double x = s.toDouble(&ok);
            if (!ok)
                break;
            s = QString::number(x, 'f', qMax(field.scale, 4));
        }
        // A fixed-point field shows four places; more places typed stay for the server to round.
        const qsizetype point = s.indexOf(QLatin1Char('.'));
        const int places = point < 0 ? 0 : int(s.size() - point - 1);
        return normalizedDecimal(s, field.type == core::FieldType::ftBCD && places <= 4 ? 4 : -1);
    }
    case ValueForm::Date:
        if (v.convert(QMetaType::fromType<QDate>()) && v.toDate().isValid())
            return v;
        ok = false;
        break;
    case ValueForm::Time:
        if (v.convert(QMetaType::fromType<QTime>()) && v.toTime().isValid())
            return v;
        ok = false;
        break;
    case ValueForm::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
        if (v.convert(QMetaType::fromType<QDateTime>()) && v.toDateTime().isValid())
            return v;
        ok = false;
        break;
    case ValueForm::Binary:
        return v.toByteArray();
    case ValueForm::Text:
    case ValueForm::Guid:
        return v.toString();
    }
    throw DbError(QStringLiteral("\"%1\" is not a valid value for the field \"%2\".")
                      .arg(value.toString(), field.name));
}

} // namespace

void DataSet::Impl::checkBrowse()
{
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        q->post();
}

DataSetState DataSet::state() const
{
    return d->state;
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
    if (d->state != DataSetState::Browse)
        return;
    if (d->rows.empty()) {
        append();
        return;
    }
    d->editRow = d->current;
    d->editBuffer.clear();
    for (int c = 0; c < fieldCount(); ++c)
        d->editBuffer.append(d->rowValue(d->current, c));
    d->state = DataSetState::Edit;
    d->notify(&DataSet::stateChanged);
}

static void insertAt(DataSet::Impl *d, int position)
{
    d->rows.insert(d->rows.begin() + position, RowSlot{-1, -1});
    d->editRow = position;
    d->editBuffer = QList<QVariant>(d->fields.size());
    d->state = DataSetState::Insert;
    d->current = position;
    d->bof = d->eof = false;
    d->notify(&DataSet::stateChanged);
    d->notify(&DataSet::dataChanged);
    d->notify(&DataSet::recordMoved);
}

void DataSet::insert()
{
    requireModifiable(*this);
    d->checkBrowse();
    insertAt(d.get(), qMax(0, d->current));
}

void DataSet::append()
{
    requireModifiable(*this);
    d->checkBrowse();
    insertAt(d.get(), recordCount());
}

void DataSet::setValue(int column, const QVariant &value)
{
    requireModifiable(*this);
    if (column < 0 || column >= fieldCount())
        throw DbError(QStringLiteral("There is no field number %1.").arg(column));
    const Field &f = d->fields.at(column);
    if (f.readOnly)
        throw DbError(QStringLiteral("The field \"%1\" cannot be changed.").arg(f.name));
    const QVariant coerced = coerce(f, d->types.at(column), value);
    if (d->state == DataSetState::Browse)
        edit();
    d->editBuffer[column] = coerced;
    d->notify(&DataSet::dataChanged);
}

void DataSet::post()
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    RowSlot &slot = d->rows[static_cast<size_t>(d->editRow)];
    if (d->state == DataSetState::Insert) {
        const int id = d->nextPendingId++;
        d->pending[id] = PendingChange{PendingChange::Inserted, -1, d->editBuffer};
        slot.pendingId = id;
    } else if (slot.pendingId >= 0) {
        d->pending[slot.pendingId].values = d->editBuffer;
    } else {
        bool changed = false;
        for (int c = 0; c < fieldCount() && !changed; ++c)
            changed = !sameValue(d->editBuffer.at(c), d->storedValue(slot.storeRow, c));
        if (changed) {
            const int id = d->nextPendingId++;
            d->pending[id] = PendingChange{PendingChange::Modified, slot.storeRow, d->editBuffer};
            slot.pendingId = id;
        }
    }
    d->state = DataSetState::Browse;
    d->editBuffer.clear();
    d->editRow = -1;
    d->notify(&DataSet::afterPost);
    d->notify(&DataSet::stateChanged);
    d->notify(&DataSet::dataChanged);
}

void DataSet::cancelEdit()
{
    if (d->state == DataSetState::Insert) {
        d->rows.erase(d->rows.begin() + d->editRow);
        d->current = qMin(d->editRow, recordCount() - 1);
        d->bof = d->current <= 0;
        d->eof = d->rows.empty();
    } else if (d->state != DataSetState::Edit) {
        return;
    }
    d->state = DataSetState::Browse;
    d->editBuffer.clear();
    d->editRow = -1;
    d->notify(&DataSet::stateChanged);
    d->notify(&DataSet::dataChanged);
    d->notify(&DataSet::recordMoved);
}

void DataSet::deleteRecord()
{
    requireModifiable(*this);
    if (d->state == DataSetState::Insert) {
        cancelEdit();
        return;
    }
    if (d->rows.empty() || d->current < 0)
        throw DbError(QStringLiteral("There is no record to delete."));
    if (d->state == DataSetState::Edit) {
        d->state = DataSetState::Browse;
        d->editBuffer.clear();
        d->editRow = -1;
        d->notify(&DataSet::stateChanged);
    }
    const RowSlot slot = d->rows[static_cast<size_t>(d->current)];
    if (slot.pendingId >= 0 && d->pending[slot.pendingId].kind == PendingChange::Inserted) {
        d->pending.erase(slot.pendingId); // never sent: nothing to delete on the server
    } else if (slot.pendingId >= 0) {
        PendingChange &change = d->pending[slot.pendingId];
        change.kind = PendingChange::Deleted;
        change.values.clear();
    } else {
        d->pending[d->nextPendingId++] = PendingChange{PendingChange::Deleted, slot.storeRow, {}};
    }
    d->rows.erase(d->rows.begin() + d->current);
    d->current = qMin(d->current, recordCount() - 1);
    d->eof = d->rows.empty() || d->eof;
    d->bof = d->rows.empty() || d->bof;
    d->notify(&DataSet::afterDelete);
    d->notify(&DataSet::dataChanged);
    d->notify(&DataSet::recordMoved);
}

bool DataSet::hasPendingChanges() const
{
    return !d->pending.empty() || d->state == DataSetState::Insert
           || d->state == DataSetState::Edit;
}

void DataSet::updateBatch()
{
    if (!d->active)
        throw DbError(QStringLiteral("The data set is closed."));
    d->checkBrowse();
    if (d->pending.empty())
        return;
    requireModifiable(*this);

    // Deletes first, so that a key freed by a delete can be taken by a later insert or change.
    QList<BatchStatement> statements;
    QList<int> inserts; // pending id of every statement that is an insert, else -1
    for (const auto &[id, change] : d->pending) {
        if (change.kind == PendingChange::Deleted) {
            statements.append(deleteStatement(d->source, d->storedRow(change.storeRow)));
            inserts.append(-1);
        }
    }
    for (const auto &[id, change] : d->pending) {
        if (change.kind == PendingChange::Modified) {
            BatchStatement st = updateStatement(d->source, d->storedRow(change.storeRow), change.values);
            if (!st.isEmpty()) {
                statements.append(st);
                inserts.append(-1);
            }
        } else if (change.kind == PendingChange::Inserted) {
            statements.append(insertStatement(d->source, change.values));
            inserts.append(id);
        }
    }
    // Throws on any refusal or error: then everything stays pending.
    QList<QVariant> identities;
    try {
        identities = runBatch(d->connection, d->source.fields, statements);
    } catch (const DbError &) {
        if (d->connection->impl()->linkLost())
            d->connection->close(); // the next attempt connects afresh
        throw;
    }
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const int column = statements.at(i).identityColumn;
        if (inserts.at(i) >= 0 && column >= 0 && identities.at(i).isValid())
            d->pending[inserts.at(i)].values[column] =
                d->fields.at(column).type == core::FieldType::ftLargeint ? identities.at(i)
                                                                   : QVariant(identities.at(i).toInt());
    }

    // Sent: the current values become the rows' original values.
    d->committedRows.clear();
    for (RowSlot &slot : d->rows) {
        if (slot.pendingId >= 0) {
            slot.storeRow = d->appendStoreRow(d->pending[slot.pendingId].values);
            slot.pendingId = -1;
        }
        d->committedRows.push_back(slot.storeRow);
    }
    d->pending.clear();
    d->notify(&DataSet::dataChanged);
}

void DataSet::cancelBatch()
{
    if (!d->active)
        return;
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        cancelEdit();
    d->rows.clear();
    for (int storeRow : d->committedRows)
        d->rows.push_back({storeRow, -1});
    d->pending.clear();
    d->resetPosition();
    d->notify(&DataSet::dataChanged);
}

} // namespace db
