// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"

#include <QAbstractTableModel>
#include <memory>

namespace query {

// A result set the grid does not hold, read-only, with the grid's cell texts.
class ResultCopyModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ResultCopyModel(std::shared_ptr<const db::ResultCopy> result, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const db::ResultCopy> m_result;
};

} // namespace query
