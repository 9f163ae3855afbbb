// SPDX-License-Identifier: GPL-3.0-or-later
// Names from the server (objects, columns) turned into SQL text: the bracketed object name of
// the schema tree, the statement built for a table dropped on the SQL entry, and a script's
// object name (tarnwell-query --script-object reads one from the command line).
// Input: the object name on the first line, field names on the lines after it.

#include "FuzzSupport.h"

#include "query/SqlEntryDrop.h"
#include "schema/SchemaText.h"
#include "scripting/ObjectName.h"

#include <optional>

using fuzz::check;
using fuzz::shown;

namespace {

// One identifier quoted by open/close starting at pos, a doubled close standing for one; pos
// ends just past the closing character.
std::optional<QString> readQuoted(const QString &s, qsizetype &pos, QChar open, QChar close)
{
    if (pos >= s.size() || s.at(pos) != open)
        return std::nullopt;
    ++pos;
    QString name;
    while (pos < s.size()) {
        const QChar c = s.at(pos++);
        if (c == close) {
            if (pos < s.size() && s.at(pos) == close) {
                name += c;
                ++pos;
                continue;
            }
            return name;
        }
        name += c;
    }
    return std::nullopt;
}

// The server's reading of "[a]" or "[a].[b]": the parts, or nothing when it reads otherwise.
std::optional<QStringList> readBracketed(const QString &s, qsizetype &pos)
{
    QStringList parts;
    for (;;) {
        const std::optional<QString> part = readQuoted(s, pos, u'[', u']');
        if (!part)
            return std::nullopt;
        parts.append(*part);
        if (pos >= s.size() || s.at(pos) != u'.')
            return parts;
        ++pos;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines = fuzz::textOf(data, size).split(u'\n');
    const QString name = lines.takeFirst();

    // The bracketed form reads back as the name, cut at its first '.'.
    const QString bracketed = schema::BracketObjectName(name);
    QStringList expected;
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        expected << name;
    else
        expected << name.left(dot) << name.mid(dot + 1);
    qsizetype pos = 0;
    const std::optional<QStringList> parts = readBracketed(bracketed, pos);
    check(parts && pos == bracketed.size() && *parts == expected,
          "the bracketed name reads back differently", shown(name) + u' ' + shown(bracketed));

    // A script's bracketed name reads back as the same schema and name; whatever the reader
    // makes of the line, its bracketed form reads back as that.
    if (expected.size() == 2 && !expected.first().isEmpty() && !expected.last().isEmpty()) {
        const scripting::ObjectName pair{expected.first(), expected.last()};
        check(scripting::parseObjectName(pair.quoted()) == pair, "a script's name reads back differently",
              shown(pair.quoted()));
    }
    const scripting::ObjectName read = scripting::parseObjectName(name);
    if (!read.name.isEmpty())
        check(scripting::parseObjectName(read.quoted()) == read, "a read name reads back differently",
              shown(name) + u' ' + shown(read.quoted()));

    const QString query = schema::fieldListQuery(name);
    pos = QStringLiteral("SELECT * FROM ").size();
    const std::optional<QStringList> queried = readBracketed(query, pos);
    check(queried && *queried == expected && query.mid(pos) == QLatin1String(" WHERE 1=0"),
          "the field-list query reads differently", shown(query));

    // Quoted field names in a dropped table's statement read back as the fields.
    if (lines.isEmpty())
        return 0;
    const QString statement =
            query::dropStatement(bracketed, lines, QList<bool>(lines.size(), true), true);
    pos = QStringLiteral("Select ").size();
    QStringList fields;
    for (;;) {
        const std::optional<QString> field = readQuoted(statement, pos, u'"', u'"');
        check(field.has_value(), "a quoted field does not read back", shown(statement));
        fields.append(*field);
        if (statement.mid(pos, 2) != QLatin1String(", "))
            break;
        pos += 2;
    }
    check(fields == lines, "the statement's fields read back differently", shown(statement));
    check(statement.mid(pos) == QLatin1String(" from ") + bracketed,
          "the statement's table reads back differently", shown(statement));
    return 0;
}
