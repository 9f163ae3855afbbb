// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runner/RunReporter.h"
#include "runner/RunSession.h"
#include "runner/RunSettings.h"

#include "db/BatchOutput.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {
class DataSet;
}

namespace query {

// Runs the SQL entry's text on the result query, read-only (one SELECT) or live (any SQL, split
// into batches at "GO" lines). Errors of a batch go to the reporter; errors of a single command
// or of a read-only open are thrown to the caller's top-level error report.
class QueryRunner
{
public:
    static const QString RefusalText; // "You may only produce a SELECT Query"
    static const QString TailNotRunText; // "The lines after the last GO were not run."
    // The connection is closed before every run, which rolls back what a live run left open.
    static const QString OpenTransactionText;
    // A kept session: the transaction stays open until the user ends it.
    static const QString OpenTransactionKeptText;

    // While the rows of a run's result still arrive (a streaming query).
    static QString arrivingText(int count); // "  ( n Records... )  "
    static QString stoppedText(int count);  // the status line's remark after Stop

    QueryRunner(db::DataSet *query, RunReporter *reporter);
    ~QueryRunner();
    QueryRunner(const QueryRunner &) = delete;
    QueryRunner &operator=(const QueryRunner &) = delete;

    // One "Execute SQL" on the results panel, after the text has gone into the history: empties
    // the records label, closes the connection (unless the session is kept), sets the lock type
    // and runs in the chosen mode. The text starts on line firstLine + 1 of the entry (a
    // selection further down): the lines of messages count from the entry's top. When the query
    // streams, run() returns with the first rows shown; what comes after the rows (the read-only
    // rollback, the transaction check, the reporter's runEnded) follows when the last is in.
    void run(const QString &text, const RunSettings &settings, int firstLine = 0);

    // Whether runs share one connection, and what the last run left open.
    RunSession &session() { return m_session; }

    void DoSelectQuery(const QString &text);
    void DoQuery(const QString &text, bool results);

    // The lines of the error window's block for a failed batch.
    static QStringList errorBlock(const QStringList &batch, const QString &message);
    static QString recordsText(int count);

private:
    // Hands what the query's batches say to the reporter, on the reporter's thread, with the
    // lines of messages counted from the start of the text: lineOffset lines come before the
    // batch about to run.
    void listen(int lineOffset);
    void runChosenMode(const QString &text, const RunSettings &settings);
    // Runs step now, or once the rows still arriving are all in.
    void whenRowsIn(std::function<void()> step);
    void rowsArrived();
    void rowsIn(); // the reading ended: the steps that waited, the outcome, the run's end
    void finishRun();
    void deliver(const db::BatchItem &item);
    // Delivers what the reading thread has handed over and the reporter has not yet had.
    void catchUp();

    QString runLive(const QString &text, bool results); // the notice for the status line, or ""
    void afterLiveRun(QString notice); // the transaction check and the run's remarks
    void ExecuteBatch(const QStringList &batch, bool open);
    void setCommand(const QStringList &lines);

    db::DataSet *Query1;
    RunReporter *m_reporter;
    bool m_batchFailed = false; // a batch of the running script failed
    int m_firstLine = 0;        // lines of the entry above the running text
    RunSession m_session;
    QString m_sessionNote; // the run's first remark: a lost session was replaced
    QElapsedTimer m_clock; // since the run began
    QString m_fetchNote;   // the streamed rows' remark (stopped), for the run's notice
    bool m_readOnlyRun = false;
    std::vector<std::function<void()>> m_afterRows;
    QMetaObject::Connection m_arrivedLink;
    QMetaObject::Connection m_endedLink;
};

} // namespace query
