// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {

class Connection;

enum class LockType { ReadOnly, BatchOptimistic };
enum class DataSetState { Inactive, Browse, Edit, Insert };

// A query on a Connection with a client-side copy of all rows of its first result that has
// columns (the "static cursor"). Serves the result query, the schema tree's field lists and the
// users query.
//
// Record numbers are 0-based here (recNo() == -1 when there is no current record).
// Notifications are signals; disableControls()/enableControls() suspend them (nested), and
// enableControls() of the outermost level sends one dataChanged() so bound controls catch up.
// Thread contract: one thread uses a DataSet; cancel() may be called from any thread.
class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(Connection *connection = nullptr, QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *connection);
    Connection *connection() const;

    // Command text: lines joined by "\n". Any change closes the data set.
    void clearCommand();
    void addLine(const QString &line);
    void setCommandText(const QString &text);
    QString commandText() const;

    void setLockType(LockType type); // only while closed; throws DbError when open
    LockType lockType() const;
    void setCommandTimeout(int seconds); // until set, the connection's (default 30)
    int commandTimeout() const;

    void open();    // opens the connection if closed; throws DbError, also when there are no rows
    // Like open(), but a command that returns no result set has simply run: false, still closed.
    bool openIfRows();
    int execute();  // runs the command for its effects, returns rows affected (-1 unknown)
    void close();
    bool isActive() const;
    void cancel();  // any thread: stop a running open/execute
    // The server's messages that are no errors (PRINT, RAISERROR below severity 11, warnings)
    // of the last open or execute, in order.
    QStringList messages() const;

    // Fields
    int fieldCount() const;
    const Field &field(int index) const;
    const QList<Field> &fields() const;
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent

    // Rows and navigation
    int recordCount() const;
    int recNo() const;
    void setRecNo(int row);
    void first();
    void prior();
    void next();
    void last();
    int moveBy(int distance); // returns the distance actually moved
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;

    // Values of any row (for the grid and exports) and of the current record.
    // NULL reads as the type's zero through the typed accessors; isNull tells.
    // value() gives an invalid QVariant for NULL, otherwise by field type: ftBoolean bool;
    // ftWord, ftSmallint, ftInteger int; ftLargeint qint64; ftFloat double; ftBCD QString with
    // exactly four decimal places ("12.5000"); ftFMTBcd QString with the server's exact digits;
    // ftDate QDate; ftTime QTime; ftDateTime QDateTime in Qt::UTC (no time-zone shifts), except
    // datetime2 and time columns: core::FineTime (all seven fraction digits; it converts to
    // QTime and QDateTime); ftBytes, ftVarBytes, ftBlob QByteArray; ftGuid QString
    // "{XXXXXXXX-...}"; text types and everything else QString. datetime keeps milliseconds.
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    QVariant value(int column) const { return value(recNo(), column); }
    bool isNull(int column) const { return isNull(recNo(), column); }
    QString asString(int column) const;
    int asInteger(int column) const;
    qint64 asLargeInt(int column) const;
    double asFloat(int column) const;
    bool asBoolean(int column) const;
    QDateTime asDateTime(int column) const; // NULL: 1899-12-30 00:00
    QByteArray asBytes(int column) const;
    QString asString(const QString &fieldName) const;
    int asInteger(const QString &fieldName) const;

    // Editing (batch-optimistic only; read-only data sets throw DbError)
    DataSetState state() const;
    bool canModify() const;
    QString readOnlyReason() const; // why a live result cannot be edited, "" when it can
    void edit();
    void insert();
    void append();
    // null QVariant = NULL; starts edit. A value the column cannot hold (out of its range, too
    // long, of the wrong form) throws DbError naming the column and its type; nothing changes.
    void setValue(int column, const QVariant &value);
    // The value setValue would keep for value, in the form value() gives; throws as setValue,
    // quoting typed (what the user typed) when given.
    QVariant valueFor(int column, const QVariant &value, const QString &typed = {}) const;
    void post();
    void cancelEdit();
    void deleteRecord();
    bool hasPendingChanges() const;
    void updateBatch(); // sends pending changes; throws DbError, pending changes stay on failure
    void cancelBatch();

    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

signals:
    void opened();
    void closed();
    void recordMoved();
    void dataChanged();
    void stateChanged();
    void afterPost();
    void afterDelete();

private:
    class Impl; // the parts the facade is made of (DataSetImpl.h)
    std::unique_ptr<Impl> d;
};

} // namespace db
