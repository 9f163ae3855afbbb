// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"

#include <QProcess>
#include <QtTest>

// tarnwell-query --live / --read-only: the runner's rules from the command line.
class tst_LiveScript : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the mode flags, the SQL passed with -q, and the expected exit status,
    // standard output and standard error. An err of "*" only requires standard error to be
    // non-empty.
    void run_data();
    void run();
    void fileWithCrLfAndGoLines();
    void usageErrors_data();
    void usageErrors();

private:
    // What one run of the command-line tool gave back.
    struct Result
    {
        // This is the process exit code, or -1 when the tool did not finish within 60 seconds.
        int status;
        QString out;
        QString err;
    };
    static Result tool(const QStringList &args);
};

tst_LiveScript::Result tst_LiveScript::tool(const QStringList &args)
{
    QProcess process;
    process.start(qEnvironmentVariable("TARNWELL_BINARY_DIR") + "/src/tarnwell-query", args);
    // waitForFinished also returns false when the process could not be started, so a missing
    // binary gives -1 and "did not finish" instead of stalling the suite.
    if (!process.waitForFinished(60000))
        return {-1, {}, "did not finish"};
    // Both streams are decoded as UTF-8, so the expected strings below compare as Unicode text.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void tst_LiveScript::run_data()
{
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Leading spaces and lowercase still count as a SELECT. The result set goes to standard output
    // as a header line and then the values, and the row count goes to standard error.
    QTest::newRow("read-only SELECT")
            << QStringList{"--read-only"} << "  select 7 AS a" << 0 << "a\n7\n" << "(1 row affected)\n";
    QTest::newRow("read-only refuses anything else")
            << QStringList{"--read-only"} << "EXEC sp_helpuser" << 1 << ""
            << "You may only produce a SELECT Query\n";
    QTest::newRow("without --live the read-only rule applies")
            << QStringList{} << "PRINT 'x'" << 1 << ""
            << "You may only produce a SELECT Query\n";
    // Read-only mode does not split on GO, so the whole text reaches the server and fails there.
    // Only the presence of the server's complaint is checked, not its wording.
    QTest::newRow("read-only sends GO lines to the server")
            << QStringList{"--read-only"} << "SELECT 1 AS x\nGO\nSELECT 2 AS y" << 1 << "" << "*";
    QTest::newRow("live: rows of every batch, the error in its place")
            << QStringList{"--live"}
            << "SELECT 1 AS a\nGO\nSELECT * FROM dbo.NoSuchTable\n  go\nSELECT 2 AS b\nGO\nSELECT 3 AS c"
            << 1 << "a\n1\n\nb\n2\n"
            << "(1 row affected)\nMsg 208, Level 16, Line 3\nInvalid object name 'dbo.NoSuchTable'.\n"
               "(1 row affected)\nThe lines after the last GO were not run.\n";
    // The script ends with GO, so nothing is left over and no "not run" note appears.
    QTest::newRow("live: a script not starting with SELECT executes its batches")
            << QStringList{"--live"} << "PRINT 'x'\nGO\nSELECT 1 AS a\nGO\n" << 0 << "a\n1\n"
            << "x\n(1 row affected)\n"; // executed, and still every result set is shown
    QTest::newRow("live with results: every batch opened")
            << QStringList{"--live", "--results"} << "PRINT 'x'\nSELECT 5 AS a\nGO\n" << 0
            << "a\n5\n" << "x\n(1 row affected)\n"; // the server's messages go to standard error
    // SUM over 1 and NULL gives 1, and the server adds a warning. In both modes that warning goes
    // to standard error.
    const QString nullSkipped = "SELECT SUM(v) AS s FROM (SELECT 1 AS v UNION ALL SELECT NULL) t";
    const QString warning =
            "Warning: Null value is eliminated by an aggregate or other SET operation.\n(1 row affected)\n";
    QTest::newRow("the server's warnings go to stderr") << QStringList{} << nullSkipped << 0 << "s\n1\n"
                                                          << warning;
    QTest::newRow("live: the server's warnings go to stderr") << QStringList{"--live"} << nullSkipped << 0
                                                                << "s\n1\n" << warning;
    // A single statement with no GO that fails still reports the server's message with its line,
    // and exits with 1.
    QTest::newRow("live single command failure")
            << QStringList{"--live"} << "UPDATE dbo.NoSuchTable SET a = 1" << 1 << ""
            << "Msg 208, Level 16, Line 1\nInvalid object name 'dbo.NoSuchTable'.\n";
}

void tst_LiveScript::run()
{
    QFETCH(QStringList, mode);
    QFETCH(QString, sql);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // The mode flags go after the connection and query arguments.
    const Result r = tool(QStringList{"-S", testserver::connectionString("Shop"), "-q", sql} + mode);
    QCOMPARE(r.out, out);
    if (err == "*")
        QVERIFY2(!r.err.isEmpty(), "the server's complaint");
    else
        QCOMPARE(r.err, err);
    QCOMPARE(r.status, status);
}

// The byte after "caf" is not valid UTF-8, yet the expected output reads "café" as UTF-8, so the
// tool must decode the file itself. The CRLF ends must not leave a carriage return in the output.
void tst_LiveScript::fileWithCrLfAndGoLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("script.sql");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("SELECT 'caf\xE9' AS w\r\nGO\r\n"); // a Windows-1252 file from an older tool
    file.close();
    // The file is closed before the tool starts, so its bytes are on disk.
    const Result r = tool({"-S", testserver::connectionString("Shop"), "-f", path, "--live"});
    QCOMPARE(r.err, QStringLiteral("(1 row affected)\n"));
    QCOMPARE(r.out, QString::fromUtf8("w\ncafé\n"));
    QCOMPARE(r.status, 0);
}

// Flag combinations the tool must reject as usage errors.
void tst_LiveScript::usageErrors_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::newRow("both modes") << QStringList{"--live", "--read-only"};
    QTest::newRow("results without live") << QStringList{"--results"};
    QTest::newRow("with another action") << QStringList{"--live", "--describe"};
}

void tst_LiveScript::usageErrors()
{
    QFETCH(QStringList, flags);
    // The connection string does not name the test server. The exit status 2 and the empty
    // standard output are expected from the flags alone.
    const Result r = tool(QStringList{"-S", "Data Source=x;", "-q", "SELECT 1"} + flags);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
}

// No GUI application is needed, because only a child process is started.
QTEST_GUILESS_MAIN(tst_LiveScript)
#include "tst_livescript.moc"
