// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/QueryToolRun.h"
#include "common/TestServer.h"
#include "common/ScratchDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// tarnwell-query run as a separate process against the test server.
class TestQueryTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsRowsWithHeader();
    void describesFields();
    void describesSampleAllTypes();
    void localeFormatsValues_data();
    void localeFormatsValues();
    void readsSqlFile();
    void serverErrorExitsWithOne();
    void passwordFromOutsideTheCommandLine_data();
    void passwordFromOutsideTheCommandLine();
    void commandTimeout_data();
    void commandTimeout();
    void readOnlyRefusesMoreThanOneStatement_data();
    void readOnlyRefusesMoreThanOneStatement();
    void readOnlyLeavesNothingBehind_data();
    void readOnlyLeavesNothingBehind();
    void errorAfterRowsFails_data();
    void errorAfterRowsFails();
    void valuesWithLineBreaksAreEscaped();
    void fixedPointValuesKeepEveryDigit();
    void usageErrorsExitWithTwo_data();
    void usageErrorsExitWithTwo();
    void settingsFile();
    void schemaRowsets();
    void liveScriptPrintsEverything_data();
    void liveScriptPrintsEverything();
    void scriptsObjectsAndTheDatabase();

private:
    using Result = QueryToolResult;
    Result run(const QStringList &arguments, const QStringList &environment = {},
               const QByteArray &input = QByteArray());
    // The scratch database named DalCli. Its connectionString() and name() are used by almost
    // every test, and initTestCase fills it with tables.
    ScratchDatabase m_database{QStringLiteral("DalCli")};
    // The table initTestCase creates. Queries format it in through %1, so renaming it here renames
    // it everywhere except the literal dbo.Things in the read-only cases.
    QString m_table;
    // Holds the .sql and .ini files the tests write. initTestCase stops the run if the directory
    // could not be made.
    QTemporaryDir m_dir;
};


// A live script prints every result set, a blank line between two, and the server's messages in
// their place on the error stream (here merged with the output, as a terminal shows both); a
// statement's error does not end the batch, and makes the exit status 1.
void TestQueryTool::liveScriptPrintsEverything_data()
{
    // The whole script goes to the tool as one -q argument.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("exitCode");

    // The failing SELECT yields no result set, so no blank line comes before c. The later
    // statements still run, but the status stays 1.
    QTest::newRow("error, then the rest of the batch")
        << "SELECT 1/0 AS x\nPRINT 'second'\nSELECT 3 AS c"
        << "Msg 8134, Level 16, Line 1\nDivide by zero error encountered.\nsecond\nc\n3\n(1 row affected)\n" << 1;
    // Two result sets, so one blank line comes before b. The PRINT before it stands directly under
    // a's count, and "(2 rows affected)" takes the plural.
    QTest::newRow("result sets and messages")
        << "SELECT 1 AS a; PRINT 'mid'; SELECT 2 AS b UNION ALL SELECT 3; PRINT 'after'"
        << "a\n1\n(1 row affected)\nmid\n\nb\n2\n3\n(2 rows affected)\nafter\n" << 0;
    QTest::newRow("batches with GO: lines count from the top")
        << "PRINT 'one'\nGO\nSELECT 5 AS f\nSELECT * FROM dbo.NoSuchTable\nGO\nSELECT 6 AS g\nGO\n"
        << "one\nf\n5\n(1 row affected)\nMsg 208, Level 16, Line 4\nInvalid object name 'dbo.NoSuchTable'.\n"
           "\ng\n6\n(1 row affected)\n" << 1;
}

// Starts the process itself instead of calling run(), because run() returns the two streams apart.
// This process inherits the test's environment unchanged.
void TestQueryTool::liveScriptPrintsEverything()
{
    QFETCH(QString, sql);
    QFETCH(QString, shown);
    QFETCH(int, exitCode);
    QProcess p;
    // Merging the channels lets one comparison check where each message falls among the rows.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("TARNWELL_BINARY_DIR") + QStringLiteral("/src/tarnwell-query"),
            {QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("--live"), QStringLiteral("-q"), sql});
    // A tool that has not finished within 60 seconds fails the test here.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), shown);
    QCOMPARE(p.exitCode(), exitCode);
}

