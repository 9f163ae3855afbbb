// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/DataSet.h"

#include <QObject>
#include <QPointer>

// The link between one data set and the data-aware controls that show it (grid, navigator, memo,
// pictures). Controls bind to a TDataSource rather than to the data set so that the result query
// can be swapped or closed without every control holding a stale pointer; the source forwards the
// data set's notifications and says when the data set itself was replaced or went away.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);

    db::DataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(db::DataSet *dataSet);

    // Controls may start editing by themselves (a key typed into a bound memo, the navigator's
    // Edit on a second source).
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }

    bool isActive() const; // bound to an open data set
    db::DataSetState State() const; // Inactive when unbound
    bool isEditing() const;         // Edit or Insert

    // Puts a browsing data set into edit mode when AutoEdit allows it. True when the data set is
    // being edited or inserted afterwards. Throws what the data set throws.
    bool Edit();

signals:
    void dataSetReplaced(); // a different data set (or none) is bound now
    void activeChanged(bool active);
    void recordMoved();
    void dataChanged();
    void stateChanged();
    void afterPost();
    void afterDelete();
    void rowsArrived(int first, int count); // more rows at the end (streaming)
    void fetchEnded();

private:
    QPointer<db::DataSet> m_dataSet;
    bool m_autoEdit = true;
};
