// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ConnectionStringPairs.h"

namespace core {

namespace {

// Reads one value from pos (just after '='); leaves pos on its ';' or the end.
QString readValue(const QString &text, qsizetype &pos)
{
    qsizetype start = pos;
    // Blanks are skipped only to spot an opening quote; an unquoted value is read from pos and
    // trimmed instead.
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const QChar open = start < text.size() ? text.at(start) : QChar();
    if (open == u'"' || open == u'\'' || open == u'{') {
        const QChar close = open == u'{' ? QChar(u'}') : open;
        QString value;
        pos = start + 1;
        while (pos < text.size()) {
            const QChar c = text.at(pos++);
            if (c == close) {
                // A doubled closing character stands for one: {a}}b} reads a}b and 'it''s' reads
                // it's.
                if (pos < text.size() && text.at(pos) == close) {
                    value += close;
                    ++pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        // Anything between the closing quote and the ';' is dropped, leaving pos on the ';' as the
        // caller expects.
        while (pos < text.size() && text.at(pos) != u';')
            ++pos;
        return value;
    }
    const qsizetype end = text.indexOf(u';', pos);
    const qsizetype stop = end < 0 ? text.size() : end;
    const QString value = text.mid(pos, stop - pos).trimmed();
    pos = stop;
    return value;
}

} // namespace

QList<ConnectionStringPair> connectionStringPairs(const QString &text)
{
    QList<ConnectionStringPair> pairs;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(u'=', pos);
        const qsizetype semi = text.indexOf(u';', pos);
        // Example: in "junk;uid=x" the first ';' comes before '=', so "junk" is skipped; when no
        // '=' is left at all, the loop ends.
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a pair without '=': skip it
            if (semi < 0)
                break;
            pos = semi + 1;
            continue;
        }
        ConnectionStringPair pair;
        pair.key = text.mid(pos, eq - pos).trimmed().toLower();
        pos = eq + 1;
        // valueStart and valueEnd span the raw text, blanks and quotes included, so masking covers
        // exactly what was read.
        pair.valueStart = pos;
        pair.value = readValue(text, pos);
        pair.valueEnd = pos;
        // On the last pair this takes pos past the end, which ends the loop.
        ++pos; // past ';'
        if (!pair.key.isEmpty())
            pairs.append(pair);
    }
    return pairs;
}

} // namespace core
