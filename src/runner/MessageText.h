// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace query {

// The lines of a run's messages, as SQL Server tools print them: an error as
// "Msg 8134, Level 16, State 1, Line 3" (without the state when the driver does not give it)
// and its text; a PRINT, RAISERROR below severity 11 or
// warning as its text alone.
QStringList messageLines(const db::ServerMessage &message);
// "(1 row affected)", "(3 rows affected)".
QString rowsAffectedText(qint64 rows);
// "Completion time: 2026-12-13T21:04:05.123+01:00" (local time, ISO form with its offset).
QString completionText(const QDateTime &completed);
// "Elapsed time: 00:00:01.234".
QString elapsedText(qint64 elapsedMs);

// The line of the text an error's header names ("Msg 208, Level 16, State 1, Line 12" -> 12);
// 0 when the line is no such header.
int headerLine(const QString &line);

} // namespace query