TestQueryTool::Result TestQueryTool::run(const QStringList &arguments, const QStringList &environment,
                                         const QByteArray &input)
{
    // The test process's own TARNWELL_PASSWORD is removed before the caller's pairs are added.
    // Only a case that lists the variable can supply a password that way, so a value set where the
    // tests run cannot decide a login.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TARNWELL_PASSWORD"));
    // Each entry is split at its first '=' only: "TARNWELL_PASSWORD=a=b" sets the name
    // TARNWELL_PASSWORD to the value "a=b".
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return runQueryTool(arguments, env, input);
}

// Every statement runs alone with --live, because the default mode refuses anything but one SELECT
// (see readOnlyRefusesMoreThanOneStatement).
void TestQueryTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_table = QStringLiteral("Things");
    const QString cs = m_database.connectionString();
    // Things gets one row with a value in every column and one with NULLs. Upto is a cross join of
    // four Digits copies with a.d limited to 0 and 1, giving ids 1 (all zero) through 2000
    // (1*1000+9*100+9*10+9+1), which errorAfterRowsFails needs.
    for (const QString &sql :
         {QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, name nvarchar(20) NULL, "
                         "price decimal(10,2) NULL, ratio float NULL, born date NULL)"),
          QStringLiteral("INSERT INTO dbo.%1 VALUES (1, N'Grüße', 12.50, 0.25, '2024-02-29')"),
          QStringLiteral("INSERT INTO dbo.%1 VALUES (2, NULL, NULL, NULL, NULL)"),
          QStringLiteral("CREATE TABLE dbo.Digits (d int NOT NULL PRIMARY KEY)"),
          QStringLiteral("INSERT INTO dbo.Digits VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"),
          QStringLiteral("CREATE TABLE dbo.Upto (id int NOT NULL PRIMARY KEY)"),
          QStringLiteral("INSERT INTO dbo.Upto SELECT a.d * 1000 + b.d * 100 + c.d * 10 + e.d + 1 "
                         "FROM dbo.Digits a, dbo.Digits b, dbo.Digits c, dbo.Digits e WHERE a.d < 2")}) {
        const Result r = run({QStringLiteral("-S"), cs, QStringLiteral("--live"), QStringLiteral("-q"),
                              sql.arg(m_table)});
        // A failed setup statement stops the whole run, and its error text is shown.
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString()); // a command without rows prints nothing
    }
}

void TestQueryTool::cleanupTestCase()
{
    // The exit status is not checked, so a table that is already gone does not fail the run.
    run({QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("--live"),
         QStringLiteral("-q"), QStringLiteral("DROP TABLE dbo.%1; DROP TABLE dbo.Digits; DROP TABLE dbo.Upto")
                                   .arg(m_table)});
}

