// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FieldType.h"

#include <QString>
#include <QStringList>

// How a SQL Server column type becomes a field: its field type, its data size and the form in
// which the layer fetches and stores its values.
namespace db {

// Where a value lives in the row store, and how it is fetched from the driver.
enum class ValueForm {
    Integer,  // SQL_C_SBIGINT, stored as qint64 (also bit)
    Float,    // SQL_C_DOUBLE
    Decimal,  // exact digits as text (decimal, numeric, money)
    Date,     // stored as a Julian day
    Time,     // stored as 100-ns ticks since midnight (fetched as text: keeps fractions)
    DateTime, // stored as Julian day * core::FineTime::ticksPerDay + ticks
    Text,     // SQL_C_WCHAR
    Guid,     // text, shown in braces
    Binary    // SQL_C_BINARY
};

struct ColumnType
{
    core::FieldType type = core::FieldType::ftUnknown;
    int dataSize = 0;
    ValueForm form = ValueForm::Text;
    bool isLong = false;  // (max), text, ntext, image, xml: fetched in pieces, never bound
    int fetchLength = 0;  // characters or bytes of a bound buffer (without terminator)
    bool fine = false;    // datetime2, time: values to 100 ns, handed out as core::FineTime
};

// typeName: the server's type name (SQL_DESC_TYPE_NAME), any case, "identity" suffix allowed.
// length: declared length in characters (bytes for binary), 0 or huge for (max) types.
// The server's type name from the driver's report: lower case, no "identity" suffix, and the
// small types the driver names after their big siblings (money, datetime) told apart.
QString serverTypeName(const QString &reported, int precision, int scale);

ColumnType mapColumnType(const QString &typeName, qint64 length, int precision, int scale);

// Result column names made unique: "" -> "COLUMN" + first free number, a repeated name ->
// name + "_" + first free number. Comparison ignores case, as the server does.
QStringList uniqueFieldNames(const QStringList &names);

} // namespace db
