// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LiveGrid.h"
#include "common/ScratchDatabase.h"
#include "common/ScriptedInteraction.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QApplication>
#include <QTableView>
#include <QtTest>

// Every column type of the sample's AllTypes table, edited through the real results panel in
// live mode against the test server: an editor opened and left sends nothing, and what is typed
// is what the server keeps and what the grid shows when the row is read again. Every test runs
// with a server that names the result's source columns and with one that names none.
class tst_AllTypesEdit : public QObject
{
    Q_OBJECT
private slots:
    // Each global row from addSourceModes makes every test function run once for that row, and
    // init reads the row's sourcesNamed flag.
    void initTestCase_data() { addSourceModes(); }
    void init();
    void cleanup();
    void untouchedEditorSendsNothing_data();
    void untouchedEditorSendsNothing();
    void typedValueComesBack_data();
    void typedValueComesBack();
    void entryTheColumnCannotHoldIsRefused_data();
    void entryTheColumnCannotHoldIsRefused();

private:
    // Runs the SELECT again, so the grid shows what the server holds now.
    void openLive();
    // Turns the column name into the query's field index; it returns null where the grid opens no
    // cell editor.
    QWidget *openEditor(int row, const QString &column);
    QString serverText(const QString &column, int id); // "NULL" for NULL

    // One database for the whole test object; init drops and rebuilds the table inside it for
    // every test.
    ScratchDatabase m_database{QStringLiteral("AllTypesEdit")};
    // Made fresh in init and destroyed in cleanup, so no editing state carries over from one test
    // to the next.
    std::unique_ptr<LiveGrid> m_panel;
    // These point into the panel and are valid only until cleanup resets it.
    QTableView *m_grid = nullptr;
    db::DataSet *m_query = nullptr;
};

// The sample's table and rows: row 1 holds a value in every column, row 2 only NULLs.
static const char AllTypes[] = R"(
CREATE TABLE dbo.AllTypes (
    id int NOT NULL PRIMARY KEY,
    c_bit bit, c_tinyint tinyint, c_smallint smallint, c_int int, c_bigint bigint,
    c_real real, c_float float, c_decimal decimal(18,4), c_numeric numeric(28,8),
    c_money money, c_smallmoney smallmoney, c_date date, c_time time(7), c_datetime datetime,
    c_smalldatetime smalldatetime, c_datetime2 datetime2(7), c_datetimeoffset datetimeoffset(7),
    c_char char(10), c_varchar varchar(50), c_varcharmax varchar(max), c_text text,
    c_nchar nchar(10), c_nvarchar nvarchar(50), c_nvarcharmax nvarchar(max), c_ntext ntext,
    c_xml xml, c_binary binary(4), c_varbinary varbinary(50), c_varbinarymax varbinary(max),
    c_image image, c_uniqueidentifier uniqueidentifier
);
INSERT INTO dbo.AllTypes VALUES (1, 1, 200, -1234, 123456789, 9007199254740993, 1.5,
    3.14159265358979, 12345.6789, 1234.56789012, 922337203685.4775, 214748.3647, '2024-02-29',
    '13:45:30.1234567', '2024-02-29 13:45:30.123', '2024-02-29 13:45:00',
    '2024-02-29 13:45:30.1234567', '2024-02-29 13:45:30.1234567+02:00', 'char', 'varchar',
    'varchar(max) text', 'text value', N'nchar', N'nvarchar ☃', N'nvarchar(max) ☃', N'ntext ☃',
    N'<root><item>1</item></root>', 0x01020304, 0xCAFE, 0x000102030405, 0x4749463839,
    '6F9619FF-8B86-D011-B42D-00C04FC964FF');
INSERT INTO dbo.AllTypes (id) VALUES (2);
)";

// The columns that untouchedEditorSendsNothing_data walks; id is left out because serverText uses
// it to find the row.
static const QStringList Columns{
    "c_bit", "c_tinyint", "c_smallint", "c_int", "c_bigint", "c_real", "c_float", "c_decimal",
    "c_numeric", "c_money", "c_smallmoney", "c_date", "c_time", "c_datetime", "c_smalldatetime",
    "c_datetime2", "c_datetimeoffset", "c_char", "c_varchar", "c_varcharmax", "c_text", "c_nchar",
    "c_nvarchar", "c_nvarcharmax", "c_ntext", "c_xml", "c_binary", "c_varbinary", "c_varbinarymax",
    "c_image", "c_uniqueidentifier"};

