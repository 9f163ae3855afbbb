// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/GridRecordSync.h"

#include "query/DataSource.h"
#include "ui/Interaction.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

GridRecordSync::GridRecordSync(QAbstractItemView *view, TDataSource *source, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_source(source)
{
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    viewRowChanged(current.row());
            });
    // After a reset (new result, inserted or deleted row) the view has no current cell.
    connect(view->model(), &QAbstractItemModel::modelReset, this, &GridRecordSync::followRecord,
            Qt::QueuedConnection);
    connect(source, &TDataSource::recordMoved, this, &GridRecordSync::followRecord);
    // The catch-up after a bulk read (an export) that moved the record without telling anyone.
    connect(source, &TDataSource::dataChanged, this, &GridRecordSync::followRecord);
    connect(source, &TDataSource::activeChanged, this, &GridRecordSync::followRecord,
            Qt::QueuedConnection);
    followRecord();
}

void GridRecordSync::viewRowChanged(int row)
{
    if (m_syncing || !m_source || !m_source->isActive())
        return;
    db::DataSet *ds = m_source->DataSet();
    if (ds->cursor().recNo() == row)
        return;
    m_syncing = true;
    ui::guarded([&] {
        if (m_source->isEditing())
            ds->editing().post();
        ds->cursor().setRecNo(row);
    });
    m_syncing = false;
    // A refused post leaves the record where it was; so must the grid.
    if (ds->cursor().recNo() != row)
        followRecord();
}

void GridRecordSync::followRecord()
{
    if (m_syncing || !m_view || !m_source || !m_source->isActive())
        return;
    const int row = m_source->DataSet()->cursor().recNo();
    QAbstractItemModel *model = m_view->model();
    if (row < 0 || row >= model->rowCount())
        return;
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    const int column = current.isValid() ? current.column() : 0;
    m_syncing = true;
    m_view->setCurrentIndex(model->index(row, column));
    m_view->scrollTo(m_view->currentIndex());
    m_syncing = false;
}
