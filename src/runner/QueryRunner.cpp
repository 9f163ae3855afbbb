// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/QueryRunner.h"

#include "core/TextLines.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/BlockingCall.h"
#include "db/DbError.h"
#include "runner/StatementKind.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <exception>

namespace query {

const QString QueryRunner::RefusalText = QStringLiteral("You may only produce a SELECT Query");
const QString QueryRunner::TailNotRunText = QStringLiteral("The lines after the last GO were not run.");
const QString QueryRunner::OpenTransactionText = QStringLiteral(
        "The script left a transaction open; it will be rolled back before the next run. End it with "
        "COMMIT or ROLLBACK.");
const QString QueryRunner::OpenTransactionKeptText =
        QStringLiteral("The script left a transaction open. End it with COMMIT or ROLLBACK.");

namespace {

QString joined(const QString &notice, const QString &more)
{
    return notice.isEmpty() ? more : more.isEmpty() ? notice : notice + QLatin1Char(' ') + more;
}

} // namespace

QueryRunner::QueryRunner(db::DataSet *query, RunReporter *reporter)
    : Query1(query), m_reporter(reporter)
{
    m_arrivedLink = QObject::connect(Query1, &db::DataSet::rowsArrived, Query1, [this] { rowsArrived(); });
    m_endedLink = QObject::connect(Query1, &db::DataSet::fetchEnded, Query1, [this] { rowsIn(); });
}

QueryRunner::~QueryRunner()
{
    QObject::disconnect(m_arrivedLink);
    QObject::disconnect(m_endedLink);
}

QString QueryRunner::recordsText(int count)
{
    return QStringLiteral("  ( %1 Records )  ").arg(count);
}

QString QueryRunner::arrivingText(int count)
{
    return QStringLiteral("  ( %1 Records... )  ").arg(count);
}

QString QueryRunner::stoppedText(int count)
{
    return QStringLiteral("Stopped by the user: %1 rows were read, the rest were not.").arg(count);
}

QStringList QueryRunner::errorBlock(const QStringList &batch, const QString &message)
{
    QStringList block{QStringLiteral("SQL EXECUTE ERROR")};
    block += batch;
    block << QString() << message << QString();
    return block;
}

void QueryRunner::listen(int lineOffset)
{
    Query1->setListener([this, lineOffset](const db::BatchItem &item) {
        db::BatchItem shifted = item;
        if (shifted.kind == db::BatchItem::Kind::Message && shifted.message.line > 0)
            shifted.message.line += m_firstLine + lineOffset;
        deliver(shifted);
    });
}

void QueryRunner::deliver(const db::BatchItem &item)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        m_reporter->addOutput(item);
        return;
    }
    // The program reads on a worker thread while the window waits; the window hears it at once.
    QMetaObject::invokeMethod(app, [this, item] { m_reporter->addOutput(item); }, Qt::QueuedConnection);
}

void QueryRunner::catchUp()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
}

void QueryRunner::run(const QString &text, const RunSettings &settings, int firstLine)
{
    if (Query1->isFetching()) { // the last run's rows still arrive: end that run first
        Query1->stopFetch();
        Query1->finishFetch();
    }
    m_firstLine = firstLine;
    m_clock.start();
    m_afterRows.clear();
    m_reporter->runStarted();
    listen(0);
    try {
        runChosenMode(text, settings);
    } catch (...) {
        finishRun();
        throw;
    }
    if (Query1->isFetching()) {
        m_reporter->rowsShowing();
        rowsArrived();
        return; // finished in rowsIn()
    }
    finishRun();
}

void QueryRunner::finishRun()
{
    catchUp();
    Query1->setListener({});
    m_firstLine = 0;
    m_reporter->runEnded(QDateTime::currentDateTime(), m_clock.elapsed());
}

void QueryRunner::whenRowsIn(std::function<void()> step)
{
    if (Query1->isFetching())
        m_afterRows.push_back(std::move(step));
    else
        step();
}

void QueryRunner::rowsArrived()
{
    if (Query1->isFetching())
        m_reporter->setRecordsText(arrivingText(Query1->recordCount()));
}

void QueryRunner::rowsIn()
{
    const int count = Query1->recordCount();
    // The count stays after a read-only run only; a live run's label is empty once it is over.
    m_reporter->setRecordsText(m_readOnlyRun ? recordsText(count) : QString());
    m_fetchNote.clear();
    switch (Query1->fetchEnd()) {
    case db::DataSet::FetchEnd::Complete:
        break;
    case db::DataSet::FetchEnd::Stopped:
        m_fetchNote = stoppedText(count);
        break;
    case db::DataSet::FetchEnd::Failed:
        m_reporter->beep();
        m_reporter->setIndicator(Indicator::Alarm);
        break;
    }
    for (const auto &step : std::exchange(m_afterRows, {})) {
        try {
            step();
        } catch (const db::DbError &e) {
            m_reporter->showError(e.message());
        }
    }
    if (!m_fetchNote.isEmpty()) // not yet part of a step's remarks
        m_reporter->setNotice(joined(m_sessionNote, std::exchange(m_fetchNote, {})));
    finishRun();
    if (Query1->fetchEnd() == db::DataSet::FetchEnd::Failed)
        m_reporter->showError(Query1->fetchError());
}

