// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/MemoryRows.h"
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/ForwardQuery.h"
#include "export/ExportWriter.h"
#include "export/ForwardRowSource.h"
#include "export/RowSource.h"

#include <QtTest>

using namespace exporting;

namespace {

// The data set's rows read value by value, as the writer reads any source that cannot write its
// own texts: the reference the streamed export must match.
class ValuesOnly : public RowSource
{
public:
    explicit ValuesOnly(db::DataSet &set) : m_rows(set) {}
    const QList<db::Field> &fields() const override { return m_rows.fields(); }
    void first() override { m_rows.first(); }
    void next() override { m_rows.next(); }
    bool eof() const override { return m_rows.eof(); }
    QVariant value(int column) const override { return m_rows.value(column); }

private:
    DataSetRowSource m_rows;
};

struct Variant
{
    const char *name;
    int format;
    bool headers;
    bool updateScript;
};

// Every format; text formats with their header, scripts as INSERT and as UPDATE.
const Variant variants[] = {
    {"line", LineDelimited, true, false},        {"comma", CommaDelimited, true, false},
    {"quoted comma", QuotedCommaDelimited, true, false}, {"tab", TabDelimited, true, false},
    {"bar", BarDelimited, true, false},          {"MS SQL insert", MSSQLScript, false, false},
    {"MS SQL update", MSSQLScript, false, true}, {"IB insert", IBSQLScript, false, false},
    {"FB update", FBSQLScript, false, true},
};

// "line 3: <expected> | <actual>" for the first line that differs.
QByteArray firstDifference(const QByteArray &expected, const QByteArray &actual)
{
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = actual.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return "line " + QByteArray::number(i + 1) + ": " + a.value(i) + " | " + b.value(i);
    return {};
}

} // namespace

// The command-line export streams: the writer takes the values' texts straight from the
// driver's column blocks; the window's export writes the data set's values without a string per
// value. Both must write the same bytes as the writer over the same rows opened in a data set and
// read value by value (FieldAsText), for every format, type, locale and edge value.
class TestStreamExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void streamedEqualsOpened_data();
    void streamedEqualsOpened();
    void malformedTextAsBefore();

private:
    db::Connection m_connection;
};

void TestStreamExport::initTestCase()
{
    m_connection.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    m_connection.setLoginPrompt(false);
}

void TestStreamExport::streamedEqualsOpened_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("locale");

    // Every column of the sample table, NULLs in its second row; its long columns make the
    // result one that is read value by value.
    const QString allTypes = QStringLiteral("SELECT * FROM dbo.AllTypes ORDER BY id");
    // The same without the long columns: read in blocks of bound columns.
    const QString bound = QStringLiteral(
        "SELECT id, c_bit, c_tinyint, c_smallint, c_int, c_bigint, c_real, c_float, c_decimal, "
        "c_numeric, c_money, c_smallmoney, c_date, c_time, c_datetime, c_smalldatetime, c_datetime2, "
        "c_datetimeoffset, c_char, c_varchar, c_nchar, c_nvarchar, c_binary, c_varbinary, "
        "c_uniqueidentifier FROM dbo.AllTypes ORDER BY id");
    const QString numbers = QStringLiteral(
        "SELECT CAST(-2147483648 AS int) AS i, CAST(-9223372036854775808 AS bigint) AS b, "
        "CAST(9223372036854775807 AS bigint) AS b2, CAST(255 AS tinyint) AS t, CAST(-32768 AS smallint) AS s, "
        "CAST(1.0E308 AS float) AS f1, CAST(-1.5E-7 AS float) AS f2, CAST(1000000000000005 AS float) AS f3, "
        "CAST(0.1 AS float) + CAST(0.2 AS float) AS f4, CAST(-123456789012345.6 AS float) AS f5, "
        "CAST(0.0001 AS float) AS f7, CAST(1.0E16 AS float) AS f9, CAST(-3.25 AS real) AS r, "
        "CAST(1 AS bit) AS y, CAST(0 AS bit) AS n");
    const QString decimals = QStringLiteral(
        "SELECT CAST('12345678901234567890123456789012345678' AS decimal(38,0)) AS d38, "
        "CAST('-0.12345678901234567890123456789012345678' AS decimal(38,38)) AS tiny, "
        "CAST('-0.00' AS decimal(5,2)) AS negzero, CAST(922337203685477.5807 AS money) AS mmax, "
        "CAST(-922337203685477.5808 AS money) AS mmin, CAST(1234567890123456.78 AS decimal(18,2)) AS long18, "
        "CAST(0.0001 AS decimal(10,4)) AS small, CAST(-12.5 AS decimal(10,2)) AS d, "
        "CAST(1.005 AS smallmoney) AS sm, CAST(-123.456789 AS decimal(12,6)) AS scale6");
    const QString dates = QStringLiteral(
        "SELECT CAST('0001-01-01' AS date) AS d1, CAST('1753-01-01 00:00:00.003' AS datetime) AS dt1, "
        "CAST('1899-12-30' AS datetime) AS dt2, CAST('9999-12-31 23:59:59.997' AS datetime) AS dt3, "
        "CAST('0001-01-01 00:00:00.0000001' AS datetime2) AS dt4, CAST('1900-01-01 10:30' AS smalldatetime) AS sdt, "
        "CAST('23:59:59.9999999' AS time) AS t1, CAST('00:00:00' AS time) AS t2, "
        "CAST('0001-01-01 12:00:00 +05:30' AS datetimeoffset) AS o1");
    // Characters a text format replaces (comma, asterisk, NUL, line ends), quotes a script
    // doubles, and text beyond Latin-1 that the MS SQL script writes as N'...'.
    const QString texts = QStringLiteral(
        "SELECT N'Grüße 日本 😀 Ж' AS [non,Latin], N'a,b*c' + CHAR(0) + N'd' + CHAR(13) + CHAR(10) + N'e' AS t, "
        "N'O''Brien \"Pat\"' AS q, N'' AS empty, CAST('café' AS varchar(10)) AS narrow, "
        "CAST(N'x' AS nchar(3)) AS padded, CAST(0x00FF10 AS varbinary(4)) AS bin, "
        "CAST('6F9619FF-8B86-D011-B42D-00C04FC964FF' AS uniqueidentifier) AS g, "
        "CAST(REPLICATE(N'long, Ж ', 20000) AS nvarchar(max)) AS big");
    const QString nulls = QStringLiteral(
        "SELECT CAST(NULL AS int) AS i, CAST(NULL AS float) AS f, CAST(NULL AS decimal(10,2)) AS d, "
        "CAST(NULL AS datetime) AS dt, CAST(NULL AS nvarchar(5)) AS s, CAST(NULL AS bit) AS b, "
        "CAST(NULL AS varbinary(3)) AS v, CAST(NULL AS time) AS t");

    for (const char *locale : {"C", "de_DE", "en_GB"}) {
        QTest::addRow("all types, %s", locale) << allTypes << locale;
        QTest::addRow("all types bound, %s", locale) << bound << locale;
        QTest::addRow("numbers, %s", locale) << numbers << locale;
        QTest::addRow("decimals, %s", locale) << decimals << locale;
        QTest::addRow("dates, %s", locale) << dates << locale;
    }
    QTest::newRow("texts") << texts << "C";
    QTest::newRow("NULLs") << nulls << "C";
    QTest::newRow("no rows") << QStringLiteral("SELECT id, c_int FROM dbo.AllTypes WHERE 1 = 0") << "C";
    // More rows than one block holds, so rows are read across block fetches.
    QTest::newRow("several blocks")
        << QStringLiteral("SELECT c.CustomerID * 100 + r.RegionID * 10 + m.ID AS n, c.Name, c.City, "
                          "c.CreditLimit, c.CreatedAt, a.[x.y], t.c_float FROM dbo.Customers c "
                          "CROSS JOIN sales.Regions r CROSS JOIN dbo.Members m CROSS JOIN dbo.[a.b] a "
                          "CROSS JOIN dbo.AllTypes t ORDER BY n, a.id, t.id")
        << "de_DE";
}

