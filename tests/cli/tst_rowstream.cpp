// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"

#include <QProcess>
#include <QtTest>

// A plain query prints its rows as they arrive (typed block fetch, text written without a string
// per value); --live still opens the result into a data set and prints it from there. Both must
// print the same bytes for every type and the values at the edges of each.
class TestRowStream : public QObject
{
    Q_OBJECT
private slots:
    void streamedEqualsOpened_data();
    void streamedEqualsOpened();

private:
    // Output and errors are kept as raw bytes, so the comparisons are byte-exact with no decoding.
    struct Result
    {
        // -1 stands for a run that did not end normally.
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    static Result run(const QStringList &arguments);
};

TestRowStream::Result TestRowStream::run(const QStringList &arguments)
{
    QProcess p;
    p.start(qEnvironmentVariable("TARNWELL_BINARY_DIR") + QStringLiteral("/src/tarnwell-query"), arguments);
    // A hung process is killed after 60 seconds and waited for, so it never outlives the test.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    // A crash or a kill yields status -1, which the final check rejects for every row expected to
    // succeed.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

void TestRowStream::streamedEqualsOpened_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("options");

    // Every column of the sample table, NULLs in its second row; its long columns make the
    // result one that is read value by value.
    const QString allTypes = QStringLiteral("SELECT * FROM dbo.AllTypes ORDER BY id");
    // The same without the long columns: read in blocks of bound columns.
    const QString bound = QStringLiteral(
        "SELECT id, c_bit, c_tinyint, c_smallint, c_int, c_bigint, c_real, c_float, c_decimal, "
        "c_numeric, c_money, c_smallmoney, c_date, c_time, c_datetime, c_smalldatetime, c_datetime2, "
        "c_datetimeoffset, c_char, c_varchar, c_nchar, c_nvarchar, c_binary, c_varbinary, "
        "c_uniqueidentifier FROM dbo.AllTypes ORDER BY id");
    // Edge values of the integer, float, real and bit types, including the lowest int and bigint
    // and the largest bigint.
    const QString numbers = QStringLiteral(
        "SELECT CAST(-2147483648 AS int) AS i, CAST(-9223372036854775808 AS bigint) AS b, "
        "CAST(9223372036854775807 AS bigint) AS b2, CAST(255 AS tinyint) AS t, "
        "CAST(1.0E308 AS float) AS f1, CAST(-1.5E-7 AS float) AS f2, CAST(1000000000000005 AS float) AS f3, "
        "CAST(0.1 AS float) + CAST(0.2 AS float) AS f4, CAST(123456789012345.6 AS float) AS f5, "
        "CAST(0.001 AS float) AS f6, CAST(0.0001 AS float) AS f7, CAST(1.0E15 AS float) AS f8, "
        "CAST(1.0E16 AS float) AS f9, CAST(-3.25 AS real) AS r, CAST(1 AS bit) AS y, CAST(0 AS bit) AS n");
    // Decimals at 38 digits of precision and of scale, a negative zero, the money bounds and
    // several scales, each printed by both paths.
    const QString decimals = QStringLiteral(
        "SELECT CAST('12345678901234567890123456789012345678' AS decimal(38,0)) AS d38, "
        "CAST('-0.12345678901234567890123456789012345678' AS decimal(38,38)) AS tiny, "
        "CAST('-0.00' AS decimal(5,2)) AS negzero, CAST(922337203685477.5807 AS money) AS mmax, "
        "CAST(-922337203685477.5808 AS money) AS mmin, CAST(1234567890123456.78 AS decimal(18,2)) AS long18, "
        "CAST(0.0001 AS decimal(10,4)) AS small, CAST(100000000000000000 AS decimal(19,0)) AS e17, "
        "CAST(12.5 AS decimal(10,2)) AS d, CAST(-0.05 AS decimal(4,2)) AS neg, "
        "CAST(1.005 AS smallmoney) AS sm, CAST(123.456789 AS decimal(12,6)) AS scale6, "
        "CAST(-7 AS decimal(20,0)) AS wide");
    // The earliest and latest values of each date and time type, plus two offsets.
    const QString dates = QStringLiteral(
        "SELECT CAST('0001-01-01' AS date) AS d1, CAST('1753-01-01 00:00:00.003' AS datetime) AS dt1, "
        "CAST('1899-12-30' AS datetime) AS dt2, CAST('9999-12-31 23:59:59.997' AS datetime) AS dt3, "
        "CAST('0001-01-01 00:00:00.0000001' AS datetime2) AS dt4, CAST('1900-01-01 10:30' AS smalldatetime) AS sdt, "
        "CAST('23:59:59.9999999' AS time) AS t1, CAST('00:00:00' AS time) AS t2, "
        "CAST('0001-01-01 12:00:00 +05:30' AS datetimeoffset) AS o1, "
        "CAST('2024-02-29 12:00:00.1234567 -08:00' AS datetimeoffset) AS o2");
    // Non-Latin text, escaped characters in names and values, an empty string, a padded nchar and
    // empty bytes. The nvarchar(max) holds 20000 copies of the 7-character "long Ж ", which is
    // 140000 characters.
    const QString texts = QStringLiteral(
        "SELECT N'Grüße 日本 😀 Ж' AS [non\\Latin], N'a' + CHAR(9) + N'b\\c' + CHAR(13) + CHAR(10) + N'd' AS [t\\ab], "
        "N'' AS empty, CAST('café' AS varchar(10)) AS narrow, CAST(N'x' AS nchar(3)) AS padded, "
        "CAST(0x00FF10 AS varbinary(4)) AS bin, CAST(0x AS varbinary(4)) AS nobytes, "
        "CAST('6F9619FF-8B86-D011-B42D-00C04FC964FF' AS uniqueidentifier) AS g, "
        "CAST(REPLICATE(N'long Ж ', 20000) AS nvarchar(max)) AS big");
    // A NULL of each kind must print the same way in both paths.
    const QString nulls = QStringLiteral(
        "SELECT CAST(NULL AS int) AS i, CAST(NULL AS float) AS f, CAST(NULL AS decimal(10,2)) AS d, "
        "CAST(NULL AS datetime) AS dt, CAST(NULL AS nvarchar(5)) AS s, CAST(NULL AS bit) AS b, "
        "CAST(NULL AS varbinary(3)) AS v, CAST(NULL AS time) AS t");

    QTest::newRow("all types") << allTypes << QStringList();
    QTest::newRow("all types, bound") << bound << QStringList();
    // Locale rows check that both paths format numbers and dates alike outside the default locale.
    QTest::newRow("all types, bound, de_DE") << bound << QStringList{"--locale", "de_DE"};
    QTest::newRow("numbers") << numbers << QStringList();
    QTest::newRow("numbers, de_DE") << numbers << QStringList{"--locale", "de_DE"};
    QTest::newRow("decimals") << decimals << QStringList();
    QTest::newRow("decimals, de_DE") << decimals << QStringList{"--locale", "de_DE"};
    QTest::newRow("dates") << dates << QStringList();
    QTest::newRow("dates, en_US") << dates << QStringList{"--locale", "en_US"};
    QTest::newRow("texts") << texts << QStringList();
    // --raw compares unescaped text, tabs and line breaks included.
    QTest::newRow("texts, raw") << texts << QStringList{"--raw"};
    QTest::newRow("NULLs") << nulls << QStringList();
    // A result with columns but no rows still prints its header.
    QTest::newRow("no rows") << QStringLiteral("SELECT id, c_int FROM dbo.AllTypes WHERE 1 = 0") << QStringList();
    // (A second statement is refused in read-only mode, so the error comes within the one.)
    QTest::newRow("later row fails") << QStringLiteral("SELECT 1 AS one UNION ALL SELECT 1 / 0") << QStringList();
    // SELECT INTO a temporary table gives no result set at all.
    QTest::newRow("no result") << QStringLiteral("SELECT 1 AS one INTO #t") << QStringList();
}

void TestRowStream::streamedEqualsOpened()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, options);
    // AllTypes is in Shop, so both runs connect there.
    const QStringList connect{"-S", testserver::connectionString(QStringLiteral("Shop"))};
    // The two runs differ only in --live; the options come before -q in both.
    const Result streamed = run(connect + options + QStringList{"-q", sql});
    const Result opened = run(connect + options + QStringList{"--live", "-q", sql});
    // Status, error stream and output must all match, so a failure has to be reported alike by
    // both paths.
    QCOMPARE(streamed.status, opened.status);
    QCOMPARE(streamed.err, opened.err);
    QCOMPARE(streamed.out, opened.out);
    // The division row and the SELECT INTO row do not end with status 0, so they are compared but
    // not required to succeed. Every other row must succeed and print at least its header line.
    if (!sql.contains(QLatin1String("1 / 0")) && !sql.contains(QLatin1String("INTO")))
        QVERIFY2(streamed.status == 0 && streamed.out.count('\n') >= 1, streamed.err.constData());
}

QTEST_GUILESS_MAIN(TestRowStream)
#include "tst_rowstream.moc"
