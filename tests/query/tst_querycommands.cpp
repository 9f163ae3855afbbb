// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "query/ErrForm.h"
#include "query/QueryCommands.h"
#include "query/SQLOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The query commands on real widgets and the test server: what the user sees after pressing
// "Execute SQL", Previous and Next, New query and "Set SQL Options".
class tst_QueryCommands : public QObject
{
    Q_OBJECT
private slots:
    // Builds fresh widgets, a connection to Shop and a new QueryCommands before every test, so no
    // history, settings or open data set carries over.
    void init();
    // The commands are released first because they hold pointers to the widgets in w and to the
    // connection. The window then deletes its child widgets, and the connection and the
    // interaction seam go last.
    void cleanup();

    void readOnlyRunShowsRowsAndCount();
    void refusalKeepsTextInHistory();
    void historyWalk();
    void liveScriptReportsFailedBatches();
    void designPanelRunsNothing();
    void fileNewOnBothPanels();
    void optionsDialogSwitchesToLive();

private:
    // Does what a press of "Execute SQL" does: it puts the text in the entry and triggers the
    // action.
    void execute(const QString &text);

    // This records message boxes and beeps instead of showing them, so tests compare
    // seam->messages() and seam->beeps().
    std::unique_ptr<ScriptedInteraction> seam;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<db::Connection> conn;
    // These are the widgets handed to QueryCommands. All of them are children of window.
    query::QueryCommandWidgets w;
    // Kept to check visibility: alarm1 shows after a failed run, and alarm2 after a live run that
    // went well.
    QToolButton *alarm1 = nullptr, *alarm2 = nullptr;
    // This is returned by the callback given to QueryCommands. When it is false, Execute and File
    // New go to the design callbacks instead.
    bool resultsPanel = true;
    // Counts how often the design callbacks ran.
    int designRuns = 0, designNews = 0;
    std::unique_ptr<query::QueryCommands> commands;
};

void tst_QueryCommands::init()
{
    seam = std::make_unique<ScriptedInteraction>();
    window = std::make_unique<QWidget>();
    conn = std::make_unique<db::Connection>();
    conn->setConnectionString(testserver::connectionString("Shop"));
    // Reset to a value-initialized struct, so any member not set below is null.
    w = {};
    w.window = window.get();
    for (QAction **a : {&w.ExecSQL, &w.Prev, &w.NextS, &w.FileNew1, &w.FileOpen1, &w.FileSave1,
                        &w.FileSaveAs1, &w.SQLOpt})
        *a = new QAction(window.get());
    w.RecordsLbl = new QLabel(window.get());
    alarm1 = new QToolButton(window.get());
    alarm2 = new QToolButton(window.get());
    w.Alarm1 = alarm1;
    w.Alarm2 = alarm2;
    w.SQLEntry = new editor::SqlEditor(window.get());
    w.DBGrid1 = new QTableView(window.get());
    resultsPanel = true;
    designRuns = designNews = 0;
    // The lambda reads resultsPanel at each call, so a test can switch panels between triggers.
    commands = std::make_unique<query::QueryCommands>(w, conn.get(), [this] { return resultsPanel; });
    commands->setDesignExecute([this] { ++designRuns; });
    commands->setDesignFileNew([this] { ++designNews; });
    // The window must be shown for isVisible checks to mean anything. The alarms are hidden after
    // the show, so each test starts with both hidden.
    window->show();
    alarm1->hide();
    alarm2->hide();
}

void tst_QueryCommands::cleanup()
{
    commands.reset();
    window.reset();
    conn.reset();
    seam.reset();
}

void tst_QueryCommands::execute(const QString &text)
{
    w.SQLEntry->setText(text);
    w.ExecSQL->trigger();
}

