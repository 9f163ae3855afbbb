// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "export/ExportWriter.h"
#include "export/RowSource.h"
#include "export/ScriptTableName.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// tarnwell-query --export: rows streamed from the server into a file, as a separate process.
class TestCliExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void streamedEqualsInProgram_data();
    void streamedEqualsInProgram();
    void scriptTableNames_data();
    void scriptTableNames();
    void failures_data();
    void failures();
    void interruptLeavesEarlierFile();

private:
    // status is the exit code, or -1 when the process did not exit normally. out holds raw
    // standard-output bytes, and err holds standard error decoded as UTF-8.
    struct Result
    {
        int status = -1;
        QByteArray out;
        QString err;
    };
    // The binary is found under the build directory named by TARNWELL_BINARY_DIR.
    static QString tool() { return qEnvironmentVariable("TARNWELL_BINARY_DIR") + "/src/tarnwell-query"; }
    Result run(const QStringList &arguments);
    QByteArray read(const QString &path) const;
    // Holds -S and the Shop connection string. It is set in initTestCase and put before every
    // argument list in run.
    QStringList m_connect;
    // One temporary directory for the whole test case, removed when the object is destroyed.
    // Outputs are named by format number.
    QTemporaryDir m_dir;
};

// Waits up to 120 s. On a timeout it kills the process and waits again, so the exit status and
// pipes can still be read.
TestCliExport::Result TestCliExport::run(const QStringList &arguments)
{
    QProcess p;
    p.start(tool(), m_connect + arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    // A crash or kill yields -1, which stays apart from the tool's own codes 0, 1 and 2.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// A file that cannot be opened reads as "<missing>", so a comparison fails with a visible value
// instead of matching an empty file.
QByteArray TestCliExport::read(const QString &path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void TestCliExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_connect = QStringList{"-S", testserver::connectionString(QStringLiteral("Shop"))};
}

// format indexes the names list in streamedEqualsInProgram: 0 is line, 1 comma, 2 quoted-comma, 3
// tab, 4 bar, 5 ms-sql, 6 ib-sql and 7 fb-sql.
void TestCliExport::streamedEqualsInProgram_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("format");
    // 3000 rows cross three block fetches; the nvarchar(max) notes take the row-by-row path.
    const QString blocks = "SELECT c.CustomerID, c.Name, c.CreditLimit, c.CreatedAt, o.OrderID FROM dbo.Customers c "
                           "CROSS JOIN dbo.Orders o WHERE o.OrderID < 1010 ORDER BY c.CustomerID, o.OrderID";
    const QString longColumns = "SELECT o.*, c.City FROM dbo.Orders o CROSS JOIN dbo.Customers c "
                                "WHERE c.CustomerID <= 3 ORDER BY o.OrderID, c.CustomerID";
    QTest::newRow("comma, blocks") << blocks << QStringList{"--headers"} << 1;
    QTest::newRow("line, long columns") << longColumns << QStringList{"--headers"} << 0;
    QTest::newRow("quoted comma, German") << blocks << QStringList{"--locale", "de_DE"} << 2;
    QTest::newRow("tab, long columns") << longColumns << QStringList{} << 3;
    QTest::newRow("bar") << "SELECT * FROM [Members]" << QStringList{"--headers"} << 4;
    QTest::newRow("MS SQL, every type") << "SELECT * FROM [dbo].[AllTypes] ORDER BY id"
                                        << QStringList{"--delete-from", "--quoted-identifiers"} << 5;
    QTest::newRow("IB SQL UPDATE") << "SELECT * FROM [Members]" << QStringList{"--update-script"} << 6;
    QTest::newRow("FB SQL, accents") << "SELECT * FROM [Members]" << QStringList{"--replace-accents"} << 7;
}

// The tool's file must equal, byte for byte, what writeExport produces from a DataSet opened on
// the same query with matching options.
void TestCliExport::streamedEqualsInProgram()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, options);
    QFETCH(int, format);
    const QString path = m_dir.filePath(QStringLiteral("out%1.txt").arg(format));
    const QStringList names{"line", "comma", "quoted-comma", "tab", "bar", "ms-sql", "ib-sql", "fb-sql"};
    // The format is given by name here and by number in the standard-output run below, so both
    // spellings are exercised.
    const Result r = run(QStringList{"-q", sql, "--export", names.at(format), "-o", path} + options);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString()); // no progress line when standard error is not a terminal

    // The same rows opened in a data set and written by the program's writer.
    db::Connection connection;
    connection.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    db::DataSet set(&connection);
    set.command().setText(sql);
    set.open();
    exporting::ExportOptions o;
    o.format = format;
    // Each option is derived from the same command-line flags, so both sides format the rows
    // alike.
    o.headers = options.contains("--headers");
    o.deleteFrom = options.contains("--delete-from");
    o.updateScript = options.contains("--update-script");
    o.quotedIdentifiers = options.contains("--quoted-identifiers");
    o.replaceAccents = options.contains("--replace-accents");
    // A German locale is used only in the row that passes --locale de_DE. Every other row uses the
    // C locale.
    o.locale = options.contains("de_DE") ? QLocale("de_DE") : QLocale::c();
    // Every script query here reads one table, which names it.
    const QString table = sql.contains("AllTypes") ? "AllTypes" : "Members";
    // The writer needs the script's table name supplied, while the tool works its own out from the
    // query.
    o.tableName = exporting::scriptTableNameOf("dbo", table, format);
    // Collects every write in memory, so the program's output can be compared with the tool's
    // file.
    struct Sink : exporting::ByteSink
    {
        QByteArray bytes;
        void write(const char *data, qsizetype size) override { bytes.append(data, size); }
    } sink;
    exporting::DataSetRowSource rows(set);
    exporting::writeExport(rows, o, sink);
    const QByteArray streamed = read(path);
    // More than 40 bytes rules out both sides matching merely because both are empty or nearly so.
    QVERIFY(sink.bytes.size() > 40);
    // Sizes go through QCOMPARE, which prints both numbers. The full content check is a plain
    // QVERIFY.
    QCOMPARE(streamed.size(), sink.bytes.size());
    QVERIFY(streamed == sink.bytes);

    // Standard output takes the same bytes.
    const Result toStdout = run(QStringList{"-q", sql, "--export", QString::number(format), "-o", "-"} + options);
    QCOMPARE(toStdout.status, 0);
    QVERIFY(toStdout.out == sink.bytes);
}

