// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/QueryWait.h"
#include "db/BlockingCall.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "common/WindowRun.h"
#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "query/ErrForm.h"
#include "query/QueryCommands.h"
#include "query/SQLOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles.append(tabs->tabText(i));
    return titles;
}

QStringList messageLines(const QPlainTextEdit *messages)
{
    QStringList lines = messages->toPlainText().split(QLatin1Char('\n'));
    // The completion time and the elapsed time differ from run to run.
    while (!lines.isEmpty() && (lines.last().startsWith(QLatin1String("Completion time: "))
                                || lines.last().startsWith(QLatin1String("Elapsed time: ")) || lines.last().isEmpty()))
        lines.removeLast();
    return lines;
}

} // namespace

// A script's every result set and message in the results panel's tabs, through the real window
// over the test server.
class tst_RunOutput : public QObject
{
    Q_OBJECT
private slots:
    // As the program runs: the server's work on a thread of its own, the window turning.
    void initTestCase() { app::installQueryWait(); }
    void cleanupTestCase() { db::setBlockingRunner({}); }
    void everyResultSetAndMessage();
    void onlyMessagesShowTheMessagesTab();
    void messagesStreamAndStopStillStops();
};

void tst_RunOutput::everyResultSetAndMessage()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    chooseLiveMode(form);
    auto *entry = part<editor::SqlEditor>(form, "SQLEntry");
    auto *tabs = part<QTabWidget>(form, "ResultTabs");
    auto *messages = part<QPlainTextEdit>(form, "MessagesText");

    // Rows in the grid, two more result sets, a message between them.
    runEntry(form, "SELECT 1 AS a\nPRINT 'between'\nSELECT 2 AS b UNION ALL SELECT 3\nSELECT 4 AS c");
    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(tabTitles(tabs), (QStringList{"Results", "Result 2", "Result 3", "Messages"}));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(part<QTableView>(form, "DBGrid1")->model()->rowCount(), 1);
    auto *second = part<QTableView>(form, "ResultGrid2");
    QCOMPARE(second->model()->rowCount(), 2);
    QCOMPARE(second->model()->headerData(0, Qt::Horizontal).toString(), QString("b"));
    QCOMPARE(second->model()->index(1, 0).data().toString(), QString("3"));
    QCOMPARE(part<QTableView>(form, "ResultGrid3")->model()->index(0, 0).data().toString(), QString("4"));
    QCOMPARE(messageLines(messages),
             (QStringList{"(1 row affected)", "between", "(2 rows affected)", "(1 row affected)"}));
    QVERIFY(messages->toPlainText().contains("\nCompletion time: "));

    // A statement's error does not end the batch: the rows after it are there, the error stands
    // in its place with the entry's line, and a double click on it takes the caret there. The
    // first batch's rows stay in view when the next batch runs.
    runEntry(form, "SELECT 1 AS a\nGO\nPRINT 'second batch'\nSELECT 1/0\nSELECT 3 AS c\nGO\n");
    QCOMPARE(tabTitles(tabs), (QStringList{"Results", "Result 1", "Result 2", "Messages"}));
    QCOMPARE(part<QTableView>(form, "ResultGrid1")->model()->index(0, 0).data().toString(), QString("1"));
    const QStringList lines = messageLines(messages);
    QCOMPARE(lines, (QStringList{"(1 row affected)", "second batch", "Msg 8134, Level 16, Line 4",
                                 "Divide by zero error encountered.", "(1 row affected)"}));
    QCOMPARE(part<QTableView>(form, "ResultGrid2")->model()->index(0, 0).data().toString(), QString("3"));
    auto *errors = form.findChild<TErrForm *>("ErrForm");
    QVERIFY(errors && errors->isVisible()); // errors still open the error window
    QCOMPARE(ui.messages(), QStringList());
    tabs->setCurrentIndex(tabs->count() - 1);
    const QTextBlock header = messages->document()->findBlockByNumber(int(lines.indexOf("Msg 8134, Level 16, Line 4")));
    QTextCursor onHeader(header);
    onHeader.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    QTest::mouseDClick(messages->viewport(), Qt::LeftButton, {}, messages->cursorRect(onHeader).center());
    int line = -1, index = -1;
    entry->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
    QTRY_VERIFY(entry->hasFocus());

    // A single batch that fails after its first rows: the error box, and every result set in
    // its own tab in the run's order, the first where the grid's would have been.
    runEntry(form, "SELECT 1 AS a\nSELECT 2 AS b\nSELECT 1/0\nSELECT 3 AS c");
    QCOMPARE(ui.messages(), QStringList{"Divide by zero error encountered."});
    QCOMPARE(tabTitles(tabs), (QStringList{"Results", "Result 1", "Result 2", "Result 3", "Messages"}));
    QCOMPARE(tabs->currentIndex(), 1);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(part<QTableView>(form, qPrintable(QStringLiteral("ResultGrid%1").arg(n)))->model()->index(0, 0).data(),
                 QVariant(QString::number(n)));
}

// A run that returns no rows shows the Messages tab; messages that are no errors open no error
// window.
void tst_RunOutput::onlyMessagesShowTheMessagesTab()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    chooseLiveMode(form);
    runEntry(form, "PRINT 'only words'\nRAISERROR('a note', 10, 1)");
    auto *tabs = part<QTabWidget>(form, "ResultTabs");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("Messages"));
    QCOMPARE(messageLines(part<QPlainTextEdit>(form, "MessagesText")), (QStringList{"only words", "a note"}));
    auto *errors = form.findChild<TErrForm *>("ErrForm");
    QVERIFY(!errors || !errors->isVisible());
    QCOMPARE(ui.messages(), QStringList());
}

// Messages the server sends at once are on screen while the batch still runs, and Stop ends it.
void tst_RunOutput::messagesStreamAndStopStillStops()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram(), QString(), QStringLiteral("CommandTimeout=30\r\n"));
    TMainForm &form = h.start();
    chooseLiveMode(form);
    auto *messages = part<QPlainTextEdit>(form, "MessagesText");
    activateForShortcuts(form);
    QString seenWhileRunning;
    QTimer::singleShot(1800, this, [&] {
        seenWhileRunning = messages->toPlainText();
        pressStop();
    });
    QElapsedTimer clock;
    clock.start();
    runEntry(form, "DECLARE @i int = 0\nWHILE @i < 20\nBEGIN\n"
                   "    RAISERROR('step %d', 0, 1, @i) WITH NOWAIT\n"
                   "    WAITFOR DELAY '00:00:00.500'\n    SET @i += 1\nEND");
    QVERIFY2(clock.elapsed() < 8000, "the run was not stopped");
    QVERIFY2(seenWhileRunning.startsWith("step 0\nstep 1\n"), qPrintable(seenWhileRunning));
    QVERIFY(!seenWhileRunning.contains("step 9"));
    QVERIFY(messages->toPlainText().startsWith(seenWhileRunning));
    QCOMPARE(form.findChild<QLabel *>("StatusNote")->text(), QStringLiteral("Stopped by the user."));
    QCOMPARE(ui.messages(), QStringList());
}

QTEST_MAIN(tst_RunOutput)
#include "tst_runoutput.moc"
