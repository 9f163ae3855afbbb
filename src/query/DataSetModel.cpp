// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/DataSetModel.h"

#include "core/ServerTypes.h"
#include "db/BatchStatement.h"
#include "db/ErrorText.h"
#include "query/DataSource.h"
#include "runner/CellText.h"

#include <QIcon>

#include <algorithm>
#include <cstdlib>

using core::FieldType;

DataSetModel::DataSetModel(TDataSource *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    // A null source leaves the model empty. With a source, a replaced or reopened data set resets
    // the model, while data and cursor changes take the lighter paths below.
    if (source) {
        connect(source, &TDataSource::dataSetReplaced, this, &DataSetModel::reset);
        connect(source, &TDataSource::activeChanged, this, &DataSetModel::reset);
        connect(source, &TDataSource::dataChanged, this, &DataSetModel::dataSetChanged);
        connect(source, &TDataSource::recordMoved, this, &DataSetModel::recordMoved);
        // State changes share recordMoved, so the row indicator's icon is repainted when the
        // record enters or leaves edit or insert.
        connect(source, &TDataSource::stateChanged, this, &DataSetModel::recordMoved);
        connect(source, &TDataSource::rowsArrived, this, &DataSetModel::rowsArrived);
    }
    reset();
}

TDataSource *DataSetModel::dataSource() const
{
    return m_source;
}

void DataSetModel::reset()
{
    beginResetModel();
    const bool active = m_source && m_source->isActive();
    // Only counts are kept here; cell values are read from the data set in data() on each request.
    m_rows = active ? m_source->DataSet()->recordCount() : 0;
    m_columns = active ? m_source->DataSet()->fieldCount() : 0;
    m_markedRow = active ? m_source->DataSet()->cursor().recNo() : -1;
    endResetModel();
}

void DataSetModel::dataSetChanged()
{
    if (!m_source || !m_source->isActive()) {
        reset();
        return;
    }
    const db::DataSet *ds = m_source->DataSet();
    const int rows = ds->recordCount();
    // A change in column count, or a jump of more than one row, cannot be told as a single insert
    // or remove, so the view is reset.
    if (ds->fieldCount() != m_columns || std::abs(rows - m_rows) > 1) {
        reset();
        return;
    }
    // One row inserted (it becomes the current record) or deleted (where the current record
    // was): told as such, a reset would throw away the user's column widths and order.
    if (rows == m_rows + 1) {
        // The new row sits at the cursor, clamped into the old range: with 10 rows and the cursor
        // on record 10, the row is inserted at the end.
        const int at = std::clamp(ds->cursor().recNo(), 0, m_rows);
        beginInsertRows({}, at, at);
        m_rows = rows;
        endInsertRows();
    } else if (rows == m_rows - 1) {
        // The cursor has already left a deleted row, so the row removed is the one marked before:
        // with 10 rows and row 9 marked, row 9 goes.
        const int at = std::clamp(m_markedRow, 0, m_rows - 1);
        beginRemoveRows({}, at, at);
        m_rows = rows;
        endRemoveRows();
    }
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    recordMoved();
}

void DataSetModel::rowsArrived(int first, int count)
{
    // Rows that do not start at the current end cannot be told as appended, so the model resets
    // instead.
    if (!m_source || !m_source->isActive() || first != m_rows) {
        reset();
        return;
    }
    // Told as rows inserted at the end: the view keeps its place, selection and column widths.
    beginInsertRows({}, first, first + count - 1);
    m_rows += count;
    endInsertRows();
}

void DataSetModel::recordMoved()
{
    if (!m_source || !m_source->isActive())
        return;
    const int row = m_source->DataSet()->cursor().recNo();
    // Both the old and the new row's headers are repainted; markRow skips -1 and rows past the
    // end.
    const int old = m_markedRow;
    m_markedRow = row;
    markRow(old);
    markRow(row);
}

