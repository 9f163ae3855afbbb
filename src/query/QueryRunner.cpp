#include "query/QueryRunner.h"

#include "core/TextLines.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "query/StatementKind.h"

#include <algorithm>
#include <exception>

namespace query {

const QString QueryRunner::RefusalText = QStringLiteral("You may only produce a SELECT Query");
const QString QueryRunner::TailNotRunText = QStringLiteral("The lines after the last GO were not run.");

QueryRunner::QueryRunner(db::DataSet *query, RunReporter *reporter)
    : Query1(query), m_reporter(reporter)
{
}

QString QueryRunner::recordsText(int count)
{
    return QStringLiteral("  ( %1 Records )  ").arg(count);
}

QStringList QueryRunner::errorBlock(const QStringList &batch, const QString &message)
{
    QStringList block{QStringLiteral("SQL EXECUTE ERROR")};
    block += batch;
    block << QString() << message << QString();
    return block;
}

void QueryRunner::run(const QString &text, const RunSettings &settings)
{
    m_reporter->setRecordsText(QString());
    m_reporter->setNotice(QString());
    if (db::Connection *connection = Query1->connection())
        connection->close();
    const db::LockType lock =
            settings.FAlive ? db::LockType::BatchOptimistic : db::LockType::ReadOnly;
    if (Query1->lockType() != lock) {
        Query1->close();
        Query1->setLockType(lock);
    }
    if (settings.FAlive)
        DoQuery(text, settings.FResult);
    else
        DoSelectQuery(text);
}

void QueryRunner::DoSelectQuery(const QString &text)
{
    if (!isSelectStatement(text)) {
        m_reporter->beep();
        m_reporter->refuse(RefusalText);
        return;
    }
    m_reporter->clearErrors();
    Query1->close();
    // "GO" lines are part of the command in this mode.
    setCommand(core::splitLines(text));
    Query1->open();
    m_reporter->setRecordsText(recordsText(Query1->recordCount()));
}

void QueryRunner::DoQuery(const QString &text, bool results)
{
    m_reporter->setIndicator(Indicator::None);
    // Decided once for the whole script: a script that starts with a SELECT opens every batch.
    const bool open = isSelectStatement(text) || results;
    m_reporter->clearErrors();
    Query1->close();
    Query1->clearCommand();

    // A batch's lines are gathered apart from the query and handed over only when the batch
    // runs, so the rows of the last batch that opened stay in the grid after the script.
    const QList<QStringList> batches = splitBatches(core::splitLines(text));
    if (batches.size() > 1) {
        // A script that uses "GO" ends its last batch with one; lines after it are not run. Say
        // so, or the user takes the last statement for done. It is no error: no error window.
        for (qsizetype i = 0; i + 1 < batches.size(); ++i)
            ExecuteBatch(batches.at(i), open);
        const QStringList &tail = batches.last();
        const bool tailLeft = std::any_of(tail.cbegin(), tail.cend(),
                                          [](const QString &line) { return !trimControl(line).isEmpty(); });
        if (tailLeft)
            m_reporter->setNotice(TailNotRunText);
        return;
    }
    setCommand(batches.first());
    if (open) {
        Query1->open();
    } else {
        m_reporter->setIndicator(Indicator::Fine);
        Query1->execute();
    }
}

void QueryRunner::setCommand(const QStringList &lines)
{
    Query1->clearCommand();
    for (const QString &line : lines)
        Query1->addLine(line);
}

void QueryRunner::ExecuteBatch(const QStringList &batch, bool open)
{
    QString message;
    try {
        setCommand(batch);
        if (open)
            Query1->open();
        else
            Query1->execute();
        m_reporter->setIndicator(Indicator::Fine);
        return;
    } catch (const db::DbError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    }
    m_reporter->beep();
    m_reporter->setIndicator(Indicator::Alarm);
    m_reporter->addErrorBlock(errorBlock(batch, message));
}

} // namespace query
