// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LiveGrid.h"
#include "common/ScratchDatabase.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "runner/CellText.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

// Values survive editing exactly, through the real results panel against the test server: an
// editor opened and closed changes nothing, what is typed is what the server keeps and what the
// grid shows when the rows are read again, and a value the column cannot hold is refused with
// the column and its type named while the editor stays open. Every test runs with a server that
// names the result's source columns and with one that names none.
class tst_ValueFidelity : public QObject
{
    Q_OBJECT
private slots:
    // addSourceModes supplies the global sourcesNamed rows, so each test slot runs once per row:
    // once with the server naming the result's source columns and once without.
    void initTestCase_data() { addSourceModes(); }
    // Runs before every test: it sets the source-naming mode, builds a fresh grid on its own
    // connection, recreates dbo.Vals with rows 1 and 2 and shows the grid.
    void init();
    void cleanup();
    void untouchedEditorChangesNothing_data();
    void untouchedEditorChangesNothing();
    void typedValueComesBackExactly_data();
    void typedValueComesBackExactly();
    void valueTheColumnCannotHoldIsRefused_data();
    void valueTheColumnCannotHoldIsRefused();
    void clickElsewhereKeepsTheRefusedEntry_data();
    void clickElsewhereKeepsTheRefusedEntry();
    void rowIsFoundByEveryDigitOfItsKey_data();
    void rowIsFoundByEveryDigitOfItsKey();

private:
    void exec(const QString &sql) { m_live->exec(sql); }
    void openLive() { m_live->open(QStringLiteral("SELECT * FROM dbo.Vals ORDER BY id")); }
    int column(const QString &name) const;
    QWidget *openEditor(int row, int column) { return m_live->openEditor(row, column); }
    static void typeText(QWidget *editor, const QString &text) { LiveGrid::typeText(editor, text); }
    // The column's value in row id on the server, as the grid's editor would start with it
    // ("NULL" for NULL), read through a data set of its own.
    QString serverText(const QString &name, int id);

    ScratchDatabase m_database{QStringLiteral("ValueFidelity")};
    std::unique_ptr<LiveGrid> m_live;
    db::DataSet *m_query = nullptr;
    QTableView *m_grid = nullptr;
};

void tst_ValueFidelity::init()
{
    QFETCH_GLOBAL(bool, sourcesNamed);
    m_database.describeSources(sourcesNamed);
    // A new LiveGrid for each test. cleanup() destroys it, so nothing typed in one test reaches
    // the next.
    m_live = std::make_unique<LiveGrid>(m_database.connectionString());
    m_query = &m_live->query();
    m_grid = m_live->grid();
    // Both tables are dropped, dbo.Keyed too, because rowIsFoundByEveryDigitOfItsKey creates it
    // without dropping it. The DbError raised for a table that does not exist is ignored.
    for (const char *table : {"dbo.Vals", "dbo.Keyed"}) {
        try {
            exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        } catch (const db::DbError &) {
        }
    }
    // One nullable column per type under test, sized to probe its edges (nvarchar(5) and
    // varchar(5) for the length limit, decimal(10,2) for places). Only id is NOT NULL and the
    // primary key.
    exec(QStringLiteral(
        "CREATE TABLE dbo.Vals (id int NOT NULL PRIMARY KEY, i int NULL, ti tinyint NULL, si smallint NULL, "
        "bi bigint NULL, f float NULL, r real NULL, dc decimal(38,0) NULL, d2 decimal(10,2) NULL, m money NULL, "
        "s nvarchar(5) NULL, v varchar(5) NULL, d date NULL, dt datetime NULL, d7 datetime2(7) NULL, "
        "t7 time(7) NULL, b bit NULL, d3 datetime2(3) NULL, o7 datetimeoffset(7) NULL, o0 datetimeoffset(0) NULL)"));
    // Row id 1 is grid row 0 under ORDER BY id; row id 2 gives the grid a second row to move to
    // and click on.
    exec(QStringLiteral("INSERT INTO dbo.Vals (id, i, s) VALUES (1, 1, N'one'), (2, 2, N'two')"));
    // A failing QVERIFY in init() fails the current test before its body runs.
    QVERIFY(m_live->show());
}

void tst_ValueFidelity::cleanup()
{
    // Both pointers point into the LiveGrid, so they are cleared before it is destroyed.
    m_query = nullptr;
    m_grid = nullptr;
    m_live.reset();
}

