// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConnectionController.h"
#include "app/MainActions.h"
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "exportmenu/ExportCommands.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "schema/XTreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using Kind = ScriptedInteraction::Kind;

// Exporting from the main window as a user does: the grid's popup menu and "Export Data" with
// its options dialog, on results of the sample server's Shop database, the file and clipboard
// compared byte for byte with the worked examples (UK regional settings).
class tst_ExportMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuExportWritesFile_data();
    void menuExportWritesFile();
    void savedNameProposedAgainAndClipboard();
    void nothingToExport_data();
    void nothingToExport();
    void exportDataDialog();
    void stopAndOneExportAtATime();
    void scriptTableAskedAndFailures();

private:
    TMainForm &start(MainFormHarness &h);
    static void run(TMainForm &form, const QString &sql);
    // Right-click on the grid, then the keyboard through the submenus to the format, where
    // beforeChoosing runs (to arm what happens during the export) before Return picks it.
    // Through the window, as the platform delivers it, so that it also opens the context menu.
    static void rightClickGrid(TMainForm &form);
    static void chooseFromMenu(TMainForm &form, bool headers, int code,
                               const std::function<void()> &beforeChoosing = {});
    // Answers the modal "Export Options" dialog by clicking the named controls, then the button.
    void answerOptionsDialog(const QStringList &clicks, const char *button);
    static QByteArray read(const QString &path);
    static QByteArray crlf(const QStringList &lines) { return (lines.join("\r\n") + "\r\n").toUtf8(); }

    QTemporaryDir m_dir;
};

void tst_ExportMenu::initTestCase()
{
    // The worked examples' regional settings: dd/mm/yyyy, hh:nn:ss.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY(m_dir.isValid());
}

TMainForm &tst_ExportMenu::start(MainFormHarness &h)
{
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    // A server starts in master: the user clicks the Shop database in the tree.
    auto *tree = form.findChild<TXTreeView *>("TreeView1");
    QTreeWidgetItem *server = tree->topLevelItem(0);
    for (int i = 0; server && i < server->childCount(); ++i) {
        if (server->child(i)->text(0) == "Shop") {
            tree->scrollToItem(server->child(i));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(server->child(i)).center());
        }
    }
    if (!QTest::qWaitFor([&] { return form.connection()->currentDataBase() == "Shop"; }))
        qWarning("the click on Shop did not switch the database");
    return form;
}

void tst_ExportMenu::run(TMainForm &form, const QString &sql)
{
    part<editor::SqlEditor>(form, "SQLEntry")->setText(sql);
    QTest::mouseClick(form.findChild<QToolButton *>("ExecuteSQLBtn"), Qt::LeftButton);
}

void tst_ExportMenu::rightClickGrid(TMainForm &form)
{
    QWidget *viewport = part<QTableView>(form, "DBGrid1")->viewport();
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, viewport->mapTo(&form, QPoint(30, 30)));
}

