// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FieldType.h"
#include "core/ServerTypes.h"
#include "db/Field.h"

#include <QString>
#include <QStringList>

// How a SQL Server column type becomes a field: its field type, its data size and the form in
// which the layer fetches and stores its values, as its row of core::ServerTypes says.
namespace db {

// Where a value lives in the row store, and how it is fetched from the driver (core::ServerTypes).
using ValueForm = core::ValueForm;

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

// The row of core::ServerTypes that describes a field's column (by its server type name and field
// type; by the field type alone for a field that names no server type).
const core::ServerType &serverTypeOf(const Field &field);
// Declared length in characters (bytes for binary) of a column of a bounded length; 0 for the
// (max) and legacy long types and the types without a length.
int declaredLength(const Field &field);

// Result column names made unique: "" -> "COLUMN" + first free number, a repeated name ->
// name + "_" + first free number. Comparison ignores case, as the server does.
QStringList uniqueFieldNames(const QStringList &names);

} // namespace db
