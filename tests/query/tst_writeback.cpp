// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LiveGrid.h"
#include "common/ScratchDatabase.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "controls/DBNav.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "query/DataSource.h"
#include "query/ResultGrid.h"
#include "query/SQLEditForm.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// Live editing in the real results panel against the test server: what is typed into the grid
// and confirmed by moving to another row, deleted with Ctrl+Delete or inserted through the
// navigator is on the server at once; a refusal shows the reason and keeps the change pending.
// Every test runs twice: with a server that names the result's source columns, and with one
// that names none, where the statement names the table.
class tst_WriteBack : public QObject
{
    Q_OBJECT
private slots:
    // Each row this adds is a global data row, so every test function runs once per row; init and
    // computedColumnsRefuseEditing read its sourcesNamed column.
    void initTestCase_data() { addSourceModes(); }
    void init();
    void cleanup();
    void editAndMoveWritesBack_data();
    void editAndMoveWritesBack();
    void ctrlDeleteAsksAndDeletes_data();
    void ctrlDeleteAsksAndDeletes();
    void navigatorInsertPosts();
    void notUpdatableResultOpensReadOnly_data();
    void notUpdatableResultOpensReadOnly();
    void computedColumnsRefuseEditing();
    void refusedEntryIsShownByTheGrid_data();
    void refusedEntryIsShownByTheGrid();

private:
    // Runs a statement on the panel's own session; a failure arrives as db::DbError, which init
    // relies on when it drops tables that may not exist.
    void exec(const QString &sql);
    // Reads through the panel's second session, so the result shows what has reached the server
    // rather than what the grid holds. In the expected lists, a row with several columns is
    // written as its values joined by '|'.
    QStringList rows(const QString &sql);
    void openLive(const QString &sql);
    void typeIntoCell(int row, int column, const QString &text);

    // The scratch database gets its source-naming mode per run in init, before the panel connects
    // to it.
    ScratchDatabase m_database{QStringLiteral("GridWriteBack")};
    std::unique_ptr<LiveGrid> m_panel; // its second session is someone else on the server
    // Both pointers belong to m_panel: they are set in init after the panel is shown, and they
    // dangle once cleanup resets it.
    db::DataSet *m_query = nullptr;
    QTableView *m_grid = nullptr;
};

void tst_WriteBack::exec(const QString &sql)
{
    m_panel->exec(sql);
}

QStringList tst_WriteBack::rows(const QString &sql)
{
    return queryRows(m_panel->other(), sql);
}

// Rebuilds all three tables for every test and data row, so writes made by an earlier run cannot
// change the row positions or values that a later run expects.
void tst_WriteBack::init()
{
    // Must come before the panel is created, since describeSources changes what the server reports
    // for the connection the panel then opens.
    QFETCH_GLOBAL(bool, sourcesNamed);
    m_database.describeSources(sourcesNamed);
    m_panel = std::make_unique<LiveGrid>(m_database.connectionString());
    for (const char *t : {"Keyed", "NoKey", "Other"}) {
        try {
            // On the first run the tables do not exist yet, so a failing DROP is expected and
            // ignored.
            exec(QStringLiteral("DROP TABLE dbo.%1").arg(QLatin1String(t)));
        } catch (const db::DbError &) {
        }
    }
    // With ORDER BY id, grid row 1 is id 2, and most tests edit that row.
    exec(QStringLiteral("CREATE TABLE dbo.Keyed (id int NOT NULL PRIMARY KEY, name nvarchar(30) NULL)"));
    exec(QStringLiteral("INSERT INTO dbo.Keyed VALUES (1, N'one'), (2, N'two'), (3, N'three')"));
    // No key: rows are found by their values; two are exact duplicates, one holds NULLs.
    exec(QStringLiteral("CREATE TABLE dbo.NoKey (name nvarchar(20) NULL, qty int NULL)"));
    // The two apple rows are identical in every column, so no statement can tell them apart.
    exec(QStringLiteral(
        "INSERT INTO dbo.NoKey VALUES (N'apple', 1), (N'apple', 1), (N'pear', 2), (NULL, NULL)"));
    exec(QStringLiteral("CREATE TABLE dbo.Other (id int NOT NULL PRIMARY KEY, label nvarchar(10) NULL)"));
    exec(QStringLiteral("INSERT INTO dbo.Other VALUES (1, N'x')"));

    // A failed QVERIFY here skips the test function, because init would stop before m_grid and
    // m_query are set.
    QVERIFY(m_panel->show(QSize(600, 400)));
    m_grid = m_panel->grid();
    m_query = &m_panel->query();
}

void tst_WriteBack::cleanup()
{
    // Destroying the panel also ends both of its sessions before init opens fresh ones.
    m_panel.reset();
}

