// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/MessageText.h"

#include <QRegularExpression>

namespace query {

QStringList messageLines(const db::ServerMessage &message)
{
    // Anything that is not an error is its text alone, as one line.
    if (!message.isError())
        return {message.text};
    QString header = QStringLiteral("Msg %1, Level %2, ").arg(message.number).arg(message.level);
    if (message.state >= 0) // FreeTDS does not pass the state on; no made-up one is shown
        header += QStringLiteral("State %1, ").arg(message.state);
    header += QStringLiteral("Line %1").arg(message.line);
    return {header, message.text};
}

QString rowsAffectedText(qint64 rows)
{
    // Only exactly 1 takes the singular; 0 reads "(0 rows affected)".
    return rows == 1 ? QStringLiteral("(1 row affected)") : QStringLiteral("(%1 rows affected)").arg(rows);
}

QString completionText(const QDateTime &completed)
{
    const QDateTime local = completed.toLocalTime();
    // Converted to a fixed offset from UTC, so the ISO text ends in that offset, for example
    // +01:00.
    return QStringLiteral("Completion time: ")
            + local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString elapsedText(qint64 elapsedMs)
{
    // A negative time shows as zero, and the hours do not wrap: 3723004 ms reads 01:02:03.004 and
    // 90000000 ms reads 25:00:00.000.
    const qint64 ms = qMax<qint64>(0, elapsedMs);
    return QStringLiteral("Elapsed time: %1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

int headerLine(const QString &line)
{
    // Matches the header that messageLines builds, with or without the state; a negative message
    // number is accepted too.
    static const QRegularExpression header(
            QStringLiteral("^Msg -?\\d+, Level \\d+, (?:State \\d+, )?Line (\\d+)$"));
    const QRegularExpressionMatch match = header.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace query
