// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliExport.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ForwardQuery.h"
#include "db/ResultSource.h"
#include "export/ExportFile.h"
#include "export/ExportWriter.h"
#include "export/ForwardRowSource.h"
#include "export/ScriptTableName.h"
#include "runner/QueryRunner.h"
#include "runner/StatementKind.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = 1;
}

// Ctrl+C and a polite kill end the export between two records instead of killing the process
// half-way; the previous handlers come back when the export is over.
class InterruptGuard
{
public:
    InterruptGuard()
    {
        interrupted = 0;
        m_int = std::signal(SIGINT, onInterrupt);
        m_term = std::signal(SIGTERM, onInterrupt);
    }
    ~InterruptGuard()
    {
        std::signal(SIGINT, m_int);
        std::signal(SIGTERM, m_term);
    }
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;

private:
    void (*m_int)(int);
    void (*m_term)(int);
};

// "1234567 rows written, 812345 rows/s", rewritten in place twice a second.
class ProgressLine
{
public:
    explicit ProgressLine(bool shown) : m_shown(shown) { m_clock.start(); }
    void step()
    {
        ++m_rows;
        if (m_shown && m_clock.elapsed() - m_last >= 500)
            print(false);
    }
    void finish()
    {
        if (m_shown)
            print(true);
    }

private:
    void print(bool last)
    {
        m_last = m_clock.elapsed();
        const double seconds = qMax<qint64>(m_last, 1) / 1000.0;
        std::fprintf(stderr, "\r%lld rows written, %.0f rows/s%s", static_cast<long long>(m_rows),
                     static_cast<double>(m_rows) / seconds, last ? "\n" : "");
        std::fflush(stderr);
    }

    bool m_shown;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_rows = 0;
};

// The scripts' table: --table when given, else the result's one base table, else the first
// bracketed name of the query; empty when none of them names one.
QString tableNameFor(const CliOptions &o, const QString &connectionString, const QString &sql,
                     const QList<db::Field> &fields)
{
    if (!o.table.trimmed().isEmpty())
        return exporting::scriptTableNameFromUser(o.table, o.exportFormat);
    // The streaming statement holds the first connection's results: ask on a second one.
    db::Connection describer;
    describer.setConnectionString(connectionString);
    describer.setLoginPrompt(false);
    const db::ResultSource source = db::describeResultSource(&describer, sql, fields);
    if (!source.table.isEmpty())
        return exporting::scriptTableNameOf(source.schema, source.table, o.exportFormat);
    return exporting::ScriptTableName(sql, o.exportFormat);
}

} // namespace

int runExport(const CliOptions &o, const QString &connectionString, const QString &sql, QTextStream &err)
{
    if (!query::isSingleSelect(sql)) {
        err << query::QueryRunner::RefusalText << '\n';
        return 1;
    }
    db::Connection connection;
    connection.setConnectionString(connectionString);
    connection.setLoginPrompt(false);
    // As in the program's read-only runs, nothing the statement does stays: the transaction is
    // rolled back (at the latest when the connection closes) after the rows are read.
    connection.beginTransaction();
    db::ForwardQuery query(connection);
    if (!query.open(sql, qMax(0, o.timeout))) {
        err << "The query returned no rows to export.\n";
        return 1;
    }

    exporting::ExportOptions options;
    options.format = o.exportFormat;
    options.headers = o.headers;
    options.deleteFrom = o.deleteFrom;
    options.updateScript = o.updateScript;
    options.quotedIdentifiers = o.quotedIdentifiers;
    options.replaceAccents = o.replaceAccents;
    options.locale = o.locale.isEmpty() ? QLocale::c() : QLocale(o.locale);
    if (exporting::isScriptFormat(o.exportFormat)) {
        if (o.updateScript) {
            const QString problem = exporting::updateScriptProblem(static_cast<int>(query.fields().size()));
            if (!problem.isEmpty()) {
                err << problem << '\n';
                return 1;
            }
        }
        options.tableName = tableNameFor(o, connectionString, sql, query.fields());
        if (options.tableName.isEmpty()) {
            err << "The query does not name its table: give the script's table with --table NAME.\n";
            return 2;
        }
    }

    exporting::ExportFile file(o.output);
    InterruptGuard guard;
    ProgressLine progress(::isatty(STDERR_FILENO) == 1);
    try {
        file.open();
        exporting::ForwardRowSource rows(query);
        const exporting::ExportSummary summary =
            exporting::writeExport(rows, options, file, [&] {
                if (interrupted)
                    return true;
                progress.step();
                return false;
            });
        progress.finish();
        if (summary.stopped) {
            file.discard();
            query.cancel();
            err << "Interrupted: " << (o.output == QLatin1String("-") ? QStringLiteral("the output is incomplete.")
                                                                      : QStringLiteral("%1 was left as it was.").arg(o.output))
                << '\n';
            return 1;
        }
        query.close();
        connection.rollbackTransaction();
        file.commit();
    } catch (const exporting::ExportError &e) {
        progress.finish();
        query.cancel();
        err << e.message() << '\n';
        return 1;
    } catch (const db::DbError &e) {
        progress.finish();
        file.discard();
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace cli