void tst_WriteBack::openLive(const QString &sql)
{
    m_panel->open(sql);
}

// Ctrl+A selects the editor's current text so the typed text replaces it instead of being added to
// it, and Return commits. A failing check here returns only from this helper, so the calling test
// keeps running.
void tst_WriteBack::typeIntoCell(int row, int column, const QString &text)
{
    QWidget *editor = m_panel->openEditor(row, column);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes the editor queued
    // The cell must show the typed text before the row is left, which proves the value is held
    // locally.
    QCOMPARE(m_grid->model()->index(row, column).data().toString(), text);
}

void tst_WriteBack::editAndMoveWritesBack_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("otherChange"); // made through a second connection after the open
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected"); // on the server afterwards
    // Compared as a substring of the single message shown, since the server's wording around it
    // can vary.
    QTest::addColumn<QString>("refusal");      // "" when the change goes through

    const QString keyed = QStringLiteral("SELECT id, name FROM dbo.Keyed ORDER BY id");
    // The row numbers below assume the NULL row sorts first: row 0 is NULL, rows 1 and 2 are the
    // apples and row 3 is the pear.
    const QString nokey = QStringLiteral("SELECT name, qty FROM dbo.NoKey ORDER BY qty");
    // Row 1, column 1 is the name of id 2, so only the middle value changes.
    QTest::newRow("keyed table") << keyed << QString() << 1 << 1 << "zwei"
                                 << "SELECT name FROM dbo.Keyed ORDER BY id"
                                 << QStringList{"one", "zwei", "three"} << QString();
    // Row 3 is the pear, so its qty goes from 2 to 7 and the pear row can be found by its values
    // alone.
    QTest::newRow("table without key")
        << nokey << QString() << 3 << 1 << "7"
        << "SELECT qty FROM dbo.NoKey WHERE name = N'pear'" << QStringList{"7"} << QString();
    // The row is matched with all of its values NULL, and only name changes, so qty stays NULL.
    QTest::newRow("row of NULLs") << nokey << QString() << 0 << 0 << "fig"
                                  << "SELECT name, qty FROM dbo.NoKey WHERE qty IS NULL"
                                  << QStringList{"fig|NULL"} << QString();
    // Row 1 is an apple, and matching it by its values would also hit its twin, so the update is
    // refused and both rows keep qty 1.
    QTest::newRow("duplicate rows") << nokey << QString() << 1 << 1 << "5"
                                    << "SELECT qty FROM dbo.NoKey WHERE name = N'apple'"
                                    << QStringList{"1", "1"} << "The row is not unique: 2 rows would change.";
    // The second session changes id 2 after the grid has read it, so the grid's old values no
    // longer match the row on the server.
    QTest::newRow("changed meanwhile")
        << keyed << "UPDATE dbo.Keyed SET name = N'theirs' WHERE id = 2" << 1 << 1 << "mine"
        << "SELECT name FROM dbo.Keyed WHERE id = 2" << QStringList{"theirs"}
        << "The row was changed or deleted by someone else.";
    QTest::newRow("deleted meanwhile") << keyed << "DELETE FROM dbo.Keyed WHERE id = 2" << 1 << 1 << "mine"
                                       << "SELECT count(*) FROM dbo.Keyed" << QStringList{"2"}
                                       << "The row was changed or deleted by someone else.";
    // Changing id 2 to 3 collides with the existing primary key, so the server refuses the update
    // and the table stays unchanged.
    QTest::newRow("server refuses a duplicate key")
        << keyed << QString() << 1 << 0 << "3"
        << "SELECT id, name FROM dbo.Keyed ORDER BY id" << QStringList{"1|one", "2|two", "3|three"}
        << "duplicate key";
}

void tst_WriteBack::editAndMoveWritesBack()
{
    QFETCH(QString, select);
    QFETCH(QString, otherChange);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    QFETCH(QString, refusal);

    ScriptedInteraction ui;
    openLive(select);
    QVERIFY2(m_query->editing().canModify(), qPrintable(m_query->editing().readOnlyReason()));
    // Runs only after the open, so the grid still holds the old values.
    if (!otherChange.isEmpty())
        exec(otherChange);
    typeIntoCell(row, column, typed);
    QVERIFY(m_query->editing().state() == db::DataSetState::Edit);
    const QStringList before = rows(check);
    if (refusal.isEmpty())
        QVERIFY(before != expected); // nothing is sent before the row is left
    // Moving to another row posts the row, and the post sends it.
    QTest::keyClick(m_grid, row == 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(rows(check), expected);
    if (refusal.isEmpty()) {
        QCOMPARE(ui.messages(), QStringList());
        QVERIFY(!m_query->editing().hasPendingChanges());
    } else {
        // Exactly one message proves that the refusal was reported once and not also by a second
        // path.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.messages().first().contains(refusal), qPrintable(ui.messages().first()));
        QCOMPARE(ui.callsOf(ScriptedInteraction::Kind::MessageDlg).first().type, ui::MsgType::Error);
        // Nothing typed is lost: the change stays pending in the grid.
        QVERIFY(m_query->editing().hasPendingChanges());
        QCOMPARE(m_grid->model()->index(row, column).data().toString(), typed);
    }
}

void tst_WriteBack::ctrlDeleteAsksAndDeletes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("confirmed") << int(QMessageBox::Yes) << QStringList{"1", "3"};
    QTest::newRow("declined") << int(QMessageBox::No) << QStringList{"1", "2", "3"};
}

