// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "export/ExportWriter.h"
#include "export/RowSource.h"
#include "export/ScriptTableName.h"
#include "common/MemoryRows.h"

#include <QtTest>

using namespace exporting;
using core::FieldType;

// The writer, format by format: the sample Members table as the user sees it (two rows, a comma
// and a quote in a name, an accent, a time of day and a midnight), then the edge cases.
class TestExportWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void members_data();
    void members();
    void membersToClipboard();
    void textEdgeCases_data();
    void textEdgeCases();
    void scriptEdgeCases_data();
    void scriptEdgeCases();
    void stopKeepsWhatWasWritten();
    void clipboardEdgeCases();

private:
    // Joins lines with CRLF and ends the last one too, matching the writer's line ends; {"a","b"}
    // gives "a\r\nb\r\n".
    static QString crlf(const QStringList &lines) { return lines.join("\r\n") + "\r\n"; }
    db::Connection m_connection;
    // Opened once in initTestCase and shared by every slot; the test object is its Qt parent and
    // owns it.
    db::DataSet *m_members = nullptr;
    // The worked examples' regional settings: dd/mm/yyyy, hh:nn:ss, "." for decimals.
    const QLocale m_locale{QLocale::English, QLocale::UnitedKingdom};
};

void TestExportWriter::initTestCase()
{
    // Needs the sample Shop database on the test server; the count check below stops the run
    // unless Members holds exactly two rows.
    m_connection.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    m_members = new db::DataSet(&m_connection, this);
    m_members->command().setText(QStringLiteral("SELECT * FROM [Members]"));
    m_members->open();
    QCOMPARE(m_members->recordCount(), 2);
}

