// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliRunner.h"

#include "about/CommandLineInfo.h"

#include "cli/Benchmark.h"
#include "cli/CliExport.h"
#include "cli/ProfileCommands.h"
#include "cli/RowStream.h"

#include "core/FieldType.h"
#include "core/TextLines.h"
#include "core/ValueText.h"
#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/ForwardQuery.h"
#include "db/OdbcResultReader.h"
#include "db/ServerDiscovery.h"
#include "history/QueryFile.h"
#include "runner/MessageText.h"
#include "runner/QueryRunner.h"
#include "runner/ScriptRun.h"
#include "runner/StatementKind.h"
#include "scripting/DatabaseScript.h"
#include "scripting/ObjectName.h"
#include "scripting/ObjectScript.h"
#include "settings/BackendSettings.h"
#include "settings/ConnectionStrings.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace cli {

namespace {

// The column separator of every tab-separated line the command prints.
constexpr QChar kTab = QLatin1Char('\t');

// The full connection string the options name; throws DbError when it cannot be had.
QString connectionStringFor(const CliOptions &o)
{
    // For a profile, the text comes from profileConnStr, and only -d is applied on top.
    // Options.password is not applied on this path.
    if (!o.profiles.profile.isEmpty()) {
        // The profile's password is already in it, from outside the command line or the keyring.
        const QString text = profileConnStr(o);
        return o.database.isEmpty() ? text : connection::ConnectionStrings::withDatabase(text, o.database);
    }
    QString text = o.connectionString;
    // A settings file's connection string replaces the -S text; the parser refuses giving both.
    if (!o.iniPath.isEmpty()) {
        // A missing settings file becomes a DbError, so run() reports it like any database failure
        // and exits with 1.
        if (!QFileInfo::exists(o.iniPath))
            throw db::DbError(QStringLiteral("The settings file %1 does not exist.").arg(o.iniPath));
        connection::BackendSettings settings;
        text = settings.readBackendConnStr(o.iniPath);
    }
    // The database is set first and the password second, each one replacing its own key in the
    // text.
    if (!o.database.isEmpty())
        text = connection::ConnectionStrings::withDatabase(text, o.database);
    // The check is on null, not on empty: an empty password from standard input still replaces the
    // stored one.
    if (!o.password.isNull())
        text = connection::ConnectionStrings::withPassword(text, o.password);
    return text;
}

// How long a command may run: --timeout, else the settings file's CommandTimeout.
int commandTimeoutFor(const CliOptions &o)
{
    // --timeout wins whenever it was given, 0 included. Otherwise the value is the CommandTimeout
    // of a default BackendSettings, updated from the settings file when --ini is given.
    if (o.timeout >= 0)
        return o.timeout;
    connection::BackendSettings settings;
    if (!o.iniPath.isEmpty())
        settings.readBackendConnStr(o.iniPath);
    return settings.CommandTimeout;
}

// The text for the paths that open a DataSet directly: -f is read as UTF-8 with CRLF turned into
// LF. Other paths read their text through programText instead.
QString commandText(const CliOptions &o)
{
    if (o.sqlFile.isEmpty())
        return o.sql;
    QFile file(o.sqlFile);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Cannot read %1: %2").arg(o.sqlFile, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QLocale localeFor(const CliOptions &o)
{
    return o.locale.isEmpty() ? QLocale::c() : QLocale(o.locale);
}

// A query file as the program reads it (UTF-8, else Windows-1252), or the -q text.
QString programText(const CliOptions &o)
{
    // Turns a query-file failure into a DbError, so that run()'s single handler reports it.
    try {
        if (!o.sqlFile.isEmpty())
            return history::readQueryFile(o.sqlFile);
    } catch (const history::QueryFileError &e) {
        throw db::DbError(QString::fromLocal8Bit(e.what()));
    }
    return o.sql;
}

// The program's read-only "Execute SQL" (one SELECT, "GO" lines part of the command), with the
// rows printed as they arrive instead of kept: the same refusal, errors and text as
// query::runScript over a data set and writeRows.
int printSelect(db::Connection &connection, const CliOptions &o, QTextStream &out, QTextStream &err)
{
    const QString text = programText(o);
    if (!query::isSingleSelect(text)) {
        err << query::QueryRunner::RefusalText << '\n';
        return 1;
    }
    const int timeoutSeconds = commandTimeoutFor(o);
    // As in the program's read-only run, nothing the statement does stays: the transaction is
    // rolled back once the rows are read (or, on a failure, when the connection closes).
    connection.beginTransaction();
    db::ForwardQuery query(connection);
    // Flushes text still held in the stream before bytes go straight to its device, so the two
    // cannot come out of order.
    out.flush();
    QIODevice *device = out.device();
    // Rows go to the stream's device. When the stream writes into a QString instead, they are
    // appended to it as UTF-8; with neither, nothing is written.
    const auto write = [&out, device](const char *data, size_t size) {
        if (device)
            device->write(data, static_cast<qint64>(size));
        else if (QString *string = out.string())
            string->append(QString::fromUtf8(data, static_cast<qsizetype>(size)));
    };
    // The server's messages go to the error stream as they come, as in a live run; an error
    // told so is not told again.
    bool toldError = false;
    query.setListener([&err, &toldError](const db::BatchItem &item) {
        if (item.kind == db::BatchItem::Kind::Message) {
            // Once any error message has been printed, the flag stays set for the rest of the run.
            toldError = toldError || item.message.isError();
            for (const QString &line : query::messageLines(item.message))
                err << line << '\n';
        } else if (item.kind == db::BatchItem::Kind::RowsAffected) {
            err << query::rowsAffectedText(item.rows) << '\n';
        }
        err.flush();
    });
    try {
        // Re-joins the text's lines with plain line feeds before sending it. Returning false means
        // the statement gave no result set, which is reported as an error.
        if (!query.open(core::splitLines(text).join(QLatin1Char('\n')), timeoutSeconds))
            throw db::DbError(QStringLiteral("The command did not return a result set."));
        streamRows(query, localeFor(o), o.raw, write);
        query.close();
    } catch (const db::DbError &e) {
        // The rows that came before the error are out, as they would be in a live run.
        if (auto *file = qobject_cast<QFileDevice *>(device))
            file->flush();
        // The server's own error message has already been printed by the listener, so only the
        // exit status is returned, unless db::isStopped reports the error.
        if (toldError && !db::isStopped(e))
            return 1;
        // HYT00 is the ODBC SQLSTATE for a timeout. The message is replaced with one naming the
        // limit in seconds, and the native error and state are kept.
        if (e.sqlState() == QLatin1String("HYT00"))
            throw db::DbError(QStringLiteral("Query timeout expired: the command ran longer than %1 seconds.")
                                  .arg(timeoutSeconds),
                              e.nativeError(), e.sqlState());
        throw;
    }
    // Rolls back once every row has been read, so nothing the SELECT did stays.
    connection.rollbackTransaction();
    if (auto *file = qobject_cast<QFileDevice *>(device))
        file->flush();
    return 0;
}

} // namespace

// Escapes the four characters that would break the line format. For example, "a<TAB>b" becomes
// "a\tb" as four characters.
QString escapedValue(const QString &value)
{
    // Scans to the first character that needs escaping. A value without one is returned unchanged,
    // with no new string built.
    qsizetype i = 0;
    while (i < value.size() && value.at(i) != kTab && value.at(i) != QLatin1Char('\r')
           && value.at(i) != QLatin1Char('\n') && value.at(i) != QLatin1Char('\\'))
        ++i;
    if (i == value.size())
        return value;
    // The clean prefix is copied once. The reserve allows for a few of the escapes, each of which
    // turns one character into two.
    QString out = value.left(i);
    out.reserve(value.size() + 8);
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == kTab)
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else
            out += c;
    }
    return out;
}

