// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/ColumnBlock.h"
#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/OdbcHandle.h"
#include "db/RowStore.h"

#include <QList>
#include <QVariant>
#include <functional>

namespace db {

// Reads the current result of an executed statement: its columns, then all its rows into a
// RowStore. The rows come through ColumnBlock, the block fetch the forward-only reader uses too
// (bound row arrays, long columns value by value, values longer than declared completed).
class OdbcResultReader
{
public:
    explicit OdbcResultReader(const odbc::Handle &stmt);

    // Field names are made unique; types per FieldTypeMapping.
    void describe(QList<Field> &fields, QList<ColumnType> &types);
    // rowsPerBlock: the most rows one fetch brings (see ColumnBlock::attach). Throws DbError.
    // The server's messages that come with the fetches go to said, when given. Returns the
    // server's count of the rows (see ColumnBlock::serverCount). afterBlock, when given, sees the
    // store after each block's rows are in (and may move them elsewhere).
    qint64 fetchAll(const QList<ColumnType> &types, RowStore &store, int rowsPerBlock = ColumnBlock::RowsPerBlock,
                  odbc::BatchDiagnostics *said = nullptr,
                  const std::function<void(RowStore &)> &afterBlock = {});

    static RowStore::Kind storeKind(ValueForm form);

private:
    bool isOffsetText(qsizetype column) const
    {
        return column < m_offsetText.size() && m_offsetText.at(column);
    }

    const odbc::Handle &m_stmt;
    QList<bool> m_offsetText; // per column of the described result: a datetimeoffset
};

// One cell of a row store as the data sets hand values out: invalid for NULL; bool, int,
// qint64, double, QDate, QTime, QDateTime (UTC), core::FineTime (datetime2, time), QByteArray
// or QString by the column's form.
QVariant storedCellValue(const RowStore &store, int row, int column, const ColumnType &type);
// A Time or DateTime form's stored number (100-ns ticks of the day, with the Julian day times
// ticks per day before them) as the value handed out, and back.
QVariant timeValue(qint64 stored, const ColumnType &type);
qint64 storedTimeValue(const QVariant &value, const ColumnType &type);

// A driver's timestamp in the stored form of a Date (Julian day) or DateTime column.
qint64 timestampValue(const SQL_TIMESTAMP_STRUCT &ts, ValueForm form);

// Text forms the driver gives for time and decimal values, turned into the stored forms.
qint64 timeOfDayTicks(QStringView text); // "hh:mm:ss[.fffffff]" -> 100 ns since midnight
QString normalizedDecimal(QString text, int decimals); // decimals < 0: keep the digits as given
QString fourDigitYear(QStringView text); // "1-01-01 00:00" -> "0001-01-01 00:00"
QString guidText(QStringView raw);       // in braces and upper case, as the data sets hand GUIDs out

} // namespace db
