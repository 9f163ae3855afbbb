// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"
#include "db/FieldTypeMapping.h"

#include <QString>
#include <QVariant>

// What a column can hold: the value a field keeps for what a user or caller gives it, refused
// with a message naming the column and its type when it does not fit. Nothing is wrapped, cut or
// rounded on the way: a value the server would refuse or change is refused here, where the edit
// can still be corrected.
namespace db {

// The column's type as the server declares it: "int", "nvarchar(30)", "varchar(max)",
// "decimal(38,0)", "datetime2(7)".
QString declaredType(const Field &field);

// Digits after the seconds that the column keeps: datetime 3 (milliseconds, which the server
// rounds to its 1/300 s), smalldatetime none, datetime2(n) and time(n) n.
int fractionDigits(const Field &field);
// Why a value with more digits is refused ("it keeps 3 digits after the seconds").
QString fractionDigitsText(int kept);

// The DbError for a value the column cannot hold. why, when given, follows the sentence
// ("it holds -128 to 127").
[[noreturn]] void refuseValue(const Field &field, const QString &text, const QString &why = {});

// The value in the form the field stores (see DataSet::value): int for an int column, a QDate for
// a date, a core::FineTime for datetime2 and time (more fraction digits than the column keeps
// are refused), exact digits for a decimal, a float column's double rounded to a real's precision for
// a real. NULL (an invalid or null QVariant) stays NULL. Throws DbError (refuseValue) for a value
// of the wrong form or out of the column's range or length; the message quotes typed when given
// (the text a user typed, before it was read as a number), else the value.
QVariant fieldValue(const Field &field, const ColumnType &type, const QVariant &value, const QString &typed = {});

} // namespace db