void QueryRunner::runChosenMode(const QString &text, const RunSettings &settings)
{
    m_reporter->setRecordsText(QString());
    m_sessionNote = m_session.begin(Query1->connection());
    m_reporter->setNotice(m_sessionNote);
    if (!m_sessionNote.isEmpty()) { // a kept session was lost: the Messages tab says so too
        db::BatchItem note;
        note.message.text = m_sessionNote;
        deliver(note);
    }
    m_readOnlyRun = !settings.FAlive;
    const db::LockType lock =
            settings.FAlive ? db::LockType::BatchOptimistic : db::LockType::ReadOnly;
    if (Query1->command().lockType() != lock) {
        Query1->close();
        Query1->command().setLockType(lock);
    }
    if (settings.FAlive) {
        DoQuery(text, settings.FResult);
        return;
    }
    try {
        DoSelectQuery(text);
    } catch (const db::DbError &e) {
        m_session.afterRun(Query1->connection(), false);
        // The user knows they stopped it: a remark in the status line, no error box.
        if (!db::isStopped(e)) {
            m_reporter->setIndicator(Indicator::Alarm);
            throw;
        }
        m_reporter->setNotice(joined(m_sessionNote, e.message()));
        return;
    } catch (...) {
        m_session.afterRun(Query1->connection(), false);
        m_reporter->setIndicator(Indicator::Alarm);
        throw;
    }
    whenRowsIn([this] { m_session.afterRun(Query1->connection(), false); });
}

void QueryRunner::DoSelectQuery(const QString &text)
{
    if (!isSingleSelect(text)) {
        m_reporter->beep();
        m_reporter->refuse(RefusalText);
        return;
    }
    m_reporter->clearErrors();
    m_reporter->setIndicator(Indicator::None); // an alarm of an earlier run is no longer true
    Query1->close();
    // "GO" lines are part of the command in this mode.
    setCommand(core::splitLines(text));
    // Rolling back once the rows are read undoes anything the statement did besides reading them.
    db::Connection *connection = Query1->connection();
    m_session.beginReadOnly(connection);
    try {
        Query1->open();
    } catch (...) {
        m_session.endReadOnly(connection);
        throw;
    }
    whenRowsIn([this, connection] { m_session.endReadOnly(connection); });
    m_reporter->setRecordsText(recordsText(Query1->recordCount()));
}

void QueryRunner::DoQuery(const QString &text, bool results)
{
    QString notice = m_sessionNote;
    std::exception_ptr failure;
    try {
        notice = joined(notice, runLive(text, results));
    } catch (const db::DbError &e) {
        if (db::isStopped(e))
            notice = joined(notice, e.message()); // no error box: the user knows they stopped it
        else
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_reporter->setIndicator(Indicator::Alarm);
        afterLiveRun(notice);
        std::rethrow_exception(failure);
    }
    whenRowsIn([this, notice] { afterLiveRun(notice); });
}

void QueryRunner::afterLiveRun(QString notice)
{
    notice = joined(notice, std::exchange(m_fetchNote, {}));
    // Also after a failed or stopped statement: BEGIN TRAN may have run before it.
    m_session.afterRun(Query1->connection(), true);
    if (m_session.transactionOpen()) {
        const QString &open = m_session.kept() ? OpenTransactionKeptText : OpenTransactionText;
        m_reporter->addNote(open);
        notice = joined(notice, open);
    }
    if (!notice.isEmpty())
        m_reporter->setNotice(notice);
}

QString QueryRunner::runLive(const QString &text, bool results)
{
    m_reporter->setIndicator(Indicator::None);
    m_batchFailed = false;
    // Decided once for the whole script: a script that starts with a SELECT opens every batch.
    const bool open = isSelectStatement(text) || results;
    m_reporter->clearErrors();
    Query1->close();
    Query1->command().clear();

    // A batch's lines are gathered apart from the query and handed over only when the batch
    // runs, so the rows of the last batch that opened stay in the grid after the script.
    const QList<QStringList> batches = splitBatches(core::splitLines(text));
    if (batches.size() > 1) {
        // A script that uses "GO" ends its last batch with one; lines after it are not run. Say
        // so, or the user takes the last statement for done. It is no error: no error window.
        int lineOffset = 0;
        for (qsizetype i = 0; i + 1 < batches.size(); ++i) {
            listen(lineOffset);
            ExecuteBatch(batches.at(i), open);
            lineOffset += static_cast<int>(batches.at(i).size()) + 1; // its lines and its GO
        }
        const QStringList &tail = batches.last();
        const bool tailLeft = std::any_of(tail.cbegin(), tail.cend(),
                                          [](const QString &line) { return !trimControl(line).isEmpty(); });
        return tailLeft ? TailNotRunText : QString();
    }
    setCommand(batches.first());
    if (open) {
        Query1->open();
    } else {
        Query1->execute();
        m_reporter->setIndicator(Indicator::Fine);
    }
    return QString();
}

void QueryRunner::setCommand(const QStringList &lines)
{
    Query1->command().clear();
    for (const QString &line : lines)
        Query1->command().addLine(line);
}

void QueryRunner::ExecuteBatch(const QStringList &batch, bool open)
{
    QString message;
    try {
        Query1->finishFetch(); // a batch before this one is read whole before the next runs
        if (open && Query1->isActive()) { // the rows of the batch before stay in view
            db::BatchItem before{db::BatchItem::Kind::ResultSet, {}, 0, Query1->readRows(), true, true};
            deliver(before);
        }
        setCommand(batch);
        try {
            if (open)
                Query1->open();
            else
                Query1->execute();
        } catch (...) {
            catchUp();
            throw;
        }
        catchUp();
        if (!m_batchFailed) // the alarm of an earlier batch stays: the script did not go well
            m_reporter->setIndicator(Indicator::Fine);
        return;
    } catch (const db::DbError &e) {
        if (db::isStopped(e))
            throw; // a stop ends the script here
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    }
    m_batchFailed = true;
    m_reporter->beep();
    m_reporter->setIndicator(Indicator::Alarm);
    m_reporter->addErrorBlock(errorBlock(batch, message));
}

} // namespace query
