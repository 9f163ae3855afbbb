// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/TableDefinition.h"

namespace scripting {

// The length in sys.columns is in bytes, so character types divide by the bytes per character:
// nvarchar with maxLength 80 gives nvarchar(40), varchar with 80 gives varchar(80), and -1 gives
// (max) for either.
QString DeclaredType::text() const
{
    static const QStringList bytes{QStringLiteral("char"), QStringLiteral("varchar"), QStringLiteral("binary"),
                                   QStringLiteral("varbinary")};
    static const QStringList characters{QStringLiteral("nchar"), QStringLiteral("nvarchar")};
    static const QStringList fractions{QStringLiteral("datetime2"), QStringLiteral("time"),
                                       QStringLiteral("datetimeoffset")};
    const auto length = [this](int unit) {
        return maxLength < 0 ? QStringLiteral("max") : QString::number(maxLength / unit);
    };
    if (bytes.contains(name))
        return QStringLiteral("%1(%2)").arg(name, length(1));
    if (characters.contains(name))
        return QStringLiteral("%1(%2)").arg(name, length(2));
    if (name == QLatin1String("decimal") || name == QLatin1String("numeric"))
        return QStringLiteral("%1(%2, %3)").arg(name).arg(precision).arg(scale);
    // For these types the fractional-second digits come from scale, not precision, e.g. datetime2
    // with scale 7 gives datetime2(7).
    if (fractions.contains(name))
        return QStringLiteral("%1(%2)").arg(name).arg(scale);
    // Precision 53 is the plain float, so only other precisions are written out, e.g. 24 gives
    // float(24).
    if (name == QLatin1String("float") && precision != 53)
        return QStringLiteral("float(%1)").arg(precision);
    // Every other type, such as int or bit, is written by its name alone.
    return name;
}

QStringList TableDefinition::keyColumns() const
{
    const IndexDefinition *chosen = nullptr;
    // A primary key ends the scan wherever it sits; a unique constraint is only held as a
    // fallback. With indexes [UQ_a, PK_b] the held UQ_a is replaced by PK_b; with [UQ_a, UQ_c]
    // UQ_a stays.
    for (const IndexDefinition &index : indexes) {
        if (index.primaryKey) {
            chosen = &index;
            break;
        }
        if (index.uniqueConstraint && !chosen)
            chosen = &index;
    }
    QStringList out;
    if (chosen)
        for (const IndexColumn &column : chosen->keys)
            out.append(column.name);
    return out;
}

} // namespace scripting
