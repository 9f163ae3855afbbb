// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "common/TestServer.h"
#include "export/ExportWriter.h"
#include "export/RowSource.h"
#include "export/ScriptTableName.h"

#include <QtTest>

using namespace exporting;

// An MS SQL script re-creates the rows it was made from: every column type of the sample's
// AllTypes table (with its all-NULL row), and text whose quotes are data.
class TestScriptRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void allTypes_data();
    void allTypes();
    void quotesAndDigits();

private:
    QString script(db::DataSet &set, const ExportOptions &options);
    void runScript(const QString &script);
    static void compareRows(db::DataSet &expected, db::DataSet &actual);

    // The scratch database receives the scripts, while the sample Shop database supplies the
    // AllTypes rows.
    ScratchDatabase m_scratch{QStringLiteral("export_roundtrip")};
    db::Connection m_source;
    db::Connection m_target;
};

void TestScriptRoundTrip::initTestCase()
{
    m_source.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    m_target.setConnectionString(m_scratch.connectionString());
    db::DataSet create(&m_target);
    // Both tables are created once per run; Quotes is filled later by quotesAndDigits itself.
    create.command().setText(QStringLiteral(
        "CREATE TABLE dbo.AllTypes ("
        " id int NOT NULL PRIMARY KEY,"
        " c_bit bit, c_tinyint tinyint, c_smallint smallint, c_int int, c_bigint bigint,"
        " c_real real, c_float float, c_decimal decimal(18,4), c_numeric numeric(28,8),"
        " c_money money, c_smallmoney smallmoney, c_date date, c_time time(7), c_datetime datetime,"
        " c_smalldatetime smalldatetime, c_datetime2 datetime2(7), c_datetimeoffset datetimeoffset(7),"
        " c_char char(10), c_varchar varchar(50), c_varcharmax varchar(max), c_text text,"
        " c_nchar nchar(10), c_nvarchar nvarchar(50), c_nvarcharmax nvarchar(max), c_ntext ntext,"
        " c_xml xml, c_binary binary(4), c_varbinary varbinary(50), c_varbinarymax varbinary(max),"
        " c_image image, c_uniqueidentifier uniqueidentifier);"
        "CREATE TABLE dbo.Quotes (id int NOT NULL PRIMARY KEY, s nvarchar(40) NULL, f float NULL,"
        " d decimal(38,10) NULL, t datetime2(3) NULL)"));
    create.execute();
}

QString TestScriptRoundTrip::script(db::DataSet &set, const ExportOptions &options)
{
    // The local sink keeps every byte in memory, and the bytes are decoded as UTF-8 once the
    // export ends.
    struct Sink : ByteSink
    {
        QByteArray bytes;
        void write(const char *data, qsizetype size) override { bytes.append(data, size); }
    } sink;
    DataSetRowSource rows(set);
    writeExport(rows, options, sink);
    return QString::fromUtf8(sink.bytes);
}

// Batches end at "GO" lines, as the script writes them.
void TestScriptRoundTrip::runScript(const QString &script)
{
    QString batch;
    // Splitting on CRLF leaves an empty last piece after the final GO, which is added to the
    // batch; that is why the check below trims it.
    for (const QString &line : script.split(QStringLiteral("\r\n"))) {
        if (line == QLatin1String("GO")) {
            db::DataSet run(&m_target);
            run.command().setText(batch);
            run.execute();
            batch.clear();
        } else {
            batch += line + QLatin1Char('\n');
        }
    }
    // Text after the last GO would never have been run, so a non-empty remainder fails and is
    // shown.
    QVERIFY2(batch.trimmed().isEmpty(), qPrintable(batch));
}

void TestScriptRoundTrip::compareRows(db::DataSet &expected, db::DataSet &actual)
{
    QCOMPARE(actual.recordCount(), expected.recordCount());
    QCOMPARE(actual.fieldCount(), expected.fieldCount());
    for (int r = 0; r < expected.recordCount(); ++r) {
        for (int c = 0; c < expected.fieldCount(); ++c) {
            const QString where = QStringLiteral("row %1, column %2").arg(r).arg(expected.field(c).name);
            // Nullness is compared before the values, and each failure names the row and column.
            QVERIFY2(actual.isNull(r, c) == expected.isNull(r, c), qPrintable(where));
            QVERIFY2(actual.value(r, c) == expected.value(r, c),
                     qPrintable(where + ": " + actual.value(r, c).toString() + " instead of "
                                + expected.value(r, c).toString()));
        }
    }
}

