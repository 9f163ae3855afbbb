// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/InfoRow.h"

#include <QFile>

namespace about {

std::optional<QString> rowValue(const InfoRows &rows, const QString &caption)
{
    for (const InfoRow &row : rows) {
        // The first row with an exactly equal caption wins; the comparison is case-sensitive and
        // later duplicates are never reached.
        if (row.caption == caption)
            return row.value;
    }
    return std::nullopt;
}

QString readTextFile(const QString &path)
{
    QFile file(path);
    // Text mode turns CRLF line ends into LF; a missing or unreadable file gives a null string.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace about
