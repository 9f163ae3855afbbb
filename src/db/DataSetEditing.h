// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace db {

class DataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Changing a data set's rows (batch-optimistic only; a read-only data set throws DbError): the
// edit buffer of the current record, the pending changes in the order made, and sending them.
class DataSetEditing
{
public:
    explicit DataSetEditing(DataSet &set) : m_set(set) {}
    DataSetEditing(const DataSetEditing &) = delete;
    DataSetEditing &operator=(const DataSetEditing &) = delete;

    DataSetState state() const;
    bool canModify() const;
    QString readOnlyReason() const; // why a live result cannot be edited, "" when it can
    void edit();
    void insert();
    void append();
    // null QVariant = NULL; starts edit. A value the column cannot hold (out of its range, too
    // long, of the wrong form) throws DbError naming the column and its type; nothing changes.
    void setValue(int column, const QVariant &value);
    // The value setValue would keep for value, in the form DataSet::value gives; throws as
    // setValue, quoting typed (what the user typed) when given.
    QVariant valueFor(int column, const QVariant &value, const QString &typed = {}) const;
    void post();
    void cancelEdit();
    void deleteRecord();
    bool hasPendingChanges() const;
    void updateBatch(); // sends pending changes; throws DbError, pending changes stay on failure
    void cancelBatch();

private:
    void requireModifiable() const;
    DataSet &m_set;
};

} // namespace db
