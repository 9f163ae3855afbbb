// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/ScriptRun.h"

#include "db/DataSet.h"
#include "db/DbError.h"
#include "runner/QueryRunner.h"

#include <QObject>
#include <QTextStream>

namespace query {

namespace {

// The error window and the refusal box become lines on the error stream.
class StreamRunReporter : public RunReporter
{
public:
    explicit StreamRunReporter(QTextStream &err) : m_err(err) {}

    bool failed = false;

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
    void addMessages(const QStringList &messages) override
    {
        for (const QString &message : messages)
            m_err << message << '\n';
    }
    void addErrorBlock(const QStringList &lines) override
    {
        failed = true;
        for (const QString &line : lines)
            m_err << line << '\n';
    }

private:
    QTextStream &m_err;
};

} // namespace

int runScript(db::DataSet &query, const QString &text, const RunSettings &settings,
              QTextStream &err, const std::function<void(db::DataSet &)> &rowsOpened)
{
    StreamRunReporter reporter(err);
    QueryRunner runner(&query, &reporter);
    const QMetaObject::Connection hook = QObject::connect(
            &query, &db::DataSet::opened, &query, [&query, &rowsOpened] {
                if (rowsOpened)
                    rowsOpened(query);
            });
    int status = 0;
    try {
        runner.run(text, settings);
    } catch (const db::DbError &e) {
        err << e.message() << '\n';
        status = 1;
    } catch (const std::exception &e) {
        err << QString::fromLocal8Bit(e.what()) << '\n';
        status = 1;
    }
    QObject::disconnect(hook);
    err.flush();
    return reporter.failed ? 1 : status;
}

} // namespace query