// Prints one header line and then one tab-separated line per record. Column names are escaped like
// values unless raw is set.
void writeRows(db::DataSet &set, const QLocale &locale, QTextStream &out, bool raw)
{
    const auto shown = [raw](const QString &text) { return raw ? text : escapedValue(text); };
    QStringList header;
    for (const db::Field &f : set.fields())
        header.append(shown(f.name));
    out << header.join(kTab) << '\n';
    const int columns = set.fieldCount();
    QStringList values;
    for (int row = 0; row < set.recordCount(); ++row) {
        values.clear();
        for (int c = 0; c < columns; ++c) {
            // A null cell prints as an empty field, so null and an empty string look the same in
            // the output.
            values.append(set.isNull(row, c)
                              ? QString()
                              : shown(core::valueText(set.value(row, c), set.field(c).type, locale)));
        }
        out << values.join(kTab) << '\n';
    }
}

// Prints the same format from a copied result instead of an open DataSet. An invalid QVariant from
// storedCellValue stands for null and prints as an empty field.
void writeResult(const db::ResultCopy &rows, const QLocale &locale, QTextStream &out, bool raw)
{
    const auto shown = [raw](const QString &text) { return raw ? text : escapedValue(text); };
    QStringList header;
    for (const db::Field &f : rows.fields)
        header.append(shown(f.name));
    out << header.join(kTab) << '\n';
    const int columns = static_cast<int>(rows.fields.size());
    QStringList values;
    for (int row = 0; row < rows.store.rowCount(); ++row) {
        values.clear();
        for (int c = 0; c < columns; ++c) {
            const QVariant value = db::storedCellValue(rows.store, row, c, rows.types.at(c));
            values.append(value.isValid() ? shown(core::valueText(value, rows.fields.at(c).type, locale))
                                          : QString());
        }
        out << values.join(kTab) << '\n';
    }
}

