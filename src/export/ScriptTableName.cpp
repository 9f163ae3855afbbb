// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ScriptTableName.h"

#include "export/ExportFormat.h"

namespace exporting {

namespace {

QString trimmedControls(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

// Only a-z: other letters keep their case, whatever the locale.
QString upperAscii(QString text)
{
    for (QChar &c : text)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

QString finish(QString name, int code)
{
    name = upperAscii(trimmedControls(name));
    if (code != MSSQLScript) {
        name.remove(QLatin1Char('['));
        name.remove(QLatin1Char(']'));
        name = trimmedControls(name);
    }
    return name;
}

QString bracketed(const QString &part)
{
    QString escaped = part;
    escaped.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

} // namespace

QString ScriptTableName(const QString &sqlText, int code)
{
    const qsizetype open = sqlText.indexOf(QLatin1Char('['));
    if (open < 0)
        return QString();
    qsizetype close = sqlText.indexOf(QLatin1Char(']'), open);
    if (close < 0)
        return QString();
    // SQL from the schema tree names the schema first: take "[dbo].[Orders]" as one name.
    while (close + 2 < sqlText.size() && sqlText.at(close + 1) == QLatin1Char('.')
           && sqlText.at(close + 2) == QLatin1Char('[')) {
        const qsizetype next = sqlText.indexOf(QLatin1Char(']'), close + 2);
        if (next < 0)
            break;
        close = next;
    }
    return finish(sqlText.mid(open, close - open + 1), code);
}

QString scriptTableNameOf(const QString &schema, const QString &table, int code)
{
    if (table.isEmpty())
        return QString();
    QString name = bracketed(table);
    if (!schema.isEmpty())
        name = bracketed(schema) + QLatin1Char('.') + name;
    return finish(name, code);
}

QString scriptTableNameFromUser(const QString &name, int code)
{
    const QString trimmed = trimmedControls(name);
    if (trimmed.contains(QLatin1Char('[')))
        return ScriptTableName(trimmed, code); // the bracketed name only, nothing after it
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return scriptTableNameOf(QString(), trimmed, code);
    return scriptTableNameOf(trimmed.left(dot), trimmed.mid(dot + 1), code);
}

} // namespace exporting
