// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ServerTypes.h"

#include <array>
#include <iterator>
#include <limits>

namespace core {

namespace {

using F = FieldType;
using V = Variant;
using VF = ValueForm;
using S = SizeRule;
using E = EntryRule;
using D = Declared;
using T = TextRule;
using L = LiteralRule;
namespace C = OdbcCode;
// These are plain unsigned copies of the TypeFlag bits, so the table's flags column can combine
// them with |, as in Memo | MemoViewer.
constexpr unsigned Fine = TypeFlag::Fine, Memo = TypeFlag::Memo, Blob = TypeFlag::Blob,
                   ReadOnly = TypeFlag::ReadOnly, MemoViewer = TypeFlag::MemoViewer;
// These give the bigint row its low and high values. The money row writes its low as -Int64Max -
// 1, which equals Int64Min.
constexpr qint64 Int64Min = std::numeric_limits<qint64>::min(), Int64Max = std::numeric_limits<qint64>::max();
// These are the low and high values of the int and smallmoney rows.
constexpr qint64 Int32Min = std::numeric_limits<qint32>::min(), Int32Max = std::numeric_limits<qint32>::max();

// The first row of a field type describes the field type as such (forField); the plain type
// comes before its relatives (float before real, decimal before money, nvarchar before
// datetimeoffset).
// clang-format off
const ServerType kTypes[] = {
//   name                 variant        field               form       size          bytes fetch  C type             SQL type          long SQL type     from   entry        low       high      prec scale frac declared           text              literal      flags
    {"bit",              V::Any,        F::ftBoolean,       VF::Integer, S::Fixed,     1,    0,    C::CBit,           C::Bit,           0,                0,     E::Boolean,  0,        0,        0,   0,    0,   D::Plain,          T::Boolean,       L::Boolean,  0},
    {"tinyint",          V::Any,        F::ftWord,          VF::Integer, S::Fixed,     1,    0,    C::CSBigInt,       C::TinyInt,       0,                0,     E::Integer,  0,        255,      0,   0,    0,   D::Plain,          T::Integer,       L::Integer,  0},
    {"smallint",         V::Any,        F::ftSmallint,      VF::Integer, S::Fixed,     2,    0,    C::CSBigInt,       C::SmallInt,      0,                0,     E::Integer,  -32768,   32767,    0,   0,    0,   D::Plain,          T::Integer,       L::Integer,  0},
    {"int",              V::Any,        F::ftInteger,       VF::Integer, S::Fixed,     4,    0,    C::CSBigInt,       C::Integer,       0,                0,     E::Integer,  Int32Min, Int32Max, 0,   0,    0,   D::Plain,          T::Integer,       L::Integer,  0},
    {"bigint",           V::Any,        F::ftLargeint,      VF::Integer, S::Fixed,     8,    0,    C::CSBigInt,       C::BigInt,        0,                0,     E::Integer,  Int64Min, Int64Max, 0,   0,    0,   D::Plain,          T::Integer,       L::Integer,  0},
    {"float",            V::Any,        F::ftFloat,         VF::Float,   S::Fixed,     8,    0,    C::CDouble,        C::Double,        0,                0,     E::Float,    0,        0,        0,   0,    0,   D::Plain,          T::Float,         L::Float,    0},
    {"real",             V::Any,        F::ftFloat,         VF::Float,   S::Fixed,     4,    0,    C::CDouble,        C::Real,          0,                0,     E::Real,     0,        0,        0,   0,    0,   D::Plain,          T::Float,         L::Float,    0},
    // Money ranges in ten-thousandths, compared exactly.
    {"decimal",          V::FixedPoint, F::ftBCD,           VF::Decimal, S::Decimal,   0,    0,    C::CChar,          C::Decimal,       0,                0,     E::Decimal,  0,        0,        0,   0,    0,   D::PrecisionScale, T::FixedPoint,    L::Decimal,  0},
    {"decimal",          V::Wide,       F::ftFMTBcd,        VF::Decimal, S::Decimal,   0,    0,    C::CChar,          C::Decimal,       0,                0,     E::Decimal,  0,        0,        0,   0,    0,   D::PrecisionScale, T::ExactDecimal,  L::Decimal,  0},
    {"numeric",          V::FixedPoint, F::ftBCD,           VF::Decimal, S::Decimal,   0,    0,    C::CChar,          C::Numeric,       0,                0,     E::Decimal,  0,        0,        0,   0,    0,   D::PrecisionScale, T::FixedPoint,    L::Decimal,  0},
    {"numeric",          V::Wide,       F::ftFMTBcd,        VF::Decimal, S::Decimal,   0,    0,    C::CChar,          C::Numeric,       0,                0,     E::Decimal,  0,        0,        0,   0,    0,   D::PrecisionScale, T::ExactDecimal,  L::Decimal,  0},
    {"money",            V::Any,        F::ftBCD,           VF::Decimal, S::Fixed,     8,    24,   C::CChar,          C::Decimal,       0,                0,     E::Decimal,  -Int64Max - 1, Int64Max, 19, 4, 0,  D::Plain,          T::FixedPoint,    L::Decimal,  0},
    {"smallmoney",       V::Any,        F::ftBCD,           VF::Decimal, S::Fixed,     4,    16,   C::CChar,          C::Decimal,       0,                0,     E::Decimal,  Int32Min, Int32Max, 10,  4,    0,   D::Plain,          T::FixedPoint,    L::Decimal,  0},
    {"date",             V::Any,        F::ftDate,          VF::Date,    S::Fixed,     3,    0,    C::CTypeDate,      C::TypeDate,      0,                0,     E::Date,     0,        0,        0,   0,    0,   D::Plain,          T::Date,          L::Date,     0},
    // time(n) goes as a timestamp structure: the driver takes no time structure with a fraction.
    {"time",             V::Any,        F::ftTime,          VF::Time,    S::Fixed,     5,    32,   C::CTypeTimestamp, C::SsTime2,       0,                0,     E::Time,     0,        0,        0,   0,    -1,  D::Scale,          T::Time,          L::Time,     Fine},
    {"datetime",         V::Any,        F::ftDateTime,      VF::DateTime, S::Fixed,    8,    0,    C::CTypeTimestamp, C::TypeTimestamp, 0,                0,     E::DateTime, 0,        0,        0,   0,    3,   D::Plain,          T::DateTime,      L::DateTime, 0},
    {"datetime2",        V::Any,        F::ftDateTime,      VF::DateTime, S::Fixed,    8,    0,    C::CTypeTimestamp, C::TypeTimestamp, 0,                0,     E::DateTime, 0,        0,        0,   0,    -1,  D::Scale,          T::DateTime,      L::DateTime, Fine},
    {"smalldatetime",    V::Any,        F::ftDateTime,      VF::DateTime, S::Fixed,    4,    0,    C::CTypeTimestamp, C::TypeTimestamp, 0,                0,     E::DateTime, 0,        0,        0,   0,    0,   D::Plain,          T::DateTime,      L::DateTime, 0},
    {"uniqueidentifier", V::Any,        F::ftGuid,          VF::Guid,    S::Fixed,     38,   40,   C::CWChar,         C::Guid,          0,                0,     E::Guid,     0,        0,        0,   0,    0,   D::Plain,          T::Text,          L::Guid,     0},
    {"char",             V::Any,        F::ftFixedChar,     VF::Text,    S::Chars,     0,    0,    C::CWChar,         C::Char,          C::LongVarChar,   8000,  E::Text,     0,        0,        0,   0,    0,   D::Length,         T::Text,          L::Quoted,   0},
    {"varchar",          V::Bounded,    F::ftString,        VF::Text,    S::Chars,     0,    0,    C::CWChar,         C::VarChar,       C::LongVarChar,   8000,  E::Text,     0,        0,        0,   0,    0,   D::Length,         T::Text,          L::Quoted,   MemoViewer},
    {"varchar",          V::Unbounded,  F::ftMemo,          VF::Text,    S::Long,      0,    0,    C::CWChar,         C::LongVarChar,   0,                0,     E::Text,     0,        0,        0,   0,    0,   D::Length,         T::Text,          L::Quoted,   Memo | MemoViewer},
    {"text",             V::Any,        F::ftMemo,          VF::Text,    S::Long,      0,    0,    C::CWChar,         C::LongVarChar,   0,                0,     E::Text,     0,        0,        0,   0,    0,   D::Plain,          T::Text,          L::Quoted,   Memo | MemoViewer},
    {"nchar",            V::Any,        F::ftFixedWideChar, VF::Text,    S::WideChars, 0,    0,    C::CWChar,         C::WChar,         C::WLongVarChar,  4000,  E::Text,     0,        0,        0,   0,    0,   D::Length,         T::Text,          L::Quoted,   0},
    {"nvarchar",         V::Bounded,    F::ftWideString,    VF::Text,    S::WideChars, 0,    0,    C::CWChar,         C::WVarChar,      C::WLongVarChar,  4000,  E::Text,     0,        0,        0,   0,    0,   D::Length,         T::Text,          L::Quoted,   MemoViewer},
    {"nvarchar",         V::Unbounded,  F::ftWideMemo,      VF::Text,    S::Long,      0,    0,    C::CWChar,         C::WLongVarChar,  0,                0,     E::Text,     0,        0,        0,   0,    0,   D::Length,         T::Text,          L::Quoted,   Memo | MemoViewer},
    {"ntext",            V::Any,        F::ftWideMemo,      VF::Text,    S::Long,      0,    0,    C::CWChar,         C::WLongVarChar,  0,                0,     E::Text,     0,        0,        0,   0,    0,   D::Plain,          T::Text,          L::Quoted,   Memo | MemoViewer},
    {"xml",              V::Any,        F::ftWideMemo,      VF::Text,    S::Long,      0,    0,    C::CWChar,         C::WVarChar,      C::WLongVarChar,  4000,  E::Text,     0,        0,        0,   0,    0,   D::Plain,          T::Text,          L::Quoted,   Memo | MemoViewer},
    // Its text form, "yyyy-mm-dd hh:mm:ss.fffffff +hh:mm": the driver sends no offset from a
    // structure.
    {"datetimeoffset",   V::Any,        F::ftWideString,    VF::Text,    S::WideChars, 34,   40,   C::CWChar,         C::WVarChar,      C::WLongVarChar,  4000,  E::Offset,   0,        0,        0,   0,    -1,  D::Scale,          T::Text,          L::Quoted,   MemoViewer},
    {"binary",           V::Any,        F::ftBytes,         VF::Binary,  S::Bytes,     0,    0,    C::CBinary,        C::Binary,        C::LongVarBinary, 8000,  E::Bytes,    0,        0,        0,   0,    0,   D::Length,         T::Binary,        L::Hex,      ReadOnly},
    {"timestamp",        V::Any,        F::ftBytes,         VF::Binary,  S::Bytes,     8,    0,    C::CBinary,        C::VarBinary,     C::LongVarBinary, 8000,  E::Bytes,    0,        0,        0,   0,    0,   D::Plain,          T::Binary,        L::Hex,      ReadOnly},
    {"rowversion",       V::Any,        F::ftBytes,         VF::Binary,  S::Bytes,     8,    0,    C::CBinary,        C::VarBinary,     C::LongVarBinary, 8000,  E::Bytes,    0,        0,        0,   0,    0,   D::Plain,          T::Binary,        L::Hex,      ReadOnly},
    {"varbinary",        V::Bounded,    F::ftVarBytes,      VF::Binary,  S::Bytes,     0,    0,    C::CBinary,        C::VarBinary,     C::LongVarBinary, 8000,  E::Bytes,    0,        0,        0,   0,    0,   D::Length,         T::Binary,        L::Hex,      ReadOnly},
    {"varbinary",        V::Unbounded,  F::ftBlob,          VF::Binary,  S::Long,      0,    0,    C::CBinary,        C::LongVarBinary, 0,                0,     E::Bytes,    0,        0,        0,   0,    0,   D::Length,         T::Binary,        L::Hex,      Blob | ReadOnly},
    {"image",            V::Any,        F::ftBlob,          VF::Binary,  S::Long,      0,    0,    C::CBinary,        C::LongVarBinary, 0,                0,     E::Bytes,    0,        0,        0,   0,    0,   D::Plain,          T::Binary,        L::Hex,      Blob | ReadOnly},
    {"sql_variant",      V::Any,        F::ftVariant,       VF::Text,    S::Long,      8016, 0,    C::CWChar,         C::WVarChar,      C::WLongVarChar,  4000,  E::Text,     0,        0,        0,   0,    0,   D::Plain,          T::Text,          L::None,     ReadOnly},
    // Anything else (hierarchyid, geography, CLR user types): their bytes, which every driver can
    // hand over, where a conversion to text may be refused.
    {"",                 V::Any,        F::ftUnknown,       VF::Binary,  S::Long,      0,    0,    C::CWChar,         C::WVarChar,      C::WLongVarChar,  4000,  E::Bytes,    0,        0,        0,   0,    0,   D::Plain,          T::Binary,        L::None,     ReadOnly},
};
// clang-format on

const ServerType &unknownType()
{
    // Takes the table's last row, the one with the empty name, so that catch-all row must stay
    // last in kTypes.
    return *std::prev(std::end(kTypes));
}

// Field types no server type gives: their values read as text, have no literal and are not edited.
constexpr ServerType kOtherField = {"", V::Any, F::ftUnknown, VF::Text, S::Long, 0, 0, C::CWChar, C::WVarChar,
                                    C::WLongVarChar, 4000, E::Text, 0, 0, 0, 0, 0, D::Plain, T::Text, L::None,
                                    ReadOnly};

// Lengths the server reports for (max) and legacy long types.
bool isUnboundedLength(qint64 length)
{
    // Splits lengths into unbounded and bounded: 0, -1 or anything above 8000 counts as unbounded,
    // while 1 to 8000 (nvarchar's 4000 included) counts as bounded. varchar with length 8000 picks
    // the Bounded row (ftString); with length 0 it picks the Unbounded row (ftMemo).
    return length <= 0 || length > 8000;
}

// Decides whether a row's variant suits the reported size. Rows marked Any always fit, so only the
// two-row names (decimal, numeric, varchar, nvarchar, varbinary) are told apart by this.
bool fits(Variant variant, qint64 length, int precision, int scale)
{
    // A precision of 0 or less is read as 18. So decimal with no precision and scale 2 picks the
    // FixedPoint row, since 18 is below 20.
    const int p = precision > 0 ? precision : 18;
    switch (variant) {
    case V::Any: return true;
    case V::Bounded: return !isUnboundedLength(length);
    case V::Unbounded: return isUnboundedLength(length);
    // FixedPoint and Wide are exact complements. decimal(10,2) has p 10 and scale 2, which picks
    // FixedPoint (ftBCD). decimal(28,6) fails both tests and goes to Wide (ftFMTBcd).
    // decimal(19,5) also goes to Wide, because its scale is above 4.
    case V::FixedPoint: return scale <= 4 && p < 20;
    case V::Wide: return scale > 4 || p >= 20;
    }
    // Reached only for a variant value outside the five enumerators; such a row never matches.
    return false;
}

} // namespace

// Only the four text rules Integer, Float, FixedPoint and ExactDecimal count as numeric. bit
// (Boolean) and date/time types are not numeric, while money and smallmoney are, through
// FixedPoint.
bool ServerType::isNumeric() const
{
    return text == TextRule::Integer || text == TextRule::Float || text == TextRule::FixedPoint
           || text == TextRule::ExactDecimal;
}

// Together with serverTypesEnd this spans every row of kTypes in table order, including the rows
// that share a name and the trailing catch-all row.
const ServerType *serverTypesBegin()
{
    return std::begin(kTypes);
}

const ServerType *serverTypesEnd()
{
    return std::end(kTypes);
}

// Scans in table order and returns the first row whose name matches exactly, case included, and
// whose variant fits the size. An unknown name such as hierarchyid gets the catch-all row, which
// reads as bytes and is ReadOnly. For example, ("nvarchar", 4000) gives the Bounded row, and
// ("nvarchar", -1) gives the Unbounded one.
const ServerType &serverType(QStringView name, qint64 length, int precision, int scale)
{
    for (const ServerType &t : kTypes)
        if (name == QLatin1String(t.name) && fits(t.variant, length, precision, scale))
            return t;
    return unknownType();
}

// An empty name falls back to forField, so the catch-all row is never reached by name matching
// here.
const ServerType &serverType(QStringView name, FieldType field)
{
    if (name.isEmpty())
        return forField(field);
    // Remembers the first row with the name, in case no row with that name also has the requested
    // field type.
    const ServerType *named = nullptr;
    for (const ServerType &t : kTypes) {
        if (name != QLatin1String(t.name))
            continue;
        // A row with both the name and the field type wins at once. So ("decimal", ftFMTBcd) gives
        // the Wide decimal row, while ("decimal", ftFloat) falls back to the first decimal row,
        // the FixedPoint one.
        if (t.field == field)
            return t;
        if (!named)
            named = &t;
    }
    // A name absent from the table gives the catch-all row whatever the field type.
    return named ? *named : unknownType();
}

// Maps a field type to the first row in table order that has it, which is why plain types are
// placed before their relatives. ftBCD gives decimal rather than money, ftFloat gives float rather
// than real, and ftWideString gives nvarchar rather than datetimeoffset.
const ServerType &forField(FieldType field)
{
    // The lookup array is built once, on the first call; C++ initialises a function-local static
    // exactly once, even when calls arrive from several threads.
    static const std::array<const ServerType *, FieldTypeCount> first = [] {
        std::array<const ServerType *, FieldTypeCount> rows{};
        for (const ServerType &t : kTypes) {
            // Every field value used in kTypes must be below FieldTypeCount, since std::array
            // indexing here is unchecked.
            const auto at = static_cast<size_t>(t.field);
            if (!rows[at])
                rows[at] = &t;
        }
        // Field types that no row has get kOtherField, whose values read as text and which has no
        // literal. ftUnknown is not among them: it maps to the catch-all row, which reads values
        // as bytes.
        for (const ServerType *&row : rows)
            if (!row)
                row = &kOtherField;
        return rows;
    }();
    const auto at = static_cast<size_t>(field);
    // A field value at or beyond FieldTypeCount gets kOtherField instead of reading past the
    // array.
    return at < first.size() ? *first[at] : kOtherField;
}

} // namespace core