void tst_ExportMenu::chooseFromMenu(TMainForm &form, bool headers, int code,
                                    const std::function<void()> &beforeChoosing)
{
    rightClickGrid(form);
    auto *popup = form.findChild<QMenu *>("ResultGridPopupMenu");
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    // Down until the item is highlighted, Right to open its submenu.
    const auto moveTo = [](QMenu *menu, const QString &name) {
        for (int i = 0; i < 12 && !(menu->activeAction() && menu->activeAction()->objectName() == name); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        return menu->activeAction() && menu->activeAction()->objectName() == name;
    };
    QVERIFY(moveTo(popup, "Exportresultstoafileorclipboard1"));
    QCOMPARE(popup->activeAction()->text(), "Export results to a file or clipboard");
    QTest::keyClick(popup, Qt::Key_Right);
    auto *exportMenu = form.findChild<QMenu *>("Exportresultstoafileorclipboard1");
    QTRY_VERIFY(exportMenu->isVisible());
    const QString group = headers ? "WithColumnHeaders" : "WithoutColumnHeaders";
    QVERIFY(moveTo(exportMenu, group));
    QCOMPARE(exportMenu->activeAction()->text(), headers ? "With Column Headers" : "Without Column Headers");
    QTest::keyClick(exportMenu, Qt::Key_Right);
    auto *formats = form.findChild<QMenu *>(group);
    QTRY_VERIFY(formats->isVisible());
    static const QStringList names = {"LineDelimited", "CommaDelimited", "QuotedCommaDelimited",
                                      "TabDelimited",  "BarDelimited",   "MSSQLScript",
                                      "IBSQLScript",   "FBSQLScript",    "ToClipboard"};
    QVERIFY(moveTo(formats, names.at(code) + (headers ? "1" : "2")));
    if (beforeChoosing)
        beforeChoosing();
    QTest::keyClick(formats, Qt::Key_Return);
    QVERIFY(!popup->isVisible());
}

void tst_ExportMenu::answerOptionsDialog(const QStringList &clicks, const char *button)
{
    QTimer::singleShot(0, this, [clicks, button] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), "TExportOptions");
        for (const QString &name : clicks) {
            auto *box = dialog->findChild<QAbstractButton *>(name);
            QVERIFY2(box && box->isVisible(), qPrintable(name));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    });
}

QByteArray tst_ExportMenu::read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void tst_ExportMenu::menuExportWritesFile_data()
{
    QTest::addColumn<bool>("headers");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typedName"); // as the user typed it in the save dialog
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QString>("filterShown");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("openFolder");

    QTest::newRow("comma, headers")
        << true << 1 << "members.asc" << "members.asc" << "ASCII Files (*.asc)"
        << crlf({"ID,Name,Joined", "1,O'Brien  Pat,05/03/2021 14:30:00", "2,José,31/12/2020"}) << true;
    QTest::newRow("tab, no headers, name without extension")
        << false << 3 << "members" << "members.asc" << "ASCII Files (*.asc)"
        << crlf({"1\tO'Brien0 Pat\t05/03/2021 14:30:00", "2\tJosé\t31/12/2020"}) << false;
    // The script names the result's base table with its schema and keeps the time of day.
    QTest::newRow("MS SQL script")
        << true << 5 << "members" << "members.sql" << "SQL Files (*.sql)"
        << crlf({"INSERT INTO [DBO].[MEMBERS] (ID, Name, Joined)",
                 "VALUES (1,'O''Brien, Pat','2021-03-05T14:30:00.000')", "GO",
                 "INSERT INTO [DBO].[MEMBERS] (ID, Name, Joined)", "VALUES (2,'José','2020-12-31T00:00:00.000')",
                 "GO"})
        << true;
}