void TestStreamExport::streamedEqualsOpened()
{
    QFETCH(QString, sql);
    QFETCH(QString, locale);

    db::DataSet set(&m_connection);
    set.command().setText(sql);
    set.open();
    for (const Variant &v : variants) {
        ExportOptions options;
        options.format = v.format;
        options.headers = v.headers;
        options.updateScript = v.updateScript;
        options.deleteFrom = !v.updateScript;
        options.tableName = QStringLiteral("[T]");
        options.locale = QLocale(locale);

        BytesSink opened;
        {
            ValuesOnly rows(set);
            writeExport(rows, options, opened);
        }
        BytesSink streamed;
        {
            db::ForwardQuery query(m_connection);
            QVERIFY(query.open(sql));
            ForwardRowSource rows(query);
            const ExportSummary summary = writeExport(rows, options, streamed);
            query.close();
            QCOMPARE(summary.stopped, false);
        }
        BytesSink window;
        {
            DataSetRowSource rows(set);
            writeExport(rows, options, window);
        }
        for (const auto &[path, bytes] : {std::pair{"streamed", &streamed.bytes}, std::pair{"window", &window.bytes}})
            if (*bytes != opened.bytes)
                QFAIL(qPrintable(QStringLiteral("%1, %2: %3")
                                     .arg(QLatin1String(path), QLatin1String(v.name),
                                          QString::fromUtf8(firstDifference(opened.bytes, *bytes)))));
        QVERIFY(!streamed.bytes.isEmpty() || v.updateScript);
    }
}

// Text that is not valid UTF-16 (a surrogate without its partner, which a server's nvarchar
// can hold) is written as it always was: each such unit as "?", the rest of the value kept.
void TestStreamExport::malformedTextAsBefore()
{
    const QString high = QStringLiteral("x") + QChar(0xD800);
    const QString low = QChar(0xDC00) + QStringLiteral("y");
    MemoryRows rows;
    rows.column("a", core::FieldType::ftWideString).column("b", core::FieldType::ftWideString);
    rows.row({high, low});
    BytesSink sink;
    ExportOptions options;
    options.format = CommaDelimited;
    writeExport(rows, options, sink);
    QCOMPARE(sink.bytes, QByteArray("x?,?y\r\n"));
}

QTEST_GUILESS_MAIN(TestStreamExport)
#include "tst_streamexport.moc"