// Default settings are read-only.
void tst_QueryCommands::readOnlyRunShowsRowsAndCount()
{
    execute("SELECT CustomerID, Name FROM dbo.Customers");
    QVERIFY(seam->messages().isEmpty());
    QVERIFY(commands->Query1()->isActive());
    const int rows = commands->Query1()->recordCount();
    QVERIFY(rows > 0);
    QCOMPARE(w.DBGrid1->model()->rowCount(), rows);
    QCOMPARE(w.DBGrid1->model()->columnCount(), 2);
    QCOMPARE(w.RecordsLbl->text(), QStringLiteral("  ( %1 Records )  ").arg(rows));
    // A read-only result cannot be edited.
    QVERIFY(!commands->Query1()->editing().canModify());

    // A failing read-only open reaches the error box; the label stays empty.
    execute("SELECT * FROM dbo.NoSuchTable");
    // The failure reaches only the message box; the error window stays hidden.
    QCOMPARE(seam->messages(), QStringList{"Invalid object name 'dbo.NoSuchTable'."});
    QCOMPARE(w.RecordsLbl->text(), QString());
    QVERIFY(!commands->ErrForm()->isVisible());
}

// A refused text still enters the history and enables Previous, but nothing is opened.
void tst_QueryCommands::refusalKeepsTextInHistory()
{
    execute("UPDATE dbo.Customers SET Name = Name");
    QCOMPARE(seam->messages(), QStringList{"You may only produce a SELECT Query"});
    QCOMPARE(seam->beeps(), 1);
    QCOMPARE(commands->history().SQLList(), QStringList{"UPDATE dbo.Customers SET Name = Name"});
    QVERIFY(w.Prev->isEnabled());
    QVERIFY(!commands->Query1()->isActive());
}

// After two runs the list holds [1, 2], and Previous walks from the newest back to the oldest.
// Running the shown entry appends it as a third entry. One Next then reaches index 2, the newest,
// and disables Next.
void tst_QueryCommands::historyWalk()
{
    QVERIFY(!w.Prev->isEnabled());
    QVERIFY(!w.NextS->isEnabled());
    execute("SELECT 1 AS a");
    execute("SELECT 2 AS b");
    w.Prev->trigger();
    QCOMPARE(w.SQLEntry->toPlainText(), QString("SELECT 2 AS b"));
    w.Prev->trigger();
    QCOMPARE(w.SQLEntry->toPlainText(), QString("SELECT 1 AS a"));
    QVERIFY(!w.Prev->isEnabled());
    QVERIFY(w.NextS->isEnabled());
    w.ExecSQL->trigger(); // runs the shown entry again
    QCOMPARE(commands->history().SQLList(), (QStringList{"SELECT 1 AS a", "SELECT 2 AS b", "SELECT 1 AS a"}));
    QVERIFY(w.Prev->isEnabled());
    QVERIFY(w.NextS->isEnabled());
    w.NextS->trigger(); // the pointer counts on from the entry shown: the newest entry
    QCOMPARE(w.SQLEntry->toPlainText(), QString("SELECT 1 AS a"));
    QCOMPARE(commands->history().SQLListPointer(), 2);
    QVERIFY(!w.NextS->isEnabled());
}