void tst_WriteBack::ctrlDeleteAsksAndDeletes()
{
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    ScriptedInteraction ui;
    // Queued before the key press, so the confirmation dialog takes this answer instead of
    // blocking.
    ui.answers.enqueue(QMessageBox::StandardButton(answer));
    openLive(QStringLiteral("SELECT id, name FROM dbo.Keyed ORDER BY id"));
    m_grid->setFocus();
    // Making row 1 (id 2) current must move the data set's cursor too, as the next check shows.
    m_grid->setCurrentIndex(m_grid->model()->index(1, 1));
    QCOMPARE(m_query->cursor().recNo(), 1);
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    const auto asked = ui.callsOf(ScriptedInteraction::Kind::MessageDlg);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, QStringLiteral("Delete record?"));
    QCOMPARE(asked.first().type, ui::MsgType::Confirmation);
    QCOMPARE(rows(QStringLiteral("SELECT id FROM dbo.Keyed ORDER BY id")), expected);
    // The grid's row count must follow the server: two rows after a confirmed delete, three after
    // a declined one.
    QCOMPARE(m_grid->model()->rowCount(), expected.size());
    QVERIFY(!m_query->editing().hasPendingChanges());

    // A read-only result deletes nothing and asks nothing.
    ui.clear();
    m_query->close();
    // The lock type is changed while the query is closed, and it takes effect on the following
    // open.
    m_query->command().setLockType(db::LockType::ReadOnly);
    m_query->open();
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    // No calls of any kind means that not even the confirmation was asked.
    QCOMPARE(ui.calls.size(), 0);
    QCOMPARE(rows(QStringLiteral("SELECT id FROM dbo.Keyed ORDER BY id")), expected);
}

void tst_WriteBack::navigatorInsertPosts()
{
    ScriptedInteraction ui;
    TDBNavigate nav;
    // Binds the navigator to the panel's own data source, so its buttons act on the query the grid
    // shows.
    nav.SetDataSource(&m_panel->source());
    openLive(QStringLiteral("SELECT id, name FROM dbo.Keyed ORDER BY id"));
    QTest::mouseClick(nav.Button(nbInsert), Qt::LeftButton);
    QCOMPARE(m_query->editing().state(), db::DataSetState::Insert);
    // The new row's record number is used as the grid row, so typing goes into the inserted row.
    const int row = m_query->cursor().recNo();
    typeIntoCell(row, 0, QStringLiteral("4"));
    typeIntoCell(row, 1, QStringLiteral("four"));
    // Still three rows: filling in the cells sends nothing until the row is posted.
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM dbo.Keyed")), QStringList{"3"});
    QTest::mouseClick(nav.Button(nbPost), Qt::LeftButton);
    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(rows(QStringLiteral("SELECT name FROM dbo.Keyed WHERE id = 4")), QStringList{"four"});
    QVERIFY(!m_query->editing().hasPendingChanges());
}

void tst_WriteBack::notUpdatableResultOpensReadOnly_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("reasonShown");
    // Both of these rows ask for a live result, but the server cannot update them, so the reason
    // must be shown; the last row is read-only because that lock type was chosen, and its status
    // is empty.
    QTest::newRow("join of two tables")
        << "SELECT k.id, k.name, o.label FROM dbo.Keyed k JOIN dbo.Other o ON o.id = k.id" << true << true;
    QTest::newRow("expressions only") << "SELECT 1 AS one, N'x' AS two" << true << true;
    QTest::newRow("read-only by choice") << "SELECT id, name FROM dbo.Keyed" << false << false;
}