void tst_ExportMenu::menuExportWritesFile()
{
    QFETCH(bool, headers);
    QFETCH(int, code);
    QFETCH(QString, typedName);
    QFETCH(QString, savedName);
    QFETCH(QString, filterShown);
    QFETCH(bool, openFolder);
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = start(h);
    run(form, "SELECT * FROM [Members]");
    db::DataSet *query = form.queryCommands()->Query1();
    QVERIFY(query->isActive());
    QTableView *grid = part<QTableView>(form, "DBGrid1");

    QTemporaryDir out;
    ui.fileNames.enqueue(out.filePath(typedName));
    ui.answers.enqueue(openFolder ? QMessageBox::Yes : QMessageBox::No);
    chooseFromMenu(form, headers, code);

    QTEST(read(out.filePath(savedName)), "expected");
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{savedName}); // nothing left aside
    const QList<ScriptedInteraction::Call> saves = ui.callsOf(Kind::SaveFile);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.at(0).caption, "Export Data As ASCII File");
    QCOMPARE(saves.at(0).dir, h.appFolder() + "/"); // the program's folder
    QCOMPARE(saves.at(0).fileName, QString());
    QCOMPARE(saves.at(0).filter, "ASCII Files (*.asc);;SQL Files (*.sql);;All Files (*)");
    QCOMPARE(saves.at(0).selectedFilter, filterShown);
    QCOMPARE(saves.at(0).defaultSuffix, savedName.section('.', -1));
    const QList<ScriptedInteraction::Call> asked = ui.callsOf(Kind::MessageDlg);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).text, "Open folder to view files ?");
    QCOMPARE(asked.at(0).type, ui::MsgType::Confirmation);
    QCOMPARE(asked.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    const QList<ScriptedInteraction::Call> opened = ui.callsOf(Kind::OpenUrl);
    QCOMPARE(opened.size(), openFolder ? 1 : 0);
    if (openFolder)
        QCOMPARE(opened.at(0).text, QUrl::fromLocalFile(out.path()).toString());
    // The grid follows the query again, which ends on its last record.
    QCOMPARE(query->cursor().recNo(), 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QVERIFY(part<QAction>(form, "FileExport")->isEnabled());
}

void tst_ExportMenu::savedNameProposedAgainAndClipboard()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = start(h);
    // 500 orders: reading them for an export must not move the grid record by record.
    run(form, "SELECT OrderID, Amount, Shipped FROM Orders ORDER BY OrderID");
    QTableView *grid = part<QTableView>(form, "DBGrid1");
    QCOMPARE(grid->model()->rowCount(), 500);
    QSignalSpy rowMoves(grid->selectionModel(), &QItemSelectionModel::currentRowChanged);

    const QString first = m_dir.filePath("orders.asc");
    ui.fileNames.enqueue(first);
    ui.answers.enqueue(QMessageBox::No);
    chooseFromMenu(form, false, 4, [&] { rowMoves.clear(); }); // the right-click picked a row
    QCOMPARE(read(first).count("\r\n"), 500);
    QCOMPARE(rowMoves.size(), 1); // once, to the last record, when the export ends
    QCOMPARE(grid->currentIndex().row(), 499);

    // The next export proposes the name chosen last; cancelling it writes nothing.
    ui.clear();
    chooseFromMenu(form, true, 7);
    QCOMPARE(ui.callsOf(Kind::SaveFile).size(), 1);
    QCOMPARE(ui.callsOf(Kind::SaveFile).at(0).fileName, first);
    QCOMPARE(ui.callsOf(Kind::SaveFile).at(0).selectedFilter, "SQL Files (*.sql)");
    QCOMPARE(ui.calls.size(), 1);

    // The clipboard: no file dialog, a tab after every value, LF line ends.
    run(form, "SELECT * FROM [Members]");
    ui.clear();
    chooseFromMenu(form, true, 8);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             "ID\tName\tJoined\t\n1\tO'Brien, Pat\t05/03/2021 14:30:00\t\n2\tJosé\t31/12/2020\t\n");
    QVERIFY(ui.calls.isEmpty());
    chooseFromMenu(form, false, 8);
    QCOMPARE(QGuiApplication::clipboard()->text(), "1\tO'Brien, Pat\t05/03/2021 14:30:00\t\n2\tJosé\t31/12/2020\t\n");
}

void tst_ExportMenu::nothingToExport_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("no query") << "" << "No records to export - please create a query.";
    QTest::newRow("no rows") << "SELECT * FROM [Members] WHERE ID = 0"
                             << "No records to export - please correct your query.";
}

void tst_ExportMenu::nothingToExport()
{
    QFETCH(QString, sql);
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = start(h);
    if (!sql.isEmpty())
        run(form, sql);
    QGuiApplication::clipboard()->setText("before");
    for (const int code : {1, 8}) {
        ui.clear();
        chooseFromMenu(form, true, code);
        QCOMPARE(ui.calls.size(), 1);
        QCOMPARE(ui.calls.at(0).kind, Kind::MessageBox);
        QCOMPARE(ui.calls.at(0).caption, "Problem!");
        QTEST(ui.calls.at(0).text, "message");
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), "before");
}

