// SPDX-License-Identifier: GPL-3.0-or-later
#include "completion/SchemaNames.h"

#include "core/SqlTokens.h"

namespace completion {

void SchemaNames::index()
{
    // Clearing first lets index() run again without doubling the positions.
    m_byName.clear();
    m_byName.reserve(objects.size());
    for (int i = 0; i < objects.size(); ++i)
        m_byName[objects.at(i).name.toLower()].append(i);
}

const SchemaObject *SchemaNames::find(const QString &schema, const QString &name) const
{
    // An unknown name gives an empty list, so the result is null.
    const QList<int> found = m_byName.value(name.toLower());
    const SchemaObject *fallback = nullptr;
    for (const int i : found) {
        const SchemaObject &object = objects.at(i);
        // With a schema given, only an object of that schema (in any case) is returned; otherwise
        // the result is null, and the fallback stays unused.
        if (!schema.isEmpty()) {
            if (object.schema.compare(schema, Qt::CaseInsensitive) == 0)
                return &object;
            continue;
        }
        // With no schema given, dbo wins even when it comes later. For example, with
        // [sales.Orders, dbo.Orders], "Orders" finds dbo.Orders, and with only sales.Orders it
        // falls back to that one.
        if (object.schema.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
            return &object;
        if (!fallback)
            fallback = &object;
    }
    return fallback;
}

bool SchemaNames::hasSchema(const QString &name) const
{
    return schemas.contains(name, Qt::CaseInsensitive);
}

QString writtenName(const QString &name)
{
    // A regular name starts with a letter, _, # or @. Later characters may also be digits or $,
    // and an empty name is never regular.
    bool regular = !name.isEmpty() && (name.at(0).isLetter() || name.at(0) == QLatin1Char('_') ||
                                       name.at(0) == QLatin1Char('#') || name.at(0) == QLatin1Char('@'));
    for (int i = 1; regular && i < name.size(); ++i) {
        const QChar c = name.at(i);
        regular = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
                  c == QLatin1Char('$');
    }
    if (regular && !query::isSqlKeyword(name))
        return name;
    QString escaped = name;
    // Closing brackets are doubled inside the brackets. For example, "a]b" becomes "[a]]b]", and
    // "Order Lines" becomes "[Order Lines]".
    escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

} // namespace completion
