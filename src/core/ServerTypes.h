// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FieldType.h"

#include <QString>
#include <QtGlobal>

// One description per SQL Server column type: how its values are fetched, stored, bound as
// parameters, checked, shown, edited and written by the exports. Every reader of a type's
// behaviour looks here instead of at the type's name or field type; a new type is a new row.
//
// The table lives in core, below the data-access layer, because the value texts (core) need it as
// much as the mapping and the binder (db) do. It names ODBC's C and SQL types as plain numbers
// (OdbcCode); src/db checks them against the ODBC headers at compile time.
namespace core {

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

// How the declared length, precision and scale give a field's data size (one unit more than a
// value's size, as a string counts its terminator) and its bound buffer.
enum class SizeRule {
    Fixed,     // `bytes` stored, a bound buffer of `fetch` units
    Decimal,   // from the precision: 5, 9, 13 or 17 bytes, a buffer of precision + 3 characters
    Chars,     // the declared length (or `bytes` when set) in characters of one byte,
    WideChars, // ... of two bytes,
    Bytes,     // ... in bytes; a buffer of `fetch` units when set, else of that length
    Long       // fetched in pieces, never bound; data size `bytes` + 1
};

// Which declarations of a type name a row describes.
enum class Variant {
    Any,
    Bounded,    // a declared length up to 8000
    Unbounded,  // (max) and the lengths the server reports for it
    FixedPoint, // decimal of precision below 20 and at most four places
    Wide        // the other decimals
};

// Display text of a value: the grid, the text exports, tarnwell-query. The rules themselves are
// core::TextWriter's; NULL reads as the rule's zero in core::valueText.
enum class TextRule {
    Text,         // as it is ("" for NULL)
    Integer,      // digits ("0")
    Boolean,      // True or False ("False")
    Float,        // the general form of a double ("0")
    FixedPoint,   // four places, never rounded ("0")
    ExactDecimal, // every digit ("")
    Date,         // short date (the zero date 1899-12-30)
    Time,         // long time (midnight)
    DateTime,     // short date and long time unless midnight (the zero date)
    Binary        // 0x and hex digits ("")
};

// The literal of a value in the SQL scripts.
enum class LiteralRule { None, Quoted, Guid, Integer, Boolean, Float, Decimal, Date, Time, DateTime, Hex };

// What a value given to the column must be (db::fieldValue's checks, the cell editor's reading of
// typed text).
enum class EntryRule {
    Boolean,  // True or False, 1 or 0
    Integer,  // a whole number from `low` to `high`
    Real,     // a number a real keeps
    Float,    // any finite number
    Decimal,  // the column's digits before and after the point; `high` ten-thousandths when set
    Date,
    Time,     // up to `fraction` digits after the seconds
    DateTime,
    Offset,   // date, time and offset, as the server writes them
    Guid,
    Text,     // up to the declared length
    Bytes     // up to the declared length
};

// How db::declaredType writes the column's type: "int", "nvarchar(30)", "decimal(38,0)", "time(7)".
enum class Declared { Plain, Length, PrecisionScale, Scale };

namespace TypeFlag {
constexpr unsigned Fine = 1;       // values to 100 ns, handed out as core::FineTime (datetime2, time)
constexpr unsigned Memo = 2;       // long text, quoted on the clipboard
constexpr unsigned Blob = 4;       // pictures and documents: the grid shows "(BLOB)", double click a picture
constexpr unsigned ReadOnly = 8;   // not edited in the grid
constexpr unsigned MemoViewer = 16; // double click opens the memo viewer
} // namespace TypeFlag

// ODBC's C and SQL type codes the table names (sql.h, sqlext.h; time(n) is the server's own).
namespace OdbcCode {
constexpr int CBit = -7, CSBigInt = -25, CDouble = 8, CChar = 1, CTypeDate = 91, CTypeTimestamp = 93,
              CBinary = -2, CWChar = -8;
constexpr int Bit = -7, TinyInt = -6, SmallInt = 5, Integer = 4, BigInt = -5, Real = 7, Double = 8,
              Decimal = 3, Numeric = 2, TypeDate = 91, SsTime2 = -154, TypeTimestamp = 93, Binary = -2,
              VarBinary = -3, LongVarBinary = -4, Char = 1, VarChar = 12, LongVarChar = -1, WChar = -8,
              WVarChar = -9, WLongVarChar = -10, Guid = -11;
} // namespace OdbcCode

struct ServerType
{
    const char *name; // as the server names it, lower case; "" for the types no row names
    Variant variant;
    FieldType field;

    // Fetching and storing.
    ValueForm form;
    SizeRule size;
    int bytes;
    int fetch;

    // Binding a parameter: C type, SQL type, and the SQL type of a value longer than longFrom
    // characters or bytes (0: none).
    int cType;
    int sqlType;
    int longSqlType;
    int longFrom;

    // Checks of a value given to the column.
    EntryRule entry;
    qint64 low;
    qint64 high;
    int precision; // fixed precision and scale (money); 0: the column's own
    int scale;
    int fraction;  // digits after the seconds the column keeps; -1: its scale
    Declared declared;

    // Texts.
    TextRule text;
    LiteralRule literal;
    unsigned flags;

    bool has(unsigned flag) const { return (flags & flag) != 0; }
    // Values the grid aligns to the right and never cuts short.
    bool isNumeric() const;
    // A value the cell editor keeps as typed text.
    bool isTextual() const { return entry == EntryRule::Text || entry == EntryRule::Offset || entry == EntryRule::Guid; }
};

// Every row, in table order.
const ServerType *serverTypesBegin();
const ServerType *serverTypesEnd();

// The row for a type name as the server reports it (lower case, see db::serverTypeName) and its
// declaration; the row of unknown types (their bytes) for a name no row has.
const ServerType &serverType(QStringView name, qint64 length, int precision, int scale);
// The row of a column known by its name and field type: the row of that name and field type,
// else of that name; by the field type alone (forField) when the name is empty.
const ServerType &serverType(QStringView name, FieldType field);
// What values of a field type are, whichever server type gave them: the first row naming the
// field type (every row naming it agrees on texts, literals and flags). Types no server type
// gives read as text and have no literal.
const ServerType &forField(FieldType field);

} // namespace core