int tst_ValueFidelity::column(const QString &name) const
{
    // The column index comes from the data set's field by name, so the tests do not depend on
    // where SELECT * puts a column.
    return m_query->fieldIndex(name);
}

QString tst_ValueFidelity::serverText(const QString &name, int id)
{
    // The column name and id come only from the tests' own fixed values.
    return m_live->serverEditText(QStringLiteral("SELECT %1 FROM dbo.Vals WHERE id = %2").arg(name).arg(id));
}

void tst_ValueFidelity::untouchedEditorChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("literal"); // the value the row holds
    QTest::addColumn<QString>("editorText");

    // 0.1 + 0.2 needs 17 significant digits (0.30000000000000004) to come back to the same double;
    // the editor must show all of them, not a rounded 0.3.
    QTest::newRow("float needing 17 digits") << "f" << "CAST(0.1 AS float) + CAST(0.2 AS float)"
                                             << "0.30000000000000004";
    QTest::newRow("float, large") << "f" << "CAST(1.7976931348623157E308 AS float)" << "1.7976931348623157e+308";
    // A real is shown in its shortest form for single precision, 0.1, not the double expansion of
    // the stored value.
    QTest::newRow("real") << "r" << "CAST(0.1 AS real)" << "0.1";
    QTest::newRow("decimal(38,0), 38 digits") << "dc" << "99999999999999999999999999999999999999"
                                              << "99999999999999999999999999999999999999";
    QTest::newRow("decimal(10,2)") << "d2" << "-12345678.91" << "-12345678.91";
    QTest::newRow("money, largest") << "m" << "CAST('922337203685477.5807' AS money)" << "922337203685477.5807";
    QTest::newRow("bigint, smallest") << "bi" << "-9223372036854775808" << "-9223372036854775808";
    // A NULL cell opens with empty editor text, while serverText reports it as "NULL".
    QTest::newRow("int, NULL") << "i" << "NULL" << "";
    QTest::newRow("text, NULL") << "s" << "NULL" << "";
    QTest::newRow("date") << "d" << "'0001-01-01'" << "0001-01-01";
    QTest::newRow("datetime with milliseconds") << "dt" << "'2024-01-02 03:04:05.123'" << "2024-01-02 03:04:05.123";
    // datetime2(7) is always shown with seven fraction digits, so .123 becomes .1230000;
    // datetime2(3) below pads .12 to .120 the same way.
    QTest::newRow("datetime2(7)") << "d7" << "'2024-01-02 03:04:05.123'" << "2024-01-02 03:04:05.1230000";
    QTest::newRow("time(7)") << "t7" << "'23:59:59.5'" << "23:59:59.5000000";
    QTest::newRow("datetime2(7), all digits") << "d7" << "'2024-05-06 07:08:09.1234567'"
                                              << "2024-05-06 07:08:09.1234567";
    QTest::newRow("datetime2(7), one step after midnight") << "d7" << "'0001-01-01 00:00:00.0000001'"
                                                           << "0001-01-01 00:00:00.0000001";
    QTest::newRow("time(7), last step of the day") << "t7" << "'23:59:59.9999999'" << "23:59:59.9999999";
    QTest::newRow("datetime2(3)") << "d3" << "'2024-05-06 07:08:09.12'" << "2024-05-06 07:08:09.120";
    QTest::newRow("datetimeoffset(7)") << "o7" << "'2024-05-06 07:08:09.1234567 -14:00'"
                                       << "2024-05-06 07:08:09.1234567 -14:00";
}

void tst_ValueFidelity::untouchedEditorChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, literal);
    QFETCH(QString, editorText);
    ScriptedInteraction ui;
    // The two-argument arg() puts the column name in %1 and the SQL literal in %2.
    exec(QStringLiteral("UPDATE dbo.Vals SET %1 = %2 WHERE id = 1").arg(name, literal));
    // The value is read through its own data set before the grid opens, so the comparison at the
    // end does not go through the grid's copy.
    const QString before = serverText(name, 1);
    openLive();
    QWidget *editor = openEditor(0, column(name));
    QVERIFY(editor);
    QCOMPARE(editor->property("text").toString(), editorText);
    // Return commits the editor with its unchanged text. processEvents lets the queued close and
    // commit events run before the state is checked.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Committing text equal to the value must not put the data set into an edit state or leave a
    // change pending.
    QCOMPARE(m_query->editing().state(), db::DataSetState::Browse);
    QVERIFY(!m_query->editing().hasPendingChanges());
    // Leaving the row sends nothing and the server's value stays as it was.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(serverText(name, 1), before);
}

