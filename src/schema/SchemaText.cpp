// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/SchemaText.h"

namespace schema {

static QString quotePart(QString part)
{
    // The part is taken by value, so replace changes the copy only; "a]b" becomes "a]]b".
    return part.replace(QLatin1Char(']'), QLatin1String("]]"));
}

QString BracketObjectName(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QLatin1Char('[') + quotePart(name) + QLatin1Char(']');
    return QLatin1Char('[') + quotePart(name.left(dot)) + QLatin1String("].[")
           + quotePart(name.mid(dot + 1)) + QLatin1Char(']');
}

QString fieldNodeText(const db::Field &field)
{
    // Example: a wide string of 20 characters with dataSize 42 gives 42 / 2 - 1 = 20; a narrow one
    // with dataSize 21 gives 21 - 1 = 20.
    const int size = field.type == core::FieldType::ftWideString ? field.dataSize / 2 - 1
                                                               : field.dataSize - 1;
    return field.displayLabel + QLatin1String("  ") + core::fieldTypeText(field.type)
           + QLatin1String("  ") + QString::number(size);
}

QString fieldDetailsText(const QList<db::Field> &fields)
{
    QString text;
    for (const db::Field &field : fields) {
        text += field.name + QLatin1Char('\t') + core::fieldTypeText(field.type) + QLatin1Char('\t')
                + QString::number(field.dataSize - 1) + QLatin1Char('\n');
    }
    return text;
}

QString fieldListQuery(const QString &nodeText)
{
    // "WHERE 1=0" matches no row, so opening the query returns only its column list; "dbo.Orders"
    // gives "SELECT * FROM [dbo].[Orders] WHERE 1=0".
    return QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(BracketObjectName(nodeText));
}

} // namespace schema