void DataSetModel::markRow(int row)
{
    if (row >= 0 && row < m_rows)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range indexes and an inactive source give an empty QVariant, so a view whose counts
    // lag behind never reads past the data set.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns || !m_source
        || !m_source->isActive())
        return {};
    const db::DataSet *ds = m_source->DataSet();
    const db::Field &field = ds->field(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = ds->value(index.row(), index.column());
        if (!value.isValid() || value.isNull())
            return QString();
        QString text = cellText(field, value);
        // A cell shows the start of a long value: laying out a megabyte at every paint would
        // stall the grid. The viewers and the exports read the value whole.
        if (text.size() > MaxCellText) {
            // A 5000-character value shows its first 2000 characters plus an ellipsis, 2001
            // characters in all.
            text.truncate(MaxCellText);
            text += QChar(0x2026);
        }
        return text;
    }
    case Qt::EditRole:
        // A NULL cell gives an empty editor; setData relies on this to leave an untouched NULL
        // text cell NULL.
        if (ds->isNull(index.row(), index.column()))
            return QVariant(QString());
        return editValue(field, ds->value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(isNumericType(field.type) ? Qt::AlignRight | Qt::AlignVCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source || !m_source->isActive())
        return {};
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_columns)
            return m_source->DataSet()->field(section).displayLabel;
        return {};
    }
    // Row indicator: only the current record is marked.
    if (role == Qt::DisplayRole)
        return QString();
    // Only the cursor's row gets an icon, and the data set's state picks which one; other rows
    // show nothing.
    if (role != Qt::DecorationRole || section != m_source->DataSet()->cursor().recNo())
        return {};
    switch (m_source->State()) {
    case db::DataSetState::Edit:
        return QIcon(QStringLiteral(":/icons/nav/indicator_edit.svg"));
    case db::DataSetState::Insert:
        return QIcon(QStringLiteral(":/icons/nav/indicator_insert.svg"));
    default:
        return QIcon(QStringLiteral(":/icons/nav/indicator_current.svg"));
    }
}

bool DataSetModel::isTypeEditable(FieldType type)
{
    return !core::forField(type).has(core::TypeFlag::ReadOnly);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_source || !m_source->isActive())
        return f;
    const db::DataSet *ds = m_source->DataSet();
    const db::Field &field = ds->field(index.column());
    // A cell is editable only when the data set can modify, the field is writable and its type can
    // be typed in; all three are checked on every call.
    if (ds->editing().canModify() && isFieldWritable(field) && isTypeEditable(field.type))
        f |= Qt::ItemIsEditable;
    return f;
}

namespace {

// What a refusal quotes: the text as typed.
QString typedText(const QVariant &entered)
{
    // Non-text entries, such as a date or a bool, quote nothing.
    return entered.typeId() == QMetaType::QString ? entered.toString().trimmed() : QString();
}

} // namespace

QString DataSetModel::entryProblem(const QModelIndex &index, const QVariant &value) const
{
    // A cell that cannot be edited reports no problem, so the delegate lets its event pass
    // through.
    if (!(flags(index) & Qt::ItemIsEditable))
        return {};
    try {
        const db::DataSet *ds = m_source->DataSet();
        // This is a dry run: storedValue's parsing and the data set's valueFor throw for a bad
        // entry, and the result is dropped, so nothing is written.
        ds->editing().valueFor(index.column(), storedValue(ds->field(index.column()), value), typedText(value));
    } catch (...) {
        // Any exception from either call becomes the message the error box shows.
        return db::errorText(std::current_exception());
    }
    return {};
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    db::DataSet *ds = m_source->DataSet();
    try {
        // Compared in the form the data set keeps, so that an editor opened and closed again
        // (whose text reads back as the same value) starts no edit.
        const QVariant stored =
            ds->editing().valueFor(index.column(), storedValue(ds->field(index.column()), value), typedText(value));
        if (db::sameValue(stored, ds->value(index.row(), index.column())))
            return false;
        // A NULL text cell's editor starts empty: left empty, the cell stays NULL.
        if (ds->isNull(index.row(), index.column()) && stored.typeId() == QMetaType::QString
            && stored.toString().isEmpty())
            return false;
        // setValue writes into the current record, so the cursor is moved to the edited row first.
        if (ds->cursor().recNo() != index.row())
            ds->cursor().setRecNo(index.row());
        ds->editing().setValue(index.column(), stored);
    } catch (...) {
        // This is the same refusal entryProblem reports, sent as a signal because setData can only
        // answer false.
        emit editRefused(db::errorText(std::current_exception()));
        return false;
    }
    emit dataChanged(index, index);
    return true;
}
