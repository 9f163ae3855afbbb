// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/ObjectName.h"

#include <QStringList>

namespace scripting {

// Example: a]b becomes [a]]b].
QString quotedName(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

QString ObjectName::quoted() const
{
    return quotedName(schema) + QLatin1Char('.') + quotedName(name);
}

// Splits on dots outside brackets or double quotes in one pass. A bracket or quote opens a quoted
// part only at the start of an empty part; inside it a doubled closer stands for one character, so
// "[t]]x]" reads as t]x. After the closer only blanks may come before the next dot. An unclosed
// quote, more than two parts or an empty last part gives an empty ObjectName; with one part, or an
// empty first part as in ".t", the schema is dbo.
ObjectName parseObjectName(const QString &text)
{
    QStringList parts{QString()};
    QList<bool> wasQuoted;     // of the parts before the last
    bool quotedPart = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == QLatin1Char('[') || c == QLatin1Char('"')) && parts.last().isEmpty() && !quotedPart) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            int j = i + 1;
            for (; j < text.size(); ++j) {
                if (text.at(j) != close)
                    parts.last().append(text.at(j));
                else if (j + 1 < text.size() && text.at(j + 1) == close)
                    parts.last().append(text.at(++j));
                else
                    break;
            }
            if (j >= text.size())
                return {};
            i = j;
            quotedPart = true;
        } else if (c == QLatin1Char('.')) {
            wasQuoted.append(quotedPart);
            parts.append(QString());
            quotedPart = false;
        } else if (quotedPart) {
            if (!c.isSpace())
                return {}; // text after a closing bracket
        } else {
            parts.last().append(c);
        }
    }
    // Blanks around a plain part are not part of it; inside brackets they are.
    for (int n = 0; n < parts.size(); ++n)
        if (!wasQuoted.value(n) && !(n == parts.size() - 1 && quotedPart))
            parts[n] = parts[n].trimmed();
    if (parts.size() > 2 || parts.last().isEmpty())
        return {};
    if (parts.size() == 1)
        return {QStringLiteral("dbo"), parts.first()};
    return {parts.first().isEmpty() ? QStringLiteral("dbo") : parts.first(), parts.last()};
}

} // namespace scripting