void TestExportWriter::members_data()
{
    QTest::addColumn<int>("format");
    // Each letter turns on one option in members(); a missing letter leaves that option off.
    QTest::addColumn<QString>("flags"); // h headers, d DELETE, u UPDATE, q quoted names, a accents
    QTest::addColumn<QString>("expected");

    // Format 0 writes each value on a line of its own, so two rows of three columns give six
    // lines; the comma in the name is kept, and the midnight date-time shows only its date.
    QTest::newRow("line, no headers") << 0 << ""
        << crlf({"1", "O'Brien, Pat", "05/03/2021 14:30:00", "2", "José", "31/12/2020"});
    QTest::newRow("line, headers: one name per line") << 0 << "h"
        << crlf({"ID", "Name", "Joined", "1", "O'Brien, Pat", "05/03/2021 14:30:00", "2", "José", "31/12/2020"});
    // In the comma format a comma inside a value becomes a space, giving the two spaces in
    // "O'Brien  Pat".
    QTest::newRow("comma") << 1 << "h"
        << crlf({"ID,Name,Joined", "1,O'Brien  Pat,05/03/2021 14:30:00", "2,José,31/12/2020"});
    // In the other delimited formats the same comma becomes "0"; this format also wraps every name
    // and value in double quotes.
    QTest::newRow("quoted comma") << 2 << "h"
        << crlf({"\"ID\",\"Name\",\"Joined\"", "\"1\",\"O'Brien0 Pat\",\"05/03/2021 14:30:00\"",
                 "\"2\",\"José\",\"31/12/2020\""});
    QTest::newRow("tab") << 3 << "h"
        << crlf({"ID\tName\tJoined", "1\tO'Brien0 Pat\t05/03/2021 14:30:00", "2\tJosé\t31/12/2020"});
    QTest::newRow("bar") << 4 << "h"
        << crlf({"ID|Name|Joined", "1|O'Brien0 Pat|05/03/2021 14:30:00", "2|José|31/12/2020"});
    QTest::newRow("bar, no headers") << 4 << ""
        << crlf({"1|O'Brien0 Pat|05/03/2021 14:30:00", "2|José|31/12/2020"});
    // Scripts never start with a header line, whatever the caller asks.
    QTest::newRow("MS SQL, DELETE, quoted names") << 5 << "hdq"
        << crlf({"DELETE FROM [MEMBERS]", "GO",
                 "INSERT INTO [MEMBERS] (\"ID\", \"Name\", \"Joined\")",
                 "VALUES (1,'O''Brien, Pat','2021-03-05T14:30:00.000')", "GO",
                 "INSERT INTO [MEMBERS] (\"ID\", \"Name\", \"Joined\")",
                 "VALUES (2,'José','2020-12-31T00:00:00.000')", "GO"});
    // Firebird and InterBase share one expected text: the table name has no brackets, date and
    // time are joined by a space instead of T, each statement is followed by ";COMMIT;", and with
    // flag a José becomes Jose.
    const QString firebird = crlf({"INSERT INTO MEMBERS (ID, Name, Joined)",
                                   "VALUES (1,'O''Brien, Pat','2021-03-05 14:30:00.000')", ";COMMIT;",
                                   "INSERT INTO MEMBERS (ID, Name, Joined)",
                                   "VALUES (2,'Jose','2020-12-31 00:00:00.000')", ";COMMIT;"});
    QTest::newRow("FB SQL, accents replaced") << 7 << "a" << firebird;
    QTest::newRow("IB SQL is the same") << 6 << "a" << firebird;
    // The first column, ID, picks the row in WHERE and the other columns go into SET; with flag a
    // set, the MS SQL output still keeps José.
    QTest::newRow("MS SQL UPDATE, quoted names") << 5 << "uqa"
        << crlf({"UPDATE [MEMBERS] SET \"Name\" = 'O''Brien, Pat', \"Joined\" = '2021-03-05T14:30:00.000' WHERE \"ID\" = 1",
                 "GO",
                 "UPDATE [MEMBERS] SET \"Name\" = 'José', \"Joined\" = '2020-12-31T00:00:00.000' WHERE \"ID\" = 2",
                 "GO"});
    // The DELETE is closed by its own ";COMMIT;" line, while each UPDATE carries ";COMMIT;" on the
    // same line.
    QTest::newRow("IB SQL UPDATE, DELETE first") << 6 << "uqd"
        << crlf({"DELETE FROM MEMBERS", ";COMMIT;",
                 "UPDATE MEMBERS SET \"Name\" = 'O''Brien, Pat', \"Joined\" = '2021-03-05 14:30:00.000' WHERE \"ID\" = 1;COMMIT;",
                 "UPDATE MEMBERS SET \"Name\" = 'José', \"Joined\" = '2020-12-31 00:00:00.000' WHERE \"ID\" = 2;COMMIT;"});
}

void TestExportWriter::members()
{
    QFETCH(int, format);
    QFETCH(QString, flags);
    QFETCH(QString, expected);
    ExportOptions options;
    options.format = format;
    options.headers = flags.contains('h');
    options.deleteFrom = flags.contains('d');
    options.updateScript = flags.contains('u');
    options.quotedIdentifiers = flags.contains('q');
    options.replaceAccents = flags.contains('a');
    // The table name comes from the dataset's SQL text, so "[Members]" gives [MEMBERS] for MS SQL
    // and MEMBERS for the InterBase family.
    options.tableName = ScriptTableName(m_members->command().text(), format);
    options.locale = m_locale;
    BytesSink sink;
    {
        // The row source lives only in this block; the dataset cursor is checked after it ends.
        DataSetRowSource rows(*m_members);
        const ExportSummary summary = writeExport(rows, options, sink);
        QCOMPARE(summary.records, 2);
        QVERIFY(!summary.stopped);
    }
    QCOMPARE(sink.text(), expected);
    // Comparing the first three bytes with the expected text shows that no UTF-8 byte-order mark
    // is written ahead of the data.
    QCOMPARE(sink.bytes.left(3), expected.toUtf8().left(3)); // no byte-order mark
    // writeExport reads the dataset to its end, leaving the cursor at eof.
    QVERIFY(m_members->cursor().eof());
}

