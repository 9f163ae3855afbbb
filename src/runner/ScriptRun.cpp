// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/ScriptRun.h"

#include "db/BlockingCall.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "runner/MessageText.h"
#include "runner/QueryRunner.h"

#include <QObject>
#include <QTextStream>

#include <utility>

namespace query {

namespace {

// The error window and the refusal box become lines on the error stream, and the Messages tab
// the same lines; result sets other than the data set's go to resultRead. What comes after the
// data set's own result waits until its rows are out.
class StreamRunReporter : public RunReporter
{
public:
    StreamRunReporter(QTextStream &err, const std::function<void(const db::ResultCopy &)> &resultRead)
        : m_err(err), m_resultRead(resultRead)
    {
    }

    bool failed = false;
    bool toldError = false; // an error reached err as a server message

    void setRecordsText(const QString &) override {}
    void setIndicator(Indicator) override {}
    void beep() override {}
    void refuse(const QString &message) override
    {
        failed = true;
        m_err << message << '\n';
    }
    void clearErrors() override {}
    void setNotice(const QString &text) override
    {
        if (!text.isEmpty())
            m_err << text << '\n';
    }
    void addNote(const QString &text) override { m_err << text << '\n'; }
    void addErrorBlock(const QStringList &lines) override
    {
        failed = true;
        rowsWritten(); // the batch failed: no rows of it come
        if (!std::exchange(toldError, false)) // else its message is out already
            for (const QString &line : lines)
                m_err << line << '\n';
    }
    void addOutput(const db::BatchItem &item) override
    {
        if (item.earlierBatch)
            return; // printed when that batch opened
        if (item.replacesKept) { // the batch failed after its rows: they come in their place
            m_holding = false;
            write(item);
            rowsWritten();
            return;
        }
        if (m_holding)
            m_held.append(item);
        else
            write(item);
    }

    // The data set's rows are out: what came after them follows.
    void rowsWritten()
    {
        m_holding = false;
        const QList<db::BatchItem> held = std::exchange(m_held, {});
        for (const db::BatchItem &item : held)
            addOutput(item);
    }

private:
    void write(const db::BatchItem &item)
    {
        switch (item.kind) {
        case db::BatchItem::Kind::Message:
            if (item.message.isError())
                failed = toldError = true;
            for (const QString &line : messageLines(item.message))
                m_err << line << '\n';
            break;
        case db::BatchItem::Kind::RowsAffected:
            m_err << rowsAffectedText(item.rows) << '\n';
            break;
        case db::BatchItem::Kind::ResultSet:
            m_err.flush();
            if (!item.result)
                m_holding = true;
            else if (m_resultRead)
                m_resultRead(*item.result);
            break;
        }
    }

    QTextStream &m_err;
    std::function<void(const db::ResultCopy &)> m_resultRead;
    bool m_holding = false;
    QList<db::BatchItem> m_held;
};

} // namespace

int runScript(db::DataSet &query, const QString &text, const RunSettings &settings, QTextStream &err,
              const std::function<void(db::DataSet &)> &rowsOpened,
              const std::function<void(const db::ResultCopy &)> &resultRead)
{
    StreamRunReporter reporter(err, resultRead);
    QueryRunner runner(&query, &reporter);
    const QMetaObject::Connection hook = QObject::connect(
            &query, &db::DataSet::opened, &query, [&query, &rowsOpened, &reporter, &err] {
                err.flush();
                if (rowsOpened)
                    rowsOpened(query);
                reporter.rowsWritten();
            });
    int status = 0;
    try {
        runner.run(text, settings);
    } catch (const db::DbError &e) {
        reporter.rowsWritten();
        if (!reporter.toldError || db::isStopped(e))
            err << e.message() << '\n';
        status = 1;
    } catch (const std::exception &e) {
        reporter.rowsWritten();
        err << QString::fromLocal8Bit(e.what()) << '\n';
        status = 1;
    }
    QObject::disconnect(hook);
    reporter.rowsWritten(); // a batch that failed after its rows leaves nothing held back
    err.flush();
    return reporter.failed ? 1 : status;
}

} // namespace query
