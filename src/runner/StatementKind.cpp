// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/StatementKind.h"

namespace query {

// Only ASCII letters change case; "ı" or "ß" must not turn into something that matches.
static QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

bool isSelectStatement(const QString &text)
{
    return asciiUpper(trimControl(text).left(6)) == QLatin1String("SELECT");
}

bool isSingleSelect(const QString &text)
{
    return isSelectStatement(text) && !holdsSeveralStatements(text);
}

QList<QStringList> splitBatches(const QStringList &lines)
{
    QList<QStringList> batches(1);
    for (const QString &line : lines) {
        if (isGoLine(line))
            batches.append(QStringList());
        else
            batches.last().append(line);
    }
    return batches;
}

} // namespace query
