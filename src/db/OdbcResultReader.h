// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/OdbcHandle.h"
#include "db/RowStore.h"

#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

// The C type each form of value is fetched in: numbers and times typed, so the driver writes no
// text that would only be parsed again; decimals as the driver's exact digits.
SQLSMALLINT cTypeFor(ValueForm form);

// Reads a value of the current row with SQLGetData, piece by piece, and appends its bytes
// (without terminator) to out; false for NULL. Called after a bound fetch cut the value short,
// it appends the rest: the driver goes on where the binding stopped. Every "more to come" answer
// must hand over something and shrink what is left, or the read ends with a DbError naming the
// column: a driver that keeps answering so without progress (as for some sql_variant values)
// would otherwise hold the reader for ever.
bool readPieces(const odbc::Handle &stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::vector<char> &out,
                SQLLEN pieceBytes = 64 * 1024);

// Reads the current result of an executed statement: its columns, then all its rows into a
// RowStore. Rows come in blocks of bound columns (row arrays); a result with long columns
// ((max), text, image, xml, sql_variant) is read row by row with SQLGetData, which block cursors
// do not allow. A value longer than its column's declared size (the driver reports some types
// short) is completed piecewise when it is in the block's last row, the driver's current row;
// from then on the result comes one row per fetch, so every later one can be completed too.
class OdbcResultReader
{
public:
    explicit OdbcResultReader(const odbc::Handle &stmt);
    ~OdbcResultReader(); // releases the column bindings
    OdbcResultReader(const OdbcResultReader &) = delete;
    OdbcResultReader &operator=(const OdbcResultReader &) = delete;

    // Field names are made unique; types per FieldTypeMapping.
    void describe(QList<Field> &fields, QList<ColumnType> &types);
    void fetchAll(const QList<ColumnType> &types, RowStore &store);
    // Appends the next block of rows (one block fetch, or up to about a thousand rows of a
    // result with long columns) to store; false once the result has no more rows. For readers
    // that hand rows on as they come instead of keeping them.
    bool fetchBlock(const QList<ColumnType> &types, RowStore &store);

    static RowStore::Kind storeKind(ValueForm form);

private:
    struct Bound;
    void bind(const QList<ColumnType> &types);
    void unbind();
    bool fetchBoundBlock(const QList<ColumnType> &types, RowStore &store);
    bool fetchUnboundRows(const QList<ColumnType> &types, RowStore &store, int maxRows);
    bool isOffsetText(qsizetype column) const
    {
        return column < m_offsetText.size() && m_offsetText.at(column);
    }

    const odbc::Handle &m_stmt;
    QList<bool> m_offsetText; // per column of the described result: a datetimeoffset
    std::unique_ptr<Bound> m_bound;
    bool m_unbound = false;
    bool m_rowByRow = false; // bound, one row per fetch: a value was longer than declared
    bool m_done = false;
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