void TestScriptRoundTrip::allTypes_data()
{
    QTest::addColumn<bool>("updateScript");
    QTest::newRow("INSERT") << false;
    // Rows holding only their id are inserted first, so each UPDATE has to fill every other
    // column.
    QTest::newRow("UPDATE over rows keyed by id") << true;
}

void TestScriptRoundTrip::allTypes()
{
    QFETCH(bool, updateScript);
    const QString sql = QStringLiteral("SELECT * FROM [dbo].[AllTypes] ORDER BY id");
    db::DataSet source(&m_source);
    source.command().setText(sql);
    source.open();
    QCOMPARE(source.recordCount(), 2);

    db::DataSet clear(&m_target);
    // For UPDATE only ids 1 and 2 exist afterwards, with every other column NULL; for INSERT the
    // table is just emptied.
    clear.command().setText(updateScript ? QStringLiteral("DELETE FROM dbo.AllTypes; "
                                                       "INSERT INTO dbo.AllTypes (id) VALUES (1), (2)")
                                      : QStringLiteral("DELETE FROM dbo.AllTypes"));
    clear.execute();

    ExportOptions options;
    options.format = MSSQLScript;
    options.updateScript = updateScript;
    options.quotedIdentifiers = true;
    options.replaceAccents = true; // no effect on values without accented A, E or O
    options.tableName = ScriptTableName(sql, MSSQLScript);
    const QString text = script(source, options);
    // A "not exported" comment would mean a column left as NULL, so every column type of AllTypes
    // must have a literal.
    QVERIFY2(!text.contains(QLatin1String("not exported")), qPrintable(text));
    runScript(text);

    db::DataSet copy(&m_target);
    copy.command().setText(QStringLiteral("SELECT * FROM dbo.AllTypes ORDER BY id"));
    copy.open();
    compareRows(source, copy);
}

void TestScriptRoundTrip::quotesAndDigits()
{
    db::DataSet fill(&m_target);
    // The rows cover a name whose doubled quote is data, doubles needing all 17 digits (0.1 + 0.2,
    // 1/3, the most negative double), a full-precision decimal(38,10), datetime2(3) values near
    // both ends of the range, and NULLs.
    fill.command().setText(QStringLiteral(
        "DELETE FROM dbo.Quotes;"
        "INSERT INTO dbo.Quotes VALUES (1, N'O''''Brien', 0.1E0 + 0.2E0, 12345678901234567890.0123456789,"
        " '1899-12-30 00:00:00.001');"
        "INSERT INTO dbo.Quotes VALUES (2, N'''''''', 1.0E0 / 3.0E0, -0.0000000001, '0001-01-01T23:59:59.999');"
        "INSERT INTO dbo.Quotes VALUES (3, N'', NULL, 0, NULL);"
        "INSERT INTO dbo.Quotes VALUES (4, NULL, -1.7976931348623157E308, NULL, NULL)"));
    fill.execute();
    db::DataSet before(&m_target);
    before.command().setText(QStringLiteral("SELECT * FROM [Quotes] ORDER BY id"));
    before.open();
    // The literal N'O''''Brien' stores two quotes, which is checked before the export.
    QCOMPARE(before.value(0, 1).toString(), QStringLiteral("O''Brien"));

    ExportOptions options;
    options.format = MSSQLScript;
    // With deleteFrom the script empties the table first, so running it over the filled rows
    // leaves only the exported ones.
    options.deleteFrom = true;
    options.tableName = ScriptTableName(before.command().text(), MSSQLScript);
    const QString text = script(before, options);
    // The two-quote value appears as four quotes inside its literal.
    QVERIFY2(text.contains(QStringLiteral("'O''''Brien'")), qPrintable(text));
    runScript(text);

    db::DataSet after(&m_target);
    after.command().setText(before.command().text());
    after.open();
    compareRows(before, after);
}

QTEST_GUILESS_MAIN(TestScriptRoundTrip)
#include "tst_scriptroundtrip.moc"