void tst_ExportMenu::exportDataDialog()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = start(h);
    run(form, "SELECT * FROM [Members]");
    QToolButton *exportButton = form.findChild<QToolButton *>("ExportResultsBtn");

    // MS SQL Script with the DELETE statement; quoted names are ticked when the dialog opens.
    const QString script = m_dir.filePath("dialog");
    ui.fileNames.enqueue(script);
    ui.answers.enqueue(QMessageBox::No);
    answerOptionsDialog({"RadioGroup1Item5", "IncDeleteFromStatement"}, "OKBtn");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QCOMPARE(ui.callsOf(Kind::SaveFile).size(), 1);
    QCOMPARE(ui.callsOf(Kind::SaveFile).at(0).dir, QString()); // no menu export has set a folder
    QCOMPARE(ui.callsOf(Kind::SaveFile).at(0).selectedFilter, "SQL Files (*.sql)");
    QCOMPARE(read(script + ".sql"),
             crlf({"DELETE FROM [DBO].[MEMBERS]", "GO", "INSERT INTO [DBO].[MEMBERS] (\"ID\", \"Name\", \"Joined\")",
                   "VALUES (1,'O''Brien, Pat','2021-03-05T14:30:00.000')", "GO",
                   "INSERT INTO [DBO].[MEMBERS] (\"ID\", \"Name\", \"Joined\")",
                   "VALUES (2,'José','2020-12-31T00:00:00.000')", "GO"}));
    QCOMPARE(ui.callsOf(Kind::MessageDlg).size(), 1); // the folder question

    // "Export Data" on the File menu, OK at once: Line Delimited with headers.
    const QString lines = m_dir.filePath("dialog.asc");
    ui.clear();
    ui.fileNames.enqueue(lines);
    ui.answers.enqueue(QMessageBox::No);
    auto *menuBar = form.findChild<QMenuBar *>("MainMenu");
    auto *fileMenu = form.findChild<QMenu *>("FileMenu");
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(fileMenu->menuAction()).center());
    QTRY_VERIFY(fileMenu->isVisible());
    QAction *item = nullptr;
    for (QAction *a : fileMenu->actions())
        if (a->text() == "Export Data")
            item = a;
    QVERIFY(item);
    answerOptionsDialog({}, "OKBtn");
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(item).center());
    QCOMPARE(ui.callsOf(Kind::SaveFile).at(0).fileName, script + ".sql"); // the last name again
    QCOMPARE(read(lines), crlf({"ID", "Name", "Joined", "1", "O'Brien, Pat", "05/03/2021 14:30:00", "2", "José",
                                "31/12/2020"}));

    // Cancel exports nothing; To Clipboard skips the save dialog.
    ui.clear();
    answerOptionsDialog({"RadioGroup1Item3"}, "CancelBtn");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QVERIFY(ui.calls.isEmpty());
    answerOptionsDialog({"RadioGroup1Item8", "IncColHdrs"}, "OKBtn");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QVERIFY(ui.calls.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), "1\tO'Brien, Pat\t05/03/2021 14:30:00\t\n2\tJosé\t31/12/2020\t\n");
}