void TestExportWriter::membersToClipboard()
{
    DataSetRowSource rows(*m_members);
    // Clipboard text differs from the file formats: LF line ends, a tab after every value
    // including the last, and the comma in the name kept as it is.
    QCOMPARE(clipboardText(rows, true, m_locale),
             "ID\tName\tJoined\t\n1\tO'Brien, Pat\t05/03/2021 14:30:00\t\n2\tJosé\t31/12/2020\t\n");
    // A second call on the same row source again yields both rows, so each call starts reading
    // from the first row.
    QCOMPARE(clipboardText(rows, false, m_locale), "1\tO'Brien, Pat\t05/03/2021 14:30:00\t\n2\tJosé\t31/12/2020\t\n");
}

void TestExportWriter::textEdgeCases_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    // One column whose value holds every character the delimited formats replace, and a quote.
    const QString odd = QString("a,b*c\rd\ne") + QChar(0) + "f\"g";
    QTest::newRow("line: unchanged") << 0 << crlf({"v", odd, "x"});
    // Trace: the comma becomes a space, the asterisk, CR, LF and NUL each become "0", and the
    // quote stays as it is.
    QTest::newRow("comma") << 1 << crlf({"v", "a b0c0d0e0f\"g", "x"});
    // Here the comma becomes "0" as well, and the quote inside the value is written once, between
    // the surrounding quotes.
    QTest::newRow("quoted comma, quote not doubled") << 2 << crlf({"\"v\"", "\"a0b0c0d0e0f\"g\"", "\"x\""});
    QTest::newRow("tab") << 3 << crlf({"v", "a0b0c0d0e0f\"g", "x"});
    QTest::newRow("bar") << 4 << crlf({"v", "a0b0c0d0e0f\"g", "x"});
}

void TestExportWriter::textEdgeCases()
{
    QFETCH(int, format);
    // Must match the value built in textEdgeCases_data, because each data row carries only the
    // expected output.
    const QString odd = QString("a,b*c\rd\ne") + QChar(0) + "f\"g";
    MemoryRows rows;
    rows.column("v", FieldType::ftWideString).row({odd}).row({"x"});
    ExportOptions options;
    options.format = format;
    options.headers = true;
    BytesSink sink;
    writeExport(rows, options, sink);
    QTEST(sink.text(), "expected");

    // Missing values of every kind are empty in text, not 0, False or 1899.
    MemoryRows nulls;
    nulls.column("i", FieldType::ftInteger).column("d", FieldType::ftDateTime).column("b", FieldType::ftBoolean)
        .row({QVariant(), QVariant(), QVariant()});
    BytesSink nullSink;
    options.headers = false;
    writeExport(nulls, options, nullSink);
    // Indexed by the format code 0 to 4: format 0 puts each empty value on its own line, and the
    // others join three empty values with their delimiter.
    const QStringList expectedNulls{crlf({"", "", ""}), ",,\r\n", "\"\",\"\",\"\"\r\n", "\t\t\r\n", "||\r\n"};
    QCOMPARE(nullSink.text(), expectedNulls.at(format));
}

void TestExportWriter::scriptEdgeCases_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("note");
    // The sql_variant column is named in a leading comment line and written as NULL in every row;
    // the NULL k and s of the first row become NULL literals too.
    QTest::newRow("NULLs in INSERT") << 5 << "" << crlf({"-- column v: values of type sql_variant are not exported",
                                                      "INSERT INTO [T] (k, s, v)", "VALUES (NULL,NULL,NULL)", "GO",
                                                      "INSERT INTO [T] (k, s, v)", "VALUES (1,'it''s',NULL)", "GO"})
                                    << "";
    // A NULL key cannot be matched with "=", so that row's WHERE uses IS NULL.
    QTest::newRow("missing key is matched with IS NULL") << 6 << "u"
        << crlf({"-- column v: values of type sql_variant are not exported",
                 "UPDATE T SET s = NULL, v = NULL WHERE k IS NULL;COMMIT;",
                 "UPDATE T SET s = 'it''s', v = NULL WHERE k = 1;COMMIT;"})
        << "";
}