void tst_AllTypesEdit::init()
{
    QFETCH_GLOBAL(bool, sourcesNamed);
    // Set before the panel is created from the connection string.
    m_database.describeSources(sourcesNamed);
    m_panel = std::make_unique<LiveGrid>(m_database.connectionString());
    // The first run finds no table, and its DbError is ignored; after that every test starts from
    // the two sample rows, so edits never leak between tests.
    try {
        m_panel->exec(QStringLiteral("DROP TABLE dbo.AllTypes"));
    } catch (const db::DbError &) {
    }
    m_panel->exec(QString::fromUtf8(AllTypes));
    // If show returns false, the test stops here.
    QVERIFY(m_panel->show());
    m_grid = m_panel->grid();
    m_query = &m_panel->query();
}

void tst_AllTypesEdit::cleanup()
{
    m_panel.reset();
}

void tst_AllTypesEdit::openLive()
{
    m_panel->open(QStringLiteral("SELECT * FROM dbo.AllTypes ORDER BY id"));
}

QWidget *tst_AllTypesEdit::openEditor(int row, const QString &column)
{
    return m_panel->openEditor(row, m_query->fieldIndex(column));
}

QString tst_AllTypesEdit::serverText(const QString &column, int id)
{
    // The column and the id are put straight into the SQL text; only names from Columns and fixed
    // ids are passed.
    return m_panel->serverEditText(QStringLiteral("SELECT %1 FROM dbo.AllTypes WHERE id = %2").arg(column).arg(id));
}

void tst_AllTypesEdit::untouchedEditorSendsNothing_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("row");
    // Two rows per column: grid row 0 is id 1 with a value, grid row 1 is id 2 with NULL, giving
    // 62 rows for each source mode.
    for (const QString &column : Columns) {
        QTest::addRow("%s, value", qPrintable(column)) << column << 0;
        QTest::addRow("%s, NULL", qPrintable(column)) << column << 1;
    }
}

void tst_AllTypesEdit::untouchedEditorSendsNothing()
{
    QFETCH(QString, column);
    QFETCH(int, row);
    ScriptedInteraction ui;
    openLive();
    // The shown text is captured before the editor opens, so the last check compares against what
    // was displayed before.
    const QModelIndex cell = m_grid->model()->index(row, m_query->fieldIndex(column));
    const QString shown = cell.data().toString();
    QWidget *editor = openEditor(row, column);
    // Columns the grid does not edit in place must give no editor, and the test ends there for
    // them.
    if (!(cell.flags() & Qt::ItemIsEditable)) {
        QVERIFY(!editor); // edited in its viewer, not in the cell
        return;
    }
    QVERIFY(editor);
    // Return commits the editor's text unchanged.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
    // Committing text that was never changed must leave the record in Browse; a value whose text
    // form does not read back exactly would start an edit here.
    QCOMPARE(m_query->editing().state(), db::DataSetState::Browse);
    QVERIFY(!m_query->editing().hasPendingChanges());
    // Leaving the row would post a pending edit, so moving to the other row is where one would be
    // sent.
    QTest::keyClick(m_grid, row == 0 ? Qt::Key_Down : Qt::Key_Up); // leaving the row sends nothing
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
    QVERIFY(!m_query->editing().hasPendingChanges());
    // The text the cell shows is unchanged after the round trip.
    QCOMPARE(cell.data().toString(), shown);
}

void tst_AllTypesEdit::typedValueComesBack_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // what the editor starts with when read again

    // For most columns the typed text is also what the editor shows when read again.
    const auto same = [](const char *column, const char *typed) {
        QTest::newRow(column) << QString::fromLatin1(column) << QString::fromUtf8(typed) << QString::fromUtf8(typed);
    };
    same("c_tinyint", "7");
    same("c_smallint", "-32768");
    same("c_int", "-2147483648");
    // Bounds of the integer types: smallint and int at their minimum, bigint at its maximum.
    same("c_bigint", "9223372036854775807");
    same("c_real", "0.1");
    // This needs all 17 significant digits to read back as the same float.
    same("c_float", "0.30000000000000004");
    same("c_decimal", "-99999999999999.9999");
    same("c_numeric", "12345678901234567890.12345678");
    same("c_money", "922337203685477.5807");
    same("c_smallmoney", "-214748.3648");
    same("c_date", "0001-01-01");
    // 1753-01-01 is the earliest datetime, and .003 its smallest step.
    same("c_datetime", "1753-01-01 00:00:00.003");
    // smalldatetime holds minutes, so the value reads back with seconds set to :00.
    QTest::newRow("c_smalldatetime") << "c_smalldatetime" << "2079-06-06 23:59" << "2079-06-06 23:59:00";
    same("c_time", "23:59:59.9999999");
    same("c_datetime2", "0001-01-01 00:00:00.0000001");
    same("c_datetimeoffset", "2024-02-29 13:45:30.9876543 -05:30");
    QTest::newRow("c_char") << "c_char" << "abc" << "abc       "; // char(10) pads
    same("c_varchar", "varchar 'quoted'");
    same("c_varcharmax", "varchar(max) new");
    same("c_text", "text new");
    // nchar(10) pads with blanks like char(10).
    QTest::newRow("c_nchar") << "c_nchar" << QString::fromUtf8("ñ") << QString::fromUtf8("ñ         ");
    same("c_nvarchar", "nvarchar ☃ ✓");
    same("c_nvarcharmax", "nvarchar(max) ✓");
    same("c_ntext", "ntext ✓");
    same("c_xml", "<list><item n=\"1\">x</item></list>");
    same("c_uniqueidentifier", "{00000000-0000-0000-0000-0000000000FF}");
    // The GUID is stored as written but shown in upper case with braces.
    QTest::newRow("c_uniqueidentifier, lower case without braces")
        << "c_uniqueidentifier" << "6f9619ff-8b86-d011-b42d-00c04fc964fe" << "{6F9619FF-8B86-D011-B42D-00C04FC964FE}";
    QTest::newRow("c_money, smallest") << "c_money" << "-922337203685477.5808" << "-922337203685477.5808";
    QTest::newRow("c_smallmoney, largest") << "c_smallmoney" << "214748.3647" << "214748.3647";
}