void tst_ExportMenu::stopAndOneExportAtATime()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = start(h);
    run(form, "SELECT OrderID, Amount FROM Orders ORDER BY OrderID");
    const QString path = m_dir.filePath("stopped.asc");
    QFile::remove(path);
    ui.fileNames.enqueue(path);
    ui.answers.enqueue(QMessageBox::Yes);
    QToolButton *exportButton = form.findChild<QToolButton *>("ExportResultsBtn");
    auto *popup = form.findChild<QMenu *>("ResultGridPopupMenu");
    QAction *exportItem = form.findChild<QAction *>("Exportresultstoafileorclipboard1");
    QVERIFY(exportItem);

    bool during = false;
    // Runs inside the export, the first time it lets the window take events.
    const auto arm = [&] {
        QTimer::singleShot(0, this, [&] {
            during = true;
            QVERIFY(!exportButton->isEnabled());
            QVERIFY(!part<QAction>(form, "FileExport")->isEnabled());
            QVERIFY(!exportItem->isEnabled());
            // A second export is refused, whichever way it is asked for.
            QTest::mouseClick(exportButton, Qt::LeftButton);
            rightClickGrid(form);
            QVERIFY(!popup->isVisible());
            part<exporting::ExportCommands>(form, "ExportCommands")->FileExportMenuExecute(1, true);
            QCOMPARE(form.statusBar()->currentMessage(),
                     "An export is already running; wait for it or stop it first.");
            QCOMPARE(ui.callsOf(Kind::SaveFile).size(), 1);
            QVERIFY(!form.close()); // the window stays while it exports
            // Nothing else takes input meanwhile; "Stop" does.
            auto *stop = form.findChild<QToolButton *>("ProgressStopBtn");
            QVERIFY(stop);
            QCOMPARE(stop->text(), "Stop");
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, stop->mapTo(&form, stop->rect().center()));
        });
    };
    chooseFromMenu(form, true, 3, arm);
    QVERIFY(during);
    QCOMPARE(read(path), QByteArray("OrderID\tAmount\r\n")); // what was written before Stop stays
    QCOMPARE(ui.callsOf(Kind::MessageDlg).size(), 1);
    QCOMPARE(ui.callsOf(Kind::MessageDlg).at(0).text, "Open folder to view files ?");
    QCOMPARE(ui.callsOf(Kind::OpenUrl).size(), 1);
    QVERIFY(form.isVisible());
    QVERIFY(exportButton->isEnabled());
    QVERIFY(exportItem->isEnabled());
    QVERIFY(!form.findChild<QToolButton *>("ProgressStopBtn"));
    QVERIFY(!form.findChild<QWidget *>("ProgressBar"));

    // The next export runs to its end.
    ui.fileNames.enqueue(path);
    ui.answers.enqueue(QMessageBox::No);
    chooseFromMenu(form, false, 3);
    QCOMPARE(read(path).count("\r\n"), 500);
}

void tst_ExportMenu::scriptTableAskedAndFailures()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = start(h);

    // A result that names no table: the script's table is asked for; cancelling writes nothing.
    run(form, "SELECT 1 AS a, 'x' AS b");
    const QString unnamed = m_dir.filePath("unnamed.sql");
    ui.fileNames.enqueue(unnamed);
    chooseFromMenu(form, true, 6);
    QCOMPARE(ui.callsOf(Kind::GetText).size(), 1);
    QVERIFY(!QFile::exists(unnamed));
    QVERIFY(ui.callsOf(Kind::MessageDlg).isEmpty());
    ui.clear();
    ui.fileNames.enqueue(unnamed);
    ui.texts.enqueue("dbo.Things");
    ui.answers.enqueue(QMessageBox::No);
    chooseFromMenu(form, true, 6);
    QCOMPARE(read(unnamed), crlf({"INSERT INTO DBO.THINGS (a, b)", "VALUES (1,'x')", ";COMMIT;"}));

    // A folder that cannot be written: the error box names the step; no folder question.
    run(form, "SELECT * FROM [Members]");
    ui.clear();
    ui.fileNames.enqueue("/proc/tarnwell-export/out.asc");
    chooseFromMenu(form, true, 1);
    QCOMPARE(ui.calls.size(), 2);
    QCOMPARE(ui.calls.last().kind, Kind::MessageDlg);
    QCOMPARE(ui.calls.last().type, ui::MsgType::Error);
    QVERIFY2(ui.calls.last().text.startsWith("Creating the file"), qPrintable(ui.calls.last().text));
    QVERIFY(part<QAction>(form, "FileExport")->isEnabled());

    // An UPDATE script of one column: said in the status line, no save dialog.
    run(form, "SELECT ID FROM [Members]");
    ui.clear();
    answerOptionsDialog({"RadioGroup1Item5", "CreateUpdateScript"}, "OKBtn");
    QTest::mouseClick(form.findChild<QToolButton *>("ExportResultsBtn"), Qt::LeftButton);
    QVERIFY(ui.calls.isEmpty());
    QCOMPARE(form.statusBar()->currentMessage(), "No UPDATE statements were written: the first column picks the "
                                                  "row and the result has no other column to set.");
}

QTEST_MAIN(tst_ExportMenu)
#include "tst_exportmenu.moc"