// Each row gives the column, the text typed into row 0 and what the server holds afterwards; most
// rows expect the typed text back unchanged.
void tst_ValueFidelity::typedValueComesBackExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // what the editor starts with when read again

    // For these rows the expected text equals the typed one, so the value must survive the round
    // trip digit for digit.
    const auto same = [](const char *row, const char *name, const QString &typed) {
        QTest::newRow(row) << QString::fromLatin1(name) << typed << typed;
    };
    same("int, smallest", "i", QStringLiteral("-2147483648"));
    same("int, largest", "i", QStringLiteral("2147483647"));
    same("tinyint, smallest", "ti", QStringLiteral("0"));
    same("tinyint, largest", "ti", QStringLiteral("255"));
    same("smallint, smallest", "si", QStringLiteral("-32768"));
    same("smallint, largest", "si", QStringLiteral("32767"));
    same("bigint, smallest", "bi", QStringLiteral("-9223372036854775808"));
    same("bigint, largest", "bi", QStringLiteral("9223372036854775807"));
    same("float, 17 digits", "f", QStringLiteral("0.30000000000000004"));
    same("float, smallest normal", "f", QStringLiteral("2.2250738585072014e-308"));
    same("real, largest", "r", QStringLiteral("3.4028235e+38"));
    same("decimal(38,0), 38 digits", "dc", QStringLiteral("-99999999999999999999999999999999999999"));
    same("decimal(10,2)", "d2", QStringLiteral("12345678.9"));
    same("money, smallest", "m", QStringLiteral("-922337203685477.5808"));
    same("nvarchar(5), full", "s", QString::fromUtf8("h\xC3\xA9llo"));
    same("varchar(5), full", "v", QStringLiteral("abcde"));
    same("date, leap day", "d", QStringLiteral("2024-02-29"));
    same("datetime", "dt", QStringLiteral("2024-01-02 03:04:05.127"));
    same("datetime2(7), milliseconds", "d7", QStringLiteral("9999-12-31 23:59:59.9990000"));
    same("time(7), milliseconds", "t7", QStringLiteral("00:00:00.0010000"));
    same("datetime2(7), all digits", "d7", QStringLiteral("2024-05-06 07:08:09.1234567"));
    // Before 1601 the value goes to the server as text (the driver miscounts such days).
    same("datetime2(7), year 1, one step", "d7", QStringLiteral("0001-01-01 00:00:00.0000001"));
    same("date, year 1", "d", QStringLiteral("0001-01-01"));
    same("time(7), all digits", "t7", QStringLiteral("23:59:59.9999999"));
    same("time(7), one step", "t7", QStringLiteral("00:00:00.0000001"));
    same("datetime2(3)", "d3", QStringLiteral("2024-05-06 07:08:09.123"));
    same("datetimeoffset(7)", "o7", QStringLiteral("0001-01-01 00:00:00.0000001 -14:00"));
    // Fewer fraction digits are accepted and come back padded to the column's seven.
    QTest::newRow("time(7), fewer digits") << "t7" << "12:00:00.12" << "12:00:00.1200000";
    // A datetimeoffset is kept in the form the server writes it, so it reads back as it was kept.
    QTest::newRow("datetimeoffset(7), fewer digits") << "o7" << "2024-05-06 07:08:09.5 +02:00"
                                                     << "2024-05-06 07:08:09.5000000 +02:00";
    // An ISO text with Z is read as offset +00:00 and comes back in the server's form.
    QTest::newRow("datetimeoffset(7), ISO with Z") << "o7" << "2024-05-06T07:08:09Z" << "2024-05-06 07:08:09.0000000 +00:00";
    same("datetimeoffset(0)", "o0", QStringLiteral("9999-12-31 23:59:59 +05:30"));
    // An emptied editor stores NULL, which serverText reports as "NULL".
    QTest::newRow("datetimeoffset, emptied is NULL") << "o7" << "" << "NULL";
    QTest::newRow("int, emptied is NULL") << "i" << "" << "NULL";
    // Blanks around the number and a leading plus are accepted and dropped; the server keeps 42.
    QTest::newRow("int, sign and spaces") << "i" << " +42 " << "42";
}

