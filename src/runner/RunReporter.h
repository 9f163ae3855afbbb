// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace query {

// Which tool bar indicator shows: the alarm ("Something has gone wrong"), the all-clear
// ("Everything is fine") or neither. They are never shown together.
enum class Indicator { None, Alarm, Fine };

// Where a run reports to. The main window implements it with the "SQL Errors" window, the two
// indicators and the records label; the command-line tool with its output streams.
class RunReporter
{
public:
    virtual ~RunReporter() = default;

    virtual void setRecordsText(const QString &text) = 0;
    virtual void setIndicator(Indicator indicator) = 0;
    virtual void beep() = 0;
    // A refused text (read-only mode): an error box with OK.
    virtual void refuse(const QString &message) = 0;
    virtual void clearErrors() = 0;
    // Shows the error window and appends the lines of one failed batch.
    virtual void addErrorBlock(const QStringList &lines) = 0;
    // Shows the error window and appends a paragraph that is no batch error (a transaction the
    // run left open), followed by an empty line as a batch's block is.
    virtual void addNote(const QString &text) = 0;
    // A remark on the run that is not an error, for the status line; "" clears it.
    virtual void setNotice(const QString &text) = 0;

    // A failure that came after the run had handed its first rows over (its rows still
    // arriving): no caller is left to throw to, so the reporter shows it.
    virtual void showError(const QString &message) { Q_UNUSED(message); }

    // A run begins: what the last one said is cleared.
    virtual void runStarted() {}
    // What the run says besides the rows the grid keeps, in order and as it comes: the server's
    // messages (errors too; their lines count from the start of the run's text), counts of rows,
    // and every result set the grid does not hold. A result set item without rows marks where
    // the grid's own result came.
    virtual void addOutput(const db::BatchItem &) {}
    // The grid's rows began to show while the run goes on (they still arrive): they come first.
    virtual void rowsShowing() {}
    // The run is over, stopped or failed included.
    virtual void runEnded(const QDateTime &completed, qint64 elapsedMs)
    {
        Q_UNUSED(completed);
        Q_UNUSED(elapsedMs);
    }
};

} // namespace query
