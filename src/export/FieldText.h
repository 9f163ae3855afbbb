// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"

#include <QLocale>
#include <QString>
#include <QVariant>

// How one value is written by the exports: its display text in the text formats and on the
// clipboard, its literal in the SQL scripts.
namespace exporting {

// Microsoft SQL Server, or InterBase/Firebird (whose two scripts are the same).
enum class ScriptDialect { MSSQL, InterBase };

// Display text: the grid's text of the value in the user's regional forms (numbers in the
// general form, short dates, long times). NULL is empty text for every type, so a missing value
// never reads as a real one (0, False or a date in 1899).
QString FieldAsText(core::FieldType type, const QVariant &value, const QLocale &locale);

// SQL literal, independent of the user's locale so the server reads back the same value:
// NULL as NULL; numbers with "." and every digit they hold; dates 'YYYY-MM-DD', date-times with
// their time of day, times 'HH:MM:SS.fff'; text quoted with its quotes doubled (N'...' in the
// MS SQL script when it holds characters beyond Latin-1); binary 0x... or X'...'. A value of a
// type without a literal form is NULL (see hasSqlLiteral).
QString FieldAsSQLValue(core::FieldType type, const QVariant &value, ScriptDialect dialect);

// Whether values of the type have a literal in the scripts (sql_variant and unknown server
// types have none).
bool hasSqlLiteral(core::FieldType type);

// A value for use inside single quotes: every quote doubled, so O''Brien stays O''Brien.
QString SetCVString(const QString &value);

// With enabled, the accented A, E and O letters (and the ordinal º) become plain letters;
// other letters are untouched.
QString ReplaceAccentedChars(const QString &value, bool enabled);

// A float as the scripts write it: the general form with "." and the fewest digits that read
// back as the same double (so at most 17 significant digits).
QString sqlFloatText(double value);

} // namespace exporting