void tst_ValueFidelity::typedValueComesBackExactly()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    ScriptedInteraction ui;
    openLive();
    QWidget *editor = openEditor(0, column(name));
    QVERIFY(editor);
    // Ctrl+A selects the editor's current text, so what is typed next replaces it instead of being
    // added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string would change nothing, so Delete clears the selected text instead.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        typeText(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The change is sent to the server only when the cursor leaves the row.
    QTest::keyClick(m_grid, Qt::Key_Down); // leaving the row sends it
    QCOMPARE(ui.messages(), QStringList());
    QVERIFY(!m_query->editing().hasPendingChanges());
    QCOMPARE(serverText(name, 1), expected);

    // Read again into the grid: the editor starts with the same text.
    openLive();
    // A NULL cell opens with empty text, not "NULL", so the editor check is skipped for these
    // rows; the grid is still read again to show no message appears.
    if (expected != QLatin1String("NULL")) {
        editor = openEditor(0, column(name));
        QVERIFY(editor);
        QCOMPARE(editor->property("text").toString(), expected);
        // Escape closes the editor without committing, so reading it makes no change.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    QCOMPARE(ui.messages(), QStringList());
}

void tst_ValueFidelity::valueTheColumnCannotHoldIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // Shared by the three int rows that break the range.
    const QString intRange = QStringLiteral("it holds whole numbers from -2147483648 to 2147483647.");
    QTest::newRow("int above its range") << "i" << "3000000000"
                                         << "\"3000000000\" is not a valid value for the column \"i\" (int): " + intRange;
    QTest::newRow("int, eleven digits") << "i" << "99999999999"
                                        << "\"99999999999\" is not a valid value for the column \"i\" (int): " + intRange;
    QTest::newRow("int below its range") << "i" << "-2147483649"
                                         << "\"-2147483649\" is not a valid value for the column \"i\" (int): " + intRange;
    // A fraction is refused without a range note: the message ends at the type, since the value is
    // not outside the range.
    QTest::newRow("int, a fraction") << "i" << "1.5" << "\"1.5\" is not a valid value for the column \"i\" (int).";
    QTest::newRow("tinyint above its range")
        << "ti" << "300"
        << "\"300\" is not a valid value for the column \"ti\" (tinyint): it holds whole numbers from 0 to 255.";
    QTest::newRow("tinyint below its range")
        << "ti" << "-1"
        << "\"-1\" is not a valid value for the column \"ti\" (tinyint): it holds whole numbers from 0 to 255.";
    QTest::newRow("smallint above its range")
        << "si" << "70000"
        << "\"70000\" is not a valid value for the column \"si\" (smallint): it holds whole numbers from -32768 "
           "to 32767.";
    QTest::newRow("bigint above its range")
        << "bi" << "9223372036854775808"
        << "\"9223372036854775808\" is not a valid value for the column \"bi\" (bigint): it holds whole numbers "
           "from -9223372036854775808 to 9223372036854775807.";
    // 39 digits is one more than decimal(38,0) holds before the point.
    QTest::newRow("decimal(38,0), 39 digits")
        << "dc" << "123456789012345678901234567890123456789"
        << "\"123456789012345678901234567890123456789\" is not a valid value for the column \"dc\" "
           "(decimal(38,0)): it holds 38 digits before the decimal point.";
    // Three places after the point, where decimal(10,2) keeps two. The value is refused, not
    // rounded.
    QTest::newRow("decimal(10,2), three places")
        << "d2" << "1.125"
        << "\"1.125\" is not a valid value for the column \"d2\" (decimal(10,2)): it holds 2 digits after the "
           "decimal point.";
    QTest::newRow("real above its range")
        << "r" << "1e39"
        << "\"1e39\" is not a valid value for the column \"r\" (real): it holds numbers up to 3.40282347E+38 in "
           "size.";
    QTest::newRow("float, not a number") << "f" << "abc" << "\"abc\" is not a valid value for the column \"f\" (float).";
    QTest::newRow("nvarchar(5), six characters")
        << "s" << "sixsix"
        << "\"sixsix\" is not a valid value for the column \"s\" (nvarchar(5)): it holds 5 characters, the text "
           "has 6.";
    QTest::newRow("varchar(5), six characters")
        << "v" << "abcdef"
        << "\"abcdef\" is not a valid value for the column \"v\" (varchar(5)): it holds 5 characters, the text "
           "has 6.";
    QTest::newRow("impossible date") << "d" << "2024-02-30"
                                     << "\"2024-02-30\" is not a valid value for the column \"d\" (date).";
    QTest::newRow("impossible time") << "t7" << "24:00:00"
                                     << "\"24:00:00\" is not a valid value for the column \"t7\" (time(7)).";
    // More digits than the column keeps would be rounded by the server: refused, not cut.
    QTest::newRow("datetime2(3), four digits")
        << "d3" << "2024-05-06 07:08:09.1234"
        << "\"2024-05-06 07:08:09.1234\" is not a valid value for the column \"d3\" (datetime2(3)): it keeps 3 "
           "digits after the seconds.";
    QTest::newRow("time(7), eight digits")
        << "t7" << "12:00:00.12345678"
        << "\"12:00:00.12345678\" is not a valid value for the column \"t7\" (time(7)): it keeps 7 digits "
           "after the seconds.";
    QTest::newRow("datetimeoffset, impossible date")
        << "o7" << "2024-02-30 00:00:00 +00:00"
        << "\"2024-02-30 00:00:00 +00:00\" is not a valid value for the column \"o7\" (datetimeoffset(7)).";
    QTest::newRow("datetimeoffset, offset beyond 14 hours")
        << "o7" << "2024-05-06 07:08:09 +14:01"
        << "\"2024-05-06 07:08:09 +14:01\" is not a valid value for the column \"o7\" (datetimeoffset(7)).";
    // Moving -05:30 to UTC adds five and a half hours, so 9999-12-31 23:59:59 becomes 10000-01-01
    // 05:29:59 UTC, past year 9999. The same local time at +05:30 is accepted in the row above.
    QTest::newRow("datetimeoffset, after 9999 in UTC")
        << "o0" << "9999-12-31 23:59:59 -05:30"
        << "\"9999-12-31 23:59:59 -05:30\" is not a valid value for the column \"o0\" (datetimeoffset(0)): in UTC "
           "it falls outside the years 1 to 9999.";
    QTest::newRow("datetimeoffset(0), a fraction")
        << "o0" << "2024-05-06 07:08:09.5 +00:00"
        << "\"2024-05-06 07:08:09.5 +00:00\" is not a valid value for the column \"o0\" (datetimeoffset(0)): it "
           "keeps no fraction of a second.";
    QTest::newRow("datetime, four digits")
        << "dt" << "2024-05-06 07:08:09.1234"
        << "\"2024-05-06 07:08:09.1234\" is not a valid value for the column \"dt\" (datetime): it keeps 3 "
           "digits after the seconds.";
    // Only this row goes through setData instead of the keyboard, as the branch below shows.
    QTest::newRow("bit") << "b" << "maybe"
                         << "\"maybe\" is not a valid value for the column \"b\" (bit): it holds True or False.";
}

