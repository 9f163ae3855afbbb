// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/DataSource.h"

TDataSource::TDataSource(QObject *parent)
    : QObject(parent)
{
}

void TDataSource::SetDataSet(db::DataSet *dataSet)
{
    // Rebinding the same data set returns at once, so its signals are never connected twice.
    if (m_dataSet == dataSet)
        return;
    // Cuts every connection from the old data set to this source, its destroyed handler included,
    // so it can no longer reset the controls.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &db::DataSet::opened, this, [this] { emit activeChanged(true); });
        connect(dataSet, &db::DataSet::closed, this, [this] { emit activeChanged(false); });
        connect(dataSet, &db::DataSet::recordMoved, this, &TDataSource::recordMoved);
        connect(dataSet, &db::DataSet::dataChanged, this, &TDataSource::dataChanged);
        connect(dataSet, &db::DataSet::stateChanged, this, &TDataSource::stateChanged);
        connect(dataSet, &db::DataSet::afterPost, this, &TDataSource::afterPost);
        connect(dataSet, &db::DataSet::afterDelete, this, &TDataSource::afterDelete);
        connect(dataSet, &db::DataSet::rowsArrived, this, &TDataSource::rowsArrived);
        connect(dataSet, &db::DataSet::fetchEnded, this, &TDataSource::fetchEnded);
        // A data set destroyed while bound leaves the controls as if it had been closed.
        connect(dataSet, &QObject::destroyed, this, [this] {
            emit dataSetReplaced();
            emit activeChanged(false);
        });
    }
    // Sent even when the data set is null, so bound models reset to empty.
    emit dataSetReplaced();
    emit activeChanged(isActive());
}

bool TDataSource::isActive() const
{
    return m_dataSet && m_dataSet->isActive();
}

db::DataSetState TDataSource::State() const
{
    // Having no data set reads as Inactive.
    return m_dataSet ? m_dataSet->editing().state() : db::DataSetState::Inactive;
}

bool TDataSource::isEditing() const
{
    const auto state = State();
    return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

bool TDataSource::Edit()
{
    if (!isActive())
        return false;
    // Only a browsing record is put into edit, and only with auto-edit on. The result says whether
    // the record is now in edit or insert, so a record that is already inserting answers true.
    if (m_autoEdit && State() == db::DataSetState::Browse)
        m_dataSet->editing().edit();
    return isEditing();
}
