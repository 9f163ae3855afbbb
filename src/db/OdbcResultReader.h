#pragma once

#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/OdbcHandle.h"
#include "db/RowStore.h"

#include <QList>
#include <QVariant>
#include <memory>

namespace db {

// The C type each form of value is fetched in: numbers and times typed, so the driver writes no
// text that would only be parsed again; decimals as the driver's exact digits.
SQLSMALLINT cTypeFor(ValueForm form);

// Reads the current result of an executed statement: its columns, then all its rows into a
// RowStore. Rows come in blocks of bound columns (row arrays); a result with long columns
// ((max), text, image, xml) is read row by row with SQLGetData, which block cursors do not allow.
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
    bool m_done = false;
};

// One cell of a row store as the data sets hand values out: invalid for NULL; bool, int,
// qint64, double, QDate, QTime, QDateTime (UTC), QByteArray or QString by the column's form.
QVariant storedCellValue(const RowStore &store, int row, int column, const ColumnType &type);

// Text forms the driver gives for time and decimal values, turned into the stored forms.
qint64 parseTimeOfDay(QStringView text); // "hh:mm:ss[.fffffff]" -> milliseconds
QString normalizedDecimal(QString text, int decimals); // decimals < 0: keep the digits as given
QString fourDigitYear(QStringView text); // "1-01-01 00:00" -> "0001-01-01 00:00"

} // namespace db