void tst_ValueFidelity::valueTheColumnCannotHoldIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ScriptedInteraction ui;
    // Row id 1's bit is set to 1 before the grid reads the rows.
    exec(QStringLiteral("UPDATE dbo.Vals SET b = 1 WHERE id = 1"));
    openLive();
    // The cell's displayed text before editing, to show that Escape restores it.
    const QString before = m_grid->model()->index(0, column(name)).data().toString();
    QWidget *editor = openEditor(0, column(name));
    QVERIFY(editor);
    if (name == QLatin1String("b")) {
        // A bit cell's editor is a choice of False and True: typed text reaches it otherwise.
        QVERIFY(!m_grid->model()->setData(m_grid->model()->index(0, column(name)), typed));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(ui.messages(), QStringList{message});
        return;
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(ui.messages(), QStringList{message});
    // The refusal is reported as an error message box.
    QCOMPARE(ui.callsOf(ScriptedInteraction::Kind::MessageDlg).first().type, ui::MsgType::Error);
    // The edit stays open with what was typed; the data set took nothing.
    QCOMPARE(QApplication::focusWidget(), editor);
    // The editor keeps exactly the refused text, so the user can correct it instead of typing it
    // again.
    QCOMPARE(editor->property("text").toString(), typed);
    QCOMPARE(m_query->editing().state(), db::DataSetState::Browse);
    // Tab is refused the same way; Escape gives up the entry.
    QTest::keyClick(editor, Qt::Key_Tab);
    // Tab tries to commit again and so gives a second message.
    QCOMPARE(ui.messages().size(), 2);
    QCOMPARE(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // After Escape the focus is back on the grid and the cell shows its old text.
    QCOMPARE(QApplication::focusWidget(), m_grid);
    QCOMPARE(m_grid->model()->index(0, column(name)).data().toString(), before);
    QVERIFY(!m_query->editing().hasPendingChanges());
}

// A mouse click elsewhere in the grid commits through the view itself, not through a key the
// editor sees: a refused entry must still come back to its cell with what was typed, once.
void tst_ValueFidelity::clickElsewhereKeepsTheRefusedEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name"); // the column clicked; "" = the empty space below the rows
    // Row 1's i cell is a different row; row 0's s cell is the same row but a different cell.
    QTest::newRow("another row") << 1 << "i";
    QTest::newRow("another cell of the row") << 0 << "s";
    // Row -1 and an empty name stand for the blank space under the two rows.
    QTest::newRow("below the rows") << -1 << "";
}