// In live mode the three GO batches run in turn. The second fails and gives one beep and no
// message box, and its text and error fill the non-modal error window. The grid shows the last
// batch's result, opened with BatchOptimistic locking.
void tst_QueryCommands::liveScriptReportsFailedBatches()
{
    RunSettings live;
    live.FAlive = true;
    commands->setSettings(live);
    execute("SELECT 1 AS a\nGO\nSELECT * FROM dbo.NoSuchTable\nGO\nSELECT CustomerID FROM dbo.Customers\nGO\n");
    QVERIFY(seam->messages().isEmpty()); // batch errors go to the error window, not to a box
    QCOMPARE(seam->beeps(), 1);
    TErrForm *errors = commands->ErrForm();
    QVERIFY(errors->isVisible());
    QVERIFY(!errors->isModal());
    QCOMPARE(errors->text(), QString("SQL EXECUTE ERROR\nSELECT * FROM dbo.NoSuchTable\n\n"
                                     "Invalid object name 'dbo.NoSuchTable'.\n"));
    QVERIFY(alarm1->isVisible()); // the third batch went well, the script did not
    QVERIFY(!alarm2->isVisible());
    QCOMPARE(w.RecordsLbl->text(), QString());
    QCOMPARE(commands->Query1()->field(0).name, QString("CustomerID"));
    QCOMPARE(commands->Query1()->command().lockType(), db::LockType::BatchOptimistic);
    QCOMPARE(w.DBGrid1->model()->rowCount(), commands->Query1()->recordCount());

    // The error window keeps its text when closed; the next run clears it.
    errors->findChild<QPushButton *>("BitBtn1")->click();
    QVERIFY(!errors->isVisible());
    QVERIFY(!errors->text().isEmpty());
    // The UPDATE returns no result set, so Query1 stays inactive. The run succeeds, so the error
    // text is cleared and alarm2 replaces alarm1.
    execute("UPDATE dbo.Customers SET Name = Name WHERE 1 = 0");
    QCOMPARE(errors->text(), QString());
    QVERIFY(!alarm1->isVisible());
    QVERIFY(alarm2->isVisible());
    QVERIFY(!commands->Query1()->isActive());
}

// With the design panel current, Execute calls only the design callback. The history stays empty,
// no query opens, and the record label is cleared.
void tst_QueryCommands::designPanelRunsNothing()
{
    resultsPanel = false;
    w.RecordsLbl->setText("  ( 3 Records )  ");
    execute("SELECT 1");
    QCOMPARE(designRuns, 1);
    QVERIFY(commands->history().SQLList().isEmpty());
    QCOMPARE(w.RecordsLbl->text(), QString());
    QVERIFY(!commands->Query1()->isActive());
}

// File New on the design panel calls its callback only. On the results panel it clears the entry
// and the history, disables Previous and Next, closes the query and empties the grid.
void tst_QueryCommands::fileNewOnBothPanels()
{
    execute("SELECT 1 AS a");
    QVERIFY(commands->Query1()->isActive());

    resultsPanel = false; // the design panel keeps entry and history
    w.FileNew1->trigger();
    QCOMPARE(designNews, 1);
    QCOMPARE(w.SQLEntry->toPlainText(), QString("SELECT 1 AS a"));
    QCOMPARE(commands->history().SQLList().size(), 1);

    resultsPanel = true;
    w.FileNew1->trigger();
    QCOMPARE(w.SQLEntry->toPlainText(), QString());
    QVERIFY(commands->history().SQLList().isEmpty());
    QVERIFY(!w.Prev->isEnabled());
    QVERIFY(!w.NextS->isEnabled());
    QVERIFY(!commands->Query1()->isActive());
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
}

void tst_QueryCommands::optionsDialogSwitchesToLive()
{
    QSignalSpy changed(commands.get(), &query::QueryCommands::settingsChanged);
    // Triggering SQLOpt blocks in the modal dialog, so this timer fires inside the dialog's event
    // loop, ticks Request Live and presses OK.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("LiveChk")->setChecked(true);
        dialog->findChild<QPushButton *>("OKBtn")->click();
    });
    w.SQLOpt->trigger();
    // OK with a change emits settingsChanged once.
    QCOMPARE(changed.size(), 1);
    QVERIFY(commands->settings().FAlive);

    // In live mode the UPDATE is run, not refused, and its success shows alarm2.
    execute("UPDATE dbo.Customers SET Name = Name WHERE 1 = 0"); // accepted in live mode
    QVERIFY(seam->messages().isEmpty());
    QVERIFY(alarm2->isVisible());
}

// The full application object is needed because the tests create and show widgets.
QTEST_MAIN(tst_QueryCommands)
#include "tst_querycommands.moc"
