// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextLines.h"

#include <QRegularExpression>

namespace core {

QStringList splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Like a memo's line list: a break at the very end opens no extra line, an empty text has none.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace core
