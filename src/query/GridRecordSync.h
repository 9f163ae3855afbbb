// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class TDataSource;

// Keeps a view's current row and the data set's current record in step, both ways: moving in
// the grid moves the record (posting a pending edit of the row being left), and a move made
// elsewhere (navigator, code) moves the grid's current cell. The view's model must show the data
// set's rows one to one (DataSetModel).
class GridRecordSync : public QObject
{
    Q_OBJECT
public:
    GridRecordSync(QAbstractItemView *view, TDataSource *source, QObject *parent = nullptr);

private:
    void viewRowChanged(int row);
    void followRecord();

    QPointer<QAbstractItemView> m_view;
    QPointer<TDataSource> m_source;
    bool m_syncing = false;
};