void tst_ValueFidelity::clickElsewhereKeepsTheRefusedEntry()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    ScriptedInteraction ui;
    openLive();
    QWidget *editor = openEditor(0, column(QStringLiteral("ti")));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("300"));
    // Five pixels in from the bottom-left corner of the viewport lies below the two rows, since
    // two rows take up far less than the viewport's height.
    const QPoint target = name.isEmpty()
                              ? QPoint(5, m_grid->viewport()->height() - 5)
                              : m_grid->visualRect(m_grid->model()->index(row, column(name))).center();
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, target);
    // QTRY waits, since the view commits and reports the refusal as the click is handled, not at
    // once.
    QTRY_COMPARE(ui.messages().size(), 1);
    QCOMPARE(ui.messages().first(),
             QStringLiteral("\"300\" is not a valid value for the column \"ti\" (tinyint): it holds whole numbers "
                            "from 0 to 255."));
    // The editor is open again on its cell, with the typed text and the focus.
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != m_grid);
    QWidget *reopened = QApplication::focusWidget();
    QCOMPARE(reopened->property("text").toString(), QStringLiteral("300"));
    // The cursor is back on row 0's ti cell, wherever the click landed.
    QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(0, column(QStringLiteral("ti"))));
    QVERIFY(!m_query->editing().hasPendingChanges());
    // Corrected, it goes through.
    QTest::keyClick(reopened, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(reopened, QStringLiteral("200"));
    QTest::keyClick(reopened, Qt::Key_Return);
    QTest::keyClick(m_grid, Qt::Key_Down);
    // 200 fits tinyint's range of 0 to 255. Return commits it, leaving the row sends it, and QTRY
    // waits for the server to hold it.
    QTRY_COMPARE(serverText(QStringLiteral("ti"), 1), QStringLiteral("200"));
    // The corrected value adds no message to the one refusal.
    QCOMPARE(ui.messages().size(), 1);
}

void tst_ValueFidelity::rowIsFoundByEveryDigitOfItsKey_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("key");   // the edited row's, as typed and shown
    QTest::addColumn<QString>("other"); // another row's, one step away
    QTest::addColumn<QString>("newKey");
    // The keys differ only in the seventh fraction digit, so a key read to the millisecond would
    // match neither row exactly.
    QTest::newRow("datetime2(7)") << "datetime2(7)" << "2024-05-06 07:08:09.1234567" << "2024-05-06 07:08:09.1234568"
                                  << "2024-05-06 07:08:09.1234566";
    QTest::newRow("time(7)") << "time(7)" << "07:08:09.1234567" << "07:08:09.1234568" << "07:08:09.0000001";
    QTest::newRow("datetimeoffset(7)") << "datetimeoffset(7)" << "2024-05-06 07:08:09.1234567 +02:00"
                                       << "2024-05-06 07:08:09.1234568 +02:00"
                                       << "2024-05-06 07:08:09.1234567 -05:00";
    // Both dates fall before 1601, where values go to the server as text.
    QTest::newRow("date before 1601") << "date" << "0001-01-01" << "0001-01-02" << "1600-12-31";
    // The two GUIDs differ only in their last hex digit; literal() strips the braces for SQL.
    QTest::newRow("uniqueidentifier") << "uniqueidentifier" << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"
                                      << "{6F9619FF-8B86-D011-B42D-00C04FC964FE}"
                                      << "{00000000-0000-0000-0000-000000000001}";
}