// For ms-sql scripts, a plain base table becomes [DBO].[MEMBERS]. Rows from several tables take
// the first bracketed name, and --table supplies one when the query names none. A query naming no
// table exits with 2.
void TestCliExport::scriptTableNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("base table without brackets")
        << "SELECT ID, Name FROM dbo.Members WHERE ID = 1" << QStringList{} << 0
        << "INSERT INTO [DBO].[MEMBERS] (ID, Name)";
    QTest::newRow("first bracketed name when rows come from several tables")
        << "SELECT m.ID, r.Name FROM [Members] m JOIN sales.Regions r ON r.RegionID = m.ID" << QStringList{} << 0
        << "INSERT INTO [MEMBERS] (ID, Name)";
    QTest::newRow("--table when the query names none")
        << "SELECT 1 AS a, 'x' AS b" << QStringList{"--table", "sales.Totals"} << 0
        << "INSERT INTO [SALES].[TOTALS] (a, b)";
    // An empty firstLine marks the row whose check is the error message.
    QTest::newRow("no table at all") << "SELECT 1 AS a, 'x' AS b" << QStringList{} << 2 << "";
}

void TestCliExport::scriptTableNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, options);
    // The first line of the script, split at CRLF, is the INSERT header carrying the table and
    // column names.
    const Result r = run(QStringList{"-q", sql, "--export", "ms-sql", "-o", "-"} + options);
    QTEST(r.status, "status");
    QFETCH(QString, firstLine);
    // An empty expected line switches the check to the standard-error message.
    if (firstLine.isEmpty())
        QCOMPARE(r.err, "The query does not name its table: give the script's table with --table NAME.\n");
    else
        QCOMPARE(QString::fromUtf8(r.out).section("\r\n", 0, 0), firstLine);
}