void TestExportWriter::scriptEdgeCases()
{
    QFETCH(int, format);
    QFETCH(QString, flags);
    MemoryRows rows;
    // The third argument gives the server type name, which is what the leading comment line names.
    rows.column("k", FieldType::ftInteger).column("s", FieldType::ftString).column("v", FieldType::ftVariant, "sql_variant")
        .row({QVariant(), QVariant(), QVariant("x")})
        .row({1, "it's", QVariant("y")});
    ExportOptions options;
    options.format = format;
    options.updateScript = flags.contains('u');
    // "[t]" is upper-cased into the table name, giving [T] for MS SQL and T for InterBase.
    options.tableName = ScriptTableName("SELECT * FROM [t]", format);
    BytesSink sink;
    const ExportSummary summary = writeExport(rows, options, sink);
    QTEST(sink.text(), "expected");
    QTEST(summary.note, "note");
}

void TestExportWriter::stopKeepsWhatWasWritten()
{
    MemoryRows rows;
    rows.column("n", FieldType::ftInteger).row({1}).row({2}).row({3});
    ExportOptions options;
    options.format = CommaDelimited;
    options.headers = true;
    BytesSink sink;
    int asked = 0;
    // The callback returns true on its second call; by then the header and the first row are
    // written, so the run reports stopped with one record.
    const ExportSummary summary = writeExport(rows, options, sink, [&] { return ++asked == 2; });
    QVERIFY(summary.stopped);
    QCOMPARE(summary.records, 1);
    QCOMPARE(sink.text(), crlf({"n", "1"}));

    // An UPDATE script needs a column to set besides the one that picks the row.
    MemoryRows single;
    single.column("n", FieldType::ftInteger).row({1});
    options.format = MSSQLScript;
    options.updateScript = true;
    options.deleteFrom = true;
    options.tableName = "[T]";
    BytesSink nothing;
    // The only column, n, picks the row, leaving nothing to SET, so the export writes no bytes and
    // explains why in its note.
    const ExportSummary refused = writeExport(single, options, nothing);
    QVERIFY(nothing.bytes.isEmpty()); // not even the DELETE, which would empty the table for nothing
    QCOMPARE(refused.records, 0);
    QVERIFY(refused.note.contains("no other column"));

    // An empty result: just the header line, or just the DELETE statement.
    MemoryRows empty;
    empty.column("a", FieldType::ftInteger).column("b", FieldType::ftString);
    options.updateScript = false;
    BytesSink deleteOnly;
    writeExport(empty, options, deleteOnly);
    // With no rows, the MS SQL script still holds the DELETE and its GO.
    QCOMPARE(deleteOnly.text(), crlf({"DELETE FROM [T]", "GO"}));
    options.format = TabDelimited;
    BytesSink headerOnly;
    writeExport(empty, options, headerOnly);
    // deleteFrom is still set, but the tab format writes only the header line.
    QCOMPARE(headerOnly.text(), crlf({"a\tb"}));
}

void TestExportWriter::clipboardEdgeCases()
{
    MemoryRows rows;
    rows.column("m", FieldType::ftWideMemo).column("s", FieldType::ftString).column("n", FieldType::ftInteger)
        .row({QString("x") + QChar(0) + "y", QString("a\tb\nc") + QChar(0), QVariant()});
    // Memos are quoted with NUL as "0"; other text goes as it is, tabs and line breaks included.
    QCOMPARE(clipboardText(rows, false, QLocale::c()), QString("\"x0y\"\ta\tb\nc") + QChar(0) + "\t\t\n");
    bool stopped = false;
    // A callback that always stops still lets the header line through, and the call reports
    // stopped through the pointer.
    QCOMPARE(clipboardText(rows, true, QLocale::c(), [] { return true; }, &stopped), "m\ts\tn\t\n");
    QVERIFY(stopped);
}

QTEST_GUILESS_MAIN(TestExportWriter)
#include "tst_exportwriter.moc"
