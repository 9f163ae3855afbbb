// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/QueryWait.h"
#include "common/MainFormHarness.h"
#include "common/ScratchDatabase.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "common/WindowRun.h"
#include "db/BlockingCall.h"
#include "exportmenu/ExportCommands.h"
#include "query/DataSetModel.h"
#include "runner/QueryRunner.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// A large result in the window: its first rows show while the server still holds the rest (its
// own switch sp_tw_pause_rows stops a result part-way, as a locked row does on a real server),
// and the grid, the records label, Stop and the export follow the rows as they come.
class tst_StreamedGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { db::setBlockingRunner({}); }
    void rowsShowWhileTheRestArrive();
    void stopKeepsTheRowsRead();
    void aNewRunEndsTheArrival();
    void aLongValueShowsItsStart();

private:
    // A window on a kept session (the server's pause holds for the session's next result) in
    // live mode.
    TMainForm &startKept(MainFormHarness &h) const
    {
        h.writeSettings(h.settingsBesideProgram(), QString(), QStringLiteral("KeepSession=YES\r\n"));
        TMainForm &form = h.start();
        chooseLiveMode(form);
        return form;
    }
    // Runs the table's SELECT (live, or read-only), the server pausing once `after` rows are
    // sent.
    void runPaused(TMainForm &form, int after, int seconds, bool live = true) const
    {
        runEntry(form, QStringLiteral("EXEC sp_tw_pause_rows @after = %1, @seconds = %2").arg(after).arg(seconds));
        setLive(form, live);
        // big: a number a digit wider in the last rows than in the first block's.
        runEntry(form, QStringLiteral("SELECT id, label, id * 100000 AS big FROM [%1].dbo.many ORDER BY id")
                               .arg(m_database.name()));
    }

    ScratchDatabase m_database{QStringLiteral("GridStreamed")};
    static constexpr int Rows = 20000;
};

void tst_StreamedGrid::initTestCase()
{
    app::installQueryWait(); // as the program runs: the reading on threads, the window turning
    m_database.makeNumberedRows(Rows);
}

void tst_StreamedGrid::rowsShowWhileTheRestArrive()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = startKept(h);
    auto *grid = part<QTableView>(form, "DBGrid1");
    auto *records = part<QLabel>(form, "RecordsLbl");
    auto *stop = part<QToolButton>(form, "StopFetchBtn");

    runPaused(form, 5000, 3, false); // read-only: the count stays after the run
    const int shown = grid->model()->rowCount();
    QVERIFY2(shown > 0 && shown < Rows, qPrintable(QString::number(shown)));
    QCOMPARE(records->text(), query::QueryRunner::arrivingText(shown));
    // The grid's tab in front at once, though the run before it showed only messages.
    QCOMPARE(part<QTabWidget>(form, "ResultTabs")->currentIndex(), 0);
    QVERIFY(stop->isEnabled());
    QCOMPARE(grid->model()->index(shown - 1, 0).data().toInt(), shown - 1);

    // The widest number so far fits; the last rows' wider ones would not yet.
    QHeaderView *columns = grid->horizontalHeader();
    QVERIFY(columns->sectionSize(2) >= grid->sizeHintForIndex(grid->model()->index(shown - 1, 2)).width());
    const int widthAtFirst = columns->sectionSize(2);

    // The user reads on: the last row so far is reachable from the keyboard.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), shown - 1);

    // The export waits for the last row, and says so.
    QTest::mouseClick(part<QToolButton>(form, "ExportResultsBtn"), Qt::LeftButton);
    QCOMPARE(form.statusBar()->currentMessage(), exporting::ExportCommands::ArrivingText);
    QCOMPARE(ui.messages(), QStringList());

    QTRY_COMPARE_WITH_TIMEOUT(records->text(), query::QueryRunner::recordsText(Rows), 30000);
    QCOMPARE(grid->model()->rowCount(), Rows);
    QCOMPARE(grid->model()->index(Rows - 1, 1).data().toString(), QStringLiteral("row %1").arg(Rows - 1));
    // The number column widened for the wider numbers that came in, so none is cut.
    const int needed = grid->sizeHintForIndex(grid->model()->index(Rows - 1, 2)).width();
    QVERIFY2(widthAtFirst < needed, "the fixture's last numbers are no wider than the first block's");
    QVERIFY(columns->sectionSize(2) >= needed);
    QVERIFY(!stop->isEnabled());
    QCOMPARE(ui.messages(), QStringList());
}

void tst_StreamedGrid::stopKeepsTheRowsRead()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = startKept(h);
    auto *grid = part<QTableView>(form, "DBGrid1");
    auto *records = part<QLabel>(form, "RecordsLbl");
    auto *note = part<QLabel>(form, "StatusNote");

    QElapsedTimer clock;
    clock.start();
    runPaused(form, 5000, 90);
    QVERIFY(records->text().endsWith(QLatin1String("Records... )  ")));
    QTest::mouseClick(part<QToolButton>(form, "StopFetchBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!part<QToolButton>(form, "StopFetchBtn")->isEnabled(), 45000);
    QVERIFY2(clock.elapsed() < 60000, "Stop did not end the reading");
    const int kept = grid->model()->rowCount();
    QVERIFY(kept > 0 && kept < Rows);
    QCOMPARE(records->text(), QString()); // a live run's label is empty once it is over
    QCOMPARE(note->text(), query::QueryRunner::stoppedText(kept));
    QCOMPARE(grid->model()->index(kept - 1, 0).data().toInt(), kept - 1);
    QCOMPARE(ui.messages(), QStringList()); // a stop is no error
}

// Running again while rows arrive ends that arrival and runs the new text at once.
void tst_StreamedGrid::aNewRunEndsTheArrival()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = startKept(h);
    QElapsedTimer clock;
    clock.start();
    runPaused(form, 5000, 90);
    runEntry(form, QStringLiteral("SELECT 5 AS x"));
    QVERIFY2(clock.elapsed() < 60000, "the second run waited for the first one's rows");
    auto *grid = part<QTableView>(form, "DBGrid1");
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toInt(), 5);
    QCOMPARE(part<QLabel>(form, "StatusNote")->text(), QString());
    QCOMPARE(ui.messages(), QStringList());
}

// A megabyte in a cell: the cell shows its start (laid out at every paint, the whole value would
// stall the grid); editing and the viewers still get all of it.
void tst_StreamedGrid::aLongValueShowsItsStart()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = startKept(h);
    runEntry(form, QStringLiteral("SELECT REPLICATE(CAST(N'x' AS nvarchar(max)), 1000000) AS long_text"));
    auto *grid = part<QTableView>(form, "DBGrid1");
    const QModelIndex cell = grid->model()->index(0, 0);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(),
             QString(DataSetModel::MaxCellText, QLatin1Char('x')) + QChar(0x2026));
    QCOMPARE(cell.data(Qt::EditRole).toString().size(), 1000000);
    QCOMPARE(ui.messages(), QStringList());
}

QTEST_MAIN(tst_StreamedGrid)
#include "tst_streamedgrid.moc"