// Status 2 marks argument errors, and status 1 marks failures of the query or of the output.
// message is matched as a prefix of standard error.
void TestCliExport::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // the start of standard error
    const QString members = "SELECT * FROM [Members]";
    QTest::newRow("unknown format") << QStringList{"-q", members, "--export", "csv", "-o", "x"} << 2
                                    << "Unknown export format: csv";
    // Numbers name formats, as the standard-output run in streamedEqualsInProgram shows, but 8 is
    // not among the file formats 0 to 7.
    QTest::newRow("clipboard code") << QStringList{"-q", members, "--export", "8", "-o", "x"} << 2
                                    << "Unknown export format: 8";
    QTest::newRow("no output") << QStringList{"-q", members, "--export", "tab"} << 2 << "--export needs -o FILE";
    QTest::newRow("option without --export") << QStringList{"-q", members, "--headers"} << 2
                                             << "-o and the export options need --export FORMAT.";
    QTest::newRow("with --live") << QStringList{"-q", members, "--export", "tab", "-o", "x", "--live"} << 2
                                 << "--export runs one SELECT";
    QTest::newRow("not a SELECT") << QStringList{"-q", "DELETE FROM dbo.Members", "--export", "tab", "-o", "-"} << 1
                                  << "You may only produce a SELECT Query";
    QTest::newRow("server error") << QStringList{"-q", "SELECT * FROM dbo.NoSuchTable", "--export", "tab", "-o", "-"}
                                  << 1 << "Invalid object name";
    QTest::newRow("UPDATE script of one column")
        << QStringList{"-q", "SELECT ID FROM [Members]", "--export", "ms-sql", "--update-script", "-o", "-"} << 1
        << "No UPDATE statements were written";
    // On Linux /dev/full opens but fails every write, which yields the disk-full message.
    QTest::newRow("full device") << QStringList{"-q", members, "--export", "comma", "-o", "/dev/full"} << 1
                                 << "Writing the file \"/dev/full\" failed: Disk full";
    QTest::newRow("missing folder")
        << QStringList{"-q", members, "--export", "comma", "-o", "/nonexistent-folder/out.asc"} << 1
        << "Creating the file \"/nonexistent-folder/out.asc\" failed: File not found";
}

// Whenever the tool fails with 1, nothing may have reached standard output, not even for -o -.
void TestCliExport::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Result r = run(arguments);
    QTEST(r.status, "status");
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    if (r.status == 1)
        QCOMPARE(r.out, QByteArray());
}

// SIGINT during a long export must end with exit code 1 and an "Interrupted:" message. It must
// leave the earlier file untouched and remove the temporary file.
void TestCliExport::interruptLeavesEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.asc");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\r\n");
    earlier.close();

    QProcess p;
    p.start(tool(), m_connect + QStringList{"-q",
                                           "SELECT c.*, o.* FROM dbo.Customers c CROSS JOIN dbo.Orders o",
                                           "--export", "comma", "-o", path});
    // The temporary file shows that the export is under way.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 2, 30000);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    // Allows up to 60 s for the tool to notice the signal and clean up.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).startsWith("Interrupted:"));
    QCOMPARE(read(path), QByteArray("earlier\r\n"));
    // QDir::Hidden makes dot-named files count too, so only big.asc may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.asc"});
}

// A GUI-less main suffices, because these tests start processes and open connections but show no
// widgets.
QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_export.moc"
