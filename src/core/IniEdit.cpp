// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IniEdit.h"

#include <QList>

namespace core {

namespace {

bool sameName(const QByteArray &a, const QByteArray &b)
{
    // Section and key names match regardless of case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QByteArray setIniValue(const QByteArray &bytes, const QByteArray &section, const QByteArray &key,
                       const QByteArray &value)
{
    const bool crlf = bytes.contains("\r\n");
    // Lines are joined with '\n' alone, so under CRLF the entry carries its own '\r'.
    const QByteArray entry = key + '=' + value + (crlf ? "\r" : "");
    // Split at '\n' only: a line keeps its '\r', and a final line break leaves an empty last line.
    QList<QByteArray> lines = bytes.split('\n');
    bool inSection = false;
    qsizetype lastOfSection = -1; // the section's header or its last entry
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        // Blank and comment lines never move lastOfSection, so a new key lands after the last
        // entry, ahead of trailing comments or blank lines.
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            // The name between '[' and ']' is trimmed, so "[ Main ]" matches Main; without ']' the
            // rest of the line is taken, and a repeated header re-enters the section.
            inSection = sameName(line.mid(1, close < 0 ? -1 : close - 1).trimmed(), section);
            if (inSection)
                lastOfSection = i;
            continue;
        }
        if (!inSection)
            continue;
        lastOfSection = i;
        const qsizetype eq = line.indexOf('=');
        // eq > 0 passes over lines that open with '='; only the first matching key is replaced,
        // and later duplicates stay.
        if (eq > 0 && sameName(line.left(eq).trimmed(), key)) {
            lines[i] = entry;
            return lines.join('\n');
        }
    }
    if (lastOfSection >= 0) {
        lines.insert(lastOfSection + 1, entry);
        return lines.join('\n');
    }
    const QByteArray eol = crlf ? "\r\n" : "\n";
    QByteArray result = bytes;
    // A missing section is appended once the text ends in a line break; empty input gives just the
    // header and the entry.
    if (!result.isEmpty() && !result.endsWith('\n'))
        result += eol;
    return result + '[' + section + ']' + eol + key + '=' + value + eol;
}

QByteArray removeIniValue(const QByteArray &bytes, const QByteArray &section, const QByteArray &key)
{
    QList<QByteArray> lines = bytes.split('\n');
    bool inSection = false;
    bool removed = false;
    // Unlike setIniValue, every matching line in every same-named section is removed; i advances
    // only when nothing was removed, so the line that moves up is not skipped.
    for (qsizetype i = 0; i < lines.size();) {
        const QByteArray line = lines.at(i).trimmed();
        if (!line.isEmpty() && line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            inSection = sameName(line.mid(1, close < 0 ? -1 : close - 1).trimmed(), section);
        } else if (inSection && !line.isEmpty() && line.front() != ';' && line.front() != '#') {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && sameName(line.left(eq).trimmed(), key)) {
                lines.removeAt(i);
                removed = true;
                continue;
            }
        }
        ++i;
    }
    // With nothing removed the input comes back untouched, line endings and all.
    return removed ? lines.join('\n') : bytes;
}

} // namespace core