void TestQueryTool::printsRowsWithHeader()
{
    const Result r = run({QStringLiteral("-S"), m_database.connectionString(),
                          QStringLiteral("-q"), QStringLiteral("SELECT * FROM dbo.%1 ORDER BY id").arg(m_table)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("id\tname\tprice\tratio\tborn\n"
                                   "1\tGrüße\t12.5\t0.25\t2024-02-29\n"
                                   "2\t\t\t\t\n")); // NULL is an empty value
}

void TestQueryTool::describesFields()
{
    // Connects to Master and switches to the scratch database with -d. --describe prints each
    // column's name, field type and a number instead of rows.
    const Result r = run({QStringLiteral("-S"), testserver::connectionString(QStringLiteral("Master")),
                          QStringLiteral("-d"), m_database.name(), QStringLiteral("--describe"),
                          QStringLiteral("-q"), QStringLiteral("SELECT * FROM dbo.%1").arg(m_table)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("id\tftInteger\t5\n"
                                   "name\tftWideString\t42\n"
                                   "price\tftBCD\t10\n"
                                   "ratio\tftFloat\t9\n"
                                   "born\tftDate\t4\n"));
}

void TestQueryTool::describesSampleAllTypes()
{
    // AllTypes lives in the server's Shop database. SkipEmptyParts drops the empty piece after the
    // final newline.
    const Result r = run({QStringLiteral("-S"), testserver::connectionString(QStringLiteral("Shop")),
                          QStringLiteral("--describe"), QStringLiteral("-q"), QStringLiteral("SELECT * FROM dbo.AllTypes")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({"id\tftInteger\t5", "c_bit\tftBoolean\t2", "c_tinyint\tftWord\t2",
                          "c_smallint\tftSmallint\t3", "c_int\tftInteger\t5", "c_bigint\tftLargeint\t9",
                          "c_real\tftFloat\t5", "c_float\tftFloat\t9", "c_decimal\tftBCD\t10",
                          "c_numeric\tftFMTBcd\t14", "c_money\tftBCD\t9", "c_smallmoney\tftBCD\t5",
                          "c_date\tftDate\t4", "c_time\tftTime\t6", "c_datetime\tftDateTime\t9",
                          "c_smalldatetime\tftDateTime\t5", "c_datetime2\tftDateTime\t9",
                          "c_datetimeoffset\tftWideString\t70", "c_char\tftFixedChar\t11",
                          "c_varchar\tftString\t51", "c_varcharmax\tftMemo\t1", "c_text\tftMemo\t1",
                          "c_nchar\tftFixedWideChar\t22", "c_nvarchar\tftWideString\t102",
                          "c_nvarcharmax\tftWideMemo\t1", "c_ntext\tftWideMemo\t1", "c_xml\tftWideMemo\t1",
                          "c_binary\tftBytes\t5", "c_varbinary\tftVarBytes\t51", "c_varbinarymax\tftBlob\t1",
                          "c_image\tftBlob\t1", "c_uniqueidentifier\tftGuid\t39"}));
}

void TestQueryTool::localeFormatsValues_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("row");
    // An empty locale means no --locale option is passed. The default prints a decimal point and
    // ISO dates, and de_DE prints commas and dd.MM.yyyy.
    QTest::newRow("C") << "" << "12.5\t0.25\t2024-02-29";
    QTest::newRow("German") << "de_DE" << "12,5\t0,25\t29.02.2024";
}

void TestQueryTool::localeFormatsValues()
{
    QFETCH(QString, locale);
    QStringList args{QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"),
                     QStringLiteral("SELECT price, ratio, born FROM dbo.%1 WHERE id = 1").arg(m_table)};
    if (!locale.isEmpty())
        args << QStringLiteral("--locale") << locale;
    const Result r = run(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QTEST(r.out.split(QLatin1Char('\n')).value(1), "row");
}

void TestQueryTool::readsSqlFile()
{
    const QString path = m_dir.filePath(QStringLiteral("q.sql"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file has CR LF line endings and UTF-8 text. The name must still come back exactly,
    // umlauts included.
    f.write(QStringLiteral("SELECT name\r\nFROM dbo.%1\r\nWHERE id = 1\r\n").arg(m_table).toUtf8());
    f.close();
    const Result r = run({QStringLiteral("-S"), m_database.connectionString(),
                          QStringLiteral("-f"), path});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("name\nGrüße\n"));
}

void TestQueryTool::serverErrorExitsWithOne()
{
    const Result r = run({QStringLiteral("-S"), m_database.connectionString(),
                          QStringLiteral("-q"), QStringLiteral("SELECT * FROM dbo.NoSuchTable")});
    // A server error is written to the error stream as "Msg number, Level, Line" followed by the
    // text. Nothing reaches the output.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("Msg 208, Level 16, Line 1\nInvalid object name 'dbo.NoSuchTable'.\n"));
    QCOMPARE(r.out, QString());

    // A login with a wrong password also exits with 1. Only the start of the message is checked.
    const Result login = run({QStringLiteral("-S"),
                              QStringLiteral("Data Source=127.0.0.1,%1;User ID=sa;PASSWORD=wrong;")
                                  .arg(testserver::port()),
                              QStringLiteral("-q"), QStringLiteral("SELECT 1")});
    QCOMPARE(login.exitCode, 1);
    QVERIFY2(login.err.startsWith(QStringLiteral("Login failed for user 'sa'.")), qPrintable(login.err));
}

// The password need not stand on the command line: TARNWELL_PASSWORD or --password-stdin
// replaces whatever -S holds, standard input first.
void TestQueryTool::passwordFromOutsideTheCommandLine_data()
{
    const QString right = testserver::password();
    // An empty string leaves PASSWORD= out of -S altogether.
    QTest::addColumn<QString>("inString"); // the -S string's own password, "" for none
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("fromStdin");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("environment") << "" << QStringList{"TARNWELL_PASSWORD=" + right} << false << QByteArray()
                                 << true;
    QTest::newRow("environment replaces a wrong one") << "wrong" << QStringList{"TARNWELL_PASSWORD=" + right}
                                                      << false << QByteArray() << true;
    QTest::newRow("wrong environment") << right << QStringList{"TARNWELL_PASSWORD=wrong"} << false
                                       << QByteArray() << false;
    // Only the first line of standard input counts, and the CR before the LF is not part of the
    // password; "more" is ignored.
    QTest::newRow("standard input, CR LF") << "wrong" << QStringList() << true << (right + "\r\nmore\n").toUtf8()
                                           << true;
    // Standard input wins even though the environment holds a wrong password.
    QTest::newRow("standard input before the environment")
            << "" << QStringList{"TARNWELL_PASSWORD=wrong"} << true << right.toUtf8() << true;
    // With --password-stdin and nothing on standard input, the login fails although -S holds the
    // right password. The empty input replaces it rather than falling back.
    QTest::newRow("empty standard input") << right << QStringList() << true << QByteArray() << false;
}

void TestQueryTool::passwordFromOutsideTheCommandLine()
{
    QFETCH(QString, inString);
    QFETCH(QStringList, environment);
    QFETCH(bool, fromStdin);
    QFETCH(QByteArray, input);
    QFETCH(bool, loggedIn);
    // The connection string carries a password only when inString is set, so the other sources are
    // tested against no password and against a wrong one.
    QString cs = QStringLiteral("Data Source=127.0.0.1,%1;User ID=sa;").arg(testserver::port());
    if (!inString.isEmpty())
        cs += QStringLiteral("PASSWORD=%1;").arg(inString);
    QStringList arguments{QStringLiteral("-S"), cs, QStringLiteral("-q"), QStringLiteral("SELECT 1 AS x")};
    if (fromStdin)
        arguments << QStringLiteral("--password-stdin");
    const Result r = run(arguments, environment, input);
    // Success means the one-row result "x/1"; failure means status 1 with the server's login
    // message.
    if (loggedIn) {
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("x\n1\n"));
    } else {
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Login failed for user 'sa'.")), qPrintable(r.err));
    }
}

// A command that runs longer than the time-out fails with the time-out error; the limit comes
// from --timeout or the settings file, and --timeout wins.
void TestQueryTool::commandTimeout_data()
{
    QTest::addColumn<QByteArray>("iniLine");
    QTest::addColumn<QStringList>("options");
    // WAITFOR below takes 2 seconds, so a limit of 1 must fail it.
    QTest::addColumn<int>("limit"); // 0: no time-out expected
    QTest::newRow("--timeout") << QByteArray() << QStringList{"--timeout", "1"} << 1;
    QTest::newRow("settings file") << QByteArray("CommandTimeout=1\r\n") << QStringList() << 1;
    // --timeout 0 replaces the file's 1, and the 2-second wait then completes with status 0, so 0
    // sets no limit here.
    QTest::newRow("--timeout over the settings file")
            << QByteArray("CommandTimeout=1\r\n") << QStringList{"--timeout", "0"} << 0;
}

void TestQueryTool::commandTimeout()
{
    QFETCH(QByteArray, iniLine);
    QFETCH(QStringList, options);
    QFETCH(int, limit);
    const QString ini = m_dir.filePath(QStringLiteral("Timeout.ini"));
    QFile f(ini);
    // Truncate keeps one data row's CommandTimeout line from surviving into the next row.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Server and login settings come first; the row's own line is appended after them, also with
    // CR LF endings.
    f.write(QStringLiteral("[SQLBackend]\r\nSQLServerName=127.0.0.1,%1\r\nUseWindowsAuthentication=NO\r\n"
                           "SQLUserID=sa\r\nSQLPASSWORD=%2\r\n")
                .arg(testserver::port())
                .arg(testserver::password())
                .toUtf8()
            + iniLine);
    f.close();
    const Result r = run(QStringList{QStringLiteral("--ini"), ini, QStringLiteral("--live"), QStringLiteral("-q"),
                                     QStringLiteral("WAITFOR DELAY '00:00:02'")}
                         + options);
    if (limit == 0) {
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        return;
    }
    QCOMPARE(r.exitCode, 1);
    // The message states the limit that applied, in seconds.
    QCOMPARE(r.err, QStringLiteral("Query timeout expired: the command ran longer than %1 seconds.\n").arg(limit));
}

// The default mode and the export run one SELECT and nothing else: a change after it is refused
// with the program's message before anything reaches the server.
void TestQueryTool::readOnlyRefusesMoreThanOneStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("mode");
    // Two statements separated by a semicolon, and below by a line break alone; both forms must be
    // caught.
    const QString del = QStringLiteral("SELECT 1 AS x; DELETE FROM dbo.Things");
    const QString ins = QStringLiteral("SELECT 1 AS x\nINSERT INTO dbo.Things (id) VALUES (3)");
    QTest::newRow("query, semicolon") << del << QStringList();
    QTest::newRow("query, no semicolon") << ins << QStringList();
    QTest::newRow("--read-only") << del << QStringList{"--read-only"};
    // "-o -" sends the export to standard output.
    QTest::newRow("export") << ins << QStringList{"--export", "tab", "-o", "-"};
}

void TestQueryTool::readOnlyRefusesMoreThanOneStatement()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, mode);
    const Result r = run(QStringList{QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"), sql}
                         + mode);
    // The refusal is the program's own text on the error stream, with status 1 and no output.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("You may only produce a SELECT Query\n"));
    QCOMPARE(r.out, QString());
    // Things still counts 2 rows, which shows that neither the DELETE nor the INSERT reached the
    // server.
    const Result rows = run({QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"),
                             QStringLiteral("SELECT COUNT(*) AS n FROM dbo.Things")});
    QCOMPARE(rows.out, QStringLiteral("n\n2\n"));
}

// What a lone SELECT does besides reading is rolled back, in the printing and the export path.
void TestQueryTool::readOnlyLeavesNothingBehind_data()
{
    QTest::addColumn<QStringList>("mode");
    QTest::newRow("query") << QStringList();
    QTest::newRow("export") << QStringList{"--export", "tab", "-o", "-"};
}

void TestQueryTool::readOnlyLeavesNothingBehind()
{
    QFETCH(QStringList, mode);
    // SELECT INTO creates a table while returning no rows.
    const Result r = run(QStringList{QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"),
                                     QStringLiteral("SELECT id INTO dbo.ThingsCopy FROM dbo.Things")}
                         + mode);
    QCOMPARE(r.exitCode, 1); // no rows to print
    const Result probe = run({QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"),
                              QStringLiteral("SELECT OBJECT_ID('dbo.ThingsCopy') AS id")});
    // OBJECT_ID gives NULL, printed as an empty line, so dbo.ThingsCopy does not exist after the
    // tool has finished.
    QCOMPARE(probe.out, QStringLiteral("id\n\n"));
}

// An error the server sends after some rows (here at row 1,500 of 2,000, inside the driver's
// block of rows) fails the query: the rows that came before it are printed, as SQL Server tools
// show them, the error follows on the error stream, and the exit status says the query failed.
void TestQueryTool::errorAfterRowsFails_data()
{
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<bool>("rowsBeforeError");
    // With --describe no rows are printed, so even row 1499 must be absent.
    QTest::newRow("query") << QStringList() << true;
    QTest::newRow("describe") << QStringList{"--describe"} << false;
    QTest::newRow("live") << QStringList{"--live"} << true;
}

void TestQueryTool::errorAfterRowsFails()
{
    QFETCH(QStringList, mode);
    // q is 10/(1500 - id): id 1499 gives 10/1 = 10, the last good row, and id 1500 divides by
    // zero.
    const Result r = run(QStringList{QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"),
                                     QStringLiteral("SELECT id, 10 / (1500 - id) AS q FROM dbo.Upto ORDER BY id")}
                         + mode);
    QCOMPARE(r.exitCode, 1);
    QFETCH(bool, rowsBeforeError);
    QVERIFY2(r.err.contains(QStringLiteral("Divide by zero error encountered.")), qPrintable(r.err));
    // The line "1499\t10" is present exactly when the mode prints rows before the error.
    QCOMPARE(r.out.contains(QStringLiteral("1499\t10")), rowsBeforeError);
    // The leading newline matches 1500 only at the start of a row. On failure the last 200
    // characters of the output are shown.
    QVERIFY2(!r.out.contains(QStringLiteral("\n1500\t")), qPrintable(r.out.right(200)));
}

void TestQueryTool::valuesWithLineBreaksAreEscaped()
{
    // The header [t\ab] holds a backslash, and the values hold a tab, CR LF and a path with a
    // backslash.
    const QString sql = QStringLiteral(
        "SELECT N'a' + CHAR(9) + N'b' AS [t\\ab], N'line' + CHAR(13) + CHAR(10) + N'next' AS v, "
        "N'C:\\dir' AS p, N'plain' AS x");
    const Result escaped = run({QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"), sql});
    QVERIFY2(escaped.exitCode == 0, qPrintable(escaped.err));
    // By default a backslash is doubled, a tab becomes \t and CR LF becomes \r\n, in the header as
    // in the values: C:\dir prints as C:\\dir.
    QCOMPARE(escaped.out, QStringLiteral("t\\\\ab\tv\tp\tx\n"
                                         "a\\tb\tline\\r\\nnext\tC:\\\\dir\tplain\n"));
    // --raw writes header and values unchanged, so the CR LF breaks the row across two lines.
    const Result raw = run({QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("--raw"),
                            QStringLiteral("-q"), sql});
    QVERIFY2(raw.exitCode == 0, qPrintable(raw.err));
    QCOMPARE(raw.out, QStringLiteral("t\\ab\tv\tp\tx\n"
                                     "a\tb\tline\r\nnext\tC:\\dir\tplain\n"));
}

// money and decimal(19,4)-like values print every digit; values a double holds print as before.
void TestQueryTool::fixedPointValuesKeepEveryDigit()
{
    const Result r = run({QStringLiteral("-S"), m_database.connectionString(), QStringLiteral("-q"),
                          QStringLiteral("SELECT CAST(922337203685477.5807 AS money) AS a, "
                                         "CAST(-922337203685477.5808 AS money) AS b, "
                                         "CAST(999999999999999.9999 AS decimal(19,4)) AS c, "
                                         "CAST(12.5 AS money) AS d, CAST(0.0001 AS decimal(19,4)) AS e, "
                                         "CAST(100 AS money) AS f")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // 12.5 money drops its trailing zeros and 100 prints without a fraction, while 0.0001 and the
    // edge values keep every digit.
    QCOMPARE(r.out.split(QLatin1Char('\n')).value(1),
             QStringLiteral("922337203685477.5807\t-922337203685477.5808\t999999999999999.9999\t12.5\t"
                            "0.0001\t100"));
}

void TestQueryTool::usageErrorsExitWithTwo_data()
{
    // Each row is a usage error that must exit with 2 and print the usage text. A connection like
    // "Data Source=x" is never tried.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("query without connection") << QStringList{"-q", "SELECT 1"};
    QTest::newRow("connection without query") << QStringList{"-S", "Data Source=x"};
    // -S comes last with no value after it.
    QTest::newRow("value missing") << QStringList{"-q", "SELECT 1", "-S"};
    QTest::newRow("unknown option") << QStringList{"-S", "Data Source=x", "-q", "SELECT 1", "--bogus"};
    // -S and --ini both name a connection, and only one is allowed.
    QTest::newRow("-S and --ini") << QStringList{"-S", "Data Source=x", "--ini", "a.ini", "-q", "SELECT 1"};
    QTest::newRow("two actions") << QStringList{"-S", "Data Source=x", "--databases", "--tables"};
    QTest::newRow("connection string without ini") << QStringList{"--connection-string"};
    QTest::newRow("time-out not a number") << QStringList{"-S", "Data Source=x", "-q", "SELECT 1", "--timeout", "x"};
    // A negative limit is a usage error, while 0 is accepted (see commandTimeout).
    QTest::newRow("negative time-out") << QStringList{"-S", "Data Source=x", "-q", "SELECT 1", "--timeout", "-2"};
    QTest::newRow("unknown script form") << QStringList{"-S", "Data Source=x", "--script-object", "t", "--as", "grant"};
    // --as needs --script-object; here it is given with --script-database.
    QTest::newRow("--as without an object") << QStringList{"-S", "Data Source=x", "--script-database", "-o", "f", "--as", "drop"};
    QTest::newRow("database script without file") << QStringList{"-S", "Data Source=x", "--script-database"};
    QTest::newRow("profile and -S") << QStringList{"--profile", "p", "-S", "Data Source=x", "-q", "SELECT 1"};
    QTest::newRow("profile without query") << QStringList{"--profile", "p"};
    QTest::newRow("saving nothing") << QStringList{"--save-profile", "p"};
    QTest::newRow("saving a profile as a profile") << QStringList{"--profile", "p", "--save-profile", "q"};
    QTest::newRow("saving and running") << QStringList{"-S", "Data Source=x", "--save-profile", "p", "-q", "SELECT 1"};
    QTest::newRow("colour without saving") << QStringList{"--profiles", "--colour", "red"};
    QTest::newRow("unknown colour") << QStringList{"-S", "Data Source=x", "--save-profile", "p", "--colour", "pink"};
    QTest::newRow("deleting needs a name") << QStringList{"--delete-profile"};
}

void TestQueryTool::usageErrorsExitWithTwo()
{
    QFETCH(QStringList, arguments);
    const Result r = run(arguments);
    // Status 2 keeps usage errors apart from server errors, which exit with 1.
    QCOMPARE(r.exitCode, 2);
    // Only the presence of "Usage:" is checked, not the whole text.
    QVERIFY(r.err.contains(QStringLiteral("Usage:")));
}

void TestQueryTool::settingsFile()
{
    const QString ini = m_dir.filePath(QStringLiteral("SQLBackend.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A settings file in the [SQLBackend] form with CR LF endings, naming Shop as the database and
    // a SQL login.
    f.write(QStringLiteral("[SQLBackend]\r\nSQLServerName=127.0.0.1,%1\r\nSQLDatabaseName=Shop\r\n"
                           "UseWindowsAuthentication=NO\r\nSQLUserID=sa\r\nSQLPASSWORD=%2\r\n")
                .arg(testserver::port())
                .arg(testserver::password())
                .toUtf8());
    f.close();

    // --connection-string prints the string built from the file without running anything.
    const Result shown = run({QStringLiteral("--ini"), ini, QStringLiteral("--connection-string")});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY2(!shown.out.contains(testserver::password()), qPrintable(shown.out)); // masked
    // The server and port from the file appear in the Data Source part.
    QVERIFY(shown.out.contains(QStringLiteral("Data Source=127.0.0.1,%1;").arg(testserver::port())));

    // The settings builder connects to Master; -d switches to the database.
    const Result r = run({QStringLiteral("--ini"), ini, QStringLiteral("-d"), m_database.name(),
                          QStringLiteral("-q"), QStringLiteral("SELECT DB_NAME() AS db, COUNT(*) AS n FROM dbo.%1").arg(m_table)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // DB_NAME() shows that -d decided the database, and the count of 2 shows the query ran against
    // the scratch table.
    QCOMPARE(r.out, QStringLiteral("db\tn\n%1\t2\n").arg(m_database.name()));

    // A settings file that does not exist is a run-time error with status 1, not a usage error.
    const Result missing = run({QStringLiteral("--ini"), m_dir.filePath(QStringLiteral("none.ini")),
                                QStringLiteral("-q"), QStringLiteral("SELECT 1")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains(QStringLiteral("does not exist")));
}

void TestQueryTool::schemaRowsets()
{
    // --databases prints one column headed CATALOG_NAME, one database per line.
    const Result dbs = run({QStringLiteral("-S"), m_database.connectionString(),
                            QStringLiteral("--databases")});
    QCOMPARE(dbs.exitCode, 0);
    const QStringList lines = dbs.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("CATALOG_NAME"));
    QVERIFY(lines.contains(QStringLiteral("Shop")));
    // Shop and VORN are expected among the server's databases.
    QVERIFY(lines.contains(QStringLiteral("VORN")));

    const Result tables = run({QStringLiteral("-S"), m_database.connectionString(),
                               QStringLiteral("--tables")});
    QCOMPARE(tables.exitCode, 0);
    // --tables prints schema, name and type for each table.
    QVERIFY(tables.out.startsWith(QStringLiteral("TABLE_SCHEMA\tTABLE_NAME\tTABLE_TYPE\n")));
    // The surrounding newlines make the scratch table match one whole line.
    QVERIFY(tables.out.contains(QStringLiteral("\ndbo\t%1\tTABLE\n").arg(m_table)));
}

// --script-object prints one object's script, --script-database writes them all into a file that
// runs into an empty database and scripts back the same; an unknown object is an error, status 1.
void TestQueryTool::scriptsObjectsAndTheDatabase()
{
    const QString cs = m_database.connectionString();
    // --as select scripts a SELECT of every column, ending with GO.
    const Result select = run({QStringLiteral("-S"), cs, QStringLiteral("--script-object"), QStringLiteral("[dbo].[Digits]"),
                               QStringLiteral("--as"), QStringLiteral("select")});
    QCOMPARE(select.exitCode, 0);
    QCOMPARE(select.out, QStringLiteral("SELECT [d]\nFROM [dbo].[Digits];\nGO\n"));

    // The name is given unbracketed but is reported bracketed as [dbo].[Nothing].
    const Result unknown = run({QStringLiteral("-S"), cs, QStringLiteral("--script-object"), QStringLiteral("dbo.Nothing")});
    QCOMPARE(unknown.exitCode, 1);
    QCOMPARE(unknown.err, QStringLiteral("Unknown object [dbo].[Nothing]: no table, view, procedure or function of that name.\n"));

    const QString file = m_dir.filePath(QStringLiteral("database.sql"));
    // Writes the scratch database's whole script into the file.
    QCOMPARE(run({QStringLiteral("-S"), cs, QStringLiteral("--script-database"), QStringLiteral("-o"), file}).exitCode, 0);
    ScratchDatabase copy(QStringLiteral("DalCliCopy"));
    // The script is loaded with --live because it holds many statements and GO lines, which the
    // default mode would refuse.
    const Result load = run({QStringLiteral("-S"), copy.connectionString(), QStringLiteral("--live"), QStringLiteral("-f"), file});
    QVERIFY2(load.exitCode == 0, qPrintable(load.err));
    // Scripting the copy to standard output must give the same text as the file written from the
    // original, so the round trip loses nothing.
    const Result again = run({QStringLiteral("-S"), copy.connectionString(), QStringLiteral("--script-database"),
                              QStringLiteral("-o"), QStringLiteral("-")});
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(again.out, QString::fromUtf8(written.readAll()));
    // Guards against both scripts being equal but empty: the table from initTestCase must be in
    // it.
    QVERIFY(again.out.contains(QStringLiteral("CREATE TABLE [dbo].[%1] (").arg(m_table)));
}

// Runs the test class without a GUI application. The moc include below supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestQueryTool)
#include "tst_query.moc"