// Prints one line per column with its name, type text and data size. There is no header line, and
// names are printed unescaped.
void writeFieldDescriptions(const db::DataSet &set, QTextStream &out)
{
    for (const db::Field &f : set.fields())
        out << f.name << kTab << core::fieldTypeText(f.type) << kTab << f.dataSize << '\n';
}

// --script-object to standard output, --script-database to -o (written aside and renamed, so a
// failed script leaves the file as it was).
int writeScript(db::Connection &connection, const CliOptions &o, QTextStream &out)
{
    if (o.action == CliAction::ScriptObject) {
        // Create stays the form if the word does not parse, though parseArguments has already
        // refused unknown words.
        scripting::ScriptForm form = scripting::ScriptForm::Create;
        scripting::formFromWord(o.scriptForm, &form);
        const scripting::ObjectName name = scripting::parseObjectName(o.scriptObject);
        // An empty parsed name means the text was not of the form schema.object, and it is
        // reported as an error.
        if (name.name.isEmpty())
            throw db::DbError(QStringLiteral("Unknown object %1: not a name of the form schema.object.").arg(o.scriptObject));
        out << scripting::scriptObject(&connection, name, form);
        return 0;
    }
    // The whole database script is built in memory before any of it is written.
    const QString text = scripting::scriptDatabase(&connection);
    if (o.output == QLatin1String("-")) {
        out << text;
        return 0;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so any failure
    // leaves an existing file as it was.
    QSaveFile file(o.output);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw db::DbError(QStringLiteral("Cannot write %1: %2").arg(o.output, file.errorString()));
    return 0;
}

// Actions that need no database connection are handled first. Export opens its own connection, and
// the remaining actions share the one opened here. Every DbError becomes a message on err and exit
// status 1.
int run(const CliOptions &o, QTextStream &out, QTextStream &err)
{
    try {
        switch (o.action) {
        case CliAction::Help:
            out << usageText();
            return 0;
        case CliAction::Version:
            out << about::CommandLineInfo::versionLine(QStringLiteral("tarnwell-query")) << '\n';
            return 0;
        case CliAction::ConnectionString:
            out << connection::ConnectionStrings::maskPassword(connectionStringFor(o)) << '\n';
            return 0;
        case CliAction::ListProfiles:
        case CliAction::SaveProfile:
        case CliAction::DeleteProfile:
            return runProfileAction(o, out, err);
        case CliAction::Servers: {
            db::DiscoveryOptions discovery;
            if (!o.iniPath.isEmpty()) {
                connection::BackendSettings settings;
                settings.readBackendConnStr(o.iniPath);
                discovery = settings.discoveryOptions();
            }
            QStringList names;
            db::listAvailableSqlServers(names, discovery);
            for (const QString &name : names)
                out << name << '\n';
            return 0;
        }
        default:
            break;
        }

        if (o.action == CliAction::Export) {
            const QString text = programText(o);
            // Flushes buffered output before the export writes through its own file handle, which
            // may also be standard output.
            out.flush();
            return runExport(o, connectionStringFor(o), text, err);
        }

        db::Connection connection;
        connection.setConnectionString(connectionStringFor(o));
        connection.setLoginPrompt(false);
        if (o.action == CliAction::Databases) {
            out << "CATALOG_NAME\n";
            for (const QString &name : connection.catalogs())
                out << name << '\n';
            return 0;
        }
        if (o.action == CliAction::ScriptObject || o.action == CliAction::ScriptDatabase)
            return writeScript(connection, o, out);
        if (o.action == CliAction::Tables) {
            out << "TABLE_SCHEMA\tTABLE_NAME\tTABLE_TYPE\n";
            for (const db::TableInfo &t : connection.tables())
                out << t.schema << kTab << t.name << kTab << t.type << '\n';
            return 0;
        }
        // A plain query follows the program's read-only rule unless --live asks for a script.
        if (o.action == CliAction::Query && !o.live && !o.bench)
            return printSelect(connection, o, out, err);
        // This is reached with --live, or with --read-only together with --bench.
        const bool runAsProgram = o.live || o.readOnly;
        if (runAsProgram) {
            RunSettings settings;
            settings.FAlive = o.live;
            settings.FResult = o.results;
            const QString text = programText(o);
            db::DataSet query(&connection);
            query.command().setTimeout(commandTimeoutFor(o));
            const QLocale locale = localeFor(o);
            // Counts the result sets printed so far, so that a blank line goes only between two of
            // them, never before the first.
            int resultSets = 0; // a blank line goes between two result sets
            const auto separate = [&out, &resultSets] {
                if (resultSets++ > 0)
                    out << '\n';
            };
            // Each result set arrives either as a live DataSet or as a copied result, and both
            // print the same way. Standard output is flushed after each set so it keeps pace with
            // the messages on err.
            return query::runScript(
                    query, text, settings, err,
                    [&](db::DataSet &rows) {
                        separate();
                        writeRows(rows, locale, out, o.raw);
                        out.flush();
                    },
                    [&](const db::ResultCopy &rows) {
                        separate();
                        writeResult(rows, locale, out, o.raw);
                        out.flush();
                    });
        }
        // This path serves --describe and --bench when they run without --live or --read-only.
        db::DataSet set(&connection);
        set.command().setTimeout(commandTimeoutFor(o));
        set.command().setText(commandText(o));
        if (o.bench) {
            runBenchmark(set, out);
            return 0;
        }
        // A command that returns no rows has still run: nothing is printed, and the exit status is
        // 0.
        if (!set.openIfRows())
            return 0; // a command without rows has run
        if (o.action == CliAction::Describe)
            writeFieldDescriptions(set, out);
        else
            writeRows(set, localeFor(o), out, o.raw);
        return 0;
    } catch (const db::DbError &e) {
        // Rows already buffered are flushed before the error message, so the output shows
        // everything that came before the failure.
        out.flush();
        err << e.message() << '\n';
        return 1;
    }
}

} // namespace cli
