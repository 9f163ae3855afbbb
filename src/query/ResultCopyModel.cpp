// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/ResultCopyModel.h"

#include "db/OdbcResultReader.h"
#include "runner/CellText.h"

namespace query {

ResultCopyModel::ResultCopyModel(std::shared_ptr<const db::ResultCopy> result, QObject *parent)
    : QAbstractTableModel(parent), m_result(std::move(result))
{
}

int ResultCopyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_result->store.rowCount();
}

int ResultCopyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_result->fields.size());
}

QVariant ResultCopyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const db::Field &field = m_result->fields.at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value =
                db::storedCellValue(m_result->store, index.row(), index.column(), m_result->types.at(index.column()));
        return value.isValid() ? cellText(field, value) : QString();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(isNumericType(field.type) ? Qt::AlignRight | Qt::AlignVCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ResultCopyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < columnCount() ? m_result->fields.at(section).displayLabel : QVariant();
}

} // namespace query