void tst_WriteBack::notUpdatableResultOpensReadOnly()
{
    QFETCH(QString, select);
    QFETCH(bool, live);
    QFETCH(bool, reasonShown);
    ScriptedInteraction ui;
    QSignalSpy status(&m_panel->form(), &TSQLEditForm::statusMessage);
    // BatchOptimistic stands for a live, editable request, and ReadOnly for a read-only one.
    m_query->command().setLockType(live ? db::LockType::BatchOptimistic : db::LockType::ReadOnly);
    m_query->command().setText(select);
    // Opened through the query directly, with the lock type set just above.
    m_query->open();
    QVERIFY(!m_query->editing().canModify());
    QVERIFY(!status.isEmpty());
    // The first argument of the latest statusMessage emission is the text currently shown.
    const QString shown = status.last().first().toString();
    if (reasonShown) {
        QVERIFY2(shown.contains(m_query->editing().readOnlyReason()) && !m_query->editing().readOnlyReason().isEmpty(),
                 qPrintable(shown));
    } else {
        QCOMPARE(shown, QString());
    }
    // Row 0 exists in every case, so each column's flags are checked there.
    for (int c = 0; c < m_grid->model()->columnCount(); ++c)
        QVERIFY(!(m_grid->model()->flags(m_grid->model()->index(0, c)) & Qt::ItemIsEditable));
    // Closing clears the status line.
    m_query->close();
    QCOMPARE(status.last().first().toString(), QString());
    QCOMPARE(ui.messages(), QStringList());
}

void tst_WriteBack::computedColumnsRefuseEditing()
{
    // An editable result whose expression column must not take a typed value: the field says it
    // is read-only and the grid opens no editor there, while the table's own column edits. A
    // server that names no sources leaves only the statement, and an expression in it keeps
    // the whole result read-only, saying why.
    QFETCH_GLOBAL(bool, sourcesNamed);
    ScriptedInteraction ui;
    QSignalSpy status(&m_panel->form(), &TSQLEditForm::statusMessage);
    openLive(QStringLiteral("SELECT id, name, id * 2 AS twice FROM dbo.Keyed ORDER BY id"));
    // When sources are named, the result stays editable despite the expression column; when they
    // are not, the expression makes all of it read-only.
    QCOMPARE(m_query->editing().canModify(), sourcesNamed);
    QCOMPARE(m_query->editing().readOnlyReason(),
             sourcesNamed ? QString() : QStringLiteral("The server did not say which table these columns come from."));
    QVERIFY(!status.isEmpty());
    QVERIFY2(status.last().first().toString().contains(m_query->editing().readOnlyReason()),
             qPrintable(status.last().first().toString()));
    // The computed column is read-only in both modes; the name column is read-only only when the
    // whole result is.
    QVERIFY(m_query->field(2).readOnly);
    QCOMPARE(m_query->field(1).readOnly, !sourcesNamed);
    QAbstractItemModel *model = m_grid->model();
    QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
    QCOMPARE(bool(model->flags(model->index(0, 1)) & Qt::ItemIsEditable), sourcesNamed);
    m_grid->setFocus();
    m_grid->setCurrentIndex(model->index(0, 2));
    // F2 would open an editor on an editable cell; focus staying on the grid proves that none
    // opened.
    QTest::keyClick(m_grid, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), m_grid);
    // Browse state shows that the attempt did not start an edit.
    QCOMPARE(m_query->editing().state(), db::DataSetState::Browse);
    QCOMPARE(ui.messages(), QStringList());
}

void tst_WriteBack::refusedEntryIsShownByTheGrid_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Both rows type into column 0, the int id column, with text it cannot take.
    QTest::newRow("not a number") << 0 << "4x" << "\"4x\" is not a valid value for the column \"id\" (int).";
    QTest::newRow("fraction in an integer")
        << 0 << "1.5" << "\"1.5\" is not a valid value for the column \"id\" (int).";
}

void tst_WriteBack::refusedEntryIsShownByTheGrid()
{
    // The model only reports the refusal; the grid shows it in the error box, and the cell and
    // the data set stay as they were.
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ScriptedInteraction ui;
    openLive(QStringLiteral("SELECT id, name FROM dbo.Keyed ORDER BY id"));
    // Row 1 holds id 2, the value the cell must still show afterwards.
    QWidget *editor = m_panel->openEditor(1, column);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit is queued, so events must run before the message appears.
    QCoreApplication::processEvents();
    QCOMPARE(ui.messages(), QStringList{message});
    QCOMPARE(ui.callsOf(ScriptedInteraction::Kind::MessageDlg).first().type, ui::MsgType::Error);
    // The cell still shows 2, the id row 1 had before, so the refused text was not kept.
    QCOMPARE(m_grid->model()->index(1, column).data().toString(), QStringLiteral("2"));
    QCOMPARE(m_query->editing().state(), db::DataSetState::Browse);
    // No pending change either, so nothing refused can be posted later.
    QVERIFY(!m_query->editing().hasPendingChanges());
}

// Creates the application object the widgets need, then runs every test function for each global
// data row.
QTEST_MAIN(tst_WriteBack)
#include "tst_writeback.moc"
