// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "common/WindowParts.h"
#include "controls/DBNav.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "query/ColumnWidths.h"
#include "query/DataSource.h"
#include "query/GridFind.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "schema/XTreeView.h"
#include "viewers/DBMemo.h"
#include "viewers/MemoView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

// Registers core::FieldType so that data-driven rows can carry it in a column.
Q_DECLARE_METATYPE(core::FieldType)

// The result grid in the real main window on the sample server: its settings, the navigator and
// the column-width toggle bound to the result, clicks hiding the indicators, double click
// opening the memo viewer, the find dialog.
class tst_Grid : public QObject
{
    Q_OBJECT
private slots:
    void toggledWidth_data();
    void toggledWidth();
    void initialWidth_data();
    void initialWidth();
    void newResultShowsValuesWhole();
    void gridInTheMainWindow();
    void findNextCell_data();
    void findNextCell();

private:
    // Finds a tool button by object name and clicks it as a user would.
    static void clickTool(TMainForm &form, const char *name);
    static void doubleClick(QTableView *grid, const QModelIndex &cell);
};

void tst_Grid::doubleClick(QTableView *grid, const QModelIndex &cell)
{
    // The view takes a double click only on the cell the button went down on.
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void tst_Grid::clickTool(TMainForm &form, const char *name)
{
    auto *button = form.findChild<QToolButton *>(QLatin1String(name));
    // A failed QVERIFY2 returns only from this helper, naming the button; the calling test is
    // marked failed but keeps running.
    QVERIFY2(button && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_Grid::toggledWidth_data()
{
    QTest::addColumn<core::FieldType>("type");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("expected"); // from a current width of 77
    using core::FieldType;
    // With the toggle down, every field type goes to 100 whatever its size.
    QTest::newRow("down: any kind") << FieldType::ftInteger << 4 << true << 100;
    QTest::newRow("down: string") << FieldType::ftString << 31 << true << 100;
    // With the toggle up, a string takes its declared length: the rows give varchar data size 31 →
    // 30, and nvarchar 102 → 50 and 4 → 1.
    QTest::newRow("up: varchar(30)") << FieldType::ftString << 31 << false << 30;
    QTest::newRow("up: nvarchar(50)") << FieldType::ftWideString << 102 << false << 50;
    QTest::newRow("up: nvarchar(1)") << FieldType::ftWideString << 4 << false << 1;
    // Fixed char, memo and number fields return the current width, 77, unchanged.
    QTest::newRow("up: char keeps its width") << FieldType::ftFixedChar << 11 << false << 77;
    QTest::newRow("up: memo keeps its width") << FieldType::ftWideMemo << 0 << false << 77;
    QTest::newRow("up: number keeps its width") << FieldType::ftInteger << 4 << false << 77;
}

void tst_Grid::toggledWidth()
{
    QFETCH(core::FieldType, type);
    QFETCH(int, dataSize);
    QFETCH(bool, down);
    QFETCH(int, expected);
    db::Field f;
    f.type = type;
    f.dataSize = dataSize;
    QCOMPARE(query::toggledColumnWidth(f, down, 77), expected);
}

void tst_Grid::initialWidth_data()
{
    QTest::addColumn<core::FieldType>("type");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("expected");
    using core::FieldType;
    // cap is the widest a text-like column may start; strings, memos and byte hex all stop there.
    const int cap = query::MaxTextWidth;
    // Numbers, date-times and Booleans take the larger of title and content with no cap, so a
    // date-time may start wider than cap.
    QTest::newRow("number: its widest value") << FieldType::ftFMTBcd << 30 << 180 << 180;
    QTest::newRow("number: its title") << FieldType::ftInteger << 140 << 40 << 140;
    QTest::newRow("date-time wider than strings may be") << FieldType::ftDateTime << 20 << cap + 50
                                                          << cap + 50;
    QTest::newRow("Boolean") << FieldType::ftBoolean << 20 << 45 << 45;
    QTest::newRow("short string fits") << FieldType::ftWideString << 60 << 90 << 90;
    // Text-like types take the larger of title and content limited to cap, except that a title
    // wider than cap wins, as the last row shows.
    QTest::newRow("long string stops") << FieldType::ftString << 60 << 2000 << cap;
    QTest::newRow("long memo stops") << FieldType::ftWideMemo << 60 << 5000 << cap;
    QTest::newRow("hex of bytes stops") << FieldType::ftVarBytes << 60 << 900 << cap;
    QTest::newRow("title wider than the stop") << FieldType::ftString << cap + 20 << 2000 << cap + 20;
}

void tst_Grid::initialWidth()
{
    QFETCH(core::FieldType, type);
    QFETCH(int, title);
    QFETCH(int, content);
    QFETCH(int, expected);
    QCOMPARE(query::initialColumnWidth(type, title, content), expected);
}

// A new result shows every number, date and title whole; a string cut at its column's edge shows
// its whole text in the cell's tool tip, and a value that fits shows none.
void tst_Grid::newResultShowsValuesWhole()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    // The settings file is written before start, so the window reads it when it opens.
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    // Ten digits repeated 40 times give 400 characters, enough that column 4 hits MaxTextWidth.
    const QString longText = QString(QStringLiteral("0123456789")).repeated(40);
    editor::SqlEditor *entry = part<editor::SqlEditor>(form, "SQLEntry");
    // The columns are a bigint near its lowest value, a decimal, a datetime with milliseconds, a
    // one-digit value under a long title, the long text and a short string.
    entry->setText(QStringLiteral(
        "SELECT CAST(-9223372036854775807 AS bigint) AS n, CAST(-1234567890.1234 AS decimal(19,4)) AS m, "
        "CAST('2024-12-31T23:59:58.997' AS datetime) AS d, 1 AS AVeryLongColumnTitleForOneDigit, "
        "'%1' AS t, 'short' AS s").arg(longText));
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    auto *grid = form.findChild<QTableView *>("DBGrid1");
    QHeaderView *header = grid->horizontalHeader();
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->columnCount(), 6);
    // Each of the first four columns must be wider than its shown text and at least as wide as its
    // size hint.
    for (int c = 0; c < 4; ++c) {
        const QString shown = model->index(0, c).data().toString();
        QVERIFY2(grid->fontMetrics().horizontalAdvance(shown) < header->sectionSize(c), qPrintable(shown));
        QVERIFY(header->sectionSizeHint(c) <= header->sectionSize(c));
    }
    QCOMPARE(header->sectionSize(4), query::MaxTextWidth);

    // Sends a tool tip help event at the cell's centre and returns the tip shown, or an empty
    // string if none appears.
    const auto tipAt = [grid](int column) {
        const QPoint at = grid->visualRect(grid->model()->index(0, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // 'short' fits its column and gets no tip; the long text is cut at the cap and its tip holds
    // the whole value.
    QCOMPARE(tipAt(5), QString());
    QCOMPARE(tipAt(4), longText);
    // Narrowed by the user, a number is cut too and its tip tells it.
    header->resizeSection(0, 20);
    QCOMPARE(tipAt(0), QStringLiteral("-9223372036854775807"));
    QVERIFY(grid->textElideMode() == Qt::ElideRight); // the cut end shows "..."
}

void tst_Grid::gridInTheMainWindow()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    editor::SqlEditor *entry = part<editor::SqlEditor>(form, "SQLEntry");
    entry->setText(
        "select ProductID, Name, PictureKind, Price from Shop.dbo.Products order by ProductID");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    db::DataSet *query = form.queryCommands()->Query1();
    QVERIFY(query->isActive());
    // At least three records are needed, because later steps use row 2.
    QVERIFY(query->recordCount() >= 3);

    auto *grid = form.findChild<QTableView *>("DBGrid1");
    QVERIFY(grid->horizontalHeader()->isVisible());
    QVERIFY(grid->verticalHeader()->isVisible()); // the row indicator
    QVERIFY(grid->horizontalHeader()->sectionsMovable());
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    QVERIFY(grid->showGrid());
    QVERIFY(grid->tabKeyNavigation());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // Editing is not started by a double click, which leaves the double click free to open the
    // memo viewer.
    QVERIFY(!(grid->editTriggers() & QAbstractItemView::DoubleClicked));

    // The navigator moves the record and the grid follows, both ways.
    auto *nav = form.findChild<TDBNavigate *>("DBNavigate1");
    // The navigator is bound to the same data source the query commands own.
    QCOMPARE(nav->DataSource(), form.queryCommands()->DataSource1());
    QVERIFY(nav->Button(nbNext)->isEnabled());
    QVERIFY(!nav->Button(nbInsert)->isEnabled()); // read-only result
    QTest::mouseClick(nav->Button(nbNext), Qt::LeftButton);
    // recNo counts from zero, so one Next from the first record gives 1.
    QCOMPARE(query->cursor().recNo(), 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QTest::mouseClick(nav->Button(nbLast), Qt::LeftButton);
    QCOMPARE(grid->currentIndex().row(), query->recordCount() - 1);
    // Moving the grid's current index moves the cursor as well; back on the first record, Prior
    // becomes disabled.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QCOMPARE(query->cursor().recNo(), 0);
    QVERIFY(!nav->Button(nbPrior)->isEnabled());

    // Column widths: down, every column but the first 100; up, strings their declared length.
    auto *toggle = form.findChild<QToolButton *>("ToggleGridBtn");
    QHeaderView *header = grid->horizontalHeader();
    // Column 0 is set to 33 to show that the toggle leaves the first column alone in both
    // directions.
    header->resizeSection(0, 33);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(toggle->isChecked());
    QCOMPARE(header->sectionSize(0), 33);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(header->sectionSize(i), 100);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!toggle->isChecked());
    QCOMPARE(header->sectionSize(0), 33);
    QCOMPARE(header->sectionSize(1), 50);  // nvarchar(50)
    QCOMPARE(header->sectionSize(2), 20);  // varchar(20)
    QCOMPARE(header->sectionSize(3), 100); // money keeps its width

    // A click into the grid or the entry hides both indicators.
    for (QWidget *target : {grid->viewport(), entry->viewport()}) {
        form.findChild<QToolButton *>("Alarm1")->show();
        form.findChild<QToolButton *>("Alarm2")->show();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(form.findChild<QToolButton *>("Alarm1")->isHidden());
        QVERIFY(form.findChild<QToolButton *>("Alarm2")->isHidden());
    }

    // A double click on a text cell opens the memo viewer on that record; on a number nothing.
    const QModelIndex nameCell = grid->model()->index(2, 1);
    QString shown = QStringLiteral("(no viewer)");
    // The memo viewer is modal, so the double click does not return until it closes; this zero
    // timer runs inside its event loop, reads the memo text and closes whatever modal window
    // opened.
    QTimer::singleShot(0, [&shown] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *viewer = qobject_cast<TViewMemo *>(modal);
        shown = viewer ? viewer->DBMemo1()->toPlainText()
                       : QStringLiteral("(not the memo viewer: %1)")
                             .arg(modal ? modal->metaObject()->className() : "none");
        if (modal)
            modal->close();
    });
    grid->setCurrentIndex(nameCell);
    doubleClick(grid, nameCell);
    // The viewer must show the value of the double-clicked record's name field, row 2.
    QCOMPARE(shown, query->value(2, 1).toString());
    QVERIFY(!QApplication::activeModalWidget());
    const QModelIndex priceCell = grid->model()->index(2, 3);
    // The single-shot timer has already run, so nothing would close a dialog now; the check relies
    // on no dialog opening on a number cell.
    doubleClick(grid, priceCell);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(ui.messages(), QStringList());

    // Ctrl+F: the find dialog moves to the next matching cell, and says when there is none.
    grid->setFocus();
    // Searching starts from the first cell, so the match found must come after it.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    auto *find = form.findChild<query::TGridFind *>("GridFind");
    QVERIFY(find && find->isVisible());
    const QString wanted = query->value(2, 1).toString();
    // The text is upper-cased and still found, so this search ignores case.
    find->findChild<QLineEdit *>("FindText")->setText(wanted.toUpper());
    find->findChild<QPushButton *>("FindNextBtn")->click();
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(query->cursor().recNo(), 2);
    find->findChild<QLineEdit *>("FindText")->setText("no such text anywhere");
    find->findChild<QPushButton *>("FindNextBtn")->click();
    // A failed search leaves the record where it was and reports the miss through a message.
    QCOMPARE(query->cursor().recNo(), 2);
    QCOMPARE(ui.messages(), QStringList{"\"no such text anywhere\" was not found."});
    find->close();

    // Live mode on a join: read-only, and the status line says why.
    RunSettings live = form.queryCommands()->settings();
    // FAlive switches the next run to live mode.
    live.FAlive = true;
    form.queryCommands()->setSettings(live);
    entry->setText("select o.OrderID, c.Name from Shop.dbo.Orders o join Shop.dbo.Customers c "
                        "on c.CustomerID = o.CustomerID");
    clickTool(form, "ExecuteSQLBtn");
    QVERIFY(query->isActive());
    QVERIFY(!query->editing().canModify());
    QVERIFY2(form.statusBar()->currentMessage().contains(query->editing().readOnlyReason()),
             qPrintable(form.statusBar()->currentMessage()));
    // The reason must not be empty, or the contains check above would hold for any status message.
    QVERIFY(!query->editing().readOnlyReason().isEmpty());
}

void tst_Grid::findNextCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QPoint>("expected"); // (column, row)
    // The rows are (1,'abc','xa'), (2,'bcd',NULL) and (3,'Bx','q'); -1,-1 starts before the first
    // cell, and the search runs left to right, row by row, from the cell after the start.
    QTest::newRow("from before the first cell") << -1 << -1 << "a" << false << QPoint(1, 0);
    // From row 0, column 1 ('abc'), the next cell with 'a' is 'xa' in column 2 of the same row.
    QTest::newRow("later in the same row") << 0 << 1 << "a" << false << QPoint(2, 0);
    // 'xa' has no 'cd', so the search moves on to row 1, where 'bcd' in column 1 matches.
    QTest::newRow("next row") << 0 << 2 << "cd" << false << QPoint(1, 1);
    // Matching case, 'B' first appears in 'Bx' at row 2; ignoring case, 'abc' in row 0 already
    // holds it.
    QTest::newRow("match case") << -1 << -1 << "B" << true << QPoint(1, 2);
    QTest::newRow("ignore case") << -1 << -1 << "B" << false << QPoint(1, 0);
    // Numbers are matched through their text, so "3" finds column 0 of row 2; 1 and 2 do not
    // contain it.
    QTest::newRow("numbers by their text") << -1 << -1 << "3" << false << QPoint(0, 2);
    // From row 1, column 1, the NULL in column 2 is passed over, and 'x' is next found in 'Bx' at
    // row 2, column 1.
    QTest::newRow("NULL cells are passed over") << 1 << 1 << "x" << false << QPoint(1, 2);
    QTest::newRow("empty text finds nothing") << -1 << -1 << "" << false << QPoint(-1, -1);
    // After row 2, column 1 only 'q' is left; the search does not wrap, so 'abc' in row 0 is not
    // reached.
    QTest::newRow("not after the last row") << 2 << 1 << "a" << false << QPoint(-1, -1);
}

void tst_Grid::findNextCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(QPoint, expected);
    db::Connection connection;
    connection.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    db::DataSet ds(&connection);
    ds.command().setText("SELECT 1 AS n, N'abc' AS a, N'xa' AS b UNION ALL SELECT 2, N'bcd', NULL "
                      "UNION ALL SELECT 3, N'Bx', N'q' ORDER BY n");
    ds.open();
    // The result is a QPoint of (column, row), and (-1, -1) means no match.
    QCOMPARE(query::findNextCell(&ds, text, row, column, matchCase), expected);
}

QTEST_MAIN(tst_Grid)
#include "tst_grid.moc"
