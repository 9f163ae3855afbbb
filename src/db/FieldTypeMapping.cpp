// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/FieldTypeMapping.h"

#include <QSet>

namespace db {

namespace {

// Lengths the server reports for (max) and legacy long types.
bool isUnboundedLength(qint64 length)
{
    return length <= 0 || length > 8000;
}

int clampSize(qint64 size)
{
    return static_cast<int>(qBound<qint64>(1, size, qint64(0x3fffffff)));
}

} // namespace

QString serverTypeName(const QString &reported, int precision, int scale)
{
    QString name = reported.trimmed().toLower();
    if (name.endsWith(QLatin1String(" identity")))
        name.chop(9);
    // FreeTDS names the small types after their big siblings; precision and scale tell them apart.
    if (name == QLatin1String("money") && precision > 0 && precision <= 10)
        name = QStringLiteral("smallmoney");
    if (name == QLatin1String("datetime") && precision == 0 && scale == 0)
        name = QStringLiteral("smalldatetime");
    return name;
}

ColumnType mapColumnType(const QString &typeName, qint64 length, int precision, int scale)
{
    const QString name = serverTypeName(typeName, precision, scale);

    // Every data size counts one unit more than the value's declared or stored size, as a string
    // counts its terminator, so that "size - 1" in the schema tree reads as that size.
    const auto fixed = [](core::FieldType t, int bytes, ValueForm form) {
        return ColumnType{t, bytes + 1, form, false, 0};
    };
    if (name == QLatin1String("bit"))
        return fixed(core::FieldType::ftBoolean, 1, ValueForm::Integer);
    if (name == QLatin1String("tinyint"))
        return fixed(core::FieldType::ftWord, 1, ValueForm::Integer);
    if (name == QLatin1String("smallint"))
        return fixed(core::FieldType::ftSmallint, 2, ValueForm::Integer);
    if (name == QLatin1String("int"))
        return fixed(core::FieldType::ftInteger, 4, ValueForm::Integer);
    if (name == QLatin1String("bigint"))
        return fixed(core::FieldType::ftLargeint, 8, ValueForm::Integer);
    if (name == QLatin1String("real"))
        return fixed(core::FieldType::ftFloat, 4, ValueForm::Float);
    if (name == QLatin1String("float"))
        return fixed(core::FieldType::ftFloat, 8, ValueForm::Float);
    if (name == QLatin1String("money"))
        return ColumnType{core::FieldType::ftBCD, 9, ValueForm::Decimal, false, 24};
    if (name == QLatin1String("smallmoney"))
        return ColumnType{core::FieldType::ftBCD, 5, ValueForm::Decimal, false, 16};
    if (name == QLatin1String("decimal") || name == QLatin1String("numeric")) {
        const int p = precision > 0 ? precision : 18;
        const int bytes = p <= 9 ? 5 : p <= 19 ? 9 : p <= 28 ? 13 : 17;
        const core::FieldType t = (scale > 4 || p >= 20) ? core::FieldType::ftFMTBcd : core::FieldType::ftBCD;
        return ColumnType{t, bytes + 1, ValueForm::Decimal, false, p + 3};
    }
    if (name == QLatin1String("date"))
        return fixed(core::FieldType::ftDate, 3, ValueForm::Date);
    if (name == QLatin1String("time"))
        return ColumnType{core::FieldType::ftTime, 6, ValueForm::Time, false, 32, true};
    if (name == QLatin1String("datetime2")) {
        ColumnType t = fixed(core::FieldType::ftDateTime, 8, ValueForm::DateTime);
        t.fine = true;
        return t;
    }
    if (name == QLatin1String("datetime"))
        return fixed(core::FieldType::ftDateTime, 8, ValueForm::DateTime);
    if (name == QLatin1String("smalldatetime"))
        return fixed(core::FieldType::ftDateTime, 4, ValueForm::DateTime);
    if (name == QLatin1String("datetimeoffset")) // its text form: "yyyy-mm-dd hh:mm:ss.fffffff +hh:mm"
        return ColumnType{core::FieldType::ftWideString, (34 + 1) * 2, ValueForm::Text, false, 40};
    if (name == QLatin1String("uniqueidentifier"))
        return ColumnType{core::FieldType::ftGuid, 39, ValueForm::Guid, false, 40};

    if (name == QLatin1String("char") || name == QLatin1String("varchar")
        || name == QLatin1String("nchar") || name == QLatin1String("nvarchar")) {
        const bool wide = name.startsWith(QLatin1Char('n'));
        const bool fixedLength = name.endsWith(QLatin1String("char")) && !name.contains(QLatin1String("var"));
        if (!fixedLength && isUnboundedLength(length))
            return ColumnType{wide ? core::FieldType::ftWideMemo : core::FieldType::ftMemo, 1, ValueForm::Text, true, 0};
        const qint64 n = qMax<qint64>(length, 1);
        if (wide)
            return ColumnType{fixedLength ? core::FieldType::ftFixedWideChar : core::FieldType::ftWideString,
                              clampSize((n + 1) * 2), ValueForm::Text, false, static_cast<int>(n)};
        return ColumnType{fixedLength ? core::FieldType::ftFixedChar : core::FieldType::ftString, clampSize(n + 1),
                          ValueForm::Text, false, static_cast<int>(n)};
    }
    if (name == QLatin1String("text"))
        return ColumnType{core::FieldType::ftMemo, 1, ValueForm::Text, true, 0};
    if (name == QLatin1String("ntext") || name == QLatin1String("xml"))
        return ColumnType{core::FieldType::ftWideMemo, 1, ValueForm::Text, true, 0};

    if (name == QLatin1String("binary") || name == QLatin1String("timestamp")
        || name == QLatin1String("rowversion")) {
        const qint64 n = name == QLatin1String("binary") ? qMax<qint64>(length, 1) : 8;
        return ColumnType{core::FieldType::ftBytes, clampSize(n + 1), ValueForm::Binary, false, static_cast<int>(n)};
    }
    if (name == QLatin1String("varbinary")) {
        if (isUnboundedLength(length))
            return ColumnType{core::FieldType::ftBlob, 1, ValueForm::Binary, true, 0};
        return ColumnType{core::FieldType::ftVarBytes, clampSize(length + 1), ValueForm::Binary, false,
                          static_cast<int>(length)};
    }
    if (name == QLatin1String("image"))
        return ColumnType{core::FieldType::ftBlob, 1, ValueForm::Binary, true, 0};
    if (name == QLatin1String("sql_variant"))
        return ColumnType{core::FieldType::ftVariant, 8017, ValueForm::Text, true, 0};
    // Anything else (hierarchyid, geography, CLR user types): their bytes, which every driver can
    // hand over, where a conversion to text may be refused.
    return ColumnType{core::FieldType::ftUnknown, 1, ValueForm::Binary, true, 0};
}

QStringList uniqueFieldNames(const QStringList &names)
{
    QSet<QString> taken; // lower-cased
    for (const QString &n : names)
        if (!n.isEmpty())
            taken.insert(n.toLower());
    QSet<QString> used;
    QStringList out;
    out.reserve(names.size());
    for (const QString &n : names) {
        QString name = n;
        if (name.isEmpty() || used.contains(name.toLower())) {
            const QString base = name.isEmpty() ? QStringLiteral("COLUMN") : name + QLatin1Char('_');
            for (int i = 1;; ++i) {
                const QString candidate = base + QString::number(i);
                if (!taken.contains(candidate.toLower()) && !used.contains(candidate.toLower())) {
                    name = candidate;
                    break;
                }
            }
        }
        used.insert(name.toLower());
        out.append(name);
    }
    return out;
}

} // namespace db
