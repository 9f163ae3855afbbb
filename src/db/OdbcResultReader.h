#pragma once

#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/OdbcHandle.h"
#include "db/RowStore.h"

#include <QList>

namespace db {

// Reads the current result of an executed statement: its columns, then all its rows into a
// RowStore. Rows come in blocks of bound columns (row arrays); a result with long columns
// ((max), text, image, xml) is read row by row with SQLGetData, which block cursors do not allow.
class OdbcResultReader
{
public:
    explicit OdbcResultReader(const odbc::Handle &stmt) : m_stmt(stmt) {}

    // Field names are made unique; types per FieldTypeMapping.
    void describe(QList<Field> &fields, QList<ColumnType> &types);
    void fetchAll(const QList<ColumnType> &types, RowStore &store);

    static RowStore::Kind storeKind(ValueForm form);

private:
    void fetchBound(const QList<ColumnType> &types, RowStore &store);
    void fetchUnbound(const QList<ColumnType> &types, RowStore &store);
    bool isOffsetText(qsizetype column) const
    {
        return column < m_offsetText.size() && m_offsetText.at(column);
    }

    const odbc::Handle &m_stmt;
    QList<bool> m_offsetText; // per column of the described result: a datetimeoffset
};

// Text forms the driver gives for time and decimal values, turned into the stored forms.
qint64 parseTimeOfDay(QStringView text); // "hh:mm:ss[.fffffff]" -> milliseconds
QString normalizedDecimal(QString text, int decimals); // decimals < 0: keep the digits as given
QString fourDigitYear(QStringView text); // "1-01-01 00:00" -> "0001-01-01 00:00"

} // namespace db