void tst_AllTypesEdit::typedValueComesBack()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    ScriptedInteraction ui;
    openLive();
    QWidget *editor = openEditor(0, column);
    QVERIFY(editor);
    // Ctrl+A selects the existing text, so the typed text replaces it instead of being added.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    LiveGrid::typeText(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Down leaves row 0, and this is where the edit is sent.
    QTest::keyClick(m_grid, Qt::Key_Down); // leaving the row sends it
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
    QVERIFY(!m_query->editing().hasPendingChanges());
    // Row 0 of the grid is id 1 because the SELECT orders by id.
    QCOMPARE(serverText(column, 1), expected);

    // Reopening reads the row from the server again, so the editor shows what was stored and not
    // the cached typed text.
    openLive();
    editor = openEditor(0, column);
    QVERIFY(editor);
    QCOMPARE(editor->property("text").toString(), expected);
    // Escape closes the editor without committing.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
}

// Refused where it is typed, naming the column and its type, with the editor kept open: values
// one step beyond the money ranges (which a double cannot tell from the limits) and text that is
// no GUID, which the server would only refuse when the row is written.
void tst_AllTypesEdit::entryTheColumnCannotHoldIsRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");

    // The money ranges are the limits of the type, and the refused values in the rows below lie
    // one step of 0.0001 beyond them.
    const QString money = QStringLiteral("it holds -922337203685477.5808 to 922337203685477.5807");
    const QString smallMoney = QStringLiteral("it holds -214748.3648 to 214748.3647");
    const QString guid = QStringLiteral("it holds a GUID such as {6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    QTest::newRow("money above the largest") << "c_money" << "922337203685477.5808" << money;
    QTest::newRow("money below the smallest") << "c_money" << "-922337203685477.5809" << money;
    QTest::newRow("smallmoney above the largest") << "c_smallmoney" << "214748.3648" << smallMoney;
    QTest::newRow("smallmoney below the smallest") << "c_smallmoney" << "-214748.3649" << smallMoney;
    QTest::newRow("no GUID") << "c_uniqueidentifier" << "not-a-guid" << guid;
    QTest::newRow("GUID, a digit short") << "c_uniqueidentifier" << "6F9619FF-8B86-D011-B42D-00C04FC964F" << guid;
    QTest::newRow("GUID, one brace") << "c_uniqueidentifier" << "{6F9619FF-8B86-D011-B42D-00C04FC964FF" << guid;
}

void tst_AllTypesEdit::entryTheColumnCannotHoldIsRefused()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, why);
    ScriptedInteraction ui;
    openLive();
    // The server's value before the attempt, used at the end to show the refused entry never
    // reached the server.
    const QString before = serverText(column, 1);
    QWidget *editor = openEditor(0, column);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    LiveGrid::typeText(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The type name in the message is the one the server reported for the field.
    const QString type = m_query->field(m_query->fieldIndex(column)).serverTypeName;
    // Exactly one message is expected, naming the text, the column, its type and the range it
    // holds.
    QCOMPARE(ui.messages(), QStringList{QStringLiteral("\"%1\" is not a valid value for the column \"%2\" (%3): %4.")
                                            .arg(typed, column, type, why)});
    // Focus stays in the editor, so the user can correct the entry.
    QCOMPARE(QApplication::focusWidget(), editor); // still open with what was typed
    QCOMPARE(editor->property("text").toString(), typed);
    // Escape drops the entry and Down leaves the row, so nothing is left pending and the server
    // value is the one read before.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(m_grid, Qt::Key_Down);
    QVERIFY(!m_query->editing().hasPendingChanges());
    QCOMPARE(serverText(column, 1), before);
}

QTEST_MAIN(tst_AllTypesEdit)
#include "tst_alltypesedit.moc"
