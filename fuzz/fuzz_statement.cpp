// SPDX-License-Identifier: GPL-3.0-or-later
// SQL text as it stands in the SQL entry: the SELECT test, the line split, the batches cut
// at GO lines, and the reading of a plain one-table SELECT.

#include "FuzzSupport.h"

#include "core/PlainSelect.h"
#include "core/TextLines.h"
#include "runner/StatementKind.h"

using fuzz::check;
using fuzz::shown;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    query::isSelectStatement(text);

    // The lines are the text's lines: no break left inside one, and joined with LF they give the
    // text with every break made LF, less one final break.
    const QStringList lines = core::splitLines(text);
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (expected.endsWith(u'\n'))
        expected.chop(1);
    check(lines.join(u'\n') == expected, "the lines do not join back to the text", shown(text));
    for (const QString &line : lines)
        check(!line.contains(u'\n') && !line.contains(u'\r'), "a line holds a break", shown(text));

    // The batches with the GO lines put back between them are the lines again.
    const QList<QStringList> batches = query::splitBatches(lines);
    QStringList goLines;
    for (const QString &line : lines) {
        if (query::isGoLine(line))
            goLines.append(line);
    }
    check(batches.size() == goLines.size() + 1, "not one batch more than GO lines", shown(text));
    QStringList back;
    for (qsizetype i = 0; i < batches.size(); ++i) {
        for (const QString &line : batches.at(i))
            check(!query::isGoLine(line), "a GO line inside a batch", shown(text));
        back += batches.at(i);
        if (i < goLines.size())
            back += goLines.at(i);
    }
    check(back == lines, "the batches do not join back to the lines", shown(text));

    // A plain SELECT is one statement over a named table, each listed column once.
    if (const std::optional<core::PlainSelect> select = core::plainSelect(text)) {
        check(!query::holdsSeveralStatements(text), "a plain SELECT of several statements", shown(text));
        check(!select->table.isEmpty() && core::hasFromClause(text), "a plain SELECT without its table",
              shown(text));
        QStringList lower;
        for (const QString &c : select->columns)
            lower.append(c.toLower());
        lower.removeDuplicates();
        check(lower.size() == select->columns.size(), "a column listed twice", shown(text));
    }
    return 0;
}