// The write-back finds a row by every digit of its key and of the original value of a changed
// column: a datetime2(7) key read to the millisecond would match no row, and the change would be
// refused as made by someone else.
void tst_ValueFidelity::rowIsFoundByEveryDigitOfItsKey()
{
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(QString, other);
    QFETCH(QString, newKey);
    // Takes its text by value, so remove() works on a copy. It drops the braces a GUID is shown
    // with and wraps the rest in single quotes.
    const auto literal = [](QString text) { return QLatin1Char('\'') + text.remove(QLatin1Char('{')).remove(QLatin1Char('}')) + QLatin1Char('\''); };
    ScriptedInteraction ui;
    // k is the primary key under test. t is a time(7) column whose original value also has to
    // match when t is changed.
    exec(QStringLiteral("CREATE TABLE dbo.Keyed (n int NOT NULL, k %1 NOT NULL PRIMARY KEY, t time(7) NULL, "
                        "v nvarchar(10) NULL)").arg(type));
    exec(QStringLiteral("INSERT INTO dbo.Keyed VALUES (1, %1, '12:00:00.1234567', N'old'), (2, %2, NULL, N'other')")
             .arg(literal(key), literal(other)));
    const auto open = [&] { m_live->open(QStringLiteral("SELECT * FROM dbo.Keyed ORDER BY n")); };
    // A failing QVERIFY here returns only from the lambda, and the test goes on.
    const auto type_ = [&](const QString &name, const QString &text) {
        QWidget *editor = openEditor(0, column(name));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // Reads the row with key k over the other connection, not the grid's. It returns "v t" when
    // exactly one row matches, and "(n rows)" otherwise.
    const auto serverRow = [&](const QString &k) {
        db::DataSet q(&m_live->other());
        q.command().setText(QStringLiteral("SELECT v, t FROM dbo.Keyed WHERE k = %1").arg(literal(k)));
        q.open();
        // editText turns a NULL t into empty text, so the untouched row reads "other " with a
        // trailing blank.
        return q.recordCount() != 1 ? QStringLiteral("(%1 rows)").arg(q.recordCount())
                                    : q.value(0, 0).toString() + QLatin1Char(' ') + editText(q.field(1), q.value(0, 1));
    };

    open();
    // The key as read must keep every digit and match the text in the fixture, so the write-back
    // can find the row.
    QCOMPARE(editText(m_query->field(column(QStringLiteral("k"))), m_query->value(0, column(QStringLiteral("k")))), key);
    type_(QStringLiteral("v"), QStringLiteral("new"));
    // t is changed as well, so the row is found by its original t value of 12:00:00.1234567 as
    // well as by its key.
    type_(QStringLiteral("t"), QStringLiteral("12:00:00.7654321"));
    QTest::keyClick(m_grid, Qt::Key_Down); // leaving the row sends it
    QCOMPARE(ui.messages(), QStringList());
    QVERIFY(!m_query->editing().hasPendingChanges());
    // Both changes reached the right row: v is new and t has all seven new digits.
    QCOMPARE(serverRow(key), QStringLiteral("new 12:00:00.7654321"));

    // The key itself changed: found by its old digits, written with the new ones.
    open();
    // The key itself changes: the row is looked up by its old key and written with the new one.
    type_(QStringLiteral("k"), newKey);
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(ui.messages(), QStringList());
    QVERIFY(!m_query->editing().hasPendingChanges());
    QCOMPARE(serverRow(newKey), QStringLiteral("new 12:00:00.7654321"));
    // Nothing is left under the old key, and the other row, one step away, is untouched.
    QCOMPARE(serverRow(key), QStringLiteral("(0 rows)"));
    QCOMPARE(serverRow(other), QStringLiteral("other "));
}

QTEST_MAIN(tst_ValueFidelity)
#include "tst_valuefidelity.moc"
